// The DUT panel: the customer file, the device-under-test settings file and
// the report texts go through the panel's own records unchanged, and the
// window's named members are those records, not copies of them.

#include "FileFixtures.h"
#include "DutPanel.h"
#include "Globals.h"
#include "MainWindow.h"
#include "MainWindowTestSupport.h"
#include "ReportData.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTextEdit>
#include <QtTest>

#include <memory>

namespace {

using filefixture::readFile;
using filefixture::writeFile;

// Latin-1 accents, an empty field, notes of two lines without an end.
const QByteArray kCustomerFile = QByteArray("Soci\xe9t\xe9 Optique\nT-7\nPN-100\n\nC1/F2/P3\nBench 4\n"
                                            "Cleaned twice\nthen inspected");

// A settings file as the writer leaves it, every key the reader knows set.
QByteArray settingsFile()
{
    const auto ring = [](const char* key, const char* level) { return QJsonObject{{key, level}}; };
    QJsonObject illumination{
        {"highMag", QJsonObject{{"Cladding", QJsonObject{{"exposure", "1800"}, {"gain", "3"}, {"intensity", "42"}}},
                                {"Ferrule", QJsonObject{{"exposure", "900"}, {"gain", "2"}, {"intensity", "17"}}}}},
        {"lowMag", QJsonObject{{"exposure", "2500"}, {"gain", "4"},
                               {"intensity", QJsonArray{ring("ringLED1", "11"), ring("ringLED3", "33"),
                                                        ring("ringLED5", "55"), ring("ringLED7", "77")}}}},
        {"oblique", QJsonObject{{"exposure", "2500"}, {"gain", "4"},
                                {"intensity", QJsonArray{ring("ringLED2", "22"), ring("ringLED4", "44"),
                                                         ring("ringLED6", "66"), ring("ringLED8", "88")}}}}};
    QJsonObject root{{"DUTSettings", QJsonObject{{"illumination", illumination}, {"name", "kept"}}}};
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

class DutPanelTest : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { useFreeWindowPorts(); }

    void panelFieldsRoundTripTheCustomerFileByteForByte()
    {
        QLineEdit edits[DutPanel::kLineFields];
        QTextEdit notes;
        DutPanel panel;
        for (int i = 0; i < DutPanel::kLineFields; ++i)
            panel.lineField(i) = &edits[i];
        panel.notesField() = &notes;

        writeFile("in.settings", kCustomerFile);
        QVERIFY(panel.loadFields("in.settings"));
        QCOMPARE(edits[0].text(), QString::fromLatin1("Soci\xe9t\xe9 Optique"));
        QCOMPARE(edits[3].text(), QString());
        QCOMPARE(edits[5].text(), QString("Bench 4"));
        QCOMPARE(notes.toPlainText(), QString("Cleaned twice\nthen inspected"));
        QVERIFY(panel.saveFields("out.settings"));
        QCOMPARE(readFile("out.settings"), kCustomerFile);

        // A file that does not open leaves the fields as they are.
        QVERIFY(!panel.loadFields("missing.settings"));
        QCOMPARE(edits[2].text(), QString("PN-100"));
        panel.clearFields();
        QCOMPARE(panel.fields(), CustomerDutFields());
        QVERIFY(notes.toPlainText().isEmpty());
    }

    void panelWithoutWidgetsReadsEmptyAndTakesNothing()
    {
        DutPanel panel;
        panel.setFields(CustomerDutFields::fromList({"a", "b", "c", "d", "e", "f", "g"}));
        QCOMPARE(panel.fields(), CustomerDutFields());
    }

    void fieldListsKeepTheOrderOfTheFile()
    {
        const QStringList texts = {"cust", "tester", "part", "serial", "cfp", "station", "notes"};
        const CustomerDutFields fields = CustomerDutFields::fromList(texts);
        QCOMPARE(fields.customer, QString("cust"));
        QCOMPARE(fields.connectorFiberPort, QString("cfp"));
        QCOMPARE(fields.notes, QString("notes"));
        QCOMPARE(fields.toList(), texts);
        // Short lists leave the rest empty; entries after the seventh go.
        QCOMPARE(CustomerDutFields::fromList({"only"}).toList(),
                 QStringList({"only", "", "", "", "", "", ""}));
        QCOMPARE(CustomerDutFields::fromList(texts + QStringList{"extra"}).toList(), texts);
        QVERIFY(CustomerDutFields::from(nullptr) == CustomerDutFields());
    }

    // The window at start: the customer file into the panel, the first
    // settings file into the illumination set; at close both written back as
    // they were read, and the report takes the same texts.
    void windowFilesGoThroughThePanelUnchanged()
    {
        const QByteArray settings = settingsFile();
        writeFile(g_settingsDir + "customerDUT.settings", kCustomerFile);
        writeFile(g_dutsDir + "MPO.json", settings);
        auto w = makeWindow(false);
        QCOMPARE(w->dut.settingsSelector()->currentText(), QString("MPO.json"));

        // The named members are the panel's records.
        QCOMPARE(&w->claddingExposureHighMag, &w->dut.illumination().claddingExposureHighMag);
        QCOMPARE(&w->ringLightLevels, &w->dut.illumination().ringLightLevels);
        QCOMPARE(&w->mpoColumns, &w->dut.layout().columns);
        QCOMPARE(w->dut.lineField(0), w->dut.lineField(0));
        QCOMPARE(w->claddingExposureHighMag, 1800);
        QCOMPARE(w->ferruleIntensityHighMag, 17);
        QCOMPARE(w->exposureLowMag, 2500);
        QCOMPARE(w->ringLightLevels, (std::array<int, 8>{11, 22, 33, 44, 55, 66, 77, 88}));

        const CustomerDutFields fromFile = [] {
            CustomerDutFields f;
            f.read(g_settingsDir + "customerDUT.settings");
            return f;
        }();
        QCOMPARE(w->dut.fields(), fromFile);
        const DutTexts report = DutTexts::from(w.get());
        QCOMPARE(report.toList(), fromFile.toList());
        const LocalReportData data = LocalReportData::from(nullptr, QString(), "out", report);
        QCOMPARE(data.dut.toList(), fromFile.toList());

        QFile::remove(g_settingsDir + "customerDUT.settings");
        w->saveCustomerDut();
        QCOMPARE(readFile(g_settingsDir + "customerDUT.settings"), kCustomerFile);
        w->saveDutSettings();
        QCOMPARE(readFile(g_dutsDir + "MPO.json"), settings);

        // "+  New Test" clears the fields through the panel.
        w->slotNewTest();
        QCOMPARE(w->dut.fields(), CustomerDutFields());
        QCOMPARE(w->getNotes(), QString());
    }
};

QTEST_MAIN(DutPanelTest)
#include "DutPanelTest.moc"
