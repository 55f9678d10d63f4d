// The main window's device files: the device-under-test fields and
// settings files, the stage calibration, the multi-fibre layouts, the
// fibre-type selectors with the adapter choice, and the profile written at
// close. The program folder is the test's working folder.

#include "FileFixtures.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MotorControlWin.h"
#include "ProfileWin.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

#include <memory>

// The JSON of a fixture file, written as it stands.
#define JSON(...) #__VA_ARGS__

namespace {

using filefixture::readFile;
using filefixture::writeFile;

// A file that does not parse, or whose top level is not an object, gives an empty object here.
// Lookups in it then read as empty strings and zeros, so a broken file fails in the caller's
// comparisons and not at this point.
QJsonObject readJson(const QString& path)
{
    return QJsonDocument::fromJson(readFile(path)).object();
}

// pan is pasted between quotes without escaping, so it must be plain number text. "30.5" gives
// "panningCenter": "30.5", a JSON string and not a JSON number, which is the form the window is
// expected to read.
QByteArray adapterFile(const char* pan)
{
    // The first piece has to be a QByteArray for the plus signs to join text; two bare char
    // pointers cannot be added.
    return QByteArray("{\"AdapterSettings\": {\"adapters\": [{\"highMag\": {\"panningCenter\": \"") +
           pan + "\"}}]}}";
}

// The widgets the panel builders give the window, owned by the test.
struct Panels {
    // Never shown: a child is hidden only when the window hides it.
    QWidget container;
    // The widgets are members declared after container, so they are destroyed before it and take
    // themselves off its child list. Were container to go first, it would delete children that are
    // not on the heap.
    QLineEdit customer, tester, part, serial, connector, station;
    QTextEdit notes;
    QComboBox fiber, mpoType, dutFiber, dutMpoType, dutSettings;
    QLabel mpoTypeLabel, dutMpoTypeLabel, banner;
    QPushButton newTest, printReport;
    QTabWidget tabs;

    // Fills only what no file provides. The layout and settings selectors stay empty until the
    // window lists its folders.
    Panels()
    {
        // The tests choose by position: index 0 is Simplex and index 1 is MPO, in both selectors
        // alike.
        for (QComboBox* c : {&fiber, &dutFiber})
            c->addItems({"Simplex", "MPO"});
        // The pages are empty, but three are needed so that a test can move to index 2 and see the
        // window return to 0. The tab widget owns them.
        tabs.addTab(new QWidget, "Camera");
        tabs.addTab(new QWidget, "Magnification");
        tabs.addTab(new QWidget, "Analysis");
        // The element type is spelled out because the addresses are of different widget classes,
        // from which no common type would be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{
                 &customer, &tester, &part, &serial, &connector, &station, &notes, &fiber,
                 &mpoType, &dutFiber, &dutMpoType, &dutSettings, &mpoTypeLabel, &dutMpoTypeLabel,
                 &banner, &newTest, &printReport, &tabs})
            w->setParent(&container);
    }

    // The accessors hand out references to the window's own pointers, so each assignment plants a
    // test widget in the window. The window does not own them: the panels must outlive it.
    void attach(MainWindow& w)
    {
        // Indexes 0 to 5 are also the order of the first six lines of customerDUT.settings, so
        // swapping two of them here would break the file comparison.
        w.dut.lineField(0) = &customer;
        w.dut.lineField(1) = &tester;
        w.dut.lineField(2) = &part;
        w.dut.lineField(3) = &serial;
        w.dut.lineField(4) = &connector;
        w.dut.lineField(5) = &station;
        w.dut.notesField() = &notes;
        w.instrumentControls.widgets().fiberCombo = &fiber;
        w.instrumentControls.widgets().mpoTypeCombo = &mpoType;
        w.instrumentControls.widgets().mpoTypeLabel = &mpoTypeLabel;
        // The device-under-test panel has its own fibre and layout selectors beside those of the
        // instrument panel; the tests check that a choice in either one reaches the other.
        w.dut.fiberSelector() = &dutFiber;
        w.dut.mpoTypeSelector() = &dutMpoType;
        w.dut.mpoTypeLabel() = &dutMpoTypeLabel;
        w.dut.settingsSelector() = &dutSettings;
        w.verdictBanner.label() = &banner;
        w.dut.widgets().newTestBtn = &newTest;
        w.dut.widgets().printReportBtn = &printReport;
        w.instrumentControls.widgets().cameraTabs = &tabs;
    }
};

// A window in local mode with its panels; motor is its motor control window.
struct Fixture {
    // Declared before window so that it is destroyed after it; the window keeps raw pointers to
    // these widgets until its end.
    Panels panels;
    std::unique_ptr<MainWindow> window;
    // Borrowed from the window and valid only as long as it lives.
    MotorControlWin* motor = nullptr;

    // The mode is set before the window is built, so its constructor already runs in local mode.
    // The panels are attached afterwards, so signals of these widgets can only be connected by a
    // later call, connectDeviceSelectors().
    Fixture()
    {
        g_instrumentClientMode = false;
        window = std::make_unique<MainWindow>();
        motor = window->motorControlWin;
        panels.attach(*window);
    }
};

} // namespace

class MainWindowDeviceFilesTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function. Every test thus starts without the five
    // folders and has to write its files before the call that reads them; a folder that is already
    // absent does no harm.
    void init()
    {
        for (const QString& dir : {g_configDir, g_dutsDir, g_profilesDir, g_adaptersDir, g_settingsDir})
            QDir(dir).removeRecursively();
    }

    void customerFieldsSurviveARestart()
    {
        {
            // The inner scope destroys the first window before the second is built, so the values
            // can come back only through the file.
            Fixture f;
            f.panels.customer.setText("Acme");
            f.panels.tester.setText("T-1");
            f.panels.part.setText("PN7");
            f.panels.connector.setText("LC/SM/3");
            f.panels.station.setText("Bench 2");
            f.panels.notes.setPlainText("first line\nsecond line");
            f.window->saveCustomerDut();
        }
        // One field per line. The serial number was left unset and still takes its empty fourth
        // line, which keeps the later fields in place. The notes come last because they may hold
        // line breaks: everything from the seventh line on belongs to them.
        QCOMPARE(readFile(g_settingsDir + "customerDUT.settings"),
                 QByteArray("Acme\nT-1\nPN7\n\nLC/SM/3\nBench 2\nfirst line\nsecond line"));
        Fixture f;
        f.window->loadCustomerDut();
        QCOMPARE(f.panels.customer.text(), QString("Acme"));
        QCOMPARE(f.panels.tester.text(), QString("T-1"));
        QCOMPARE(f.panels.part.text(), QString("PN7"));
        QCOMPARE(f.panels.serial.text(), QString());
        QCOMPARE(f.panels.connector.text(), QString("LC/SM/3"));
        QCOMPARE(f.panels.station.text(), QString("Bench 2"));
        QCOMPARE(f.panels.notes.toPlainText(), QString("first line\nsecond line"));
        QCOMPARE(f.window->getNotes(), QString("first line\nsecond line"));
    }

    void baseNameAndNewTest()
    {
        Fixture f;
        f.panels.part.setText("PN7");
        // A part number is followed by an underscore and fourteen digits; without one the
        // underscore goes too, leaving the digits alone.
        QVERIFY(QRegularExpression("^PN7_\\d{14}$").match(f.window->makeTestBaseName()).hasMatch());
        f.panels.part.clear();
        QVERIFY(QRegularExpression("^\\d{14}$").match(f.window->makeTestBaseName()).hasMatch());
        // Both fields carry path characters. The base name must contain no slash and no "..", so
        // that a file named after it stays in its folder whatever was typed.
        f.panels.part.setText("../../x");
        f.panels.serial.setText("a/b");
        const QString name = f.window->makeTestBaseName();
        QVERIFY2(!name.contains('/') && !name.contains(".."), qPrintable(name));

        // Needed before the click below: the button was attached after the window's constructor
        // had run.
        f.window->connectDeviceSelectors();
        f.panels.notes.setPlainText("n");
        f.panels.banner.setText("TEST PASS");
        // Tab 2, the banner text and the shown print button all differ from the state after a new
        // test, so the checks below prove a change.
        f.panels.tabs.setCurrentIndex(2);
        f.panels.printReport.show();
        f.panels.newTest.click();
        for (QLineEdit* e : {&f.panels.customer, &f.panels.tester, &f.panels.part, &f.panels.serial,
                             &f.panels.connector, &f.panels.station})
            QVERIFY(e->text().isEmpty());
        QVERIFY(f.panels.notes.toPlainText().isEmpty());
        QCOMPARE(f.panels.banner.text(), QString());
        QCOMPARE(f.panels.banner.styleSheet(),
                 QString("QLabel { background-color: #242424; color : white; }"));
        QCOMPARE(f.panels.tabs.currentIndex(), 0);
        // isHidden() is asked because the container is never shown: isVisible() would be false for
        // the button in either case.
        QVERIFY(f.panels.printReport.isHidden());
    }

    void dutSettingsAreListedReadAndSaved()
    {
        // The values are strings, the form the reader takes. The single ring entry is named
        // ringLED3 but stands first in the array, which is what decides where it goes.
        writeFile(g_dutsDir + "Simplex.json", JSON({"DUTSettings": {"illumination": {
            "highMag": {"Cladding": {"exposure": "1200", "gain": "3", "intensity": "45"},
                        "Ferrule": {"exposure": "900", "gain": "1", "intensity": "20"}},
            "lowMag": {"exposure": "5000", "gain": "2", "intensity": [{"ringLED3": "40"}]}},
            "owner": "lab"}}));
        writeFile(g_dutsDir + "MPO.json", JSON({"DUTSettings": {"illumination": {
            "lowMag": {"exposure": 5000, "intensity": [{"ringLED1": 1}, {"ringLED3": 2},
                                                      {"ringLED5": 3}, {"ringLED7": 4}]}}}}));
        // Neither a file of another type nor a folder with a .json name may appear in the
        // selector, hence the count of 2.
        writeFile(g_dutsDir + "notes.txt", "x");
        QDir().mkpath(g_dutsDir + "folder.json");

        Fixture f;
        f.window->listDutSettings();
        QCOMPARE(f.panels.dutSettings.count(), 2);
        QCOMPARE(f.panels.dutSettings.itemText(0), QString("MPO.json"));
        QCOMPARE(f.panels.dutSettings.itemText(1), QString("Simplex.json"));
        // JSON numbers read 0: the ring levels fall back to 60, 80, 80, 80.
        QCOMPARE(f.window->exposureLowMag, 0);
        QCOMPARE(f.motor->ringLightLevels[0], 60);
        QCOMPARE(f.motor->ringLightLevels[2], 80);
        QCOMPARE(f.motor->ringLightLevels[4], 80);
        QCOMPARE(f.motor->ringLightLevels[6], 80);

        // From here on a change of the selector reads the chosen file, so index 1 brings in the
        // values of Simplex.json.
        f.window->connectDeviceSelectors();
        f.panels.dutSettings.setCurrentIndex(1);
        QCOMPARE(f.window->claddingExposureHighMag, 1200);
        QCOMPARE(f.window->claddingIntensityHighMag, 45);
        // The cladding intensity at high magnification is passed on to the motor window as its
        // axial power.
        QCOMPARE(f.motor->axialPower10x, 45);
        QCOMPARE(f.window->ferruleExposureHighMag, 900);
        QCOMPARE(f.window->exposureLowMag, 5000);
        // The level goes by array position and not by key: the first entry, though named ringLED3,
        // lands in element 0. The window and the motor window each hold a copy, and both are set.
        QCOMPARE(f.window->ringLightLevels[0], 40);
        QCOMPARE(f.motor->ringLightLevels[0], 40);

        // The ferrule exposure changed during a test: not written back.
        f.window->ferruleExposureHighMag = 3333;
        f.window->claddingExposureHighMag = 1500;
        // Only the motor window's copy changes; the window's own still holds 40. The 55 found in
        // the file below shows that saving takes the ring levels from the motor window.
        f.motor->ringLightLevels[0] = 55;
        f.window->saveDutSettings();
        const QJsonObject root = readJson(g_dutsDir + "Simplex.json");
        const QJsonObject ill = root["DUTSettings"].toObject()["illumination"].toObject();
        // A key the window does not use survives, so saving must edit the existing document and
        // not write a fresh one.
        QCOMPARE(root["DUTSettings"].toObject()["owner"].toString(), QString("lab"));
        QCOMPARE(ill["highMag"].toObject()["Ferrule"].toObject()["exposure"].toString(), QString("900"));
        QCOMPARE(ill["highMag"].toObject()["Cladding"].toObject()["exposure"].toString(), QString("1500"));
        // The first entry is written under the name ringLED1, and as a string, so that it can be
        // read back.
        QCOMPARE(ill["lowMag"].toObject()["intensity"].toArray()[0].toObject()["ringLED1"].toString(),
                 QString("55"));

        // With no file selected (an empty duts folder) nothing is written.
        f.panels.dutSettings.clear();
        f.window->saveDutSettings();
        // QDir::Files leaves out folder.json, and QDir sorts by name without regard to case, which
        // puts notes.txt between the two. The extra parentheses keep the commas of the braces from
        // splitting the macro's arguments.
        QCOMPARE(QDir(g_dutsDir).entryList(QDir::Files),
                 (QStringList{"MPO.json", "notes.txt", "Simplex.json"}));
    }

    void calibrationSetsTheMotorCentres()
    {
        Fixture f;
        // There is no talcal.json yet, so this call must leave the built-in centres in place.
        f.window->readCalibration();
        // The distance is the high magnification panning centre less the low one: 35.1229 - 7.1995
        // = 27.9234. It is compared as text with four decimals because these values have no exact
        // binary form.
        QCOMPARE(QString::number(f.window->distance2xTo10x, 'f', 4), QString("27.9234"));
        QCOMPARE(f.motor->panCenterHighMag, 35.1229f);
        QCOMPARE(f.motor->calibratedCenters[2], 7.1995f);
        QCOMPARE(f.motor->focusPositionLowMag, 2.0f);

        // scanningCenter is deliberately a JSON number among strings. It reads as 0, as the checks
        // of scanCenterHighMag and calibratedCenters[1] show.
        writeFile(g_configDir + "talcal.json", JSON({"cal": {"chassis": {"sn": "SN9", "pn": "P9",
            "data": {"highMag": {"panningCenter": "36.5", "scanningCenter": 3, "AFCenter": "2.5"},
                     "lowMag": {"panningCenter": "8.25"}}}}}));
        f.window->readCalibration();
        QCOMPARE(f.window->chassisSerialNumber, QString("SN9"));
        QCOMPARE(f.window->chassisPartNumber, QString("P9"));
        QCOMPARE(f.motor->panCenterHighMag, 36.5f);
        QCOMPARE(f.motor->scanCenterHighMag, 0.0f);
        QCOMPARE(f.motor->calibratedCenters[1], 0.0f);
        QCOMPARE(f.motor->focusPositionHighMag, 2.5f);
        QCOMPARE(f.motor->panCenterLowMag, 8.25f);
        // 36.5 - 8.25 = 28.25, so the distance is worked out again from the new centres.
        QCOMPARE(f.window->distance2xTo10x, 28.25);
    }

    void layoutsFillBothSelectorsAndMirror()
    {
        // The files are written out of name order, and the last three must not be taken for
        // layouts, so the list shows both the sorting and the selection.
        writeFile(g_configDir + "x_mpo_12.json", JSON({"MPO_DUT": {"Type": "12F", "rows": 1, "columns": 12,
            "Pins": {"PinHoleDiameterUM": 700, "PinDistanceMM": 4.6},
            "Fibers": {"hSpacingUM": 250, "vSpacingUM": 0}}}));
        writeFile(g_configDir + "b_mpo_24.json", JSON({"MPO_DUT": {"Type": "24F", "rows": 2, "columns": 12,
            "Fibers": {"hSpacingUM": 250, "vSpacingUM": 500}}}));
        writeFile(g_configDir + "MPO_x.JSON", "{}");
        writeFile(g_configDir + "MPO.json", "{}");
        writeFile(g_configDir + "talcal.json", "{}");

        Fixture f;
        f.window->listMpoLayouts();
        const QStringList expected{"b_mpo_24.json", "x_mpo_12.json"};
        for (QComboBox* c : {&f.panels.mpoType, &f.panels.dutMpoType}) {
            QStringList items;
            for (int i = 0; i < c->count(); ++i)
                items << c->itemText(i);
            QCOMPARE(items, expected);
        }
        // The first layout has no "Pins".
        QCOMPARE(f.window->mpoType, QString("24F"));
        QCOMPARE(f.window->mpoRows, 2);
        // A missing section reads as zeros and does not keep earlier values.
        QCOMPARE(f.window->pinDiameterUM, 0.0);
        QCOMPARE(f.window->pinDistanceMM, 0.0);
        QCOMPARE(f.window->fiberVSpacingUM, 500.0f);

        // The DUT panel's choice reaches the instrument panel and the layout.
        f.window->connectDeviceSelectors();
        f.panels.dutMpoType.setCurrentIndex(1);
        QCOMPARE(f.panels.mpoType.currentIndex(), 1);
        QCOMPARE(f.window->mpoType, QString("12F"));
        QCOMPARE(f.window->pinDiameterUM, 700.0);
        QCOMPARE(f.window->fiberHSpacingUM, 250.0f);
        // The mirroring works in the other direction too, and the layout is read again.
        f.panels.mpoType.setCurrentIndex(0);
        QCOMPARE(f.panels.dutMpoType.currentIndex(), 0);
        QCOMPARE(f.window->mpoType, QString("24F"));
    }

    void choosingMpoOnTheDutPanelSwitchesEverything()
    {
        writeFile(g_profilesDir + "Simplex.json", "{}");
        writeFile(g_profilesDir + "mpo-12.json", "{}");
        // Sorts before the other profiles, giving a-first.json 0, mpo-12.json 1 and Simplex.json
        // 2. The checks can then tell a choice by position from a choice by name.
        writeFile(g_profilesDir + "a-first.json", "{}");
        writeFile(g_adaptersDir + "MPOAdapter.json", adapterFile("30.5"));
        writeFile(g_adaptersDir + "SimplexAdapter.json", adapterFile("31.5"));
        writeFile(g_dutsDir + "MPO.json",
                  JSON({"DUTSettings": {"illumination": {"lowMag": {"exposure": "7000"}}}}));
        writeFile(g_dutsDir + "Simplex.json",
                  JSON({"DUTSettings": {"illumination": {"lowMag": {"exposure": "3000"}}}}));

        Fixture f;
        f.window->listDutSettings();
        // Done before the selectors are connected, so it only sets the starting point:
        // Simplex.json, in step with fibre index 0.
        f.panels.dutSettings.setCurrentIndex(1);
        f.window->connectDeviceSelectors();
        QCOMPARE(f.panels.fiber.currentIndex(), 0);

        // One change on this panel has to reach the other selector, the fibre type (index plus
        // one), the adapter with its panning centre, the profile, the settings file and the
        // visibility of the layout selectors.
        f.panels.dutFiber.setCurrentIndex(1);
        QCOMPARE(f.panels.fiber.currentText(), QString("MPO"));
        QCOMPARE(f.window->fiberType, 2);
        QCOMPARE(f.window->adapterFileName, QString("MPOAdapter.json"));
        QCOMPARE(f.motor->panCenterHighMag, 30.5f);
        // Profile index 1 of the editor's list (by name without regard to case).
        QCOMPARE(f.window->profileWin->getProfileName(), QString("mpo-12.json"));
        // The settings file is found by name: fibre index 1 is MPO, but MPO.json is at index 0 of
        // the settings list.
        QCOMPARE(f.panels.dutSettings.currentIndex(), 0);
        QCOMPARE(f.window->exposureLowMag, 7000);
        QVERIFY(!f.panels.mpoTypeLabel.isHidden());
        QVERIFY(!f.panels.dutMpoType.isHidden());

        // And back, from the instrument panel.
        f.panels.fiber.setCurrentIndex(0);
        QCOMPARE(f.panels.dutFiber.currentIndex(), 0);
        QCOMPARE(f.window->fiberType, 1);
        QCOMPARE(f.window->adapterFileName, QString("SimplexAdapter.json"));
        QCOMPARE(f.motor->panCenterHighMag, 31.5f);
        // Fibre index 0 takes profile index 0, which is a-first.json although a Simplex.json
        // exists.
        QCOMPARE(f.window->profileWin->getProfileName(), QString("a-first.json"));
        QCOMPARE(f.panels.dutSettings.currentIndex(), 1);
        QCOMPARE(f.window->exposureLowMag, 3000);
        QVERIFY(f.panels.mpoType.isHidden());
        QVERIFY(f.panels.dutMpoTypeLabel.isHidden());
    }

    void saveAnalysisWritesTheEditorsState()
    {
        // The profile mixes keys the editor must keep (Version, mode) with some it must drop
        // (other, legacy), and leaves out the Combined limits, so that the merge on saving can be
        // seen.
        writeFile(g_profilesDir + "Simplex.json", JSON({"Version": "2", "analysis": {"mode": 3,
            "scratches": {"findScratches": 1}, "sensitivity": {"claddingChip": 0.5}},
            "highMag": {"Zone": [{"name": "Core", "outerDiameterColor": "#ff0000",
                                  "innerDiameter": 0, "outerDiameter": 25,
                                  "Defects": {"Individual": {"failCount": 2}},
                                  "Scratches": {"failMoreThan": 1}, "legacy": 1}], "other": 1}}));
        Fixture f;
        ProfileWin* editor = f.window->profileWin;
        // The start's fibre type (MPO) chose the second profile, which is
        // not there; the single-fibre one is chosen again.
        editor->setProfileIndex(0);
        QCOMPARE(editor->getProfileName(), QString("Simplex.json"));
        // The field shows ten times the stored value: 7 is saved as 0.7, replacing 0.5.
        editor->findChild<QLineEdit*>("lblChipNum")->setText("7");
        editor->findChild<QAbstractButton*>("scratchChkbox")->setChecked(false);
        f.window->saveAnalysis();

        const QJsonObject root = readJson(g_profilesDir + "Simplex.json");
        QCOMPARE(root["Version"].toString(), QString("2"));
        const QJsonObject analysis = root["analysis"].toObject();
        QCOMPARE(analysis["mode"].toInt(), 3);
        QCOMPARE(analysis["sensitivity"].toObject()["claddingChip"].toDouble(), 0.7);
        // toInt() would give 0 for a JSON false as well, so the type is checked first: the flag
        // must stay a number.
        QVERIFY(analysis["scratches"].toObject()["findScratches"].isDouble());
        QCOMPARE(analysis["scratches"].toObject()["findScratches"].toInt(), 0);
        const QJsonObject highMag = root["highMag"].toObject();
        // Unlike the analysis section, highMag is rebuilt from the editor: Zone is its only key
        // afterwards, and each zone loses what the editor does not know.
        QCOMPARE(highMag.keys(), QStringList{"Zone"});
        const QJsonObject zone = highMag["Zone"].toArray()[0].toObject();
        QVERIFY(!zone.contains("legacy"));
        // The profile had no Combined limits, so these are the defaults filled in by the editor.
        QCOMPARE(zone["Defects"].toObject()["Combined"].toObject(),
                 (QJsonObject{{"excludeDiameter", 8}, {"failAreaSum", 100}, {"failDiameter", 2}}));
        QCOMPARE(zone["Defects"].toObject()["Individual"].toObject()["failCount"].toInt(), 2);
        QCOMPARE(zone["Scratches"].toObject()["failMoreThan"].toInt(), 1);
        // Looks at the raw text because the comparison of doubles above tolerates rounding: the
        // file must hold the short form 0.7 and not a long row of digits.
        QVERIFY(readFile(g_profilesDir + "Simplex.json").contains("\"claddingChip\": 0.7,"));
    }
};

// Creates the QApplication before the test object; no widget may be built without one. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(MainWindowDeviceFilesTest)
#include "MainWindowDeviceFilesTest.moc"
