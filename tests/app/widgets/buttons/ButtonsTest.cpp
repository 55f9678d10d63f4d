// The program's buttons and tiles: image choice, borders, text origins,
// gradients, key handling and the busy arc, checked on offscreen grabs.

#include "WidgetTestSupport.h"
#include "talAnimateButton.h"
#include "talButton.h"
#include "talCheckBox.h"
#include "talComboBox.h"
#include "talFlatButton.h"
#include "wMetroPanel.h"

#include <QAbstractItemView>
#include <QKeyEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>

#include <cmath>
#include <memory>

using namespace widgettest;

namespace {

// The colours are all different, so a single sampled pixel tells which image was drawn.
const QColor kOn(255, 0, 0);
const QColor kOff(0, 255, 0);
const QColor kDown(0, 0, 255);
const QColor kGrey(255, 255, 0);
// What a grab shows where the widget painted nothing.
const QColor kTransparent(0, 0, 0, 0);

// Records the keys that reach it, i.e. those its children ignored.
class KeyRecorder : public QWidget
{
public:
    // In order of arrival; a key that a child accepted does not appear here.
    QList<int> keys;

protected:
    void keyPressEvent(QKeyEvent* event) override { keys << event->key(); }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;

protected:
    // Installed with installEventFilter(), it sees each event before the widget does.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        // False lets the event go on to the widget, so counting does not suppress the painting.
        return false;
    }
};

// Sets one colour for all three groups and four roles. The tests then need not care which role a
// widget draws its text or border with, or whether its window is active.
QPalette textPalette(const QColor& text)
{
    QPalette pal;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text,
                                         QPalette::Highlight})
            pal.setColor(group, role, text);
    return pal;
}

}  // namespace

// Qt Test runs the private slots one by one; a slot ending in _data fills the table for the slot
// of the same name. The widgets are mostly grabbed without being shown, and only the tests on
// repainting and keys need a real window.
class ButtonsTest : public QObject
{
    Q_OBJECT

private slots:
    void construction();

    void buttonImageChoice_data();
    void buttonImageChoice();
    void buttonImageIsCentred();
    void buttonBorder();
    void buttonIndentMovesTextNotImage();
    void buttonSettersWaitForNextPaintCheckBoxRepaints();

    void checkBoxTextOrigin();

    void flatButtonHalves_data();
    void flatButtonHalves();
    void flatButtonOneArea();

    void keyTable_data();
    void keyTable();

    void tileTitleOrigin();
    void tileGradient();

    void animateButtonLooks();
    void animateButtonArcTurns();
    void animateButtonBusyStates();
};

void ButtonsTest::construction()
{
    talButton button;
    QCOMPARE(button.minimumSize(), QSize(16, 16));
    QCOMPARE(button.focusPolicy(), Qt::StrongFocus);
    QCOMPARE(button.sizePolicy().horizontalPolicy(), QSizePolicy::Minimum);
    // A plain button has to be made checkable by its user, unlike the check box and the flat
    // button below.
    QVERIFY(!button.isCheckable());
    QVERIFY(!button.hasBorder() && !button.indentText());

    talCheckBox box;
    QCOMPARE(box.minimumSize(), QSize(20, 20));
    QVERIFY(box.isCheckable());
    // Without a call to the setters a check box has no image in any state.
    QVERIFY(box.onImage().isNull() && box.offImage().isNull() && box.downImage().isNull());

    talFlatButton flat;
    QVERIFY(flat.isCheckable() && flat.textOnly() && flat.dualText());
    // The text belongs to the unchecked state and onText to the checked one; both have defaults,
    // so a flat button shows two options from the start.
    QCOMPARE(flat.text(), QString("option1"));
    QCOMPARE(flat.onText(), QString("option2"));

    talAnimateButton start;
    QCOMPARE(start.minimumSize(), QSize(10, 10));
    QCOMPARE(start.focusPolicy(), Qt::NoFocus);
    QCOMPARE(start.interval(), 200);
    QVERIFY(start.idleVisible() && !start.isBusy());
    QCOMPARE(start.indicatorColor, QColor(Qt::green));
    QCOMPARE(start.fontFamily, QString("ubuntu"));

    // The class names are the style sheets' selectors.
    QCOMPARE(QString(wMetroPanel::staticMetaObject.className()), QString("wMetroPanel"));
    QCOMPARE(QString(talAnimateButton::staticMetaObject.className()), QString("talAnimateButton"));
}

void ButtonsTest::buttonImageChoice_data()
{
    QTest::addColumn<bool>("checked");
    QTest::addColumn<bool>("down");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("withDown");
    QTest::addColumn<bool>("withGrey");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("unchecked") << false << false << true << true << true << kOff;
    QTest::newRow("checked") << true << false << true << true << true << kOn;
    QTest::newRow("pressed with down image") << false << true << true << true << true << kDown;
    // Without a down image a pressed button shows the image of the opposite check state, the one
    // that a click would lead to.
    QTest::newRow("pressed unchecked, no down image") << false << true << true << false << true << kOn;
    QTest::newRow("pressed checked, no down image") << true << true << true << false << true << kOff;
    QTest::newRow("disabled with grey image") << true << false << false << true << true << kGrey;
    // Without a grey image a disabled button shows the off image, even when it is checked.
    QTest::newRow("disabled without grey image") << true << false << false << true << false << kOff;
    QTest::newRow("disabled pressed without grey") << false << true << false << true << false << kOff;
}

void ButtonsTest::buttonImageChoice()
{
    QFETCH(bool, checked);
    QFETCH(bool, down);
    QFETCH(bool, enabled);
    QFETCH(bool, withDown);
    QFETCH(bool, withGrey);
    QFETCH(QColor, expected);
    talButton button;
    button.resize(40, 40);
    button.setCheckable(true);
    button.setOnImage(solidPixmap(kOn));
    button.setOffImage(solidPixmap(kOff));
    if (withDown)
        button.setDownImage(solidPixmap(kDown));
    if (withGrey)
        button.setGreyImage(solidPixmap(kGrey));
    // The check state is set before the button is disabled, and a disabled button keeps it. That
    // is what lets the disabled rows prove that it is ignored.
    button.setChecked(checked);
    button.setDown(down);
    button.setEnabled(enabled);
    // The image is centred in the 40 x 40 button, so (20, 20) lies within it.
    QCOMPARE(pixel(grabImage(&button), 20, 20), expected);
}

void ButtonsTest::buttonImageIsCentred()
{
    // (41 - 20) / 2 = 10: the image covers 10 to 29 and is not scaled.
    talButton button;
    // An odd size shows the rounding: of the 21 spare pixels 10 go to the left and top and 11 to
    // the right and bottom.
    button.resize(41, 41);
    button.setOffImage(solidPixmap(kOff));
    const QImage image = grabImage(&button);
    QCOMPARE(pixel(image, 10, 10), kOff);
    QCOMPARE(pixel(image, 29, 29), kOff);
    QCOMPARE(pixel(image, 9, 9), kTransparent);
    QCOMPARE(pixel(image, 30, 30), kTransparent);
}

void ButtonsTest::buttonBorder()
{
    const QColor border(200, 10, 10);
    talButton button;
    button.resize(40, 30);
    button.setPalette(textPalette(border));
    button.setHasBorder(true);

    // Released, the border runs along pixel 1 and leaves pixel 0 free. Pressed, it moves in to
    // pixel 3 and leaves the old place empty.
    QImage image = grabImage(&button);
    QCOMPARE(pixel(image, 1, 1), border);
    QCOMPARE(pixel(image, 20, 1), border);
    QCOMPARE(pixel(image, 1, 15), border);
    QCOMPARE(pixel(image, 0, 0), kTransparent);
    QCOMPARE(pixel(image, 3, 3), kTransparent);

    button.setDown(true);
    image = grabImage(&button);
    QCOMPARE(pixel(image, 3, 3), border);
    QCOMPARE(pixel(image, 20, 3), border);
    QCOMPARE(pixel(image, 1, 1), kTransparent);
    QCOMPARE(pixel(image, 2, 2), kTransparent);

    // The button is still pressed, so (3, 3) is where the border would be.
    button.setHasBorder(false);
    QCOMPARE(pixel(grabImage(&button), 3, 3), kTransparent);
}

void ButtonsTest::buttonIndentMovesTextNotImage()
{
    const QColor text(255, 255, 255);
    talButton button;
    button.resize(80, 40);
    button.setPalette(textPalette(text));
    button.setText("Go");
    // The image (5, 2, 70, 36) lies under the text.
    button.setOnImage(solidPixmap(kOn, 70, 36));
    // A press without a down image swaps the on and off images. Both look the same here, so only
    // the text can differ between the two grabs.
    button.setOffImage(solidPixmap(kOn, 70, 36));
    button.setIndentText(true);

    const QImage up = grabImage(&button);
    button.setDown(true);
    const QImage down = grabImage(&button);

    // Works on its own copy: pixels in the exact image colour become transparent, and what remains
    // is the text. The smoothed edges of the letters are a mix of white and red, so they are not
    // erased.
    auto textBounds = [&](QImage image) {
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (pixel(image, x, y) == kOn)
                    image.setPixel(x, y, kTransparent.rgba());
        return inkBounds(image, kTransparent);
    };
    const QRect upText = textBounds(up);
    QVERIFY(!upText.isEmpty());
    QVERIFY(QRect(5, 2, 70, 36).contains(upText));
    // A press moves the text by 2 pixels to the right and 2 down.
    QCOMPARE(textBounds(down), upText.translated(2, 2));
    // The image must not move with it. Its corners are (5, 2) and (5 + 70 - 1, 2 + 36 - 1) = (74,
    // 37), and the pixels just outside stay empty in both grabs.
    for (const QImage* image : {&up, &down}) {
        QCOMPARE(pixel(*image, 5, 2), kOn);
        QCOMPARE(pixel(*image, 74, 37), kOn);
        QCOMPARE(pixel(*image, 4, 1), kTransparent);
        QCOMPARE(pixel(*image, 75, 38), kTransparent);
    }

    // Without indentText the pressed text stays where it was.
    button.setIndentText(false);
    // The button is still down, so this grab is of the pressed state.
    QCOMPARE(textBounds(grabImage(&button)), upText);
}

void ButtonsTest::buttonSettersWaitForNextPaintCheckBoxRepaints()
{
    QWidget window;
    auto* button = new talButton(&window);
    auto* box = new talCheckBox(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(button);
    layout->addWidget(box);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // Lets the paint events from showing the window pass before the counters are installed, as
    // they would be counted otherwise.
    QTest::qWait(50);

    PaintCounter buttonPaints, boxPaints;
    button->installEventFilter(&buttonPaints);
    box->installEventFilter(&boxPaints);

    button->setOnImage(solidPixmap(kOn));
    button->setOffImage(solidPixmap(kOff));
    button->setDownImage(solidPixmap(kDown));
    button->setGreyImage(solidPixmap(kGrey));
    button->setHasBorder(true);
    button->setIndentText(true);
    box->setOnImage(solidPixmap(kOn));
    // The check box's repaint shows that paint events have been delivered since the setters ran. A
    // repaint requested by the button would have come in about the same time, and the extra 50 ms
    // leaves room for a late one.
    QTRY_VERIFY(boxPaints.paints > 0);
    QTest::qWait(50);
    QCOMPARE(buttonPaints.paints, 0);
    // The stored images show at the next paint.
    QCOMPARE(pixel(grabImage(button), button->width() / 2, button->height() / 2), kOff);
}

void ButtonsTest::checkBoxTextOrigin()
{
    const QColor text(255, 255, 255);
    talCheckBox box;
    box.resize(120, 30);
    box.setPalette(textPalette(text));
    box.setText("Locked");
    const int flags = Qt::AlignLeft | Qt::AlignVCenter;

    const QRect withoutImage = inkBounds(grabImage(&box), kTransparent);
    // Without an image the text area starts at x = 2 and takes the remaining 118 of the 120
    // pixels.
    QCOMPARE(withoutImage, referenceTextBounds(box.size(), box.font(), QRect(2, 0, 118, 30), flags, "Locked",
                                               text, kTransparent));

    // With an image the text starts 2 pixels after it; the image sits at the
    // left edge, centred vertically, by the check state.
    box.setOffImage(solidPixmap(kOff, 16, 16));
    box.setOnImage(solidPixmap(kOn, 16, 16));
    QImage image = grabImage(&box);
    // (30 - 16) / 2 = 7, so the image covers rows 7 to 22 and columns 0 to 15.
    QCOMPARE(pixel(image, 0, 7), kOff);
    QCOMPARE(pixel(image, 15, 22), kOff);
    QCOMPARE(pixel(image, 0, 6), kTransparent);
    // Cuts off the 16 image columns, so that only the text counts as ink. The bounds are then
    // moved back by 16 to compare them in the widget's own coordinates.
    QImage textOnly = image.copy(16, 0, 104, 30);
    QCOMPARE(inkBounds(textOnly, kTransparent).translated(16, 0),
             referenceTextBounds(box.size(), box.font(), QRect(18, 0, 102, 30), flags, "Locked", text,
                                 kTransparent));
    box.setChecked(true);
    // (8, 15) lies in the middle of the image.
    QCOMPARE(pixel(grabImage(&box), 8, 15), kOn);
    // No down image set: pressed shows none.
    box.setDown(true);
    QCOMPARE(pixel(grabImage(&box), 8, 15), kTransparent);
}

void ButtonsTest::flatButtonHalves_data()
{
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("checked");
    QTest::addColumn<QColor>("left");
    QTest::addColumn<QColor>("right");
    // Button role: active blue, disabled dark blue; Window role: active
    // green, disabled dark green. The current option takes Button.
    QTest::newRow("enabled unchecked") << true << false << QColor(0, 0, 255) << QColor(0, 255, 0);
    QTest::newRow("enabled checked") << true << true << QColor(0, 255, 0) << QColor(0, 0, 255);
    QTest::newRow("disabled unchecked") << false << false << QColor(0, 0, 100) << QColor(0, 100, 0);
    QTest::newRow("disabled checked") << false << true << QColor(0, 100, 0) << QColor(0, 0, 100);
}

void ButtonsTest::flatButtonHalves()
{
    QFETCH(bool, enabled);
    QFETCH(bool, checked);
    QFETCH(QColor, left);
    QFETCH(QColor, right);
    talFlatButton flat;
    flat.resize(100, 30);
    QPalette pal;
    // Each role has another colour for active and for disabled, so a wrong role and a wrong group
    // both show up in the samples.
    pal.setColor(QPalette::Active, QPalette::Button, QColor(0, 0, 255));
    pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 255, 0));
    pal.setColor(QPalette::Disabled, QPalette::Button, QColor(0, 0, 100));
    pal.setColor(QPalette::Disabled, QPalette::Window, QColor(0, 100, 0));
    flat.setPalette(pal);
    // A new talFlatButton has textOnly on; the samples below need the filled areas.
    flat.setTextOnly(false);
    flat.setChecked(checked);
    flat.setEnabled(enabled);

    const QImage image = grabImage(&flat);
    // Left half (0, 0, 48, 29), right half (50, 0, 48, 29).
    QCOMPARE(pixel(image, 1, 1), left);
    QCOMPARE(pixel(image, 47, 28), left);
    // Columns 48 and 98 are the first ones past each half and row 29 is the first one below them,
    // so all three must stay empty.
    QCOMPARE(pixel(image, 48, 1), kTransparent);
    QCOMPARE(pixel(image, 50, 1), right);
    QCOMPARE(pixel(image, 97, 28), right);
    QCOMPARE(pixel(image, 98, 1), kTransparent);
    QCOMPARE(pixel(image, 1, 29), kTransparent);
}

void ButtonsTest::flatButtonOneArea()
{
    talFlatButton flat;
    flat.resize(100, 30);
    QPalette pal;
    pal.setColor(QPalette::Active, QPalette::Window, QColor(0, 255, 0));
    pal.setColor(QPalette::Active, QPalette::Button, QColor(0, 0, 255));
    pal.setColor(QPalette::Active, QPalette::ButtonText, QColor(255, 255, 255));
    flat.setPalette(pal);
    flat.setTextOnly(false);

    // Two halves show onText: an empty one changes the picture.
    const QImage dual = grabImage(&flat);
    flat.setOnText("");
    QVERIFY(grabImage(&flat) != dual);
    flat.setOnText("option2");

    // There are two ways to get a single area: dualText off, or dualText on with a button that is
    // not checkable. Both must look the same, with onText left out.
    for (int mode = 0; mode < 2; ++mode) {
        if (mode == 0)
            flat.setDualText(false);
        else {
            flat.setDualText(true);
            flat.setCheckable(false);
        }
        const QImage withOnText = grabImage(&flat);
        // One area in the Window role (unchecked), across the middle gap.
        QCOMPARE(pixel(withOnText, 1, 1), QColor(0, 255, 0));
        QCOMPARE(pixel(withOnText, 49, 1), QColor(0, 255, 0));
        // The single area reaches the last column and row, which the two halves leave empty.
        QCOMPARE(pixel(withOnText, 99, 29), QColor(0, 255, 0));
        flat.setOnText("");
        // An equal grab with an empty onText proves that onText was not drawn before either.
        QCOMPARE(grabImage(&flat), withOnText);
        flat.setOnText("option2");
    }
    // Pressed fills the one area with Highlight.
    flat.setDown(true);
    // The test sets no Highlight colour, so the expected value is read from the button's own
    // palette.
    QCOMPARE(pixel(grabImage(&flat), 1, 1), flat.palette().color(QPalette::Active, QPalette::Highlight));
}

void ButtonsTest::keyTable_data()
{
    // What a key does to a focused widget between two talButtons:
    // clicks: a click follows (a popup opens for the combo box);
    // focus: -1 previous widget, 0 stays, +1 next widget;
    // passed: the parent receives the key.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("clicks");
    QTest::addColumn<int>("focus");
    QTest::addColumn<bool>("passed");
    // Both kinds treat these eight keys alike, so they share the rows; the kind is part of the row
    // name to keep the names apart.
    for (const QString kind : {"talButton", "talFlatButton"}) {
        const QByteArray k = kind.toLatin1();
        QTest::newRow(k + " Return") << kind << int(Qt::Key_Return) << true << 0 << false;
        QTest::newRow(k + " Enter") << kind << int(Qt::Key_Enter) << true << 0 << false;
        QTest::newRow(k + " Left") << kind << int(Qt::Key_Left) << false << -1 << false;
        QTest::newRow(k + " Up") << kind << int(Qt::Key_Up) << false << -1 << false;
        QTest::newRow(k + " Right") << kind << int(Qt::Key_Right) << false << 1 << false;
        QTest::newRow(k + " Down") << kind << int(Qt::Key_Down) << false << 1 << false;
        // A standard Qt button is pressed with Space. Here Space is ignored and goes on to the
        // parent, so only Return and Enter click.
        QTest::newRow(k + " Space") << kind << int(Qt::Key_Space) << false << 0 << true;
        QTest::newRow(k + " A") << kind << int(Qt::Key_A) << false << 0 << true;
    }
    QTest::newRow("talCheckBox Return") << "talCheckBox" << int(Qt::Key_Return) << true << 0 << false;
    QTest::newRow("talCheckBox Enter") << "talCheckBox" << int(Qt::Key_Enter) << true << 0 << false;
    // The check box leaves the arrow keys to its parent and so keeps the focus, while the other
    // three kinds move it.
    QTest::newRow("talCheckBox Left") << "talCheckBox" << int(Qt::Key_Left) << false << 0 << true;
    QTest::newRow("talCheckBox Down") << "talCheckBox" << int(Qt::Key_Down) << false << 0 << true;
    QTest::newRow("talCheckBox Space") << "talCheckBox" << int(Qt::Key_Space) << false << 0 << true;
    QTest::newRow("talComboBox Return") << "talComboBox" << int(Qt::Key_Return) << true << 0 << false;
    QTest::newRow("talComboBox Enter") << "talComboBox" << int(Qt::Key_Enter) << true << 0 << false;
    // A standard combo box changes its item with Up and Down; here these keys move the focus
    // instead.
    QTest::newRow("talComboBox Up") << "talComboBox" << int(Qt::Key_Up) << false << -1 << false;
    QTest::newRow("talComboBox Left") << "talComboBox" << int(Qt::Key_Left) << false << -1 << false;
    QTest::newRow("talComboBox Down") << "talComboBox" << int(Qt::Key_Down) << false << 1 << false;
    QTest::newRow("talComboBox Right") << "talComboBox" << int(Qt::Key_Right) << false << 1 << false;
    // Letters are passed on to the parent and not used to search the list for an item.
    QTest::newRow("talComboBox B") << "talComboBox" << int(Qt::Key_B) << false << 0 << true;
    QTest::newRow("talComboBox Space") << "talComboBox" << int(Qt::Key_Space) << false << 0 << true;
}

void ButtonsTest::keyTable()
{
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(bool, clicks);
    QFETCH(int, focus);
    QFETCH(bool, passed);

    // The recorder is the parent of all three widgets, so a key that the focused one ignores
    // arrives here.
    KeyRecorder window;
    auto* layout = new QVBoxLayout(&window);
    // Tab order follows the order of creation. The three widgets are therefore created as before,
    // target and after, which makes the outer two the neighbours that -1 and +1 refer to.
    auto* before = new talButton(&window);
    QWidget* target = nullptr;
    talComboBox* combo = nullptr;
    if (kind == "talButton")
        target = new talButton(&window);
    else if (kind == "talFlatButton")
        target = new talFlatButton(&window);
    else if (kind == "talCheckBox")
        target = new talCheckBox(&window);
    else {
        combo = new talComboBox(&window);
        combo->addItems({"a", "b", "c"});
        // With the middle item current, a step in either direction would show in the index checked
        // at the end.
        combo->setCurrentIndex(1);
        target = combo;
    }
    auto* after = new talButton(&window);
    layout->addWidget(before);
    layout->addWidget(target);
    layout->addWidget(after);
    window.show();
    // hasFocus() holds only in the active window, so the window is activated before the target
    // gets the focus.
    QApplication::setActiveWindow(&window);
    QVERIFY(QTest::qWaitForWindowActive(&window));
    target->setFocus();
    QTRY_VERIFY(target->hasFocus());

    // Null for the combo box, which is not a QAbstractButton. The checks below use this to choose
    // between counting clicks and looking at the popup.
    auto* button = qobject_cast<QAbstractButton*>(target);
    std::unique_ptr<QSignalSpy> clickSpy;
    if (button)
        clickSpy.reset(new QSignalSpy(button, &QAbstractButton::clicked));

    QTest::keyClick(target, Qt::Key(key));

    // The row's passed flag works both ways: a handled key must not reach the window, an ignored
    // one must.
    QCOMPARE(window.keys.contains(key), passed);
    if (button) {
        // The animated click: pressed at once, clicked when it ends.
        QCOMPARE(button->isDown(), clicks);
        // The spy must still be empty here, because the click comes only when the animation is
        // over.
        QCOMPARE(clickSpy->count(), 0);
        if (clicks) {
            QTRY_COMPARE(clickSpy->count(), 1);
        } else {
            // Waits a while so that a click arriving late would still be counted.
            QTest::qWait(150);
            QCOMPARE(clickSpy->count(), 0);
        }
        QTRY_VERIFY(!button->isDown());
    } else {
        // The popup's state is noted and the popup closed before the checks, because a failed
        // check leaves the function at once. Closing it also gives the focus back before it is
        // compared below.
        const bool popupShown = combo->view()->isVisible();
        combo->hidePopup();
        QCOMPARE(popupShown, clicks);
        QCOMPARE(combo->currentIndex(), 1);
    }
    QWidget* expectedFocus = focus < 0 ? before : focus > 0 ? after : target;
    // Retries until the focus has settled, as closing a popup or moving the focus may take a few
    // events.
    QTRY_COMPARE(QApplication::focusWidget(), expectedFocus);
}

void ButtonsTest::tileTitleOrigin()
{
    const QColor text(255, 255, 255);
    const QColor black(0, 0, 0);
    wMetroPanel tile;
    tile.resize(200, 120);
    // A plain black background without a border lets everything that is not black count as ink.
    tile.setStyleSheet("wMetroPanel { background-color: black; border: none; }");
    tile.setPalette(textPalette(text));
    tile.setTitle("Inspect");
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

    const QImage up = grabImage(&tile);
    // Confirms the background colour before the ink bounds rely on it.
    QCOMPARE(pixel(up, 100, 100), black);
    QCOMPARE(inkBounds(up, black),
             referenceTextBounds(tile.size(), tile.font(), QRect(5, 5, 195, 115), flags, "Inspect", text, black));
    // A press moves the title by one pixel each way, to (6, 6).
    tile.setDown(true);
    QCOMPARE(inkBounds(grabImage(&tile), black),
             referenceTextBounds(tile.size(), tile.font(), QRect(6, 6, 194, 114), flags, "Inspect", text, black));

    // A panel icon puts the icon at (10, 10) and the title after it at y = 15.
    tile.setDown(false);
    tile.setPanelIcon(solidPixmap(kOn, 30, 30));
    const QImage withIcon = grabImage(&tile);
    QCOMPARE(pixel(withIcon, 10, 10), kOn);
    QCOMPARE(pixel(withIcon, 39, 39), kOn);
    QCOMPARE(pixel(withIcon, 9, 9), black);
    // The icon covers columns 10 to 39, and the title starts at 10 + 30 + 5 = 45. The copy begins
    // there to leave the icon out, and the bounds are moved back by 45 afterwards.
    QImage titleOnly = withIcon.copy(45, 0, 155, 120);
    QCOMPARE(inkBounds(titleOnly, black).translated(45, 0),
             referenceTextBounds(tile.size(), tile.font(), QRect(45, 15, 155, 105), flags, "Inspect", text, black));
}

void ButtonsTest::tileGradient()
{
    const QColor black(0, 0, 0);
    wMetroPanel tile;
    tile.resize(100, 100);
    tile.setStyleSheet("wMetroPanel { background-color: black; border: none; }");

    // The middle colour is invalid. One such colour is enough to switch the gradient off, so the
    // style sheet's black remains.
    tile.setGradientColors(QColor(0, 0, 255), QColor(), QColor(255, 0, 0));
    QCOMPARE(pixel(grabImage(&tile), 50, 50), black);

    // The order of the arguments runs against the drawing: the third colour, red, is the start and
    // the first, blue, is the end. Green lies in the middle.
    tile.setGradientColors(QColor(0, 0, 255), QColor(0, 255, 0), QColor(255, 0, 0));
    QImage image = grabImage(&tile);
    // Start colour at the top left, end colour at the bottom right.
    QVERIFY(pixel(image, 0, 0).red() > 240 && pixel(image, 0, 0).green() < 15);
    QVERIFY(pixel(image, 99, 99).blue() > 240 && pixel(image, 99, 99).green() < 15);
    QVERIFY(pixel(image, 50, 50).green() > 240);

    tile.setEnabled(false);
    image = grabImage(&tile);
    // Values that were above 240 must fall below 200, so the disabled tile is clearly dimmed.
    QVERIFY(pixel(image, 0, 0).red() < 200);
    QVERIFY(pixel(image, 50, 50).green() < 200);
    QCOMPARE(tile.palette().color(QPalette::Disabled, QPalette::Button), QColor(102, 102, 102, 128));
    QCOMPARE(tile.palette().color(QPalette::Disabled, QPalette::ButtonText), QColor(32, 32, 32, 128));
    tile.setEnabled(true);
    // Another paint while enabled must leave the disabled colours in the palette as they are.
    grabImage(&tile);
    QCOMPARE(tile.palette().color(QPalette::Disabled, QPalette::Button), QColor(102, 102, 102, 128));
}

void ButtonsTest::animateButtonLooks()
{
    talAnimateButton start;
    start.resize(120, 40);
    // Not the default Qt::green, so a widget that ignored this field would fail the samples.
    start.indicatorColor = QColor(66, 255, 66);

    // Idle: filled with the indicator colour.
    QCOMPARE(pixel(grabImage(&start), 2, 2), QColor(66, 255, 66));
    QCOMPARE(pixel(grabImage(&start), 110, 38), QColor(66, 255, 66));
    // The idle image is scaled into the indicator square (10, 5, 25, 25).
    start.idleImage = solidPixmap(kDown, 5, 5);
    QImage image = grabImage(&start);
    // The square runs from column 10 to 34 and from row 5 to 29. The 5 x 5 image must fill it to
    // the corners, and the columns just outside keep the fill colour.
    QCOMPARE(pixel(image, 10, 5), kDown);
    QCOMPARE(pixel(image, 34, 29), kDown);
    QCOMPARE(pixel(image, 9, 5), QColor(66, 255, 66));
    QCOMPARE(pixel(image, 35, 29), QColor(66, 255, 66));

    // Hidden: nothing at all.
    start.setIdleVisible(false);
    // An empty QRect means that no pixel differs from the transparent background.
    QCOMPARE(inkBounds(grabImage(&start), kTransparent), QRect());

    // Busy shows even with idleVisible off: no fill, the arc instead.
    start.setIsBusy(true);
    image = grabImage(&start);
    QCOMPARE(pixel(image, 2, 2), kTransparent);
    QVERIFY(!inkBounds(image, kTransparent).isEmpty());
    start.setIsBusy(false);
}

void ButtonsTest::animateButtonArcTurns()
{
    // The arc (radius 12.5 around (22.5, 17.5)) spans 270 degrees clockwise
    // from -36 x frame degrees; its gap runs counter-clockwise from the start.
    const QColor arc(66, 255, 66);
    // Turns an angle into the pixel on the arc's circle. The sine is subtracted because y grows
    // downwards in the image while angles grow counter-clockwise. For 45 degrees this gives (31,
    // 8), for -135 degrees (13, 26).
    auto at = [](double degrees) {
        const double r = degrees * M_PI / 180.0;
        return QPoint(int(22.5 + 12.5 * std::cos(r)), int(17.5 - 12.5 * std::sin(r)));
    };
    talAnimateButton start;
    start.resize(120, 40);
    start.indicatorColor = arc;
    start.setIsBusy(true);
    // Becoming busy starts at frame 0, from which the loop counts.
    QCOMPARE(start.frame(), 0);

    // There are 11 frames, 0 to 10. Ten steps of 36 degrees make a full turn, so frame 10 looks
    // like frame 0.
    for (int frame = 0; frame <= 10; ++frame) {
        QCOMPARE(start.frame(), frame);
        const QImage image = grabImage(&start);
        const double first = -36.0 * frame;
        // Inside the gap (just counter-clockwise of the start) and on the arc.
        const QPoint gap = at(first + 45);
        const QPoint drawn = at(first - 135);
        QVERIFY2(pixel(image, gap.x(), gap.y()) != arc, qPrintable(QString("frame %1 gap").arg(frame)));
        QVERIFY2(pixel(image, drawn.x(), drawn.y()) == arc, qPrintable(QString("frame %1 arc").arg(frame)));
        // Takes one animation step directly. No event loop runs in this test, so the timer cannot
        // add steps of its own. The slot is called by its name as text, so renaming it breaks the
        // test only at run time.
        QMetaObject::invokeMethod(&start, "Slot_tmrBusy_Animate");
    }
    // The step after frame 10 goes back to 0.
    QCOMPARE(start.frame(), 0);
}

void ButtonsTest::animateButtonBusyStates()
{
    talAnimateButton start;
    // Finds the timer as a child object of the button, which offers no access to it that this test
    // could use instead.
    auto* timer = start.findChild<QTimer*>();
    QVERIFY(timer && !timer->isActive());

    start.setIsBusy(true);
    QVERIFY(timer->isActive());
    QCOMPARE(timer->interval(), 200);
    QMetaObject::invokeMethod(&start, "Slot_tmrBusy_Animate");
    QMetaObject::invokeMethod(&start, "Slot_tmrBusy_Animate");
    QCOMPARE(start.frame(), 2);
    // A second call while already busy must not start the animation again, so the frame stays at
    // 2.
    start.setIsBusy(true);
    QCOMPARE(start.frame(), 2);

    // A new interval set while busy waits for the next start: the running timer keeps 200, and 50
    // applies once the button has been stopped and made busy again.
    start.setInterval(50);
    QCOMPARE(timer->interval(), 200);
    start.setIsBusy(false);
    QVERIFY(!timer->isActive());
    // Stopping also sets the frame back, so the next busy phase starts from the same position.
    QCOMPARE(start.frame(), 0);
    start.setIsBusy(true);
    QCOMPARE(timer->interval(), 50);
    // Here the event loop runs, and the frame advances through the timer itself instead of a
    // direct call.
    QTRY_VERIFY(start.frame() > 0);
}

QTEST_MAIN(ButtonsTest)
#include "ButtonsTest.moc"
