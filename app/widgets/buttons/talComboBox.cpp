/*
 * Replaces the combo box's own key handling with a switch that opens the list, moves the focus or
 * passes the key on.
 */
#include "talComboBox.h"

#include <QKeyEvent>

talComboBox::talComboBox(QWidget* parent)
    : QComboBox(parent)
{
    setBackgroundRole(QPalette::NoRole);
}

void talComboBox::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        showPopup();
        break;
    case Qt::Key_Left:
    case Qt::Key_Up:
        event->accept();
        focusPreviousChild();
        break;
    case Qt::Key_Right:
    case Qt::Key_Down:
        event->accept();
        focusNextChild();
        break;
    default:
        // The base class handler is not called, as it would change the selection; an ignored key
        // goes on to the parent widget.
        event->ignore();
        break;
    }
}
