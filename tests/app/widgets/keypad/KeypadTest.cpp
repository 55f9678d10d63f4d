// The on-screen keypad: its keys, the sign key, clear and back, and Return
// (and the keypad Enter key) handing the text over as it stands.

#include "EntryTestSupport.h"
#include "wKeypad.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using entrytest::field;
using entrytest::key;
using entrytest::press;

// Every test slot builds its own wKeypad, so no text, cursor or selection carries over from one
// test to the next. Input goes in either through clicks on the on-screen keys or as key events
// sent to the line edit, and the results are read back from that line edit and from the two
// signals, sigTextEntered and sigClose.
class KeypadTest : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void digitsAndPoint();
    void signKey();
    void clearAndBack();
    void returnHandsTheTextOver_data();
    void returnHandsTheTextOver();
    void fieldKeys();
    void closeKeyOnlyCloses();
};

void KeypadTest::form()
{
    wKeypad keypad("Enter Port Number", "3306");
    QCOMPARE(keypad.size(), QSize(421, 461));
    QCOMPARE(keypad.findChild<QLabel*>("lblTitle")->text(), QString("Enter Port Number"));
    // The starting text comes up selected, so the first digit pressed replaces it instead of
    // adding to it.
    QCOMPARE(field(keypad)->selectedText(), QString("3306"));
    QVERIFY(!field(keypad)->hasFrame());
    QVERIFY(keypad.findChild<QLabel*>("lblWarning")->isHidden());
    const QList<QPushButton*> keys = keypad.findChildren<QPushButton*>();
    QCOMPARE(keys.size(), 15);
    // A key that accepted focus would take it from the line edit on a click, and the digits rely
    // on the cursor and selection there.
    for (QPushButton* k : keys)
        QVERIFY2(k->focusPolicy() == Qt::NoFocus, qPrintable(k->objectName()));
    QCOMPARE(key(keypad, "pbNumber7")->geometry(), QRect(100, 160, 55, 55));
    QCOMPARE(key(keypad, "pbClear")->geometry(), QRect(280, 160, 55, 55));
    QCOMPARE(key(keypad, "pbBack")->geometry(), QRect(280, 220, 55, 55));
    // Return covers two rows: keys are 55 high with a gap of 5, so 55 + 5 + 55 = 115, from y 280
    // down to the bottom of the row at 340.
    QCOMPARE(key(keypad, "pbReturn")->geometry(), QRect(280, 280, 55, 115));
    QCOMPARE(key(keypad, "pbNegative")->geometry(), QRect(100, 340, 55, 55));
    QCOMPARE(key(keypad, "pbPoint")->geometry(), QRect(220, 340, 55, 55));
    QCOMPARE(key(keypad, "pbNegative")->text(), QString::fromUtf8("\u00b1"));
    QCOMPARE(key(keypad, "pbClear")->text(), QString("C"));
}

void KeypadTest::digitsAndPoint()
{
    wKeypad keypad("Title", "");
    keypad.show();
    // The second point goes in like any other character, because the keypad does not check that
    // the text is a number.
    for (const char* name : {"pbNumber1", "pbNumber2", "pbPoint", "pbNumber3", "pbPoint", "pbNumber4", "pbNumber5",
                             "pbNumber6", "pbNumber7", "pbNumber8", "pbNumber9", "pbNumber0"})
        press(keypad, name);
    QCOMPARE(field(keypad)->text(), QString("12.3.4567890"));
    // At the cursor, replacing a selection.
    field(keypad)->setText("19");
    // The cursor stands between 1 and 9, so the 5 lands in the middle and gives 159; a key that
    // only appended would give 195.
    field(keypad)->setCursorPosition(1);
    press(keypad, "pbNumber5");
    QCOMPARE(field(keypad)->text(), QString("159"));
    field(keypad)->selectAll();
    press(keypad, "pbNumber2");
    QCOMPARE(field(keypad)->text(), QString("2"));
}

void KeypadTest::signKey()
{
    wKeypad keypad("Title", "12");
    keypad.show();
    // The sign key toggles a leading minus and then selects the whole text, so 12 becomes -12 and
    // a second press brings back 12.
    press(keypad, "pbNegative");
    QCOMPARE(field(keypad)->text(), QString("-12"));
    QCOMPARE(field(keypad)->selectedText(), QString("-12"));
    press(keypad, "pbNegative");
    QCOMPARE(field(keypad)->text(), QString("12"));
    QCOMPARE(field(keypad)->selectedText(), QString("12"));
    // All selected: the next digit replaces the value.
    press(keypad, "pbNumber5");
    QCOMPARE(field(keypad)->text(), QString("5"));
    field(keypad)->clear();
    // With nothing to negate, the key still puts in the minus, so a user can type the sign first
    // and the digits after it.
    press(keypad, "pbNegative");
    QCOMPARE(field(keypad)->text(), QString("-"));
}

void KeypadTest::clearAndBack()
{
    wKeypad keypad("Title", "123");
    keypad.show();
    // Placing the cursor also drops the initial selection. Without this step Back would face a
    // fully selected 123 instead of deleting just the 3.
    field(keypad)->setCursorPosition(3);
    press(keypad, "pbBack");
    QCOMPARE(field(keypad)->text(), QString("12"));
    press(keypad, "pbClear");
    QCOMPARE(field(keypad)->text(), QString());
    // Back on an empty field changes nothing, and the field still takes digits afterwards.
    press(keypad, "pbBack");
    QCOMPARE(field(keypad)->text(), QString());
    press(keypad, "pbNumber4");
    QCOMPARE(field(keypad)->text(), QString("4"));
}

// Apart from the port, these texts are not usable numbers. They show that the keypad passes on
// what it holds, so judging the text is left to whoever receives sigTextEntered.
void KeypadTest::returnHandsTheTextOver_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << "";
    QTest::newRow("lone minus") << "-";
    QTest::newRow("two points") << "1.2.3";
    QTest::newRow("port") << "3306";
}

void KeypadTest::returnHandsTheTextOver()
{
    QFETCH(QString, text);
    wKeypad keypad("Title", text);
    keypad.show();
    // Both signals write to one list, so the comparison also fixes their order: the text must
    // arrive before the close. Two separate spies would only give counts.
    QStringList order;
    connect(&keypad, &wKeypad::sigTextEntered, [&order](const QString& t) { order << "entered " + t; });
    connect(&keypad, &wKeypad::sigClose, [&order] { order << "close"; });
    press(keypad, "pbReturn");
    QCOMPARE(order, (QStringList{"entered " + text, "close"}));
}

void KeypadTest::fieldKeys()
{
    wKeypad keypad("Title", "");
    keypad.show();
    QLineEdit* text = field(keypad);
    QSignalSpy entered(&keypad, SIGNAL(sigTextEntered(QString)));
    QSignalSpy closed(&keypad, SIGNAL(sigClose()));
    // These keys go straight to the line edit, without the on-screen buttons. The spies are never
    // cleared, so the counts add up: after Enter and Return both stand at 2, and Escape raises
    // only the close count to 3.
    QTest::keyClicks(text, "42");
    QCOMPARE(text->text(), QString("42"));
    QTest::keyClick(text, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(entered.size(), 1);
    QCOMPARE(entered.at(0).at(0).toString(), QString("42"));
    QTest::keyClick(text, Qt::Key_Return);
    QCOMPARE(entered.size(), 2);
    QCOMPARE(closed.size(), 2);
    QTest::keyClick(text, Qt::Key_Escape);
    QCOMPARE(entered.size(), 2);
    QCOMPARE(closed.size(), 3);

    text->selectAll();
    // A plain QLineEdit drops its selection when it loses focus for a mouse reason. The keypad's
    // field has to keep it, so that the next digit still replaces the value.
    QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
    QApplication::sendEvent(text, &focusOut);
    QCOMPARE(text->selectedText(), QString("42"));
}

void KeypadTest::closeKeyOnlyCloses()
{
    wKeypad keypad("Title", "7");
    keypad.show();
    QSignalSpy entered(&keypad, SIGNAL(sigTextEntered(QString)));
    QSignalSpy closed(&keypad, SIGNAL(sigClose()));
    QTest::mouseClick(keypad.findChild<QWidget*>("pbClose"), Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
    QVERIFY(entered.isEmpty());
}

QTEST_MAIN(KeypadTest)
#include "KeypadTest.moc"
