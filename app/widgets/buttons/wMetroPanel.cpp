/*
 * Paints a tile on top of an ordinary push button. The base class draws first, an optional
 * gradient covers its face, and then come the icons, title, note and information, where empty
 * texts and null icons are skipped. While the tile is pressed these parts move by one pixel. The
 * setters only store values that paintEvent reads.
 */
#include "wMetroPanel.h"

#include <QLinearGradient>
#include <QPainter>

wMetroPanel::wMetroPanel(QWidget* parent)
    : QPushButton(parent)
{
}

// The colours are passed in reverse: the first argument ends up at the bottom right corner, the
// last one at the top left.
void wMetroPanel::setGradientColors(const QColor& end, const QColor& middle, const QColor& start)
{
    m_gradientEnd = end;
    m_gradientMiddle = middle;
    m_gradientStart = start;
}

void wMetroPanel::setTitle(const QString& title)
{
    m_title = title;
    update();
}

void wMetroPanel::setInformation(const QString& information)
{
    m_information = information;
    update();
}

void wMetroPanel::setNote(const QString& note)
{
    m_note = note;
    update();
}

void wMetroPanel::setPanelIcon(const QPixmap& icon) { m_panelIcon = icon; }
void wMetroPanel::setStatusIcon(const QPixmap& icon) { m_statusIcon = icon; }
// Must be above zero, as QFont::setPointSize requires when paintEvent applies it; the same holds
// for the note size.
void wMetroPanel::setInfoFontSize(int pointSize) { m_infoFontSize = pointSize; }
void wMetroPanel::setNoteFontSize(int pointSize) { m_noteFontSize = pointSize; }

void wMetroPanel::paintEvent(QPaintEvent* event)
{
    const bool enabled = isEnabled();
    if (!enabled) {
        // A disabled tile is greyed out through its palette, which keeps
        // these colours afterwards.
        QPalette pal = palette();
        pal.setBrush(QPalette::Disabled, QPalette::Button, QBrush(QColor(102, 102, 102, 128)));
        pal.setBrush(QPalette::Disabled, QPalette::ButtonText, QBrush(QColor(32, 32, 32, 128)));
        // Has to come before the base class paints and before the palette is read below, so that
        // both find the grey colours.
        setPalette(pal);
    }

    // Comes first because it would otherwise cover the tile's own drawing. It also has to finish
    // before the painter below is opened, as a widget takes one active painter at a time.
    QPushButton::paintEvent(event);

    QPainter painter(this);
    const QPalette& pal = palette();
    const int w = width();
    const int h = height();
    if (enabled && m_gradientStart.isValid() && m_gradientMiddle.isValid() && m_gradientEnd.isValid()) {
        QLinearGradient gradient(0, 0, w, h);
        gradient.setColorAt(0.0, m_gradientStart);
        gradient.setColorAt(0.5, m_gradientMiddle);
        gradient.setColorAt(1.0, m_gradientEnd);
        // Opaque colours hide all that the base class has drawn, so a press then shows only
        // through the shift d.
        painter.fillRect(rect(), gradient);
    }

    const QColor disabledText = pal.color(QPalette::Disabled, QPalette::ButtonText);
    const QColor buttonText = enabled ? pal.color(QPalette::Active, QPalette::ButtonText) : disabledText;
    const QColor windowText = enabled ? pal.color(QPalette::Active, QPalette::WindowText) : disabledText;
    // The shift while pressed, in pixels.
    const int d = isDown() ? 1 : 0;

    int x = 5 + d;
    int y = 5 + d;
    if (!m_panelIcon.isNull()) {
        painter.drawPixmap(10 + d, 10 + d, m_panelIcon);
        // Leaves 5 pixels after the icon: one 48 wide ends at 10 + 48 = 58 and the text starts at
        // 63. Without an icon the text starts at 5.
        x = m_panelIcon.width() + 15 + d;
        y = 15 + d;
    }
    if (!m_statusIcon.isNull())
        painter.drawPixmap(w - m_statusIcon.width() - 10 - d, 10 + d, m_statusIcon);

    if (!m_title.isEmpty()) {
        painter.setPen(buttonText);
        painter.drawText(QRect(x, y, w - x, h - y), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_title);
    }
    if (!m_note.isEmpty()) {
        QFont noteFont = font();
        noteFont.setPointSize(m_noteFontSize);
        painter.setFont(noteFont);
        painter.setPen(buttonText);
        // Shares the top line with the title but is aligned right, ending 5 pixels before the
        // tile's edge.
        painter.drawText(QRect(x, y, w - x - 5, h - y), Qt::AlignRight | Qt::AlignTop | Qt::TextWordWrap, m_note);
    }
    if (!m_information.isEmpty()) {
        QFont infoFont = font();
        infoFont.setPointSize(m_infoFontSize);
        infoFont.setWeight(QFont::Bold);
        painter.setFont(infoFont);
        painter.setPen(windowText);
        // The text ends 10 pixels from the right edge and 5 from the bottom; a press moves both by
        // one pixel.
        painter.drawText(QRect(10 + d, 0, w - 20, h - 5 + d), Qt::AlignRight | Qt::AlignBottom | Qt::TextWordWrap,
                         m_information);
    }
}
