/*
 * Connects a form's text field and warning label to the signals the owner listens to. A subclass
 * hands both over with attachEntry(), which must run before the other methods because they use the
 * pointers unchecked. Physical keys arrive through eventFilter(), on-screen text through
 * insertText().
 */
#include "wEntryWidget.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

wEntryWidget::wEntryWidget(QWidget* parent)
    : QWidget(parent)
{
}

void wEntryWidget::attachEntry(QLineEdit* field, QLabel* warning, const QString& text, bool keypadEnterConfirms)
{
    m_field = field;
    m_warning = warning;
    m_keypadEnterConfirms = keypadEnterConfirms;
    m_warning->raise();
    m_warning->hide();
    m_field->setText(text);
    m_field->setFocus(Qt::OtherFocusReason);
    m_field->selectAll();
    m_field->setReadOnly(false);
    m_field->installEventFilter(this);
}

void wEntryWidget::setTextFocus()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

void wEntryWidget::emitEntered()
{
    emit sigTextEntered(m_field->text());
    emit sigClose();
}

void wEntryWidget::showWarning(const QString& text)
{
    m_warning->setText(text);
    m_warning->show();
    // With this as context, the timer does nothing if the widget is deleted before it fires.
    QTimer::singleShot(kWarningMs, this, &wEntryWidget::hideWarning);
}

void wEntryWidget::hideWarning()
{
    m_warning->hide();
}

void wEntryWidget::insertText(const QString& text)
{
    // attachEntry() leaves the whole text selected, so the first insertion replaces it: "12"
    // followed by "5" gives "5", not "125".
    m_field->insert(text);
    refocus();
}

void wEntryWidget::refocus()
{
    m_field->setFocus(Qt::OtherFocusReason);
}

bool wEntryWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_field)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::FocusOut)
        return true;  // the field keeps its cursor and selection
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Escape) {
            emit sigClose();
            return true;
        }
        if (key == Qt::Key_Return || (key == Qt::Key_Enter && m_keypadEnterConfirms)) {
            enter();
            return true;
        }
    }
    // Other keys pass on to the field, which edits its text as usual.
    return QWidget::eventFilter(watched, event);
}
