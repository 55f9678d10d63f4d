#pragma once
// A two-option switch drawn as two halves: the button's own text is the left
// option (unchecked), onText the right one (checked). Not checkable, or with
// dualText off, it is one plain area with its own text.

#include <QAbstractButton>

class talFlatButton : public QAbstractButton
{
    Q_OBJECT
    Q_PROPERTY(bool textOnly READ textOnly WRITE setTextOnly)
    Q_PROPERTY(bool dualText READ dualText WRITE setDualText)
    Q_PROPERTY(QString onText READ onText WRITE setOnText)

public:
    explicit talFlatButton(QWidget* parent = nullptr);

    bool textOnly() const { return m_textOnly; }
    bool dualText() const { return m_dualText; }
    QString onText() const { return m_onText; }

public slots:
    // Each setter repaints only when the value changes.
    void setTextOnly(bool on);
    void setDualText(bool on);
    void setOnText(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_textOnly = false;
    bool m_dualText = false;
    QString m_onText;
};
