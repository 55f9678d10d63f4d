// The main window's docks and panels in both modes: what each mode shows,
// the limits of the camera and device-under-test fields, the focus speed
// classes, the image list's Delete key and the docks the operator cannot
// close or float.

#include "ConfigWin.h"
#include "ExpectedStyleSheets.h"
#include "DockWidget.h"
#include "ElidedLabel.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "MicroscopeWin.h"
#include "MotorControlWin.h"
#include "RavlinAPI.h"
#include "StreamJpeg.h"
#include "snapshotView.h"
#include "myTabWidget.h"
#include "talAnimateButton.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talSlider.h"
#include "talFastPlot.h"
#include "talListWidget.h"
#include "talImage.h"

#include <QAbstractButton>
#include <QAction>
#include <QStackedWidget>
#include <QComboBox>
#include <QFontMetrics>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTcpServer>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

// The texts of column 0 of a grid, row by row ("" for an empty cell).
QStringList columnZeroTexts(QWidget* panel, int rows)
{
    // The panel has to be laid out by a QGridLayout, because the result of the cast is used
    // without a check.
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    QStringList texts;
    for (int r = 0; r < rows; ++r) {
        // An unused cell gives no item, and an item may hold something other than a label. Both
        // add an empty text instead of being skipped, so the list always has as many entries as
        // rows asked for, and an index into it is the grid row.
        QLayoutItem* item = grid->itemAtPosition(r, 0);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        texts << (label ? label->text() : QString());
    }
    return texts;
}

// Titles come in tab order, so comparing the list checks the order and the number of tabs as well
// as their texts.
QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Expects every column to have a header item: horizontalHeaderItem() returns null for a column
// whose header was never set. The result is in column order, so repeated titles such as the two
// "PASS/FAIL" columns stay apart by position.
QStringList headers(QTableWidget* table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->horizontalHeaderItem(c)->text();
    return texts;
}

// The widgets the style sheets go to, by the names of the expected table.
QMap<QString, QWidget*> styleTargets(MainWindow& w)
{
    // The map holds the pointers of the moment, so it has to be built after a widget such as the
    // camera error label has been put in place. Widgets the mode does not build, for example the
    // fiber table in local mode or the clock in client mode, map to null.
    // minDistanceLabels.value(i) likewise gives null for an index past the end.
    return {
        {"window", &w},
        {"cameraPage", w.centralArea.widgets().cameraPage},
        {"imagePage", w.centralArea.widgets().imagePage},
        {"imageStack", w.centralArea.widgets().imageStack},
        {"mainStack", w.centralArea.widgets().mainStack},
        {"dutPanel", w.dut.widgets().dutPanel},
        {"streamPanel", w.liveStream.widgets().streamPanel},
        {"minDistance0", w.instrumentControls.widgets().minDistanceLabels.value(0)},
        {"minDistance1", w.instrumentControls.widgets().minDistanceLabels.value(1)},
        {"minDistance2", w.instrumentControls.widgets().minDistanceLabels.value(2)},
        {"axialLight", w.instrumentControls.widgets().axialLightBtn},
        {"ringLight", w.instrumentControls.widgets().ringLightBtn},
        {"fps", w.statusItems.widgets().fpsLabel},
        {"path", w.statusItems.widgets().pathLabel},
        {"version", w.statusItems.widgets().versionLabel},
        {"clock", w.statusItems.widgets().clockLabel},
        {"asset", w.statusItems.widgets().assetLabel},
        {"startTest", w.dut.widgets().startTestBtn},
        {"cameraTabs", w.instrumentControls.widgets().cameraTabs},
        {"cameraTab", w.instrumentControls.widgets().cameraTab},
        {"magnificationTab", w.instrumentControls.widgets().magnificationTab},
        {"analysisTab", w.instrumentControls.widgets().analysisTab},
        {"threeDPage", w.centralArea.widgets().threeDPage},
        {"viewToolRow", w.findChild<QWidget*>("viewToolRow")},
        {"fiberTable", w.resultsPanel.widgets().fiberTable},
        {"zoneTable", w.resultsPanel.widgets().zoneTable},
        {"defectTable", w.resultsPanel.widgets().defectTable},
        {"resultTabs", w.resultsPanel.widgets().resultTabs},
        {"imageList", w.imagesPanel.widgets().imageListWidget},
        {"streamJpeg", w.streamJpeg},
        {"panSlider", w.liveStream.widgets().panSlider},
        {"focusSlider", w.liveStream.widgets().focusSlider},
        {"cameraError", w.instrumentControls.widgets().cameraErrorLabel},
    };
}

// Compares the whole text of each sheet, not a part of it. A name that is unknown or maps to null
// fails with that name, so the expected list may hold only widgets that exist in the mode under
// test. The first mismatch ends the comparison and prints the sheet that was found.
void compareStyleSheets(MainWindow& w, const QList<QPair<QString, QString>>& expected)
{
    const QMap<QString, QWidget*> targets = styleTargets(w);
    for (const auto& [name, sheet] : expected) {
        QWidget* target = targets.value(name);
        QVERIFY2(target, qPrintable(name));
        QVERIFY2(target->styleSheet() == sheet, qPrintable(name + ": " + target->styleSheet()));
    }
}

// Types as an operator would, key by key, so the field's own input checks take part. QLineEdit
// sends returnPressed only when its content is acceptable. A value is therefore refused in one of
// two ways: a key is dropped and the text differs, or the text stands but Return brings no signal.
// The result is true only if neither happens.
bool typedInto(QLineEdit* field, const QString& text)
{
    field->clear();
    QSignalSpy entered(field, &QLineEdit::returnPressed);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    return field->text() == text && entered.count() == 1;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// test of the same name. Every test builds its own window, once per row where there are rows, so
// no test depends on the state another left behind.
class MainWindowPanelsTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void panelsOfEachMode_data();
    void panelsOfEachMode();
    void instrumentPanelStartState();
    void fieldsRefuseValuesOutOfRange();
    void deleteInImageListFollowsTheMode_data();
    void deleteInImageListFollowsTheMode();
    void docksCannotBeClosedOrFloated();
    void menusToolBarAndStatusBarOfEachMode_data();
    void menusToolBarAndStatusBarOfEachMode();
    void clockTicksEverySecondInTheSettingsFormat();
    void dateTimeFormatReachesTheInstrumentModel();
    void styleSheetsFollowTheTextSize_data();
    void styleSheetsFollowTheTextSize();
    void testPhaseNeverChangesTheDutDock();
    void controlsWaitForTheDevicesToStart();
};

// Qt Test calls this once, before the first test, so it takes effect before any window is built.
void MainWindowPanelsTest::initTestCase()
{
    useFreeWindowPorts();
}

void MainWindowPanelsTest::panelsOfEachMode_data()
{
    // The values of each row below are streamed in the order of these columns, and QFETCH finds
    // them by these names. A change to one has to be made in all three places.
    QTest::addColumn<bool>("clientMode");
    QTest::addColumn<QStringList>("dutRows");
    QTest::addColumn<QStringList>("resultTabs");
    QTest::addColumn<QStringList>("zoneHeaders");
    // In local mode the zone table lists all fibers together, so it starts with a "Fiber" column
    // and has eight headers. The ten device rows stand for grid rows 0 to 9 in order.
    QTest::newRow("local") << false
                           << QStringList{"Fiber", "MPO Type", "Device Under Test", "Customer", "Tester ID",
                                          "Part Number", "Serial Number", "Connector/Fiber/Port", "Station",
                                          "Notes"}
                           << QStringList{"Fiber", "Details"}
                           << QStringList{"Fiber", "Zone", "# Defects", "Defects", "PASS/FAIL", "# Scratches",
                                          "Scratches", "PASS/FAIL"};
    // Client mode has a separate table of fibers, which is why its zone table has no "Fiber"
    // column and only five headers, and why one more result tab comes first. The device rows
    // differ from local mode in the first three places only.
    QTest::newRow("instrument client")
        << true
        << QStringList{"Tip Name", "Connector", "Profile", "Customer", "Tester ID", "Part Number",
                       "Serial Number", "Connector/Fiber/Port", "Station", "Notes"}
        << QStringList{"Connector", "Fiber", "Details"}
        << QStringList{"Zone", "# Defects", "PASS/FAIL", "# Scratches", "PASS/FAIL"};
}

void MainWindowPanelsTest::panelsOfEachMode()
{
    QFETCH(bool, clientMode);
    QFETCH(QStringList, dutRows);
    QFETCH(QStringList, resultTabs);
    QFETCH(QStringList, zoneHeaders);
    auto w = makeWindow(clientMode);

    // The seven docks: title, object name, area, content.
    struct DockRow {
        // The name is the object name findChild() searches for, the title is what the user reads;
        // they can differ by as little as "LowMag" and "Low Mag". Both are plain texts, so swapped
        // entries would still compile.
        const char* name;
        const char* title;
        Qt::DockWidgetArea area;
        QWidget* content;
    };
    // The content is compared by pointer, so a dock that holds a different widget of the same type
    // does not pass.
    const DockRow dockRows[] = {
        {"instrumentMode", "Instrument Mode", Qt::LeftDockWidgetArea, w->instrumentControls.widgets().instrumentPanel},
        {"DUTMode", "DUT Mode", Qt::LeftDockWidgetArea, w->dut.widgets().dutScroll},
        {"MiniMap", "MiniMap", Qt::RightDockWidgetArea, w->miniMapView},
        {"LowMag", "Low Mag", Qt::RightDockWidgetArea, w->lowMagView},
        {"Images", "Images", Qt::RightDockWidgetArea, w->imagesPanel.widgets().imageListWidget},
        {"LiveStream", "Live Stream", Qt::BottomDockWidgetArea, w->liveStream.widgets().streamPanel},
        {"Results", "Results", Qt::BottomDockWidgetArea, w->resultsPanel.widgets().resultTabs},
    };
    // Counting the docks catches an extra one, which the loop over the table would never look at.
    QCOMPARE(w->findChildren<DockWidget*>().size(), 7);
    for (const DockRow& row : dockRows) {
        auto* dock = w->findChild<DockWidget*>(row.name);
        QVERIFY2(dock, row.name);
        QCOMPARE(dock->windowTitle(), QString(row.title));
        QCOMPARE(w->dockWidgetArea(dock), row.area);
        QVERIFY(row.content);
        QCOMPARE(dock->widget(), row.content);
    }
    // The stream view is not the dock's own widget but lies somewhere inside the panel, so its
    // ancestry is checked instead of equality.
    QVERIFY(w->liveStream.widgets().streamPanel->isAncestorOf(w->streamJpeg));

    // DUT panel rows 0 to 9, the instructions box of local mode, the banner.
    QCOMPARE(columnZeroTexts(w->dut.widgets().dutPanel, 10), dutRows);
    // itemAtPosition() returns null for an empty cell, so row 10 tells by itself whether the
    // instructions box was built. The row numbers are fixed: the banner is expected at row 12 in
    // both modes, whether row 10 is filled or not.
    auto* dutGrid = qobject_cast<QGridLayout*>(w->dut.widgets().dutPanel->layout());
    QLayoutItem* instructions = dutGrid->itemAtPosition(10, 0);
    QCOMPARE(instructions != nullptr, !clientMode);
    if (instructions) {
        auto* box = qobject_cast<QTextEdit*>(instructions->widget());
        QVERIFY(box && box->isReadOnly());
        QCOMPARE(box->toPlainText(), QString("Instructions"));
    }
    // QCOMPARE needs both sides to have the same type, hence the cast of the label to QWidget*.
    QCOMPARE(dutGrid->itemAtPosition(12, 0)->widget(), static_cast<QWidget*>(w->verdictBanner.label()));
    // Each mode builds its own selectors and leaves those of the other null. Code that serves both
    // modes has to check these pointers before it uses them.
    if (clientMode) {
        QVERIFY(!w->dut.fiberSelector() && !w->dut.mpoTypeSelector() && !w->dut.settingsSelector());
        QVERIFY(w->dut.widgets().connectorCombo && w->dut.widgets().profileCombo && w->dut.widgets().tipNameLabel);
    } else {
        QVERIFY(!w->dut.widgets().connectorCombo && !w->dut.widgets().profileCombo);
        // Built hidden; the start's fibre type (2) chooses "MPO", which
        // shows it, and the three choices are enabled.
        QCOMPARE(w->dut.fiberSelector()->currentText(), QString("MPO"));
        QVERIFY(!w->dut.mpoTypeSelector()->isHidden());
        QVERIFY(w->dut.fiberSelector()->isEnabled() && w->dut.mpoTypeSelector()->isEnabled() &&
                w->dut.settingsSelector()->isEnabled());
        QCOMPARE(w->dut.fiberSelector()->count(), 2);
    }

    // Start Test, New Test, Print Report and the live stream controls.
    QCOMPARE(w->dut.widgets().startTestBtn->text(), QString("Start Test"));
    QCOMPARE(w->dut.widgets().startTestBtn->isEnabled(), !clientMode);
    // Both colors are the same green: #42FF42 is 66, 255, 66. Client mode only lowers the alpha to
    // 30, so the indicator looks dimmed while the button is disabled.
    QCOMPARE(w->dut.widgets().startTestBtn->indicatorColor, clientMode ? QColor(66, 255, 66, 30) : QColor("#42FF42"));
    QVERIFY(w->dut.widgets().startTestBtn->isCheckable() && !w->dut.widgets().startTestBtn->isChecked());
    QCOMPARE(w->dut.widgets().newTestBtn->text(), QString("+  New Test"));
    // isHidden() reads the state of the widget itself, while isVisible() would also be false just
    // because the window is not on screen.
    QVERIFY(w->dut.widgets().printReportBtn->isHidden());
    QCOMPARE(w->liveStream.widgets().panSlider->minimum(), 0);
    QCOMPARE(w->liveStream.widgets().panSlider->maximum(), 300000);
    QCOMPARE(w->liveStream.widgets().focusSlider->minimum(), 10);
    QCOMPARE(w->liveStream.widgets().focusSlider->maximum(), 270000);
    // The range of the focus slider begins at 10, so its start value is its lowest position, not
    // 0.
    QCOMPARE(w->liveStream.widgets().focusSlider->value(), 10);
    QVERIFY(!w->liveStream.widgets().panSlider->isEnabled() && !w->liveStream.widgets().focusSlider->isEnabled());
    QCOMPARE(w->liveStream.widgets().afBtn->toolTip(), QString("AutoFocus"));

    // Results panel.
    QCOMPARE(tabTitles(w->resultsPanel.widgets().resultTabs), resultTabs);
    // The window keeps the header texts in a list of its own beside the table. Both are compared
    // with the same expected row, so they cannot drift apart unnoticed.
    QCOMPARE(w->zoneTableHeaders, zoneHeaders);
    QCOMPARE(headers(w->resultsPanel.widgets().zoneTable), zoneHeaders);
    // For the defect table only the number of columns is fixed here, and it is the same in both
    // modes.
    QCOMPARE(headers(w->resultsPanel.widgets().defectTable).size(), 10);
    QCOMPARE(w->resultsPanel.widgets().fiberTable != nullptr, clientMode);
    if (clientMode)
        QCOMPARE(headers(w->resultsPanel.widgets().fiberTable), (QStringList{"Fiber", "PASS/FAIL"}));

    // The image list is locked in client mode only; the instrument panel's
    // three tabs are built in both modes.
    QCOMPARE(w->imagesPanel.widgets().imageListWidget->isLocked(), clientMode);
    QCOMPARE(tabTitles(w->instrumentControls.widgets().cameraTabs), (QStringList{"Camera", "Magnification", "Analysis"}));

    // The histogram plot sits over the window's trace set in a widget no
    // dock shows.
    QVERIFY(w->histogram.widgets().histogramPlot);
    // window() returns the topmost ancestor. If it is not the main window, the plot lies in a
    // separate top-level widget, which must then not be on screen.
    QVERIFY(w->histogram.widgets().histogramPlot->window() != w.get());
    QVERIFY(!w->histogram.widgets().histogramPlot->window()->isVisible());
}

void MainWindowPanelsTest::instrumentPanelStartState()
{
    auto w = makeWindow(false);
    // The speed classes are a factor of ten apart: Coarse 1000, Medium 100, Fine 10. The numbers
    // for Coarse and Fine are stored on the combo box as dynamic properties. A missing or
    // misspelled property reads as 0, so these checks notice a renamed one.
    QCOMPARE(w->instrumentControls.widgets().focusSpeedCombo->currentText(), QString("Medium"));
    QCOMPARE(w->instrumentControls.widgets().focusSpeedEdit->text(), QString("100"));
    QCOMPARE(w->instrumentControls.widgets().focusSpeedCombo->property("Coarse").toInt(), 1000);
    QCOMPARE(w->instrumentControls.widgets().focusSpeedCombo->property("Fine").toInt(), 10);
    // The pan and scan speeds are compared with the motor window's texts, not with fixed numbers.
    // A changed default passes as long as both places show the same value.
    QCOMPARE(w->instrumentControls.widgets().panSpeedEdit->text(), w->motorControlWin->getPanMoveSpeedText());
    QCOMPARE(w->instrumentControls.widgets().scanSpeedEdit->text(), w->motorControlWin->getScanMoveSpeedText());

    // The exposure and gain controls start at the window's camera values.
    QCOMPARE(w->instrumentControls.widgets().exposureSlider->value(), int(w->currentExposure));
    // The slider takes the exposure cut to a whole number, the field shows it with six significant
    // digits: 12345.678 would give 12345 on the slider and "12345.7" in the field. Six digits are
    // enough to write 200000 without an exponent.
    QCOMPARE(w->instrumentControls.widgets().exposureEdit->text(), QString::number(w->currentExposure, 'g', 6));
    QCOMPARE(w->instrumentControls.widgets().exposureLabel->text(), QString::fromUtf8("Exposure (µs)"));

    QVERIFY(w->instrumentControls.widgets().decimationCheckBox->isHidden());
    QVERIFY(w->instrumentControls.widgets().focusAnalyzeBtn->isHidden());
    // Built hidden; the start's fibre type (2) chooses "MPO", which shows it.
    QCOMPARE(w->instrumentControls.widgets().fiberCombo->currentText(), QString("MPO"));
    QVERIFY(!w->instrumentControls.widgets().mpoTypeCombo->isHidden());
    QVERIFY(!w->instrumentControls.widgets().motorControlHeading->isEnabled());
    QVERIFY(!w->instrumentControls.widgets().analyzeBtn->isEnabled() && !w->instrumentControls.widgets().metaDataBtn->isEnabled());
    QVERIFY(w->instrumentControls.widgets().flipMirrorBtn->isChecked());
    QVERIFY(!w->instrumentControls.widgets().magnificationSwitch->isChecked());
    QCOMPARE(w->instrumentControls.widgets().minDistanceLabels.size(), 3);
    // QDoubleSpinBox rounds its limits to the number of decimals it shows. The minimum of 0.001
    // therefore also requires at least three decimals; with two it would read as 0.
    for (QDoubleSpinBox* step : {w->instrumentControls.widgets().panStepBox, w->instrumentControls.widgets().scanStepBox, w->instrumentControls.widgets().focusStepBox}) {
        QCOMPARE(step->minimum(), 0.001);
        QCOMPARE(step->maximum(), 1000.0);
        QCOMPARE(step->value(), 0.1);
    }
}

void MainWindowPanelsTest::fieldsRefuseValuesOutOfRange()
{
    auto w = makeWindow(false);
    w->show();
    // A single fibre at low magnification: the exposure range the panel is
    // built with (MPO at low magnification widens it to 200000).
    w->instrumentControls.widgets().fiberCombo->setCurrentText("Simplex");

    // One attempt to type a text into a field; accepted is the result typedInto() has to return
    // for it.
    struct Case {
        QLineEdit* field;
        QString text;
        bool accepted;
    };
    // Each limit is tried with the last value inside and the first one outside: 100000 and 100001,
    // 0 and -1, 100 and 101. The choice of "Simplex" above has to come first, since under the
    // wider MPO range 100001 would be a legal value and its row would fail.
    const Case cases[] = {
        {w->instrumentControls.widgets().exposureEdit, "100000", true}, {w->instrumentControls.widgets().exposureEdit, "100001", false},
        {w->instrumentControls.widgets().exposureEdit, "0", true},      {w->instrumentControls.widgets().exposureEdit, "-1", false},
        {w->instrumentControls.widgets().gainEdit, "100", true},        {w->instrumentControls.widgets().gainEdit, "101", false},
    };
    for (const Case& c : cases)
        QVERIFY2(typedInto(c.field, c.text) == c.accepted, qPrintable(c.text));
    // A seventh digit does not even reach the exposure field.
    w->instrumentControls.widgets().exposureEdit->clear();
    QTest::keyClicks(w->instrumentControls.widgets().exposureEdit, "1000000");
    // The six digits typed before the surplus one stay, so the field reads 100000 and is not
    // cleared.
    QCOMPARE(w->instrumentControls.widgets().exposureEdit->text(), QString("100000"));

    // The six device-under-test fields hold 25 characters, the notes more.
    const QString longText(30, 'x');
    // Typing 30 characters leaves the first 25, and the last five keys have no effect.
    for (QLineEdit* field : {w->dut.lineField(0), w->dut.lineField(1), w->dut.lineField(2), w->dut.lineField(3),
                             w->dut.lineField(4), w->dut.lineField(5)}) {
        field->clear();
        QTest::keyClicks(field, longText);
        QCOMPARE(field->text(), QString(25, 'x'));
    }
    // The notes take all 30 characters, so the limit of the single-line fields must not be applied
    // to them.
    w->dut.notesField()->clear();
    QTest::keyClicks(w->dut.notesField(), longText);
    QCOMPARE(w->dut.notesField()->toPlainText(), longText);
}

void MainWindowPanelsTest::deleteInImageListFollowsTheMode_data()
{
    QTest::addColumn<bool>("clientMode");
    // The number of images expected after one press of Delete on a list of two.
    QTest::addColumn<int>("left");
    QTest::newRow("local") << false << 1;
    QTest::newRow("instrument client") << true << 2;
}

void MainWindowPanelsTest::deleteInImageListFollowsTheMode()
{
    QFETCH(bool, clientMode);
    QFETCH(int, left);
    auto w = makeWindow(clientMode);
    // The records and the visible list are filled by separate calls. Both get the same image and
    // name here, so that each list entry has its record.
    for (const char* name : {"cache/a.png", "cache/b.png"}) {
        QImage image(8, 8, QImage::Format_Grayscale8);
        image.fill(100);
        w->addImageRecord(image, name);
        w->addImageListItem(image, name);
    }
    // The row is selected first so that Delete has a current item to act on.
    w->imagesPanel.widgets().imageListWidget->setCurrentRow(0);
    QTest::keyClick(w->imagesPanel.widgets().imageListWidget, Qt::Key_Delete);
    // The visible list and the records have to shrink together. In local mode both go from 2 to 1;
    // in client mode, where the list is locked, both stay at 2.
    QCOMPARE(w->imagesPanel.widgets().imageListWidget->count(), left);
    QCOMPARE(w->imageList.size(), left);
}

void MainWindowPanelsTest::docksCannotBeClosedOrFloated()
{
    auto w = makeWindow(false);
    w->show();
    // isVisible() is true only once the window itself is shown, so the checks in the loop need
    // this wait.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (DockWidget* dock : w->docks()) {
        QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
        // Having no dock features only removes the means in the title bar; a plain QDockWidget
        // would still hide when close() is called from code. This call checks that the dock itself
        // refuses to close.
        dock->close();
        QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
        QVERIFY(!dock->isFloating());
    }
    // Without the count, an empty list of docks would let the loop above pass without checking
    // anything.
    QCOMPARE(w->docks().size(), 7);

    // Each dock's closed state reaches its own View toggle.
    QCOMPARE(w->dockToggles().size(), 7);
    for (const auto& [dock, toggle] : w->dockToggles()) {
        // The toggle is switched on first, so that the signal alone can be what switches it off.
        // The signal is sent by hand because the docks refuse to close, and its argument is the
        // new checked state: false means no longer shown.
        toggle->setChecked(true);
        emit dock->sigClosed(false);
        QVERIFY2(!toggle->isChecked(), qPrintable(dock->objectName()));
        // Two toggles carry a shorter text than their dock: "Instrument Mode" becomes "Instrument"
        // and "DUT Mode" becomes "DUT". The others repeat the dock's title.
        QCOMPARE(toggle->text(), dock->objectName() == "instrumentMode" ? QString("Instrument")
                                 : dock->objectName() == "DUTMode"      ? QString("DUT")
                                                                         : dock->windowTitle());
    }
}

void MainWindowPanelsTest::menusToolBarAndStatusBarOfEachMode_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::addColumn<QStringList>("toolBar");
    QTest::addColumn<QStringList>("fileMenu");
    QTest::newRow("local") << false
                           << QStringList{"logo", "Instrument", "DUT", "Settings", "Load", "Overlay", "Save",
                                          "Save As", "3D View", "About", "Exit", "filler"}
                           << QStringList{"Load", "Overlay", "Save", "Save As", "", "Exit"};
    QTest::newRow("instrument client")
        << true << QStringList{"logo", "Microscope", "Settings", "Load", "Save As", "filler"}
        << QStringList{"Load", "Save As", "", "Exit"};
}

void MainWindowPanelsTest::menusToolBarAndStatusBarOfEachMode()
{
    QFETCH(bool, clientMode);
    QFETCH(QStringList, toolBar);
    QFETCH(QStringList, fileMenu);
    auto w = makeWindow(clientMode);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));

    // The menu bar is never visible; its actions are there all the same.
    QVERIFY(!w->menuBar()->isVisible());
    // actions() also returns separators, so their places in the menu are compared along with the
    // entries.
    QStringList fileEntries;
    for (QAction* a : w->menus.widgets().fileMenu->actions())
        fileEntries << a->text();
    QCOMPARE(fileEntries, fileMenu);
    QStringList viewEntries;
    for (QAction* a : w->menus.widgets().viewMenu->actions()) {
        viewEntries << a->text();
        QVERIFY(a->isCheckable());
        // Every dock is shown; "Instrument" starts unchecked in client mode.
        QCOMPARE(a->isChecked(),
                 a != w->menus.widgets().fullScreenAct && !(clientMode && a == w->menus.widgets().viewInstrumentAct));
    }
    QCOMPARE(viewEntries, (QStringList{"Full Screen", "Instrument", "DUT", "MiniMap", "Images", "Low Mag",
                                       "Results", "Live Stream"}));
    QCOMPARE(w->menus.widgets().viewInstrumentAct->isEnabled(), !clientMode);
    // The shortcut is compared with the platform's standard key for full screen, which is not the
    // same on every system.
    QCOMPARE(w->menus.widgets().fullScreenAct->shortcut(), QKeySequence(QKeySequence::FullScreen));
    QVERIFY(!w->menus.widgets().saveAsAct->isEnabled());

    // The tool bar, top to bottom, with only the buttons of the mode shown.
    QCOMPARE(w->menus.widgets().toolBar->objectName(), QString("toolbar"));
    QCOMPARE(w->toolBarArea(w->menus.widgets().toolBar), Qt::LeftToolBarArea);
    QVERIFY(!w->menus.widgets().toolBar->isMovable());
    QStringList items;
    // Each item of a tool bar, including a widget added to it, is reached through an action. Items
    // that are not visible are skipped, so this loop gives a useful list only after the window has
    // been shown.
    for (QAction* a : w->menus.widgets().toolBar->actions()) {
        QWidget* item = w->menus.widgets().toolBar->widgetForAction(a);
        if (!item->isVisible())
            continue;
        // An item that is no tool button is the logo if the pointers match, and anything else
        // counts as filler.
        if (auto* b = qobject_cast<QToolButton*>(item))
            items << b->text();
        else
            items << (item == w->menus.widgets().logoLabel ? "logo" : "filler");
    }
    QCOMPARE(items, toolBar);
    QCOMPARE(w->menus.widgets().logoLabel->size(), QSize(100, 30));
    QVERIFY(!w->menus.widgets().logoLabel->pixmap()->isNull());
    // Hidden buttons of the other mode still exist for the control groups.
    QVERIFY(w->menus.widgets().overlayToolBtn && w->menus.widgets().saveToolBtn && w->menus.widgets().threeDToolBtn);
    QVERIFY(!w->menus.widgets().saveAsToolBtn->isEnabled() && !w->menus.widgets().overlayToolBtn->isEnabled());
    QCOMPARE(w->menus.widgets().instrumentToolBtn->isEnabled(), !clientMode);
    // Unlike the overlay, save and 3D buttons, these two are built in one mode only and are null
    // in the other.
    QCOMPARE(w->menus.widgets().dutToolBtn != nullptr, !clientMode);
    QCOMPARE(w->menus.widgets().microscopeToolBtn != nullptr, clientMode);

    // The status bar ends with the link icon or the clock.
    QCOMPARE(w->statusItems.widgets().fpsLabel->text(), QString("FPS: 0"));
    // The version is written out here, so this text has to change together with the program's
    // version.
    QCOMPARE(w->statusItems.widgets().versionLabel->text(), QString("Version: 1.3.3"));
    QVERIFY(w->statusItems.widgets().pathLabel->text().isEmpty());
    if (clientMode) {
        QCOMPARE(w->statusItems.widgets().linkIconLabel->toolTip(), QString("Disconnected"));
        QVERIFY(w->statusItems.widgets().linkIconLabel->pixmap() &&
                !w->statusItems.widgets().linkIconLabel->pixmap()->isNull());
        // QPixmap has no comparison by content, so both icons are turned into images and compared
        // pixel by pixel.
        QCOMPARE(w->statusItems.widgets().linkIconLabel->pixmap()->toImage(), QPixmap(":/Disconnected").toImage());
        QVERIFY(w->statusItems.widgets().assetLabel->text().isEmpty());
        QVERIFY(!w->statusItems.widgets().clockLabel && !w->statusItems.widgets().clockTimer);
        QVERIFY(w->statusItems.height() > 0);
    } else {
        // Here too the widgets of the other mode are null, not merely hidden. The interval of 1000
        // ms is what the clock test's time limits rest on.
        QVERIFY(!w->statusItems.widgets().linkIconLabel && !w->statusItems.widgets().assetLabel);
        QVERIFY(w->statusItems.widgets().clockLabel->isVisible());
        QCOMPARE(w->statusItems.widgets().clockTimer->interval(), 1000);
    }
}

void MainWindowPanelsTest::clockTicksEverySecondInTheSettingsFormat()
{
    auto w = makeWindow(false);
    // The combo box is found by its object name, so renaming it in the settings window breaks this
    // lookup.
    auto* formats = w->configWin->findChild<QComboBox*>("dateTimeCmbox");
    QVERIFY(formats);
    // setCurrentText() on a combo box that is not editable selects an existing entry and does
    // nothing if there is none, so the format has to be among the offered ones.
    formats->setCurrentText("yyyy-MM-dd hh:mm:ss");

    QSignalSpy ticks(w->statusItems.widgets().clockTimer, &QTimer::timeout);
    // Runs the event loop until the first tick. The limit of 1500 ms leaves half an interval to
    // spare on a timer of 1000 ms.
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 1, 1500);
    const QDateTime first = QDateTime::fromString(w->statusItems.widgets().clockLabel->text(), "yyyy-MM-dd hh:mm:ss");
    QVERIFY2(first.isValid(), qPrintable(w->statusItems.widgets().clockLabel->text()));
    // The label carries whole seconds only, so a reading taken just before a second ends can
    // already be one behind. A difference of one second either way is therefore accepted.
    QVERIFY(qAbs(first.secsTo(QDateTime::currentDateTime())) <= 1);

    // A new format shows at the next tick, with the time of that tick.
    formats->setCurrentText("dd-MM-yyyy hh:mm:ss");
    // Confirms that the entry exists and was selected; otherwise the old format would stay and the
    // parsing below would fail for a misleading reason.
    QCOMPARE(formats->currentText(), QString("dd-MM-yyyy hh:mm:ss"));
    // The spy goes on counting from the first tick, so the next one makes 2.
    QTRY_COMPARE_WITH_TIMEOUT(ticks.count(), 2, 1500);
    const QDateTime second = QDateTime::fromString(w->statusItems.widgets().clockLabel->text(), "dd-MM-yyyy hh:mm:ss");
    QVERIFY2(second.isValid(), qPrintable(w->statusItems.widgets().clockLabel->text()));
    QVERIFY(first.secsTo(second) >= 0);
    QVERIFY(qAbs(second.secsTo(QDateTime::currentDateTime())) <= 1);
}

void MainWindowPanelsTest::dateTimeFormatReachesTheInstrumentModel()
{
    // The model is declared before the window, so it is destroyed after it, and the global pointer
    // is set before the window is built.
    RavlinAPI model;
    g_ravlinAPI = &model;
    auto w = makeWindow(true);
    // The settings window's choice reaches the model.
    auto* formats = w->configWin->findChild<QComboBox*>("dateTimeCmbox");
    QVERIFY(formats);
    // Two different formats are chosen in turn. A combo box reports nothing when its current entry
    // is chosen again, so the first choice makes sure the second is a real change, whatever the
    // start value was.
    formats->setCurrentText("yyyy-MM-dd hh:mm:ss");
    formats->setCurrentText("dd-MM-yyyy hh:mm:ss");
    QCOMPARE(model.read(&RavlinAPI::dateTimeFormat), QString("dd-MM-yyyy hh:mm:ss"));
    // Client mode has no clock to follow it.
    w->slotShowDateTime();
    // The slot was called directly with no clock label present. It has to cope with that and must
    // not create one.
    QVERIFY(!w->statusItems.widgets().clockLabel);
    // The global must not go on pointing at the local model once this function returns.
    g_ravlinAPI = nullptr;
}

void MainWindowPanelsTest::styleSheetsFollowTheTextSize_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::newRow("local") << false;
    QTest::newRow("instrument client") << true;
}

void MainWindowPanelsTest::styleSheetsFollowTheTextSize()
{
    QFETCH(bool, clientMode);
    auto w = makeWindow(clientMode);
    // Built at the middle size.
    QCOMPARE(w->panelFont.pointSize(), 16);
    // The pixel size in the sheets is the same number as the point size of the panel font, 16 at
    // the start.
    QVERIFY(w->styleSheet().contains("QToolButton { background-color: #491e88; color: white; font-size: 16px }"));

    // The camera error label, as a failed camera start makes it.
    w->instrumentControls.widgets().cameraErrorLabel =
        new QLabel("Could not connect to camera", w->centralArea.widgets().cameraPage);
    ConfigWin& settings = *w->configWin;
    const auto expected = expectedStyleSheetsAt20(clientMode);
    // The settings window's choice reaches the window.
    emit settings.sigFontSizeChanged(2);
    // The signal carries an index, not a size: 2 gives 20, and further down 0 gives 12.
    QCOMPARE(w->panelFont.pointSize(), 20);
    compareStyleSheets(*w, expected);
    QVERIFY(settings.styleSheet().contains("font-size: 20px"));
    if (clientMode)
        QVERIFY(w->microscopeWin->styleSheet().contains("font-size: 20px"));
    // For the docks only the text size is checked, not the whole sheet.
    for (DockWidget* dock : w->docks())
        QVERIFY2(dock->styleSheet().contains("font-size: 20px"), qPrintable(dock->objectName()));
    QCOMPARE(w->histogram.widgets().histogramPlot->fontAxisLabel().pointSize(), 20);
    // These widths are derived from the font, so they have to be worked out again after each
    // change of size. Otherwise the larger text would be cut off in a width meant for the smaller
    // one.
    QCOMPARE(w->liveStream.widgets().afBtn->maximumWidth(),
             QFontMetrics(w->liveStream.widgets().afBtn->font()).maxWidth());
    QCOMPARE(w->centralArea.widgets().overlayCheckBox->minimumWidth(),
             QFontMetrics(w->centralArea.widgets().overlayCheckBox->font()).horizontalAdvance(" Overlay ") +
                 w->centralArea.widgets().overlayCheckBox->onImage().width());
    // The magnification switch gets its colors through its palette, not a style sheet, so the
    // table of sheets does not cover it. The disabled colors are set apart from the active ones.
    const QPalette palette = w->instrumentControls.widgets().magnificationSwitch->palette();
    QCOMPARE(palette.color(QPalette::Active, QPalette::Button), QColor("#491e88"));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::Button), QColor(Qt::white));
    QCOMPARE(palette.color(QPalette::Active, QPalette::ButtonText), QColor(Qt::white));
    QCOMPARE(palette.color(QPalette::Disabled, QPalette::ButtonText), QColor(Qt::gray));

    // A choice outside the table re-applies the sheets at the same size.
    for (int outside : {5, -1}) {
        // The sheets are first overwritten with a red one. Without this step a slot that simply
        // ignored the index would pass, since the right sheets would still be there from before.
        // Entries whose expected sheet is empty are left alone.
        const QMap<QString, QWidget*> targets = styleTargets(*w);
        for (const auto& [name, sheet] : expected)
            if (!sheet.isEmpty())
                targets.value(name)->setStyleSheet("QWidget { color: red }");
        // Neither 5 nor -1 may be used to look up a size. The font has to stay at 20 and not fall
        // back to the 16 of the start.
        w->slotFontSizeChanged(outside);
        QCOMPARE(w->panelFont.pointSize(), 20);
        compareStyleSheets(*w, expected);
    }

    // The small size: 12 px text, 10 px tab labels on 92 px tabs.
    w->slotFontSizeChanged(0);
    QCOMPARE(w->panelFont.pointSize(), 12);
    QVERIFY(w->styleSheet().contains("color: white; font-size: 12px }"));
    QVERIFY(w->dut.widgets().dutPanel->styleSheet().contains("QLabel { color: white; font-size: 12px }"));
    // No rule may keep the former size, so the panel's sheet is also searched for what must be
    // gone.
    QVERIFY(!w->dut.widgets().dutPanel->styleSheet().contains("20px"));
    // Tab labels are smaller than the rest of the text, 10 px against 12. The casts give both tab
    // widgets the one type that the list in the loop needs.
    for (QWidget* tabs : {static_cast<QWidget*>(w->instrumentControls.widgets().cameraTabs),
                          static_cast<QWidget*>(w->resultsPanel.widgets().resultTabs)})
        QVERIFY(tabs->styleSheet().contains("font-size: 10px; width: 92px; height: 18px;"));
    QVERIFY(w->resultsPanel.widgets().zoneTable->styleSheet().contains(
        "font-size: 12px; selection-background-color: #8C8C8C"));
    QVERIFY(settings.styleSheet().contains("font-size: 12px"));
}


// The step of a running test beside Start Test, however long its text,
// leaves the DUT dock and its row as they were: it is shortened to the room
// it has.
void MainWindowPanelsTest::testPhaseNeverChangesTheDutDock()
{
    auto w = makeWindow(false);
    w->showMaximized();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QTest::qWait(50);
    // The reference values are taken after the window is maximized and its layout has settled; a
    // later change can then only come from the phase text.
    const QRect dock = w->dockSet.widgets().dutDock->geometry();
    // The minimum size is checked as well as the geometry, because a larger minimum would push the
    // dock wider at some later layout even if it still fits now.
    const QSize least = w->dockSet.widgets().dutDock->minimumSizeHint();
    const QRect newTest = w->dut.widgets().newTestBtn->geometry();

    w->set_startBtn("Testing", QColor("#42FF42"), true);
    const QString longest = "Locating the fiber, then focusing and capturing it at high magnification";
    // A short text, one too long for the row, and an empty one, which has to hide the label again.
    for (const QString& phase : {QString("Locating the fiber"), longest, QString()}) {
        w->showTestPhase(phase);
        QTest::qWait(50);
        QCOMPARE(w->dockSet.widgets().dutDock->geometry(), dock);
        QCOMPARE(w->dockSet.widgets().dutDock->minimumSizeHint(), least);
        QCOMPARE(w->dut.widgets().newTestBtn->geometry(), newTest);
        QCOMPARE(w->instrumentControls.widgets().testPhaseLabel->isVisible(), !phase.isEmpty());
        QCOMPARE(w->instrumentControls.widgets().testPhaseLabel->text(), phase);
    }
    // A plain QLabel would ask for the full width of its text, so the type of the label is part of
    // what keeps the dock steady.
    QVERIFY(qobject_cast<ElidedLabel*>(w->instrumentControls.widgets().testPhaseLabel));
    w->set_startBtn("Start Test", QColor("#42FF42"), false);

    // The label in a row with room for a short text only: the long one is
    // shortened to that room, the row asks for no more room than before.
    QWidget row;
    // Giving the row to the layout's constructor installs the layout. The button and the label
    // become children of the row when added, and are deleted with it at the end of the function.
    auto* layout = new QHBoxLayout(&row);
    auto* button = new QPushButton("+  New Test");
    button->setFixedWidth(125);
    auto* label = new ElidedLabel;
    // Button and label together would like 125 + 250 = 375 pixels, but the row will be 300 wide.
    // The label gets at most 175, less margins and spacing, so it has to shorten a long text.
    label->setRoom(250);
    layout->addWidget(button);
    layout->addWidget(label);
    // Taken while the label is still empty, so any influence of a text on the row's size shows up
    // as a difference.
    const QSize rowLeast = row.minimumSizeHint();
    const QSize rowHint = row.sizeHint();
    row.resize(300, 40);
    row.show();
    QVERIFY(QTest::qWaitForWindowExposed(&row));
    label->setText("Locating");
    QCOMPARE(label->shownText(), QString("Locating"));
    label->setText(longest);
    QTest::qWait(20);
    QCOMPARE(row.minimumSizeHint(), rowLeast);
    QCOMPARE(row.sizeHint(), rowHint);
    QCOMPARE(row.width(), 300);
    // Keeps the checks on the shortened text meaningful: a label squeezed to almost nothing would
    // not count as using its room.
    QVERIFY(label->width() > 50);
    // 0x2026 is the single ellipsis character, not three dots.
    QVERIFY2(label->shownText().endsWith(QChar(0x2026)), qPrintable(label->shownText()));
    // Measures the shown text in the label's own font: it has to fit inside the contents, not
    // merely end in an ellipsis.
    QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
    // Hidden, it keeps its room: the button stays where it is.
    const QRect buttonAt = button->geometry();
    label->hide();
    QTest::qWait(20);
    // A layout normally gives the space of a hidden widget to the others, so the label has to hold
    // on to its place for this to be true.
    QCOMPARE(button->geometry(), buttonAt);
}

// From the start of the steps after the launcher until every part of them
// (the steps, the motion controller's answer) has ended: Start Test and the
// device controls are off, and the window says why; then each is as it was.
void MainWindowPanelsTest::controlsWaitForTheDevicesToStart()
{
    auto w = makeWindow(false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    const QList<QWidget*> controls = {w->dut.widgets().startTestBtn, w->instrumentControls.widgets().cameraTab,
                                      w->instrumentControls.widgets().magnificationTab,
                                      w->instrumentControls.widgets().analysisTab};
    // Every control is on beforehand, so finding it off later can only be the effect of
    // devicesStarting().
    for (QWidget* c : controls)
        QVERIFY(c && c->isEnabled());
    w->instrumentControls.widgets().analysisTab->setEnabled(false);  // off before: stays off after

    // The calls are counted: two starts need two ends before the controls come back.
    w->devicesStarting();  // the steps
    w->devicesStarting();  // the controller's answer still to come
    // The checks come before each end. In the first pass both parts are open; in the second one
    // has ended and one is open, and everything still has to be off.
    for (int part = 0; part < 2; ++part) {
        for (QWidget* c : controls)
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->instrumentControls.widgets().testPhaseLabel->isVisible());
        QCOMPARE(w->instrumentControls.widgets().testPhaseLabel->text(), QString("Starting the microscope"));
        QVERIFY(w->statusItems.widgets().statusbar->currentMessage().startsWith("Starting the microscope"));
        w->devicesStarted();
    }
    // Only the second end brings the controls back.
    QVERIFY(w->dut.widgets().startTestBtn->isEnabled() && w->instrumentControls.widgets().cameraTab->isEnabled() &&
            w->instrumentControls.widgets().magnificationTab->isEnabled());
    // The earlier state is restored, not simply switched on: this tab was off before the start and
    // has to be off again.
    QVERIFY(!w->instrumentControls.widgets().analysisTab->isEnabled());
    QVERIFY(w->instrumentControls.widgets().testPhaseLabel->isHidden());
    QCOMPARE(w->statusItems.widgets().statusbar->currentMessage(), QString());
    // A late answer changes nothing.
    w->devicesStarted();
    // That was a third end for two starts. The surplus call must not upset the count or switch the
    // controls off again.
    QVERIFY(w->dut.widgets().startTestBtn->isEnabled());
}

// Supplies main() with an application object and runs the tests of the class. The .moc file is
// included below because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MainWindowPanelsTest)
#include "MainWindowPanelsTest.moc"
