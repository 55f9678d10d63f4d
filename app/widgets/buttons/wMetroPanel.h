#pragma once
// A large tile of the launcher and the database set-up: panel icon at the
// top left, status icon at the top right, title, note, bold information
// text at the bottom right and an optional diagonal gradient.

#include <QColor>
#include <QPixmap>
#include <QPushButton>

class wMetroPanel : public QPushButton
{
    Q_OBJECT

public:
    explicit wMetroPanel(QWidget* parent = nullptr);

    // Stores the three colours without repainting; the gradient is drawn
    // only while all three are valid and the tile is enabled.
    void setGradientColors(const QColor& end, const QColor& middle, const QColor& start);

    QString title() const { return m_title; }
    QString information() const { return m_information; }
    QString note() const { return m_note; }
    QPixmap panelIcon() const { return m_panelIcon; }

public slots:
    // These three repaint.
    void setTitle(const QString& title);
    void setInformation(const QString& information);
    void setNote(const QString& note);
    // These only store: the value shows at the next paint.
    void setPanelIcon(const QPixmap& icon);
    void setStatusIcon(const QPixmap& icon);
    void setInfoFontSize(int pointSize);
    void setNoteFontSize(int pointSize);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_infoFontSize = 12;
    int m_noteFontSize = 10;
    QString m_title;
    QString m_information;
    QString m_note;
    QPixmap m_panelIcon;
    QPixmap m_statusIcon;
    QColor m_gradientEnd;
    QColor m_gradientMiddle;
    QColor m_gradientStart;
};
