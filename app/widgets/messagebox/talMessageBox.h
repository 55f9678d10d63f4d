#pragma once
// The program's message dialog: frameless, application-modal and dark, with
// a title line, the message, up to two buttons and a busy indicator for
// please-wait messages. showMessage() does not block; a caller that waits
// calls exec() afterwards.

#include <QDialog>
#include <QFont>

class QLabel;
class QPushButton;
class talBusy;

namespace Ui {
class Dialog;
}

class talMessageBox : public QDialog
{
    Q_OBJECT

public:
    // Which buttons a message shows (left, right). Any other value shows no
    // button; the box then closes only when its owner closes it.
    enum ButtonSet {
        buttonsCancelExit = 0,  // "Cancel", "Exit"
        buttonsOk = 1,          // -, "OK"
        buttonsNoYes = 2,       // "No", "Yes"
        buttonsNone = 3,        // -, -
        buttonsCancel = 4,      // -, "Cancel"
    };

    explicit talMessageBox(QWidget* parent = nullptr);
    ~talMessageBox() override;

    // Fills and shows the box. The left button rejects the dialog; the right
    // one emits sigAccepted() and leaves the closing to the owner.
    void showMessage(QString title, QString text, int buttons, bool busy);

    // Point sizes of the title, text and button fonts, used from the next
    // showMessage() on; a message on screen keeps its fonts.
    void setFontSizes(int titleSize, int textSize, int buttonSize);

signals:
    void sigAccepted();

private:
    QLabel* m_titleLabel;
    QLabel* m_messageLabel;
    QPushButton* m_leftButton;
    QPushButton* m_rightButton;
    talBusy* m_busy;
    QFont m_titleFont;
    QFont m_textFont;
    QFont m_buttonFont;
    Ui::Dialog* m_ui;
};
