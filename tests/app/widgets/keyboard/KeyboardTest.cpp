// The on-screen keyboard: its keys and caps, the shift and caps states, the
// text field's keys, the validation modes with their warnings, and the order
// of its two signals.

#include "EntryTestSupport.h"
#include "wKeyboard.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using entrytest::field;
using entrytest::key;
using entrytest::press;

namespace {

// Found by object name; the result is null if the form has no such label, and the tests use it
// unchecked.
QLabel* warning(QWidget& keyboard) { return keyboard.findChild<QLabel*>("lblWarning"); }

// The full wording is compared, so a change to the keyboard's messages has to be made here as
// well.
const char* const kFileBegin = "File name can not begin with the - or ~ character.";
const char* const kFileContain = "File name can not contain the ` ! * \" / \\ and [space] characters.";

}  // namespace

// Each test makes its own keyboard, since shift state, text and warning all live in the widget.
// Keys are looked up by object name and pressed through the shared helpers.
class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void keyCaps_data();
    void keyCaps();
    void shiftedCapsOnTheKeys();
    void keysKeepTheCursorAndSelection();
    void backAndDel();
    void validation_data();
    void validation();
    void refusedEnterKeepsTheKeyboardOpen();
    void fieldKeys();
    void closeKeyOnlyCloses();
    void passwordMode();
};

void KeyboardTest::form()
{
    wKeyboard keyboard("Enter Host address", "127.0.0.1");
    // The overlay's place for the keyboard depends on this size.
    QCOMPARE(keyboard.size(), QSize(1051, 540));
    QCOMPARE(keyboard.findChild<QLabel*>("lblTitle")->text(), QString("Enter Host address"));
    QCOMPARE(field(keyboard)->text(), QString("127.0.0.1"));
    // The initial text starts out selected, so the first key replaces it unless the cursor is
    // moved first.
    QCOMPARE(field(keyboard)->selectedText(), QString("127.0.0.1"));
    QVERIFY(!field(keyboard)->isReadOnly());
    QVERIFY(warning(keyboard)->isHidden());
    QCOMPARE(keyboard.validationMode(), 0);
    // 0 is the lower-case state; caps lock is 2.
    QCOMPARE(keyboard.keyCapState(), 0);

    const QList<QPushButton*> keys = keyboard.findChildren<QPushButton*>();
    // The search goes through all descendants, so a button added anywhere in the form changes this
    // number.
    QCOMPARE(keys.size(), 53);
    for (QPushButton* k : keys)
        QVERIFY2(k->focusPolicy() == Qt::NoFocus, qPrintable(k->objectName()));

    // The rows' ends and the keys of other sizes sit where the table puts them.
    const QList<QPair<QString, QRect>> places = {
        {"pbBackQuote", {100, 170, 55, 55}}, {"pbEqual", {820, 170, 55, 55}}, {"pbBack", {880, 170, 80, 55}},
        {"pbDel", {100, 230, 80, 55}},       {"pbLetterQ", {185, 230, 55, 55}}, {"pbBackslash", {905, 230, 55, 55}},
        {"pbCaps", {100, 290, 115, 55}},     {"pbLetterL", {700, 290, 55, 55}}, {"pbEnter", {880, 290, 80, 115}},
        {"pbShift", {100, 350, 140, 55}},    {"pbLetterM", {605, 350, 55, 55}}, {"pbSlash", {785, 350, 90, 55}},
        {"pbSpace", {305, 410, 475, 55}}};
    // Keys are 55 high with a gap of 5, so rows lie 60 apart: 170, 230, 290, 350 and 410. pbEnter
    // covers two rows, 55 + 5 + 55 = 115. In the second row pbDel ends at 100 + 80 = 180, and
    // pbLetterQ starts 5 further on, at 185.
    for (const auto& place : places)
        QCOMPARE(key(keyboard, place.first)->geometry(), place.second);
    QVERIFY(!key(keyboard, "pbBack")->icon().isNull());
    QVERIFY(!key(keyboard, "pbEnter")->icon().isNull());
    QCOMPARE(key(keyboard, "pbNumber7")->text(), QString("7"));
    QCOMPARE(key(keyboard, "pbSpace")->text(), QString("space"));
}

// Each row gives the keys in the order pressed, the text they must produce, and the cap state left
// at the end.
void KeyboardTest::keyCaps_data()
{
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("state");
    // Shift holds for one character: A is upper case, b is lower again, and the state is back at
    // 0.
    QTest::newRow("shift a b") << QStringList{"pbShift", "pbLetterA", "pbLetterB"} << "Ab" << 0;
    // Caps lock shifts digits too, unlike on many physical keyboards, and stays on after each key.
    QTest::newRow("caps 1 stays") << QStringList{"pbCaps", "pbNumber1", "pbNumber1"} << "!!" << 2;
    // Caps pressed while shift is on goes to caps lock instead of cancelling both.
    QTest::newRow("shift caps is caps lock") << QStringList{"pbShift", "pbCaps", "pbLetterA", "pbSlash"} << "A?" << 2;
    QTest::newRow("caps shift is lower") << QStringList{"pbCaps", "pbShift", "pbLetterA"} << "a" << 0;
    QTest::newRow("caps caps is lower") << QStringList{"pbCaps", "pbCaps", "pbQuote"} << "'" << 0;
    QTest::newRow("shift shift is lower") << QStringList{"pbShift", "pbShift", "pbMinus"} << "-" << 0;
    // The first 7 is plain, shift turns the second into & and is then used up, so the third is
    // plain. One ampersand is typed, although the key's caption holds two.
    QTest::newRow("ampersand") << QStringList{"pbNumber7", "pbShift", "pbNumber7", "pbNumber7"} << "7&7" << 0;
    // Space looks the same in either state but counts as a typed character, so it uses up the
    // shift and x stays lower case.
    QTest::newRow("space ends shift") << QStringList{"pbShift", "pbSpace", "pbLetterX"} << " x" << 0;
    // Back and Del type nothing and so leave the shift for the next character.
    QTest::newRow("back keeps shift") << QStringList{"pbShift", "pbBack", "pbDel", "pbLetterX"} << "X" << 0;
    QTest::newRow("punctuation") << QStringList{"pbBackQuote", "pbBracket1", "pbBracket2", "pbBackslash", "pbSemicolon",
                                                "pbComma", "pbPeriod", "pbEqual"}
                                 << "`[]\\;,.=" << 0;
    // Caps lock is pressed once and holds for the whole row. The shifted 1, 7 and slash are
    // covered by rows above.
    QTest::newRow("shifted punctuation")
        << QStringList{"pbCaps", "pbBackQuote", "pbBracket1", "pbBracket2", "pbBackslash", "pbSemicolon", "pbQuote",
                       "pbComma", "pbPeriod", "pbMinus", "pbEqual", "pbNumber2", "pbNumber3", "pbNumber4", "pbNumber5",
                       "pbNumber6", "pbNumber8", "pbNumber9", "pbNumber0"}
        << "~{}|:\"<>_+@#$%^*()" << 2;
}

void KeyboardTest::keyCaps()
{
    QFETCH(QStringList, keys);
    QFETCH(QString, text);
    QFETCH(int, state);
    wKeyboard keyboard("Title", "");
    keyboard.show();
    for (const QString& name : keys)
        press(keyboard, name);
    QCOMPARE(field(keyboard)->text(), text);
    QCOMPARE(keyboard.keyCapState(), state);
}

void KeyboardTest::shiftedCapsOnTheKeys()
{
    wKeyboard keyboard("Title", "");
    keyboard.show();
    press(keyboard, "pbShift");
    QCOMPARE(key(keyboard, "pbLetterA")->text(), QString("A"));
    QCOMPARE(key(keyboard, "pbNumber1")->text(), QString("!"));
    // A button takes a single & as the mark of a shortcut letter, so it must be doubled to be
    // shown.
    QCOMPARE(key(keyboard, "pbNumber7")->text(), QString("&&"));
    // The captions of the state keys do not follow the state.
    QCOMPARE(key(keyboard, "pbShift")->text(), QString("shift"));
    QCOMPARE(key(keyboard, "pbCaps")->text(), QString("caps"));
    press(keyboard, "pbLetterA");
    // Typing one letter ends the shift, and all captions return, not just that of the key pressed.
    QCOMPARE(key(keyboard, "pbLetterA")->text(), QString("a"));
    QCOMPARE(key(keyboard, "pbNumber1")->text(), QString("1"));
}

void KeyboardTest::keysKeepTheCursorAndSelection()
{
    wKeyboard keyboard("Title", "acd");
    keyboard.show();
    // A field gets the focus only in an active window, so setTextFocus() has to wait for this.
    QVERIFY(QTest::qWaitForWindowActive(&keyboard));
    keyboard.setTextFocus();
    QLineEdit* text = field(keyboard);
    QVERIFY(text->hasFocus());

    // A selection is replaced by the key.
    press(keyboard, "pbLetterX");
    // The constructor's selection still covered "acd", so one key replaced all of it.
    QCOMPARE(text->text(), QString("x"));

    text->setText("acd");
    text->setCursorPosition(1);
    press(keyboard, "pbLetterB");
    QCOMPARE(text->text(), QString("abcd"));
    // The cursor stood at 1, between a and c, and moved past the inserted b to 2; the next key
    // would follow on.
    QCOMPARE(text->cursorPosition(), 2);
    QVERIFY(text->hasFocus());

    // Losing the focus does not clear the selection.
    text->selectAll();
    // Sent by hand, so the field handles the event while the window's focus stays where it is. A
    // plain QLineEdit drops its selection on a focus loss for this reason.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(text, &focusOut);
    QCOMPARE(text->selectedText(), QString("abcd"));
}

void KeyboardTest::backAndDel()
{
    wKeyboard keyboard("Title", "abcd");
    keyboard.show();
    QLineEdit* text = field(keyboard);
    // Moving the cursor also drops the initial selection. From ab|cd, Back takes the b before the
    // cursor and Del then takes the c after it, which leaves "ad".
    text->setCursorPosition(2);
    press(keyboard, "pbBack");
    QCOMPARE(text->text(), QString("acd"));
    press(keyboard, "pbDel");
    QCOMPARE(text->text(), QString("ad"));
    // With a selection, Del removes all of it and not one character.
    text->setSelection(0, 2);
    press(keyboard, "pbDel");
    QCOMPARE(text->text(), QString());
    // On an empty field both keys do nothing.
    press(keyboard, "pbBack");
    press(keyboard, "pbDel");
    QCOMPARE(text->text(), QString());
}

void KeyboardTest::validation_data()
{
    QTest::addColumn<QString>("text");
    // The message each mode gives, empty when it accepts the text (modes 0 to 4).
    QTest::addColumn<QStringList>("messages");
    const QString num = "Must be a valid number.";
    const QString pos = "Must be a valid positive number.";
    const QString ip = "Invalid IP Address.";
    const QString begin = kFileBegin;
    const QString contain = kFileContain;
    // The empty string stands for acceptance, and validation() branches on it.
    const QString ok;
    QTest::newRow("address") << "127.0.0.1" << QStringList{ok, num, num, ok, ok};
    // A leading zero in an address part is accepted.
    QTest::newRow("leading zero") << "01.2.3.4" << QStringList{ok, num, num, ok, ok};
    QTest::newRow("empty part") << "1..3.4" << QStringList{ok, num, num, ip, ok};
    QTest::newRow("part above 255") << "256.1.1.1" << QStringList{ok, num, num, ip, ok};
    // Refused by four modes for different reasons: it is no number, -1 is no address part, and a
    // file name may not begin with a minus.
    QTest::newRow("negative part") << "-1.1.1.1" << QStringList{ok, num, num, ip, begin};
    QTest::newRow("two dots") << "1.2.3" << QStringList{ok, num, num, ip, ok};
    QTest::newRow("four dots") << "1.2.3.4.5" << QStringList{ok, num, num, ip, ok};
    QTest::newRow("letters") << "abc" << QStringList{ok, num, num, ip, ok};
    QTest::newRow("letters in address") << "a.b.c.d" << QStringList{ok, num, num, ip, ok};
    // A number, so mode 1 takes it, but below zero, so mode 2 does not.
    QTest::newRow("minus one half") << "-0.5" << QStringList{ok, ok, pos, ip, begin};
    // Zero passes as positive: mode 2 refuses what is below zero.
    QTest::newRow("zero") << "0" << QStringList{ok, ok, ok, ip, ok};
    // Minus zero is not below zero and passes as a number, while mode 4 looks at the characters
    // and refuses the leading minus.
    QTest::newRow("minus zero") << "-0" << QStringList{ok, ok, ok, ip, begin};
    QTest::newRow("number") << "12.5" << QStringList{ok, ok, ok, ip, ok};
    QTest::newRow("tilde") << "~x" << QStringList{ok, num, num, ip, begin};
    QTest::newRow("minus") << "-x" << QStringList{ok, num, num, ip, begin};
    QTest::newRow("space") << "a b" << QStringList{ok, num, num, ip, contain};
    QTest::newRow("slash") << "a/b" << QStringList{ok, num, num, ip, contain};
    QTest::newRow("backslash") << "a\\b" << QStringList{ok, num, num, ip, contain};
    QTest::newRow("star") << "a*" << QStringList{ok, num, num, ip, contain};
    QTest::newRow("underscore and dot") << "a_b.c" << QStringList{ok, num, num, ip, ok};
    // Empty text passes in every mode, even where a number or an address is asked for, so an owner
    // must be ready to receive it.
    QTest::newRow("empty") << "" << QStringList{ok, ok, ok, ok, ok};
}

void KeyboardTest::validation()
{
    QFETCH(QString, text);
    QFETCH(QStringList, messages);
    // Modes beyond 4 accept every text.
    messages << QString() << QString();
    // The position in this list is also the index into messages; 5 and -1 use the two empty
    // entries just appended.
    const QList<int> modes = {0, 1, 2, 3, 4, 5, -1};
    for (int i = 0; i < modes.size(); ++i) {
        // A new keyboard for each mode, so that a warning or a closing from the mode before cannot
        // affect the result.
        wKeyboard keyboard("Title", text);
        keyboard.setValidationMode(modes[i]);
        keyboard.show();
        QSignalSpy entered(&keyboard, SIGNAL(sigTextEntered(QString)));
        QSignalSpy closed(&keyboard, SIGNAL(sigClose()));
        press(keyboard, "pbEnter");
        const QString mode = QString("mode %1").arg(modes[i]);
        if (messages[i].isEmpty()) {
            // An accepted text gives each signal exactly once.
            QVERIFY2(entered.size() == 1 && closed.size() == 1, qPrintable(mode));
            QCOMPARE(entered.at(0).at(0).toString(), text);
            QVERIFY2(warning(keyboard)->isHidden(), qPrintable(mode));
        } else {
            // A refusal holds back both signals, so an owner does not notice it.
            QVERIFY2(entered.isEmpty() && closed.isEmpty(), qPrintable(mode));
            QVERIFY2(warning(keyboard)->isVisible(), qPrintable(mode));
            QCOMPARE(warning(keyboard)->text(), messages[i]);
        }
    }
}

void KeyboardTest::refusedEnterKeepsTheKeyboardOpen()
{
    wKeyboard keyboard("Title", "999.1.1.1");
    keyboard.setValidationMode(wKeyboard::validateIPAddress);
    keyboard.show();
    QSignalSpy closed(&keyboard, SIGNAL(sigClose()));
    QElapsedTimer clock;
    // Started before the key press, so the time measured cannot come out shorter than the time the
    // warning was shown.
    clock.start();
    press(keyboard, "pbEnter");
    QVERIFY(warning(keyboard)->isVisible());
    // The limit is generous, as a slow machine may hide the warning late; the check that follows
    // guards against hiding it too early.
    QTRY_VERIFY_WITH_TIMEOUT(warning(keyboard)->isHidden(), 10000);
    // The warning timer may be coarse (a few per cent early), never 3 s short.
    QVERIFY2(clock.elapsed() >= 2800, qPrintable(QString::number(clock.elapsed())));
    // The warning going away does not close the keyboard either.
    QVERIFY(closed.isEmpty());
    QVERIFY(keyboard.isVisible());

    // Mended, the same keyboard accepts it.
    field(keyboard)->setText("99.1.1.1");
    // Made at this point because the refused attempt has no part in this count.
    QSignalSpy entered(&keyboard, SIGNAL(sigTextEntered(QString)));
    press(keyboard, "pbEnter");
    QCOMPARE(entered.size(), 1);
    QCOMPARE(closed.size(), 1);
}

void KeyboardTest::fieldKeys()
{
    wKeyboard keyboard("Title", "");
    keyboard.show();
    QLineEdit* text = field(keyboard);
    // Both signals write to one list, which shows their order; two separate spies could give just
    // their counts.
    QStringList order;
    connect(&keyboard, &wKeyboard::sigTextEntered, [&order](const QString& t) { order << "entered " + t; });
    connect(&keyboard, &wKeyboard::sigClose, [&order] { order << "close"; });

    // A physical keyboard types into the field.
    QTest::keyClicks(text, "Ab1");
    QCOMPARE(text->text(), QString("Ab1"));
    // The keypad's Enter is not Return here.
    QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
    // Qt has separate codes for Return and for the Enter of the numeric pad, and the field
    // confirms on Return alone.
    QVERIFY(order.isEmpty());
    QTest::keyClick(text, Qt::Key_Return);
    // The text must come before the closing: an owner that empties its overlay on closing gets the
    // value first.
    QCOMPARE(order, (QStringList{"entered Ab1", "close"}));

    order.clear();
    QTest::keyClick(text, Qt::Key_Escape);
    // Escape closes without handing over the text, although "Ab1" is still in the field.
    QCOMPARE(order, QStringList{"close"});
}

void KeyboardTest::closeKeyOnlyCloses()
{
    wKeyboard keyboard("Title", "value");
    keyboard.show();
    QSignalSpy entered(&keyboard, SIGNAL(sigTextEntered(QString)));
    QSignalSpy closed(&keyboard, SIGNAL(sigClose()));
    // Looked up as a QWidget, so the test does not depend on what kind of widget the close key is.
    QTest::mouseClick(keyboard.findChild<QWidget*>("pbClose"), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(entered.isEmpty());
}

void KeyboardTest::passwordMode()
{
    wKeyboard keyboard("Enter Password", "Secret");
    keyboard.setPasswordMode();
    keyboard.show();
    QLineEdit* text = field(keyboard);
    QCOMPARE(text->echoMode(), QLineEdit::Password);
    // displayText() is what the field paints, while text() still returns the real characters.
    QVERIFY(!text->displayText().contains("Secret"));
    // Moves the cursor to the end without marking anything. With the initial selection in place,
    // the next key would replace "Secret" instead of adding to it.
    text->end(false);
    press(keyboard, "pbNumber1");
    QCOMPARE(text->text(), QString("Secret1"));
    QVERIFY(!text->displayText().contains("Secret"));
}

// Creates the QApplication that the widgets need and runs the slots. The include that follows
// brings in the meta-object code for the class declared in this source file.
QTEST_MAIN(KeyboardTest)
#include "KeyboardTest.moc"
