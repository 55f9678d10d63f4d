// The main window's docks and panels in both modes: what each mode shows,
// the limits of the camera and device-under-test fields, the focus speed
// classes, the image list's Delete key and the docks the operator cannot
// close or float.

#include "DockWidget.h"
#include "Globals.h"
#include "MainWindow.h"
#include "StreamJpeg.h"
#include "myTabWidget.h"
#include "talAnimateButton.h"
#include "talCheckBox.h"
#include "talFlatButton.h"
#include "talSlider.h"
#include "talFastPlot.h"
#include "talListWidget.h"
#include "talImage.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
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

quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

std::unique_ptr<MainWindow> makeWindow(bool clientMode)
{
    g_instrumentClientMode = clientMode;
    return std::make_unique<MainWindow>();
}

// The texts of column 0 of a grid, row by row ("" for an empty cell).
QStringList columnZeroTexts(QWidget* panel, int rows)
{
    auto* grid = qobject_cast<QGridLayout*>(panel->layout());
    QStringList texts;
    for (int r = 0; r < rows; ++r) {
        QLayoutItem* item = grid->itemAtPosition(r, 0);
        auto* label = item ? qobject_cast<QLabel*>(item->widget()) : nullptr;
        texts << (label ? label->text() : QString());
    }
    return texts;
}

QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

QStringList headers(QTableWidget* table)
{
    QStringList texts;
    for (int c = 0; c < table->columnCount(); ++c)
        texts << table->horizontalHeaderItem(c)->text();
    return texts;
}

bool typedInto(QLineEdit* field, const QString& text)
{
    field->clear();
    QSignalSpy entered(field, &QLineEdit::returnPressed);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Return);
    return field->text() == text && entered.count() == 1;
}

} // namespace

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
};

void MainWindowPanelsTest::initTestCase()
{
    qputenv("ZH_STREAM_PORT", QByteArray::number(freePort()));
    qputenv("ZH_REST_PORT", QByteArray::number(freePort()));
}

void MainWindowPanelsTest::panelsOfEachMode_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::addColumn<QStringList>("dutRows");
    QTest::addColumn<QStringList>("resultTabs");
    QTest::addColumn<QStringList>("zoneHeaders");
    QTest::newRow("local") << false
                           << QStringList{"Fiber", "MPO Type", "Device Under Test", "Customer", "Tester ID",
                                          "Part Number", "Serial Number", "Connector/Fiber/Port", "Station",
                                          "Notes"}
                           << QStringList{"Fiber", "Details"}
                           << QStringList{"Fiber", "Zone", "# Defects", "Defects", "PASS/FAIL", "# Scratches",
                                          "Scratches", "PASS/FAIL"};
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
        const char* name;
        const char* title;
        Qt::DockWidgetArea area;
        QWidget* content;
    };
    const DockRow dockRows[] = {
        {"instrumentMode", "Instrument Mode", Qt::LeftDockWidgetArea, w->instrumentPanel},
        {"DUTMode", "DUT Mode", Qt::LeftDockWidgetArea, w->dutPanel},
        {"MiniMap", "MiniMap", Qt::RightDockWidgetArea, nullptr},
        {"LowMag", "Low Mag", Qt::RightDockWidgetArea, nullptr},
        {"Images", "Images", Qt::RightDockWidgetArea, w->imageListWidget},
        {"LiveStream", "Live Stream", Qt::BottomDockWidgetArea, w->streamPanel},
        {"Results", "Results", Qt::BottomDockWidgetArea, w->resultTabs},
    };
    QCOMPARE(w->findChildren<DockWidget*>().size(), 7);
    for (const DockRow& row : dockRows) {
        auto* dock = w->findChild<DockWidget*>(row.name);
        QVERIFY2(dock, row.name);
        QCOMPARE(dock->windowTitle(), QString(row.title));
        QCOMPARE(w->dockWidgetArea(dock), row.area);
        if (row.content)
            QCOMPARE(dock->widget(), row.content);
    }
    QVERIFY(w->streamPanel->isAncestorOf(w->streamJpeg));

    // DUT panel rows 0 to 9, the instructions box of local mode, the banner.
    QCOMPARE(columnZeroTexts(w->dutPanel, 10), dutRows);
    auto* dutGrid = qobject_cast<QGridLayout*>(w->dutPanel->layout());
    QLayoutItem* instructions = dutGrid->itemAtPosition(10, 0);
    QCOMPARE(instructions != nullptr, !clientMode);
    if (instructions) {
        auto* box = qobject_cast<QTextEdit*>(instructions->widget());
        QVERIFY(box && box->isReadOnly());
        QCOMPARE(box->toPlainText(), QString("Instructions"));
    }
    QCOMPARE(dutGrid->itemAtPosition(12, 0)->widget(), static_cast<QWidget*>(w->resultBanner));
    if (clientMode) {
        QVERIFY(!w->dutFiberCombo && !w->dutMpoTypeCombo && !w->dutSettingsCombo);
        QVERIFY(w->connectorCombo && w->profileCombo && w->tipNameLabel);
    } else {
        QVERIFY(!w->connectorCombo && !w->profileCombo);
        QVERIFY(w->dutMpoTypeCombo->isHidden());
        QCOMPARE(w->dutFiberCombo->count(), 2);
    }

    // Start Test, New Test, Print Report and the live stream controls.
    QCOMPARE(w->startTestBtn->text(), QString("Start Test"));
    QCOMPARE(w->startTestBtn->isEnabled(), !clientMode);
    QCOMPARE(w->startTestBtn->indicatorColor,
             clientMode ? QColor(66, 255, 66, 30) : QColor("#42FF42"));
    QVERIFY(w->startTestBtn->isCheckable() && !w->startTestBtn->isChecked());
    QCOMPARE(w->newTestBtn->text(), QString("+  New Test"));
    QVERIFY(w->printReportBtn->isHidden());
    QCOMPARE(w->panSlider->minimum(), 0);
    QCOMPARE(w->panSlider->maximum(), 300000);
    QCOMPARE(w->focusSlider->minimum(), 10);
    QCOMPARE(w->focusSlider->maximum(), 270000);
    QCOMPARE(w->focusSlider->value(), 10);
    QVERIFY(!w->panSlider->isEnabled() && !w->focusSlider->isEnabled());
    QCOMPARE(w->afBtn->toolTip(), QString("AutoFocus"));

    // Results panel.
    QCOMPARE(tabTitles(w->resultTabs), resultTabs);
    QCOMPARE(w->zoneTableHeaders, zoneHeaders);
    QCOMPARE(headers(w->zoneTable), zoneHeaders);
    QCOMPARE(headers(w->defectTable).size(), 10);
    QCOMPARE(w->fiberTable != nullptr, clientMode);
    if (clientMode)
        QCOMPARE(headers(w->fiberTable), (QStringList{"Fiber", "PASS/FAIL"}));

    // The image list is locked in client mode only; the instrument panel's
    // three tabs are built in both modes.
    QCOMPARE(w->imageListWidget->isLocked(), clientMode);
    QCOMPARE(tabTitles(w->cameraTabs), (QStringList{"Camera", "Magnification", "Analysis"}));

    // The histogram plot sits over the window's trace set in a widget no
    // dock shows.
    QVERIFY(w->histogramPlot);
    QVERIFY(w->histogramPlot->window() != w.get());
    QVERIFY(!w->histogramPlot->window()->isVisible());
}

void MainWindowPanelsTest::instrumentPanelStartState()
{
    auto w = makeWindow(false);
    QCOMPARE(w->focusSpeedCombo->currentText(), QString("Medium"));
    QCOMPARE(w->focusSpeedEdit->text(), QString("100"));
    QCOMPARE(w->focusSpeedCombo->property("Coarse").toInt(), 1000);
    QCOMPARE(w->focusSpeedCombo->property("Fine").toInt(), 10);

    // The exposure and gain controls start at the window's camera values.
    QCOMPARE(w->exposureSlider->value(), int(w->currentExposure));
    QCOMPARE(w->exposureEdit->text(), QString::number(w->currentExposure, 'g', 6));
    QCOMPARE(w->exposureLabel->text(), QString::fromUtf8("Exposure (µs)"));

    QVERIFY(w->decimationCheckBox->isHidden());
    QVERIFY(w->focusAnalyzeBtn->isHidden());
    QVERIFY(w->mpoTypeCombo->isHidden());
    QVERIFY(!w->motorControlHeading->isEnabled());
    QVERIFY(!w->analyzeBtn->isEnabled() && !w->metaDataBtn->isEnabled());
    QVERIFY(w->flipMirrorBtn->isChecked());
    QVERIFY(!w->magnificationSwitch->isChecked());
    QCOMPARE(w->minDistanceLabels.size(), 3);
    for (QDoubleSpinBox* step : {w->panStepBox, w->scanStepBox, w->focusStepBox}) {
        QCOMPARE(step->minimum(), 0.001);
        QCOMPARE(step->maximum(), 1000.0);
        QCOMPARE(step->value(), 0.1);
    }
}

void MainWindowPanelsTest::fieldsRefuseValuesOutOfRange()
{
    auto w = makeWindow(false);
    w->show();

    struct Case {
        QLineEdit* field;
        QString text;
        bool accepted;
    };
    const Case cases[] = {
        {w->exposureEdit, "100000", true}, {w->exposureEdit, "100001", false},
        {w->exposureEdit, "0", true},      {w->exposureEdit, "-1", false},
        {w->gainEdit, "100", true},        {w->gainEdit, "101", false},
    };
    for (const Case& c : cases)
        QVERIFY2(typedInto(c.field, c.text) == c.accepted, qPrintable(c.text));
    // A seventh digit does not even reach the exposure field.
    w->exposureEdit->clear();
    QTest::keyClicks(w->exposureEdit, "1000000");
    QCOMPARE(w->exposureEdit->text(), QString("100000"));

    // The six device-under-test fields hold 25 characters, the notes more.
    const QString longText(30, 'x');
    for (QLineEdit* field : {w->customerEdit, w->testerIdEdit, w->partNumberEdit, w->serialNumberEdit,
                             w->connectorFiberPortEdit, w->stationEdit}) {
        field->clear();
        QTest::keyClicks(field, longText);
        QCOMPARE(field->text(), QString(25, 'x'));
    }
    w->notesEdit->clear();
    QTest::keyClicks(w->notesEdit, longText);
    QCOMPARE(w->notesEdit->toPlainText(), longText);
}

void MainWindowPanelsTest::deleteInImageListFollowsTheMode_data()
{
    QTest::addColumn<bool>("clientMode");
    QTest::addColumn<int>("left");
    QTest::newRow("local") << false << 1;
    QTest::newRow("instrument client") << true << 2;
}

void MainWindowPanelsTest::deleteInImageListFollowsTheMode()
{
    QFETCH(bool, clientMode);
    QFETCH(int, left);
    auto w = makeWindow(clientMode);
    for (const char* name : {"cache/a.png", "cache/b.png"}) {
        QImage image(8, 8, QImage::Format_Grayscale8);
        image.fill(100);
        w->addImageRecord(image, name);
        w->addImageListItem(image, name);
    }
    w->imageListWidget->setCurrentRow(0);
    QTest::keyClick(w->imageListWidget, Qt::Key_Delete);
    QCOMPARE(w->imageListWidget->count(), left);
    QCOMPARE(w->imageList.size(), left);
}

void MainWindowPanelsTest::docksCannotBeClosedOrFloated()
{
    auto w = makeWindow(false);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    for (DockWidget* dock : w->docks()) {
        QCOMPARE(dock->features(), QDockWidget::NoDockWidgetFeatures);
        dock->close();
        QVERIFY2(dock->isVisible(), qPrintable(dock->objectName()));
        QVERIFY(!dock->isFloating());
    }
    QCOMPARE(w->docks().size(), 7);
}

QTEST_MAIN(MainWindowPanelsTest)
#include "MainWindowPanelsTest.moc"
