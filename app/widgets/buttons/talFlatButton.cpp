/*
 * Paints a switch from palette colours alone. paintEvent first chooses between two halves and one
 * area; m_textOnly then decides whether the state shows as the fill behind the text or, with no
 * fill, as the colour of the text. The focus frame is drawn last in both layouts. Key presses go
 * to handleButtonKey with a callback that moves the focus.
 */
#include "talFlatButton.h"

#include "ButtonKeys.h"
#include "ButtonPainting.h"

#include <QKeyEvent>
#include <QPainter>

talFlatButton::talFlatButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setMinimumSize(16, 16);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::NoRole);
    setCheckable(true);
    // The starting look, until the owner changes it: two halves without a fill, option1 on the
    // left and option2 on the right.
    setTextOnly(true);
    setDualText(true);
    setText("option1");
    setOnText("option2");
}

void talFlatButton::setTextOnly(bool on)
{
    if (m_textOnly == on)
        return;
    m_textOnly = on;
    update();
}

void talFlatButton::setDualText(bool on)
{
    if (m_dualText == on)
        return;
    m_dualText = on;
    update();
}

void talFlatButton::setOnText(const QString& text)
{
    if (m_onText == text)
        return;
    m_onText = text;
    update();
}

void talFlatButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPalette& pal = palette();
    const QPalette::ColorGroup group = isEnabled() ? QPalette::Active : QPalette::Disabled;
    const bool enabled = isEnabled();
    // A disabled button never takes the pressed colours.
    const bool down = enabled && isDown();
    const bool checked = isChecked();
    const int flags = Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap;
    const QColor highlight = pal.color(QPalette::Active, QPalette::Highlight);

    if (isCheckable() && m_dualText) {
        // At width 100 the left half covers columns 0 to 47 and the right one 50 to 97, which
        // leaves 2 free pixels after each. The bottom row stays free as well.
        const int half = width() / 2;
        const QRect left(0, 0, half - 2, height() - 1);
        const QRect right(half, 0, half - 2, height() - 1);
        // The half of the current option takes the Button role, the other
        // one the Window role.
        const QColor current = pal.color(group, QPalette::Button);
        const QColor other = pal.color(group, QPalette::Window);
        const QColor leftColour = checked ? other : current;
        const QColor rightColour = checked ? current : other;
        QColor leftPen, rightPen;
        // With fills, the background marks the current option and both texts share one pen.
        // Without them the pens carry that mark, and while the button is pressed both texts turn
        // to the highlight colour, so the two options look alike until the release.
        if (!m_textOnly) {
            painter.fillRect(left, leftColour);
            painter.fillRect(right, rightColour);
            leftPen = rightPen = !enabled ? pal.color(QPalette::Disabled, QPalette::ButtonText)
                                 : down   ? highlight
                                          : pal.color(QPalette::Active, QPalette::ButtonText);
        } else {
            leftPen = down ? highlight : leftColour;
            rightPen = down ? highlight : rightColour;
        }
        painter.setPen(leftPen);
        painter.drawText(left, flags, text());
        painter.setPen(rightPen);
        painter.drawText(right, flags, m_onText);
    } else {
        QColor pen;
        // A disabled single area looks the same whether it is checked or not.
        if (!enabled) {
            if (!m_textOnly)
                painter.fillRect(rect(), pal.color(QPalette::Disabled, QPalette::Window));
            pen = pal.color(QPalette::Disabled, QPalette::ButtonText);
        } else if (!m_textOnly) {
            // Pressed wins over checked. Here the highlight colour goes into the fill and the text
            // keeps its normal colour, the reverse of the two halves, where a press colours the
            // text.
            painter.fillRect(rect(), down      ? highlight
                                     : checked ? pal.color(QPalette::Active, QPalette::Button)
                                               : pal.color(QPalette::Active, QPalette::Window));
            pen = pal.color(QPalette::Active, QPalette::ButtonText);
        } else {
            // An unchecked checkable button takes the Window colour, like the option not chosen in
            // the two halves. One that is not checkable has no such state to show and uses the
            // normal text colour.
            pen = down            ? highlight
                  : checked       ? pal.color(QPalette::Active, QPalette::Button)
                  : isCheckable() ? pal.color(QPalette::Active, QPalette::Window)
                                  : pal.color(QPalette::Active, QPalette::ButtonText);
        }
        painter.setPen(pen);
        painter.drawText(rect(), flags, text());
    }

    drawFocusFrame(painter, this);
}

void talFlatButton::keyPressEvent(QKeyEvent* event)
{
    handleButtonKey(this, event, [this](bool next) { focusNextPrevChild(next); });
}
