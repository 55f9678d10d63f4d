#pragma once
// The numeric on-screen keypad of the entry overlay (port numbers and the
// like): title, text field, digits, sign, point, clear, back, return and a
// close key. Return, and the keypad Enter key of a physical keyboard, hand
// the text over as it stands.

#include "wEntryWidget.h"

namespace Ui {
class wKeypad;
}

class wKeypad : public wEntryWidget
{
    Q_OBJECT

public:
    wKeypad(QString title, QString text, QWidget* parent = nullptr);
    ~wKeypad() override;

public slots:
    void on_pbNumber0_clicked();
    void on_pbNumber1_clicked();
    void on_pbNumber2_clicked();
    void on_pbNumber3_clicked();
    void on_pbNumber4_clicked();
    void on_pbNumber5_clicked();
    void on_pbNumber6_clicked();
    void on_pbNumber7_clicked();
    void on_pbNumber8_clicked();
    void on_pbNumber9_clicked();
    void on_pbNegative_clicked();
    void on_pbPoint_clicked();
    void on_pbClear_clicked();
    void on_pbBack_clicked();
    void on_pbReturn_clicked();
    void on_pbClose_clicked();

protected:
    void enter() override;

private:
    // The keypad has no validation mode to choose (it stays 0, no check):
    // every text is accepted as it stands.
    bool validateText() const { return true; }

    Ui::wKeypad* ui;
};
