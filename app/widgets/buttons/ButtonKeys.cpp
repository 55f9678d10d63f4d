/*
 * Turns a key press on a button into a click, a focus move or an ignored event.
 */
#include "ButtonKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>

void handleButtonKey(QAbstractButton* button, QKeyEvent* event,
                     const std::function<void(bool next)>& moveFocus)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        button->animateClick(120);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        if (moveFocus) {
            // Returning here skips ignore(): key events start out accepted, so the parent does not
            // handle the arrow as well.
            moveFocus(false);
            return;
        }
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        if (moveFocus) {
            moveFocus(true);
            return;
        }
        break;
    default:
        break;
    }
    event->ignore();
}
