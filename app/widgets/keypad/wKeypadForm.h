#pragma once
// The form of the on-screen keypad: border, close key, title, text field,
// warning panel, ten digits, sign, point, clear, back and return keys. Like
// a generated form it connects the owner's on_<name>_<signal> slots by name.

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class talButton;

namespace Ui {

class wKeypad
{
public:
    void setupUi(QWidget* keypad);

    QFrame* fraBorder;
    talButton* pbClose;
    QLabel* lblTitle;
    QLineEdit* txtValue;
    QLabel* lblWarning;
    QPushButton* pbNumber0;
    QPushButton* pbNumber1;
    QPushButton* pbNumber2;
    QPushButton* pbNumber3;
    QPushButton* pbNumber4;
    QPushButton* pbNumber5;
    QPushButton* pbNumber6;
    QPushButton* pbNumber7;
    QPushButton* pbNumber8;
    QPushButton* pbNumber9;
    QPushButton* pbNegative;
    QPushButton* pbPoint;
    QPushButton* pbClear;
    QPushButton* pbBack;
    QPushButton* pbReturn;
};

} // namespace Ui
