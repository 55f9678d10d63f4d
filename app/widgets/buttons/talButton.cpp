/*
 * Paints a button in layers: image, border, text and last the focus frame, so that the frame stays
 * on top. The enabled, pressed and checked states are read once at the start and steer all the
 * layers. Key presses are left to handleButtonKey.
 */
#include "talButton.h"

#include "ButtonKeys.h"
#include "ButtonPainting.h"

#include <QKeyEvent>
#include <QPainter>

talButton::talButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setMinimumSize(16, 16);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::NoRole);
    // Until the owner makes the button checkable, isChecked() stays false and the off image is the
    // resting one.
    setCheckable(false);
}

void talButton::setOnImage(const QPixmap& image) { m_onImage = image; }
void talButton::setOffImage(const QPixmap& image) { m_offImage = image; }
void talButton::setDownImage(const QPixmap& image) { m_downImage = image; }
void talButton::setGreyImage(const QPixmap& image) { m_greyImage = image; }
void talButton::setHasBorder(bool on) { m_hasBorder = on; }
void talButton::setIndentText(bool on) { m_indentText = on; }

void talButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool enabled = isEnabled();
    const bool down = isDown();
    const bool checked = isChecked();

    // While pressed without a down image the button previews the state the
    // release will give.
    const QPixmap* image;
    // The order matters: disabled wins over pressed, and pressed over checked. Without a grey
    // image a disabled button shows the off image, even when it is checked.
    if (!enabled)
        image = m_greyImage.isNull() ? &m_offImage : &m_greyImage;
    else if (down && !m_downImage.isNull())
        image = &m_downImage;
    else if (down)
        image = checked ? &m_offImage : &m_onImage;
    else
        image = checked ? &m_onImage : &m_offImage;
    // The image is centred at its own size. One larger than the button is cut on both sides: 20
    // pixels in a width of 16 start at -2.
    if (!image->isNull())
        painter.drawPixmap((width() - image->width()) / 2, (height() - image->height()) / 2, *image);

    if (m_hasBorder) {
        // The right and bottom edges stay put while the left and top ones move in by 2: at width
        // 100 the frame runs from 3 to 99 pressed and from 1 to 99 otherwise.
        if (down)
            painter.drawRect(3, 3, width() - 4, height() - 4);
        else
            painter.drawRect(1, 1, width() - 2, height() - 2);
    }

    if (!text().isEmpty()) {
        const QPalette& pal = palette();
        if (!enabled)
            painter.setPen(pal.color(QPalette::Disabled, QPalette::ButtonText));
        else if (checked || down)
            painter.setPen(pal.color(QPalette::Active, QPalette::Highlight));
        else
            painter.setPen(pal.color(QPalette::Active, QPalette::ButtonText));
        const int indent = (down && m_indentText) ? 2 : 0;
        // The rectangle is moved but not shrunk, so the centred text shifts by the full 2 pixels.
        painter.drawText(QRect(indent, indent, width(), height()),
                         Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextWordWrap, text());
    }

    drawFocusFrame(painter, this);
}

void talButton::keyPressEvent(QKeyEvent* event)
{
    // focusNextPrevChild is protected in QWidget, so the helper can reach it only through a lambda
    // made inside the class.
    handleButtonKey(this, event, [this](bool next) { focusNextPrevChild(next); });
}
