/*
 * Edits the entry field from the keypad's buttons and hands the text over on return. Digits and
 * the point are inserted as fixed strings, while sign, clear and back change the field directly
 * and then call refocus(). Return runs enter(), whose check accepts any text.
 */
#include "wKeypad.h"

#include "wKeypadForm.h"

#include <QLabel>
#include <QLineEdit>

wKeypad::wKeypad(QString title, QString text, QWidget* parent)
    : wEntryWidget(parent)
    , ui(new Ui::wKeypad)
{
    // Must come first: it sets the pointers used below.
    ui->setupUi(this);
    ui->lblTitle->setText(title);
    attachEntry(ui->txtValue, ui->lblWarning, text, true);
}

wKeypad::~wKeypad()
{
    delete ui;
}

void wKeypad::enter()
{
    refocus();
    if (validateText())
        emitEntered();
}

void wKeypad::on_pbNumber0_clicked() { insertText("0"); }
void wKeypad::on_pbNumber1_clicked() { insertText("1"); }
void wKeypad::on_pbNumber2_clicked() { insertText("2"); }
void wKeypad::on_pbNumber3_clicked() { insertText("3"); }
void wKeypad::on_pbNumber4_clicked() { insertText("4"); }
void wKeypad::on_pbNumber5_clicked() { insertText("5"); }
void wKeypad::on_pbNumber6_clicked() { insertText("6"); }
void wKeypad::on_pbNumber7_clicked() { insertText("7"); }
void wKeypad::on_pbNumber8_clicked() { insertText("8"); }
void wKeypad::on_pbNumber9_clicked() { insertText("9"); }
void wKeypad::on_pbPoint_clicked() { insertText("."); }

void wKeypad::on_pbNegative_clicked()
{
    // Toggles a leading minus as plain text: "5" becomes "-5" and back, and an empty field becomes
    // "-".
    QString text = ui->txtValue->text();
    if (text.startsWith('-'))
        text.remove(0, 1);
    else
        text.prepend('-');
    ui->txtValue->setText(text);
    // setText() drops the selection and moves the cursor to the end, so selecting has to follow
    // it.
    ui->txtValue->selectAll();
    refocus();
}

void wKeypad::on_pbClear_clicked()
{
    ui->txtValue->setText(QString());
    ui->txtValue->selectAll();
    refocus();
}

void wKeypad::on_pbBack_clicked()
{
    // With a selection, as after a sign change, this deletes all of the selected text, not one
    // character.
    ui->txtValue->backspace();
    refocus();
}

void wKeypad::on_pbReturn_clicked() { enter(); }

void wKeypad::on_pbClose_clicked()
{
    refocus();
    emit sigClose();
}
