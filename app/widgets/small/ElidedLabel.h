#pragma once
// A one-line label whose text never changes its layout: it asks for a width
// of its own that does not follow the text (the room given, 0 by default),
// may be squeezed to nothing, keeps its room while hidden, and shortens a
// text that does not fit with "…" at its end (the whole text in its tool
// tip).

#include <QLabel>

class ElidedLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    // The width the label asks for, whatever its text.
    void setRoom(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The text as it is drawn at the label's present width.
    QString shownText() const;

private:
    int m_room = 0;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
