#pragma once
// The form of the on-screen keyboard: border, close key, title, text field,
// warning panel and 53 keys in five rows, built from the key table. Like a
// generated form it names every widget and connects the owner's on_<name>_
// <signal> slots by name.

#include <QString>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class talButton;

namespace Ui {

class wKeyboard
{
public:
    // One key and its caps (lower case / shifted). A key with a fixed text
    // has the same cap in both.
    struct Key
    {
        QPushButton* button;
        QString lower;
        QString shifted;
    };

    void setupUi(QWidget* keyboard);

    QFrame* fraBorder;
    talButton* pbClose;
    QLabel* lblTitle;
    QLineEdit* txtValue;
    QLabel* lblWarning;

    QPushButton* pbBackQuote;
    QPushButton* pbNumber1;
    QPushButton* pbNumber2;
    QPushButton* pbNumber3;
    QPushButton* pbNumber4;
    QPushButton* pbNumber5;
    QPushButton* pbNumber6;
    QPushButton* pbNumber7;
    QPushButton* pbNumber8;
    QPushButton* pbNumber9;
    QPushButton* pbNumber0;
    QPushButton* pbMinus;
    QPushButton* pbEqual;
    QPushButton* pbBack;

    QPushButton* pbDel;
    QPushButton* pbLetterQ;
    QPushButton* pbLetterW;
    QPushButton* pbLetterE;
    QPushButton* pbLetterR;
    QPushButton* pbLetterT;
    QPushButton* pbLetterY;
    QPushButton* pbLetterU;
    QPushButton* pbLetterI;
    QPushButton* pbLetterO;
    QPushButton* pbLetterP;
    QPushButton* pbBracket1;
    QPushButton* pbBracket2;
    QPushButton* pbBackslash;

    QPushButton* pbCaps;
    QPushButton* pbLetterA;
    QPushButton* pbLetterS;
    QPushButton* pbLetterD;
    QPushButton* pbLetterF;
    QPushButton* pbLetterG;
    QPushButton* pbLetterH;
    QPushButton* pbLetterJ;
    QPushButton* pbLetterK;
    QPushButton* pbLetterL;
    QPushButton* pbSemicolon;
    QPushButton* pbQuote;
    QPushButton* pbEnter;

    QPushButton* pbShift;
    QPushButton* pbLetterZ;
    QPushButton* pbLetterX;
    QPushButton* pbLetterC;
    QPushButton* pbLetterV;
    QPushButton* pbLetterB;
    QPushButton* pbLetterN;
    QPushButton* pbLetterM;
    QPushButton* pbComma;
    QPushButton* pbPeriod;
    QPushButton* pbSlash;

    QPushButton* pbSpace;

    // Every key in table order (left to right, top to bottom).
    std::vector<Key> keys;
};

} // namespace Ui
