/*
 * Builds the on-screen keyboard's widgets from a static table, so that position, caps and object
 * name of a key stand in one line. setupUi() creates the shared parts, walks the table row by row,
 * and stores each key twice: in its named member, for the slots, and in the keys list, for
 * relabelling. The warning panel comes after the keys so that it lies above them, and the slots
 * are connected last, when every widget has its name.
 */
#include "wKeyboardForm.h"

#include "EntryLook.h"

#include <QLabel>
#include <QMetaObject>
#include <QPushButton>

namespace {

using Member = QPushButton* Ui::wKeyboard::*;

// One key of the table: object name, member, place and caps. A width or
// height of 0 is the standard 55; an x of -1 follows the previous key at a
// pitch of 60 pixels.
struct KeySpec
{
    // Becomes the object name, so it must match the middle of the owner's on_<name>_clicked slot.
    const char* name;
    // Says which pointer of the form receives the button; a key left out of the table would leave
    // its pointer unset.
    Member member;
    int x;
    int width;
    int height;
    const char* lower;
    const char* shifted;
};

// Keys that share one top edge, listed left to right because a key may take its x from the one
// before.
struct Row
{
    int y;
    std::vector<KeySpec> keys;
};

// The table is built on the first call and shared by every form after that. Its order is also the
// order of the form's keys list.
const std::vector<Row>& keyTable()
{
    using K = Ui::wKeyboard;
    static const std::vector<Row> rows = {
        {170,
         {{"pbBackQuote", &K::pbBackQuote, 100, 0, 0, "`", "~"},
          {"pbNumber1", &K::pbNumber1, -1, 0, 0, "1", "!"},
          {"pbNumber2", &K::pbNumber2, -1, 0, 0, "2", "@"},
          {"pbNumber3", &K::pbNumber3, -1, 0, 0, "3", "#"},
          {"pbNumber4", &K::pbNumber4, -1, 0, 0, "4", "$"},
          {"pbNumber5", &K::pbNumber5, -1, 0, 0, "5", "%"},
          {"pbNumber6", &K::pbNumber6, -1, 0, 0, "6", "^"},
          {"pbNumber7", &K::pbNumber7, -1, 0, 0, "7", "&&"},
          {"pbNumber8", &K::pbNumber8, -1, 0, 0, "8", "*"},
          {"pbNumber9", &K::pbNumber9, -1, 0, 0, "9", "("},
          {"pbNumber0", &K::pbNumber0, -1, 0, 0, "0", ")"},
          {"pbMinus", &K::pbMinus, -1, 0, 0, "-", "_"},
          {"pbEqual", &K::pbEqual, -1, 0, 0, "=", "+"},
          {"pbBack", &K::pbBack, 880, 80, 0, "", ""}}},
        {230,
         {{"pbDel", &K::pbDel, 100, 80, 0, "del", "del"},
          {"pbLetterQ", &K::pbLetterQ, 185, 0, 0, "q", "Q"},
          {"pbLetterW", &K::pbLetterW, -1, 0, 0, "w", "W"},
          {"pbLetterE", &K::pbLetterE, -1, 0, 0, "e", "E"},
          {"pbLetterR", &K::pbLetterR, -1, 0, 0, "r", "R"},
          {"pbLetterT", &K::pbLetterT, -1, 0, 0, "t", "T"},
          {"pbLetterY", &K::pbLetterY, -1, 0, 0, "y", "Y"},
          {"pbLetterU", &K::pbLetterU, -1, 0, 0, "u", "U"},
          {"pbLetterI", &K::pbLetterI, -1, 0, 0, "i", "I"},
          {"pbLetterO", &K::pbLetterO, -1, 0, 0, "o", "O"},
          {"pbLetterP", &K::pbLetterP, -1, 0, 0, "p", "P"},
          {"pbBracket1", &K::pbBracket1, -1, 0, 0, "[", "{"},
          {"pbBracket2", &K::pbBracket2, -1, 0, 0, "]", "}"},
          {"pbBackslash", &K::pbBackslash, -1, 0, 0, "\\", "|"}}},
        {290,
         {{"pbCaps", &K::pbCaps, 100, 115, 0, "caps", "caps"},
          {"pbLetterA", &K::pbLetterA, 220, 0, 0, "a", "A"},
          {"pbLetterS", &K::pbLetterS, -1, 0, 0, "s", "S"},
          {"pbLetterD", &K::pbLetterD, -1, 0, 0, "d", "D"},
          {"pbLetterF", &K::pbLetterF, -1, 0, 0, "f", "F"},
          {"pbLetterG", &K::pbLetterG, -1, 0, 0, "g", "G"},
          {"pbLetterH", &K::pbLetterH, -1, 0, 0, "h", "H"},
          {"pbLetterJ", &K::pbLetterJ, -1, 0, 0, "j", "J"},
          {"pbLetterK", &K::pbLetterK, -1, 0, 0, "k", "K"},
          {"pbLetterL", &K::pbLetterL, -1, 0, 0, "l", "L"},
          {"pbSemicolon", &K::pbSemicolon, -1, 0, 0, ";", ":"},
          {"pbQuote", &K::pbQuote, -1, 0, 0, "'", "\""},
          {"pbEnter", &K::pbEnter, 880, 80, 115, "", ""}}},
        {350,
         {{"pbShift", &K::pbShift, 100, 140, 0, "shift", "shift"},
          {"pbLetterZ", &K::pbLetterZ, 245, 0, 0, "z", "Z"},
          {"pbLetterX", &K::pbLetterX, -1, 0, 0, "x", "X"},
          {"pbLetterC", &K::pbLetterC, -1, 0, 0, "c", "C"},
          {"pbLetterV", &K::pbLetterV, -1, 0, 0, "v", "V"},
          {"pbLetterB", &K::pbLetterB, -1, 0, 0, "b", "B"},
          {"pbLetterN", &K::pbLetterN, -1, 0, 0, "n", "N"},
          {"pbLetterM", &K::pbLetterM, -1, 0, 0, "m", "M"},
          {"pbComma", &K::pbComma, -1, 0, 0, ",", "<"},
          {"pbPeriod", &K::pbPeriod, -1, 0, 0, ".", ">"},
          {"pbSlash", &K::pbSlash, 785, 90, 0, "/", "?"}}},
        {410, {{"pbSpace", &K::pbSpace, 305, 475, 0, "space", "space"}}},
    };
    return rows;
}

} // namespace

namespace Ui {

void wKeyboard::setupUi(QWidget* keyboard)
{
    using namespace EntryLook;
    // A name the owner has already set is kept.
    if (keyboard->objectName().isEmpty())
        keyboard->setObjectName("wKeyboard");
    // The second rectangle spans x 100 to 960, just as the key rows do (the last key starts at 880
    // and is 80 wide), so the two should move together.
    const CommonParts parts = buildCommonParts(
        keyboard, {QSize(1051, 540), QRect(100, 10, 861, 81), 18, QRect(100, 110, 860, 41), 18, QColor(48, 48, 48)});
    fraBorder = parts.border;
    pbClose = parts.close;
    lblTitle = parts.title;
    txtValue = parts.field;

    // Entries of an earlier call would otherwise remain and be relabelled along with the new ones.
    keys.clear();
    for (const Row& row : keyTable()) {
        int x = 0;
        for (const KeySpec& spec : row.keys) {
            // The pitch counts from the previous key's left edge, not its right: the first row
            // runs 100, 160, 220 up to 820. After a wide key the next x must be given: 100 + 60 =
            // 160 would put Q inside the del key, which ends at 180. A row's first key needs its
            // own x too.
            x = spec.x >= 0 ? spec.x : x + 60;
            auto* key = new QPushButton(keyboard);
            key->setObjectName(spec.name);
            // At a pitch of 60 the standard 55 leaves a gap of 5. The enter key's 115 is 55 + 5 +
            // 55, so it covers two rows, from y 290 to 405.
            key->setGeometry(x, row.y, spec.width ? spec.width : 55, spec.height ? spec.height : 55);
            key->setText(spec.lower);
            styleKey(key);
            // Fills the named member through the table's member pointer; the icon calls after the
            // loop and the owner's slots rely on it.
            this->*spec.member = key;
            // Fixed keys go in as well, and relabelling touches every entry, which is why the
            // table gives them the same cap twice.
            keys.push_back({key, spec.lower, spec.shifted});
        }
    }
    // Relabelling changes only a button's text, so the icons outlast shift and caps lock.
    setKeyIcon(pbBack, ":/IconBack32");
    setKeyIcon(pbEnter, ":/IconEnter32");

    // Siblings created later are stacked higher, so the panel lies over the keys. Its rectangle, y
    // 170 to 471, covers all five rows.
    lblWarning = new QLabel(keyboard);
    lblWarning->setObjectName("lblWarning");
    styleWarning(lblWarning, QRect(100, 170, 860, 301));

    // Puts the border behind its siblings, so it cannot cover the keys or take their clicks.
    fraBorder->lower();
    // Looks the children up by object name, so it must follow the creation and naming of every
    // widget.
    QMetaObject::connectSlotsByName(keyboard);
}

} // namespace Ui
