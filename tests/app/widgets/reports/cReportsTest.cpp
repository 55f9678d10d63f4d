// The local report from a template (placeholders, device-under-test text,
// zone table), the writer's PDF and HTML output and failures, escaping of
// inserted texts, and requests posted to the worker's thread.

#include "ReportFixtures.h"
#include "WholeFile.h"
#include "cReports.h"
#include "talImage.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

#include <memory>

using namespace fixtures;

namespace {

// The <br> tags after the head and after each row belong to the compared text, so the expectations
// have to match it character for character.
const QString tableHead =
    "<table style=\"width:100%\"><br>  <tr><th>Fiber</th><th>Zone</th><th># Defects</th>"
    "<th>Defects</th><th>P/F</th><th># Scratches</th><th>Scratches</th><th>P/F</th></tr><br>";

// Builds one expected row. Each arg call fills the lowest marker still left, so the calls have to
// follow the order of the cells. With 4 defects and a limit of 3 the middle cells read 4, Fail > 3
// defects and the given verdict; the helper does not work out the verdict itself.
QString row(int fibre, const QString& zone, int defects, int defectLimit, const QString& defectPf,
            int scratches, int scratchLimit, const QString& scratchPf)
{
    return QString("  <tr><td>%1</td><td>%2</td><td>%3</td><td>Fail > %4 defects</td><td>%5</td>"
                   "<td>%6</td><td>Fail > %7 scratches</td><td>%8</td></tr><br>")
        .arg(fibre)
        .arg(zone)
        .arg(defects)
        .arg(defectLimit)
        .arg(defectPf)
        .arg(scratches)
        .arg(scratchLimit)
        .arg(scratchPf);
}

// The table of a local HTML report of image, made from a template that holds
// only the table.
QString tableOf(talImage* image)
{
    // The template goes to templates/ and the report to the working directory, so both can be
    // called table.html without overwriting each other.
    writeTemplate("table.html", "{%TableData%}");
    FakeDutFields fields;
    cReports reports;
    reports.setDutFields(&fields);
    reports.setOutputMode(0);
    reports.slotTemplateChanged("table.html");
    // A refused report becomes a marker text that equals no expected table, so the failed
    // comparison shows the cause.
    if (!reports.slotGenerateReport(image, "view.png", "table"))
        return "<not written>";
    return QString::fromUtf8(readFile("table.html"));
}

}  // namespace

class LocalReportTest : public QObject {
    Q_OBJECT

private slots:
    void htmlReportFromEveryPlaceholder();
    void templateWithoutPlaceholdersIsWrittenUnchanged();
    void templateLoading();
    void zoneTable_data();
    void zoneTable();
    void twoCladdingsThreeZones();
    void insertedTextsAreEscaped();
    void pdfReportHoldsTextsAndRows();
    void unwritablePathsFail_data();
    void unwritablePathsFail();
    void requestOutlivesTheImageRecord();
};

// Compares the whole document, so a stray or lost character anywhere between the placeholders
// fails the test too.
void LocalReportTest::htmlReportFromEveryPlaceholder()
{
    // The table placeholder stands twice to show that each occurrence is replaced. The unknown
    // name and the unfinished opening mark have to come out as they went in.
    writeTemplate("local.html",
                  "<html><body><h1>{%FileName%}</h1><p>{%DUTInfo%}</p><img src=\"{%ImgSrc%}\">"
                  "<img src=\"{%ImgSrc1%}\"><p>{%ImgSrc2%}</p>{%TableData%}<hr>{%TableData%}"
                  "{%Unknown%}{%</body></html>");
    std::unique_ptr<talImage> image(makeImage("/data/fibre 1.png", {{"Core", 0, 25, 0, 1}}));
    addCladding(image.get(), "CLAD00000001");
    // One particle against a defect limit of 0 gives Fail, while no scratch against a limit of 1
    // gives Pass, so the two verdicts of the row differ.
    addParticles(image.get(), "CLAD00000001", "Core", 1);

    FakeDutFields fields;
    cReports reports;
    reports.setDutFields(&fields);
    reports.setOutputMode(0);
    reports.slotTemplateChanged("local.html");
    QVERIFY(reports.slotGenerateReport(image.get(), "/out/view.png", "report"));
    // Mode 0 writes the HTML file alone.
    QVERIFY(!QFileInfo::exists("report.pdf"));

    const QString table =
        tableHead + row(1, "Core (0-25)", 1, 0, "Fail", 0, 1, "Pass") + "</table>";
    // The file name and the first two image sources all take the picture path given with the
    // request; the third takes the name of the image record. The station of the form has no line
    // in this text.
    const QString expected =
        "<html><body><h1>/out/view.png</h1><p>Customer:\t\tACME Optics<br>TestID:\t\tT-7<br>"
        "Part Number:\t\tPN-100<br>Serial Number:\t\tSN-200<br>Connector/Fiber/Port:\tC1/F2/P3"
        "<br>Notes:\t\tCleaned twice<br></p><img src=\"/out/view.png\"><img src=\"/out/view.png\">"
        "<p>/data/fibre 1.png</p>"
        + table + "<hr>" + table + "{%Unknown%}{%</body></html>";
    QCOMPARE(QString::fromUtf8(readFile("report.html")), expected);
}

void LocalReportTest::templateWithoutPlaceholdersIsWrittenUnchanged()
{
    // The two escaped bytes are one UTF-8 letter, so comparing bytes reveals a change of encoding.
    // The lone percent sign and the braces must not be taken for a placeholder.
    const QByteArray text = "<html><body><p>Fixed page \xc3\xa4 100% {x}</p></body></html>";
    writeTemplate("plain.html", text);
    std::unique_ptr<talImage> image(makeImage("a.png", {{"Core", 0, 25, 0, 0}}));
    addCladding(image.get(), "CLAD00000001");
    cReports reports;
    reports.setOutputMode(0);
    reports.slotTemplateChanged("plain.html");
    QVERIFY(reports.slotGenerateReport(image.get(), "v.png", "plain"));
    QCOMPARE(readFile("plain.html"), text);

    // The template stays loaded when the mode changes, so the same text can be written again as
    // PDF.
    reports.setOutputMode(1);
    QVERIFY(reports.slotGenerateReport(image.get(), "v.png", "plain"));
    QVERIFY(pdfText("plain.pdf").contains(QString::fromUtf8("Fixed page \xc3\xa4 100% {x}")));
}

// A template is taken over only if it has content, and a failed load keeps the one loaded before.
// The signal spy runs through the whole test, so its final count also covers the later steps.
void LocalReportTest::templateLoading()
{
    writeTemplate("first.html", "first {%FileName%}");
    cReports reports;
    reports.setOutputMode(0);
    // Nothing loaded yet: no document, and the refusal is announced; a
    // template file without content counts as none.
    QSignalSpy refused(&reports, SIGNAL(sigReportNotWritten(QString)));
    writeTemplate("blank.html", " \n ");
    reports.slotTemplateChanged("blank.html");
    QVERIFY(!reports.hasTemplate());
    // Each mode is refused once, and the signal names the file that would have been written, with
    // the ending of that mode.
    for (int mode : {0, 1}) {
        reports.setOutputMode(mode);
        QVERIFY(!reports.slotGenerateReport(nullptr, "img.png", "none"));
    }
    QVERIFY(!QFileInfo::exists("none.html") && !QFileInfo::exists("none.pdf"));
    QCOMPARE(refused.size(), 2);
    QCOMPARE(refused.at(0).at(0).toString(), QString("none.html"));
    QCOMPARE(refused.at(1).at(0).toString(), QString("none.pdf"));
    reports.setOutputMode(0);

    reports.slotTemplateChanged("first.html");
    reports.slotTemplateChanged("missing.html");
    reports.slotTemplateChanged("");
    // A folder with the name of a template exists but cannot be read as a file, which is a
    // different failure from a missing one.
    QDir().mkpath("templates/folder.html");
    reports.slotTemplateChanged("folder.html");
    QVERIFY(reports.hasTemplate());
    // A null image is accepted here because the template asks only for the file name. The text
    // proves that first.html survived the failed loads.
    QVERIFY(reports.slotGenerateReport(nullptr, "img.png", "kept"));
    QCOMPARE(readFile("kept.html"), QByteArray("first img.png"));
    // Neither the failed loads nor the successful report announces another refusal.
    QCOMPARE(refused.size(), 2);
}

// The rows are written for the limits set in zoneTable, 3 defects and 2 scratches; change both
// places together.
void LocalReportTest::zoneTable_data()
{
    QTest::addColumn<int>("particles");
    QTest::addColumn<int>("scratches");
    QTest::addColumn<QString>("expectedRow");
    // A limit is the highest count that still passes: 3 defects against 3 is Pass, 4 against 3 is
    // Fail.
    QTest::newRow("at the limits") << 3 << 2 << row(1, "Core (0-25)", 3, 3, "Pass", 2, 2, "Pass");
    QTest::newRow("one over each") << 4 << 3 << row(1, "Core (0-25)", 4, 3, "Fail", 3, 2, "Fail");
    QTest::newRow("none") << 0 << 0 << row(1, "Core (0-25)", 0, 3, "Pass", 0, 2, "Pass");
}

void LocalReportTest::zoneTable()
{
    QFETCH(int, particles);
    QFETCH(int, scratches);
    QFETCH(QString, expectedRow);
    std::unique_ptr<talImage> image(makeImage("a.png", {{"Core", 0, 25, 3, 2}}));
    addCladding(image.get(), "CLAD00000001");
    addParticles(image.get(), "CLAD00000001", "Core", particles);
    addScratches(image.get(), "CLAD00000001", "Core", scratches);
    // Records of another zone or without a cladding of the image are not counted.
    addParticles(image.get(), "CLAD00000001", "Cladding", 5);
    // These five sit in the right zone but name a cladding the image does not have. If either
    // stray group were counted, the row for no defects would show 5 and Fail.
    addParticles(image.get(), "OTHER0000001", "Core", 5);
    QCOMPARE(tableOf(image.get()), tableHead + expectedRow + "</table>");

    // Rows come from claddings, so an image that has zones but no cladding gives a table with a
    // head only.
    std::unique_ptr<talImage> empty(makeImage("a.png", {{"Core", 0, 25, 3, 2}}));
    QCOMPARE(tableOf(empty.get()), tableHead + "</table>");
}

void LocalReportTest::twoCladdingsThreeZones()
{
    std::unique_ptr<talImage> image(makeImage(
        "a.png", {{"Core", 0, 25, 0, 0}, {"Cladding", 25, 62.5, 5, 1}, {"Contact", 120, 250.125, 10, 2}}));
    // The ids are added in descending order, so the expected rows cannot rely on the order of the
    // ids or of the calls.
    addCladding(image.get(), "CLAD00000002");
    addCladding(image.get(), "CLAD00000001");
    addParticles(image.get(), "CLAD00000001", "Contact", 11);
    addScratches(image.get(), "CLAD00000002", "Cladding", 1);

    // The image keeps its claddings in reading order; the rows follow it.
    QStringList ids;
    // The id is read with an explicit length of 12, so the read does not depend on a closing zero.
    for (const ZH_Cladding* c : image->claddings)
        ids << QString::fromLatin1(c->head.featureId, 12);
    // Repeats the counts added above: 11 particles in Contact of one cladding, 1 scratch in
    // Cladding of the other, and 0 everywhere else.
    auto count = [&](const QString& id, bool particles, const QString& zone) {
        return id == "CLAD00000001" && particles && zone == "Contact" ? 11
            : id == "CLAD00000002" && !particles && zone == "Cladding" ? 1
                                                                       : 0;
    };
    QString expected = tableHead;
    const QList<Zone> zones = {{"Core", 0, 25, 0, 0}, {"Cladding", 25, 62.5, 5, 1},
                               {"Contact", 120, 250.125, 10, 2}};
    for (int c = 0; c < 2; ++c) {
        for (const Zone& z : zones) {
            const int p = count(ids[c], true, z.name);
            const int s = count(ids[c], false, z.name);
            // The fibre number is the position of the cladding plus one. The 11 particles in
            // Contact exceed its limit of 10 and give Fail; the single scratch in Cladding meets
            // its limit of 1 and gives Pass.
            expected += row(c + 1,
                            QString("%1 (%2-%3)").arg(z.name, QString::number(z.inner),
                                                      z.name == "Contact" ? "250.125"
                                                                          : QString::number(z.outer)),
                            p, z.defectLimit, p > z.defectLimit ? "Fail" : "Pass", s, z.scratchLimit,
                            s > z.scratchLimit ? "Fail" : "Pass");
        }
    }
    expected += "</table>";
    const QString table = tableOf(image.get());
    QCOMPARE(table, expected);
    // Three zones for each cladding, so each fibre number has to open exactly three rows.
    QCOMPARE(table.count("<tr><td>1</td>"), 3);
    QCOMPARE(table.count("<tr><td>2</td>"), 3);
    QVERIFY(table.contains("Cladding (25-62.5)"));
}

// Texts from the form, the image record, the picture path and the zone names are inserted as text,
// never as markup, and are not searched for placeholders again.
void LocalReportTest::insertedTextsAreEscaped()
{
    writeTemplate("esc.html", "<p>{%DUTInfo%}</p><img src=\"{%ImgSrc%}\">{%ImgSrc2%}{%TableData%}");
    // Inserted raw, the quote and bracket in this name would close a tag and start a new one.
    std::unique_ptr<talImage> image(makeImage("x\"><img src=\"/etc/passwd", {{"<Core>", 0, 25, 0, 0}}));
    addCladding(image.get(), "CLAD00000001");
    FakeDutFields fields;
    fields.customer = "<b>A&B</b>";
    fields.notes = "{%FileName%} 'q'";
    cReports reports;
    reports.setDutFields(&fields);
    reports.setOutputMode(0);
    reports.slotTemplateChanged("esc.html");
    QVERIFY(reports.slotGenerateReport(image.get(), "a\"b.png", "esc"));
    const QString html = QString::fromUtf8(readFile("esc.html"));
    QVERIFY(html.contains("Customer:\t\t&lt;b&gt;A&amp;B&lt;/b&gt;<br>"));
    // A placeholder inside an inserted text stays as it was typed.
    QVERIFY(html.contains("Notes:\t\t{%FileName%} &#39;q&#39;<br>"));
    QVERIFY(html.contains("<img src=\"a&quot;b.png\">"));
    QVERIFY(html.contains("x&quot;&gt;&lt;img src=&quot;/etc/passwd"));
    QVERIFY(html.contains("<td>&lt;Core&gt; (0-25)</td>"));
    // The template has no bold tag of its own, so a raw one could come only from the customer
    // text.
    QVERIFY(!html.contains("<b>"));
}

// Checks the PDF by its extracted text and one rendered page, as its bytes cannot be compared with
// a fixed expectation.
void LocalReportTest::pdfReportHoldsTextsAndRows()
{
    writeTemplate("pdf.html", "<html><body><h1>Report {%FileName%}</h1><p>{%DUTInfo%}</p>"
                              "<img src=\"{%ImgSrc%}\" width=\"200\" height=\"100\">{%TableData%}"
                              "</body></html>");
    // The path is absolute, so finding the picture does not depend on a base folder for the
    // document.
    const QString picture = writePicture("view.png", QSize(200, 100), Qt::black);
    std::unique_ptr<talImage> image(
        makeImage("a.png", {{"Core", 0, 25, 0, 0}, {"Cladding", 25, 120, 3, 1}}));
    addCladding(image.get(), "CLAD00000001");
    addParticles(image.get(), "CLAD00000001", "Cladding", 4);
    FakeDutFields fields;
    fields.customer = "<b>A&B</b>";
    cReports reports;
    reports.setDutFields(&fields);
    reports.slotTemplateChanged("pdf.html");
    // No mode was set, so this pins PDF as the default.
    QCOMPARE(reports.outputMode(), 1);
    QVERIFY(reports.slotGenerateReport(image.get(), picture, "local"));
    QVERIFY(readFile("local.pdf").startsWith("%PDF"));
    QVERIFY(!QFileInfo::exists("local.html"));
    QVERIFY(pdfPageHasInk("local.pdf"));
    const QString text = pdfText("local.pdf").simplified();
    // The customer text has to read as it was typed, with its angle brackets, because escaped
    // markup turns back into characters when the page is drawn. The last row has 4 defects against
    // a limit of 3 and so fails.
    for (const QString& part : QStringList{"Customer: <b>A&B</b>", "TestID: T-7", "Part Number: PN-100",
                                "Serial Number: SN-200", "Connector/Fiber/Port: C1/F2/P3",
                                "Notes: Cleaned twice",
                                "1 Core (0-25) 0 Fail > 0 defects Pass 0 Fail > 0 scratches Pass",
                                "1 Cladding (25-120) 4 Fail > 3 defects Fail 0 Fail > 1 scratches Pass"})
        QVERIFY2(withoutSpace(text).contains(withoutSpace(part)),
                 qPrintable(part + " not in: " + text));
    // The printer's scratch file is gone.
    QCOMPARE(QDir().entryList({".report-*"}, QDir::Files | QDir::Hidden), QStringList());
}

// Two obstacles in each of the two formats: the target folder is absent, or a folder already has
// the name of the report.
void LocalReportTest::unwritablePathsFail_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("base");
    QTest::newRow("html, no folder") << 0 << "missing/report";
    QTest::newRow("html, onto a folder") << 0 << "taken";
    QTest::newRow("pdf, no folder") << 1 << "missing/report";
    QTest::newRow("pdf, onto a folder") << 1 << "taken";
}

void LocalReportTest::unwritablePathsFail()
{
    QFETCH(int, mode);
    QFETCH(QString, base);
    QDir().mkpath("taken.html");
    QDir().mkpath("taken.pdf");
    writeTemplate("t.html", "<p>text</p>");
    cReports reports;
    reports.setOutputMode(mode);
    reports.slotTemplateChanged("t.html");
    // The operator is told which report could not be written, in either format.
    QStringList failed;
    // The listener holds a reference to a local list, so it has to be removed before this function
    // returns. That is done ahead of the checks, since a failing check returns at once.
    zh::files::setWriteFailureListener([&failed](const zh::files::WriteFailure& f) { failed << f.path; });
    const bool written = reports.slotGenerateReport(nullptr, "v.png", base);
    zh::files::setWriteFailureListener({});
    QVERIFY(!written);
    // Exactly one failure is reported, with the cleaned path including its ending, such as
    // missing/report.pdf for mode 1.
    QCOMPARE(failed, QStringList{QDir::cleanPath(base + (mode == 1 ? ".pdf" : ".html"))});
    // A failed report neither creates the absent folder nor replaces the folders in its way.
    QVERIFY(!QFileInfo::exists("missing"));
    QVERIFY(QFileInfo("taken.html").isDir() && QFileInfo("taken.pdf").isDir());
}

// A posted request has to carry its own data, since the image is deleted and the form changed as
// soon as the call returns.
void LocalReportTest::requestOutlivesTheImageRecord()
{
    writeTemplate("t.html", "{%ImgSrc2%}|{%DUTInfo%}|{%TableData%}");
    FakeDutFields fields;
    cReports reports;
    reports.setDutFields(&fields);
    reports.setOutputMode(0);
    // The set-up calls come before the move, while the object still belongs to this thread and can
    // be called directly.
    reports.slotTemplateChanged("t.html");
    QThread thread;
    reports.moveToThread(&thread);
    thread.start();

    auto* image = makeImage("layer.png", {{"Core", 0, 25, 0, 0}, {"Cladding", 25, 120, 3, 1}});
    addCladding(image, "CLAD00000001");
    addParticles(image, "CLAD00000001", "Cladding", 2);
    addScratches(image, "CLAD00000001", "Core", 1);
    reports.invokeGenerateReport(image, "v.png", "threaded");
    delete image;
    fields.customer = "changed afterwards";

    // The file is the only sign of completion watched here, so the test polls for it for up to ten
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists("threaded.html"), 10000);
    // The loop ends only after the running request has returned, so the file is complete when it
    // is read. The thread must also have stopped before its object is destroyed.
    thread.quit();
    thread.wait();
    const QString html = QString::fromUtf8(readFile("threaded.html"));
    QCOMPARE(html.section('|', 0, 0), QString("layer.png"));
    QVERIFY(html.contains("Customer:\t\tACME Optics<br>"));
    // The bar characters of the template split the result into parts. One scratch against a limit
    // of 0 fails; two particles against a limit of 3 pass.
    QCOMPARE(html.section('|', 2),
             tableHead + row(1, "Core (0-25)", 0, 0, "Pass", 1, 0, "Fail")
                 + row(1, "Cladding (25-120)", 2, 3, "Pass", 0, 1, "Pass") + "</table>");
}

// Runs under the application object created in main and returns a failure count, which main adds
// to that of the other suite.
int runLocalReportTests(int argc, char** argv)
{
    LocalReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "cReportsTest.moc"
