// The message box: button sets, which button does what, keys, fonts, the
// busy indicator and the window kind.

#include "Globals.h"
#include "talBusy.h"
#include "talMessageBox.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

namespace {

// The box's parts by their places in its grid.
struct Parts
{
    // These pointers are borrowed from the box, which owns the widgets, so a Parts must not be
    // used after its box is gone.
    QLabel* title;
    QLabel* message;
    QPushButton* left;
    QPushButton* right;
    talBusy* busy;
};

// Finds the widgets by grid cell, since the test has no other handle on them. A missing grid, an
// empty cell or a widget of another type gives a null pointer instead of a crash, so moving a part
// in the layout shows up here as null.
Parts partsOf(talMessageBox& box)
{
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto at = [grid](int row, int column) {
        QLayoutItem* item = grid ? grid->itemAtPosition(row, column) : nullptr;
        return item ? item->widget() : nullptr;
    };
    return {qobject_cast<QLabel*>(at(0, 0)), qobject_cast<QLabel*>(at(1, 0)),
            qobject_cast<QPushButton*>(at(2, 1)), qobject_cast<QPushButton*>(at(2, 2)),
            qobject_cast<talBusy*>(at(1, 2))};
}

}  // namespace

// Each test shows messages on a box and inspects the widgets that partsOf finds in its layout.
// Non-modal showMessage calls return at once, which lets a test click, type or show a further
// message on the same box. Slots ending in _data supply the rows for the slot of the same name.
class MessageBoxTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void buttonSets_data();
    void buttonSets();
    void laterMessageShowsButtonsAgain();
    void leftRejectsRightAccepts();
    void returnPressesNothing();
    void fontSizesApplyToNextMessage();
    void busyIndicator();
};

void MessageBoxTest::construction()
{
    talMessageBox box;
    const Parts parts = partsOf(box);
    // This check comes first because everything below, and the other tests, dereference the parts
    // without testing them.
    QVERIFY(parts.title && parts.message && parts.left && parts.right && parts.busy);
    QCOMPARE(box.objectName(), QString("Dialog"));
    QCOMPARE(box.windowTitle(), QString("Dialog"));
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    QVERIFY(box.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(box.layout()->spacing(), 10);
    QCOMPARE(box.layout()->contentsMargins(), QMargins(20, 20, 20, 20));
    QCOMPARE(parts.busy->size(), QSize(50, 50));
    QCOMPARE(parts.busy->minimumSize(), QSize(50, 50));
    QCOMPARE(parts.busy->maximumSize(), QSize(50, 50));
    for (QPushButton* button : {parts.left, parts.right}) {
        QCOMPARE(button->minimumWidth(), 100);
        QCOMPARE(button->maximumWidth(), 100);
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
        // QDialog presses its default button on Return, and push buttons inside a dialog are
        // auto-default unless told otherwise. Both properties must be off for returnPressesNothing
        // to hold.
        QVERIFY(!button->isDefault());
        QVERIFY(!button->autoDefault());
    }
    QVERIFY(box.styleSheet().startsWith("QDialog { background-color: #303030; border: 2px solid #555555 }"));

    // With a parent the box is a frameless panel inside it, not a window.
    QWidget owner;
    // The panel is declared after its owner so that it is destroyed first. In the other order the
    // owner would try to delete a child that lives on the stack.
    talMessageBox panel(&owner);
    QVERIFY(!panel.isWindow());
    QCOMPARE(panel.parentWidget(), &owner);
}

// A set with a single button uses the right one, even when it reads Cancel. Kinds outside the
// known sets, such as 7 and -1, show no button at all, the same as buttonsNone.
void MessageBoxTest::buttonSets_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("left");   // empty: hidden
    QTest::addColumn<QString>("right");  // empty: hidden
    QTest::newRow("0 cancel exit") << int(talMessageBox::buttonsCancelExit) << "Cancel" << "Exit";
    QTest::newRow("1 ok") << int(talMessageBox::buttonsOk) << "" << "OK";
    QTest::newRow("2 no yes") << int(talMessageBox::buttonsNoYes) << "No" << "Yes";
    QTest::newRow("3 none") << int(talMessageBox::buttonsNone) << "" << "";
    QTest::newRow("4 cancel") << int(talMessageBox::buttonsCancel) << "" << "Cancel";
    QTest::newRow("7 unknown") << 7 << "" << "";
    QTest::newRow("-1 unknown") << -1 << "" << "";
}

void MessageBoxTest::buttonSets()
{
    QFETCH(int, kind);
    QFETCH(QString, left);
    QFETCH(QString, right);

    talMessageBox box;
    box.showMessage("Camera", "The camera adapter gets its address.", kind, false);
    // A child widget counts as visible only while its window is shown, so the button checks below
    // mean nothing unless the box itself is up.
    QVERIFY(box.isVisible());
    const Parts parts = partsOf(box);
    QCOMPARE(parts.title->text(), QString("Camera"));
    QCOMPARE(parts.message->text(), QString("The camera adapter gets its address."));
    QCOMPARE(parts.left->isVisible(), !left.isEmpty());
    QCOMPARE(parts.right->isVisible(), !right.isEmpty());
    // The caption is compared only for a button that is shown; what a hidden button reads is left
    // open.
    if (!left.isEmpty())
        QCOMPARE(parts.left->text(), left);
    if (!right.isEmpty())
        QCOMPARE(parts.right->text(), right);
    QVERIFY(!parts.busy->isVisible());
}

// Reuses one box, because a button hidden for one message has to be shown again by a later one.
// The sequence goes from one button to two, then none, then two, so both directions are covered.
void MessageBoxTest::laterMessageShowsButtonsAgain()
{
    talMessageBox box;
    const Parts parts = partsOf(box);
    box.showMessage("A", "first", talMessageBox::buttonsOk, false);
    QVERIFY(!parts.left->isVisible());
    box.showMessage("B", "second", talMessageBox::buttonsCancelExit, false);
    QVERIFY(parts.left->isVisible() && parts.right->isVisible());
    QCOMPARE(parts.left->text(), QString("Cancel"));
    QCOMPARE(parts.right->text(), QString("Exit"));
    box.showMessage("C", "third", talMessageBox::buttonsNone, false);
    QVERIFY(!parts.left->isVisible() && !parts.right->isVisible());
    box.showMessage("D", "fourth", talMessageBox::buttonsNoYes, false);
    QVERIFY(parts.left->isVisible() && parts.right->isVisible());
}

// The two buttons are not symmetrical. Left ends the dialog through QDialog's reject, which hides
// it and sets the result. Right only emits sigAccepted and leaves the box open, so the receiver
// has to close it.
void MessageBoxTest::leftRejectsRightAccepts()
{
    {
        talMessageBox box;
        QSignalSpy accepted(&box, &talMessageBox::sigAccepted);
        QSignalSpy rejected(&box, &QDialog::rejected);
        box.showMessage("Quit", "Leave the program?", talMessageBox::buttonsNoYes, false);
        QTest::mouseClick(partsOf(box).left, Qt::LeftButton);
        QCOMPARE(rejected.count(), 1);
        QCOMPARE(accepted.count(), 0);
        QVERIFY(!box.isVisible());
        QCOMPARE(box.result(), int(QDialog::Rejected));
    }
    // These are the kinds that buttonSets_data lists with a right button. Kind 4 is among them, so
    // its lone Cancel button emits sigAccepted and not rejected.
    for (int kind : {0, 1, 2, 4}) {
        talMessageBox box;
        QSignalSpy accepted(&box, &talMessageBox::sigAccepted);
        QSignalSpy rejected(&box, &QDialog::rejected);
        QSignalSpy finished(&box, &QDialog::finished);
        box.showMessage("Quit", "Leave the program?", kind, false);
        QTest::mouseClick(partsOf(box).right, Qt::LeftButton);
        QCOMPARE(accepted.count(), 1);
        QCOMPARE(rejected.count(), 0);
        // The finished signal would reveal any end of the dialog, whether by accept, reject or
        // done.
        QCOMPARE(finished.count(), 0);
        QVERIFY(box.isVisible());
    }
}

void MessageBoxTest::returnPressesNothing()
{
    talMessageBox box;
    QSignalSpy accepted(&box, &talMessageBox::sigAccepted);
    QSignalSpy rejected(&box, &QDialog::rejected);
    box.showMessage("Quit", "Leave the program?", talMessageBox::buttonsNoYes, false);
    // The box must be the active window before the focus check and the keys, otherwise the test
    // could pass merely because the box had no keyboard focus.
    QApplication::setActiveWindow(&box);
    QVERIFY(QTest::qWaitForWindowActive(&box));
    const Parts parts = partsOf(box);
    QVERIFY(!parts.left->hasFocus() && !parts.right->hasFocus());
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter);
    // Runs the event loop for a moment, so that a click or signal delivered late would still be
    // counted.
    QTest::qWait(50);
    QCOMPARE(accepted.count(), 0);
    QCOMPARE(rejected.count(), 0);
    QVERIFY(box.isVisible());
}

void MessageBoxTest::fontSizesApplyToNextMessage()
{
    talMessageBox box;
    const Parts parts = partsOf(box);
    box.showMessage("Title", "Text", talMessageBox::buttonsCancelExit, false);
    QCOMPARE(parts.title->font().pointSize(), g_font18.pointSize());
    QCOMPARE(parts.message->font().pointSize(), g_font12.pointSize());
    QCOMPARE(parts.left->font().pointSize(), g_font14.pointSize());
    QCOMPARE(parts.title->font().family(), g_font18.family());

    // The sizes are for title, message and buttons, in that order. They are stored but not applied
    // to the message on screen, so the old 18, 12 and 14 still hold until the next showMessage.
    box.setFontSizes(20, 14, 16);
    QCOMPARE(parts.title->font().pointSize(), 18);
    QCOMPARE(parts.message->font().pointSize(), 12);
    QCOMPARE(parts.right->font().pointSize(), 14);

    box.showMessage("Title", "Text", talMessageBox::buttonsCancelExit, false);
    // Only now do the new sizes appear, on both buttons alike.
    QCOMPARE(parts.title->font().pointSize(), 20);
    QCOMPARE(parts.message->font().pointSize(), 14);
    QCOMPARE(parts.left->font().pointSize(), 16);
    QCOMPARE(parts.right->font().pointSize(), 16);
    // The global fonts stay as they were.
    QCOMPARE(g_font18.pointSize(), 18);
}

void MessageBoxTest::busyIndicator()
{
    talMessageBox box;
    const Parts parts = partsOf(box);
    box.showMessage("Analysis", "Please wait", talMessageBox::buttonsNone, false);
    QVERIFY(!parts.busy->isVisible());
    // Visibility and the busy state are checked separately, since an indicator that is merely
    // hidden could still be running.
    QVERIFY(!parts.busy->isBusy());

    box.showMessage("Analysis", "Please wait", talMessageBox::buttonsNone, true);
    QVERIFY(parts.busy->isVisible());
    QVERIFY(parts.busy->isBusy());
    QCOMPARE(parts.busy->size(), QSize(50, 50));
    // It sits at the right of the message.
    QVERIFY(parts.busy->geometry().left() > parts.message->geometry().right());
    // The frame can advance only while events are processed, so this polls with the event loop
    // running until it leaves 0. A plain QVERIFY would look too early.
    QTRY_VERIFY(parts.busy->frame() != 0);

    // A message without the busy flag has to stop the indicator left running by the one before it,
    // as well as hide it.
    box.showMessage("Done", "Analysis complete", talMessageBox::buttonsOk, false);
    QVERIFY(!parts.busy->isVisible());
    QVERIFY(!parts.busy->isBusy());
}

QTEST_MAIN(MessageBoxTest)
#include "MessageBoxTest.moc"
