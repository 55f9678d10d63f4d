/*
 * Lays out the on-screen keypad as a grid of four columns and four rows over the parts it shares
 * with the other entry forms. Each key is created with its object name, the warning panel is
 * placed over the finished grid, and the owner's slots are connected by name at the end.
 */
#include "wKeypadForm.h"

#include "EntryLook.h"

#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QPushButton>

namespace Ui {

void wKeypad::setupUi(QWidget* keypad)
{
    using namespace EntryLook;
    if (keypad->objectName().isEmpty())
        keypad->setObjectName("wKeypad");
    const CommonParts parts = buildCommonParts(
        keypad, {QSize(421, 461), QRect(100, 10, 231, 81), 14, QRect(100, 100, 235, 41), 20, QColor(0x30, 0x30, 0x30)});
    fraBorder = parts.border;
    pbClose = parts.close;
    lblTitle = parts.title;
    txtValue = parts.field;
    // Adjusts the shared title and field for this form only.
    lblTitle->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    txtValue->setFrame(false);

    // Every key is 55 wide; only the height can vary. The name must match the owner's
    // on_<name>_clicked slot.
    auto key = [keypad](const char* name, const QString& text, int x, int y, int h = 55) {
        auto* button = new QPushButton(text, keypad);
        button->setObjectName(name);
        button->setGeometry(x, y, 55, h);
        styleKey(button);
        return button;
    };
    // Columns start at x 100 and rows at y 160, both at a pitch of 60.
    pbNumber7 = key("pbNumber7", "7", 100, 160);
    pbNumber8 = key("pbNumber8", "8", 160, 160);
    pbNumber9 = key("pbNumber9", "9", 220, 160);
    pbClear = key("pbClear", "C", 280, 160);
    pbNumber4 = key("pbNumber4", "4", 100, 220);
    pbNumber5 = key("pbNumber5", "5", 160, 220);
    pbNumber6 = key("pbNumber6", "6", 220, 220);
    pbBack = key("pbBack", QString(), 280, 220);
    pbNumber1 = key("pbNumber1", "1", 100, 280);
    pbNumber2 = key("pbNumber2", "2", 160, 280);
    pbNumber3 = key("pbNumber3", "3", 220, 280);
    // The height 115 is 55 + 5 + 55, so the key spans the last two rows and ends level with them
    // at 395.
    pbReturn = key("pbReturn", QString(), 280, 280, 115);
    // The plus-minus sign is given by its code point, independent of the source file's encoding.
    pbNegative = key("pbNegative", QString(QChar(0x00B1)), 100, 340);
    pbNumber0 = key("pbNumber0", "0", 160, 340);
    pbPoint = key("pbPoint", ".", 220, 340);
    setKeyIcon(pbBack, ":/IconBack32");
    setKeyIcon(pbReturn, ":/IconEnter32");

    lblWarning = new QLabel(keypad);
    lblWarning->setObjectName("lblWarning");
    // Exactly the key block: x 100 to 335, y 160 to 395.
    styleWarning(lblWarning, QRect(100, 160, 235, 235));

    fraBorder->lower();
    // Needs every child created and named beforehand.
    QMetaObject::connectSlotsByName(keypad);
}

} // namespace Ui
