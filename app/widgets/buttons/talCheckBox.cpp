/*
 * Paints one image at the left edge, the text after it and the focus frame on top. Pressed and
 * checked state choose the image. Key presses go to handleButtonKey, here without a callback for
 * moving the focus.
 */
#include "talCheckBox.h"

#include "ButtonKeys.h"
#include "ButtonPainting.h"

#include <QKeyEvent>
#include <QPainter>

talCheckBox::talCheckBox(QWidget* parent)
    : QAbstractButton(parent)
{
    setMinimumSize(20, 20);
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::NoRole);
    setCheckable(true);
    // The resources hold nothing under these two paths: the images stay
    // empty until the owner sets its own.
    m_onImage = QPixmap(":/checkBoxOn");
    m_offImage = QPixmap(":/checkBoxOff");
    m_downImage = QPixmap(":/checkBoxOff");
}

void talCheckBox::setOnImage(const QPixmap& image)
{
    m_onImage = image;
    update();
}

void talCheckBox::setOffImage(const QPixmap& image)
{
    m_offImage = image;
    update();
}

void talCheckBox::setDownImage(const QPixmap& image)
{
    m_downImage = image;
    update();
}

void talCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Pressed wins over checked, so the down image hides the current state until the release. A
    // null image has no fallback: nothing is drawn in its place.
    const QPixmap& image = isDown() ? m_downImage : (isChecked() ? m_onImage : m_offImage);
    int x = 2;
    if (!image.isNull()) {
        painter.drawPixmap(0, (height() - image.height()) / 2, image);
        // The text keeps 2 pixels from the image: after one 20 pixels wide it starts at 22, and
        // without an image at 2.
        x = image.width() + 2;
    }
    if (!text().isEmpty())
        painter.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    drawFocusFrame(painter, this);
}

void talCheckBox::keyPressEvent(QKeyEvent* event)
{
    handleButtonKey(this, event, nullptr);
}
