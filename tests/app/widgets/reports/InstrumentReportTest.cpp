// The companion-instrument report: the per-fibre page from the template, the
// whole-test page in both layouts, image sources and sizes in PDF and HTML,
// the device-under-test table, and the announcement of the written file.

#include "InstrumentReport.h"
#include "ReportFixtures.h"
#include "cReports.h"

#include <QBuffer>
#include <QFileInfo>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace fixtures;

namespace {

// The pages are compared character by character, so spacing and attribute order in these constants
// matter as much as the words.
const QString head =
    "<html><head><style media=\"screen\"> #row { display: max-width: 62.5em; } .outer-box { "
    "display: table-cell; width: 10%; padding: 1em; } #inner-space { display: table-cell; "
    "width: 25%; } @media screen and (max-width:30em) { #row, .outer-box, #inner-space { "
    "display: block; width: auto;} } table, th, td { font-family: arial; text-align: left; "
    "padding-right: 20px; } .boxed { border: 1px solid black; padding: 25px; width:50%; "
    "font-family: arial; } </style></head>";
const QString tail = "</div><br></body><br></html>";

// The values are the initial ones of FakeDutFields. A test that changes a field can no longer
// compare with this table.
QString dutTable()
{
    return "<table><tr><td>Tip Name</td><td>TIP-LC</td><tr><td>Connector</td><td>LC Simplex</td>"
           "<tr><td>Profile</td><td>IEC SM</td><tr><td>Customer</td><td>ACME Optics</td>"
           "<tr><td>TestID</td><td>T-7</td><tr><td>Part Number</td><td>PN-100</td>"
           "<tr><td>Serial Number</td><td>SN-200</td><tr><td>Connector/Fiber/Port</td>"
           "<td>C1/F2/P3</td><tr><td>Station</td><td>Bench 4</td><tr><td>Notes</td><td>"
           "<span style=\"word-wrap: break-word;\">Cleaned twice</span></td></table><br><br>";
}

// The PDF page's start up to the DUT table, overall status given.
QString pdfTop(const QString& logo, const QString& colour, const QString& word)
{
    return head + "<body><h1>Fiber Inspection Report<img id=\"imageSrc\" align=\"right\" src=\""
        + logo + "\" width=\"100\" height=\"35\"></h1>"
        + "<p style=\"color: black; text-align:left;\">2024-05-06 07:08:09</p>"
        + "<p style=\"color: " + colour + "; text-align:right;\"><font size=\"20\"><b>" + word
        + "</b></font></p>" + dutTable();
}

// Heading of the zone table that has a fibre column. An end face without zones still gets it,
// followed directly by the closing tag.
const QString zoneHead6 = "<table><tr><th>Fiber</th><th>Zone</th><th># Defects</th>"
                          "<th>PASS/FAIL</th><th># Scratches</th><th>PASS/FAIL</th></tr>";

// Used for zone verdicts and for the verdict of a whole end face, which share the same markup.
QString span(bool pass)
{
    return pass ? "<span style=\"color: green;\">PASS</span>"
                : "<span style=\"color: red;\">FAIL</span>";
}

// A zone row with the fibre number in front. The numbers are turned into strings first so that one
// arg() call fills all places in a single pass; with chained calls a % sequence in the label could
// be taken for a placeholder.
QString row8(int fibre, const QString& label, int d, bool pd, int s, bool ps)
{
    return QString("  <tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td><td>%6</td></tr>")
        .arg(QString::number(fibre), label, QString::number(d), span(pd), QString::number(s),
             span(ps));
}

// The row for the horizontal layout, where the fibre number stands beside the picture instead of
// in a column.
QString row5(const QString& label, int d, bool pd, int s, bool ps)
{
    return QString("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td></tr>")
        .arg(label, QString::number(d), span(pd), QString::number(s), span(ps));
}

// The first zone passes on defects and fails on scratches, the second the other way round, so a
// swap of the two verdicts or counts shows up in the text.
const QList<RavlinAPI::zoneDefinition> twoZones = {zone("Core", 0, 25, 0, true, 1, false),
                                                   zone("Cladding", 25, 120, 3, false, 0, true)};

// One end face in the horizontal layout: number and verdict, high magnification picture, then the
// rows of twoZones. w and h are the display sizes, 0.28 times the size in the result: 1000 x 800
// gives 280 x 224.
QString horizontalBlock(int number, bool pass, const QString& image, const QString& w,
                        const QString& h)
{
    return "<table><tr><td>" + QString::number(number) + " - " + span(pass) + "</td><td>"
        + "<img id=\"imageSrc\" src=\"" + image + "\"; width=\"" + w + "\" height=\"" + h
        + "\"></td><td><table><tr><th>Zone</th><th># Defects</th><th>PASS/FAIL</th>"
        + "<th># Scratches</th><th>PASS/FAIL</th></tr>" + row5("Core (0-25)", 0, true, 1, false)
        + row5("Cladding (25-120)", 3, false, 0, true) + "</table></td></table><br>";
}

// An ignored end face keeps its number but has neither picture nor zone table in the horizontal
// layout.
QString ignoredBlock(int number)
{
    return "<table><tr><td>" + QString::number(number)
        + " - <span style=\"color: black;\">IGNORED</span></td></tr></table><br>";
}

// The rows of twoZones under the six-column heading, as the per-fibre page and the vertical layout
// both show them.
QString fibreTable(int fibre)
{
    return zoneHead6 + row8(fibre, "Core (0-25)", 0, true, 1, false)
        + row8(fibre, "Cladding (25-120)", 3, false, 0, true) + "</table><br>";
}

// Decodes the data URI that follows prefix in html; a null image when none.
QImage embeddedImage(const QString& html, const QString& prefix)
{
    // The first match counts, so the prefix must tell the pictures apart. In the per-fibre page a
    // leading "|" passes over the logo, which stands at the very start, and finds the low
    // magnification picture.
    const int at = html.indexOf(prefix);
    if (at < 0)
        return QImage();
    const int start = at + prefix.size();
    const int end = html.indexOf('"', start);
    return QImage::fromData(QByteArray::fromBase64(html.mid(start, end - start).toLatin1()), "PNG");
}

}  // namespace

// Tests the report by two routes: page() builds the text directly for exact comparison, while
// generate() runs cReports and reads back the file it wrote. Expected texts come from the helpers
// above, so a change of the page's markup has to be made there as well.
class InstrumentReportTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void perFiberPageOfAFailedEndFace();
    void perFiberPageInHtmlEmbedsPictures();
    void perFiberPageOfAnArray();
    void fibreBeyondTheListsStillWritesTheReport();
    void wholeTestOneEndFace();
    void wholeTestHorizontalSecondIgnored();
    void wholeTestThreeEndFacesHorizontal();
    void wholeTestVertical_data();
    void wholeTestVertical();
    void wholeTestHtmlEmbedsPictures();
    void workerAnnouncesWrittenAndFailedReports();
    void perFiberReportNeedsATemplate();
    void pdfReportRendersTheResult();

private:
    // The written report (pdftotext of a PDF) after it was announced.
    QString generate(RavlinAPI& api, const QString& templateName, bool perFiber, int fiber,
                     int mode, const QString& base = "inst");
    // The page as the report builds it, PDF sources (file paths) when pdf.
    QString page(RavlinAPI& api, const QString& templateName, bool perFiber, int fiber, bool pdf);

    // init() does not reset these. The customer changed by the worker test stays changed in later
    // tests, so tests that compare with dutTable() have to run before it.
    FakeDutFields m_fields;
    QString m_logo;
    // Picture paths, one per end face, with fibre n at index n - 1. Tests may shorten or alter the
    // lists, since init() fills them again before each test.
    QStringList m_low;
    QStringList m_high;
};

void InstrumentReportTest::init()
{
    // Sizes and colours differ between the logo and the two kinds of picture, so a decoded image
    // tells which file it came from.
    m_logo = writePicture("logo.png", QSize(20, 7), Qt::blue);
    m_low = QStringList{writePicture("low1.png", QSize(16, 12), Qt::red),
                        writePicture("low2.png", QSize(16, 12), Qt::green),
                        writePicture("low3.png", QSize(16, 12), Qt::yellow)};
    m_high = QStringList{writePicture("high1.png", QSize(10, 8), Qt::cyan),
                         writePicture("high2.png", QSize(10, 8), Qt::magenta),
                         writePicture("high3.png", QSize(10, 8), Qt::gray)};
    // The bars let a test match a value together with its neighbours. {%FiberFail%} appears twice
    // to prove that a repeated placeholder is replaced at each place.
    writeTemplate("fibre.html",
                  "<img src=\"{%Logo%}\">{%Timestamp%}|{%OverallFailColor%}|{%OverallFail%}|"
                  "{%DUTInfo%}|<img src=\"{%LowMagImage%}\" width=\"{%LowMagImageWidth%}\" "
                  "height=\"{%LowMagImageHeight%}\">|{%Number%}|{%FiberFailColor%}|{%FiberFail%}|"
                  "<img src=\"{%HighMagImage%}\" width=\"{%HighMagImageWidth%}\" "
                  "height=\"{%HighMagImageHeight%}\">|{%TableData%}|{%FiberFail%}");
    // Only the name of this template should matter; its text is there to be found if the content
    // were used by mistake.
    writeTemplate("Report Vertical.html", "<p>template text</p>");
}

QString InstrumentReportTest::generate(RavlinAPI& api, const QString& templateName, bool perFiber,
                                       int fiber, int mode, const QString& base)
{
    cReports reports;
    reports.setDutFields(&m_fields);
    reports.setOutputMode(mode);
    // This choice supplies the per-fibre template. The templateName passed to the slot below is
    // separate and decides the layout of the whole-test page.
    reports.slotTemplateChanged("fibre.html");
    // The slot runs in this thread and announces the file before it returns, so the spy has to be
    // connected first.
    QSignalSpy printed(&reports, &cReports::sigReportPrinted);
    reports.slotGenerateRavlinReport(&api, m_low, m_high, base, templateName, m_logo, perFiber,
                                     fiber);
    const QString path = base + (mode == 1 ? ".pdf" : ".html");
    // A missing, repeated or wrong announcement yields this marker instead of the report, so the
    // caller's text checks fail with a visible reason.
    if (printed.size() != 1 || printed.at(0).at(0).toString() != path)
        return "<not announced>";
    if (mode == 1)
        return pdfText(path);
    return QString::fromUtf8(readFile(path));
}

QString InstrumentReportTest::page(RavlinAPI& api, const QString& templateName, bool perFiber,
                                   int fiber, bool pdf)
{
    // The data is taken from api and the lists anew at each call, so a test can change the result
    // and call page() again. No report file is written.
    const InstrumentReportData data =
        InstrumentReportData::from(&api, m_low, m_high, "x", templateName, m_logo, perFiber,
                                   fiber, DutTexts::from(&m_fields));
    return perFiber ? InstrumentReport::perFiberPage(QString::fromUtf8(readFile("templates/fibre.html")),
                                                     data, pdf)
                    : InstrumentReport::wholeTestPage(data, pdf);
}

void InstrumentReportTest::perFiberPageOfAFailedEndFace()
{
    RavlinAPI api;
    // Two end faces with different picture sizes and verdicts, so that values taken from the wrong
    // one are noticed.
    setResult(api, "fail",
              {{"pass", 1280, 960, 1000, 800, {}}, {"fail", 640, 480, 1000, 800, twoZones}});
    // Fibre 2 reads index 1. Its low magnification picture is shown at half size, 640 x 480 as 320
    // x 240, and the high one at 0.28, 1000 x 800 as 280 x 224.
    const QString expected =
        "<img src=\"" + m_logo + "\">2024-05-06 07:08:09|red|FAIL|" + dutTable() + "|<img src=\""
        + m_low[1] + "\" width=\"320\" height=\"240\">|2|red|FAIL|<img src=\"" + m_high[1]
        + "\" width=\"280\" height=\"224\">|" + fibreTable(2) + "|FAIL";
    QCOMPARE(page(api, "fibre.html", true, 2, true), expected);

    // A passed end face; the overall status does not count, only the fibre's.
    const QString passed = page(api, "fibre.html", true, 1, true);
    QVERIFY(passed.contains("2024-05-06 07:08:09|green|PASS|"));
    QVERIFY(passed.contains("|1|green|PASS|"));
    QVERIFY(passed.contains("\" width=\"640\" height=\"480\">|1|"));
    // This end face has no zones, so the table is the heading alone.
    QVERIFY(passed.endsWith("|" + zoneHead6 + "</table><br>|PASS"));
}

void InstrumentReportTest::perFiberPageInHtmlEmbedsPictures()
{
    RavlinAPI api;
    setResult(api, "pass", {{"pass", 1280, 960, 1000, 800, twoZones}});
    const QString html = generate(api, "fibre.html", true, 1, 0);
    QVERIFY(html.startsWith("<img src=\"data:image/png;base64,"));
    QCOMPARE(embeddedImage(html, "<img src=\"data:image/png;base64,").pixelColor(0, 0),
             QColor(Qt::blue));
    // The decoded picture keeps its own 16 x 12 pixels; the display size checked below comes from
    // the result, half of 1280 x 960.
    QCOMPARE(embeddedImage(html, "|<img src=\"data:image/png;base64,").size(), QSize(16, 12));
    QCOMPARE(embeddedImage(html, "|<img src=\"data:image/png;base64,").pixelColor(0, 0),
             QColor(Qt::red));
    QVERIFY(html.contains("\" width=\"640\" height=\"480\">|1|green|PASS|"));
    QVERIFY(html.contains("\" width=\"280\" height=\"224\">|" + fibreTable(1)));
    // An HTML report must stand on its own, so no path of a source picture may remain in it.
    QVERIFY(!html.contains(m_low[0]));
}

void InstrumentReportTest::perFiberPageOfAnArray()
{
    RavlinAPI api;
    setResult(api, "pass", {{"pass", 1280, 960, 1000, 800, {}}, {"pass", 0, 0, 0, 0, {}}, {"fail", 100, 100, 500, 250, twoZones}});
    const QString text = page(api, "fibre.html", true, 3, true);
    // With three end faces the page shows the first low magnification picture for whichever fibre
    // is asked, at a fixed 600 x 300. Half of this face's own 100 x 100 would be 50 x 50.
    QVERIFY(text.contains("|<img src=\"" + m_low[0] + "\" width=\"600\" height=\"300\">|3|red|FAIL|"));
    // The high magnification picture is still the fibre's own, index 2, scaled by 0.28: 500 x 250
    // becomes 140 x 70.
    QVERIFY(text.contains("<img src=\"" + m_high[2] + "\" width=\"140\" height=\"70\">"));
}

void InstrumentReportTest::fibreBeyondTheListsStillWritesTheReport()
{
    RavlinAPI api;
    setResult(api, "pass", {{"pass", 1280, 960, 1000, 800, twoZones}});
    m_low = QStringList{m_low[0]};
    m_high.clear();
    // One number past the single end face and two below the first, which would give the indexes 1,
    // -1 and -2.
    for (int fiber : {2, 0, -1}) {
        const QString text = page(api, "fibre.html", true, fiber, true);
        // Both pictures get an empty source and size 0, while the number is printed as it was
        // asked for.
        QVERIFY(text.contains("|<img src=\"\" width=\"0\" height=\"0\">|" + QString::number(fiber)));
        QVERIFY(text.contains("<img src=\"\" width=\"0\" height=\"0\">|" + zoneHead6 + "</table><br>|PASS"));
    }
    // The file is still written and announced, in HTML as well.
    const QString html = generate(api, "fibre.html", true, 5, 0);
    QVERIFY(html.contains("|<img src=\"\" width=\"0\" height=\"0\">|5|green|PASS|"));
}

void InstrumentReportTest::wholeTestOneEndFace()
{
    RavlinAPI api;
    setResult(api, "fail", {{"fail", 1280, 960, 1000, 800, twoZones}});
    // All low magnification pictures come first in one line, then a block for each end face. The
    // template name does not contain "Vertical", so the layout is horizontal.
    const QString expected = pdfTop(m_logo, "red", "FAIL") + "<img id=\"imageSrc\" src=\""
        + m_low[0] + "\" width=\"640\" height=\"480\">&nbsp;<br>"
        + horizontalBlock(1, false, m_high[0], "280", "224") + tail;
    QCOMPARE(page(api, "fibre.html", false, 0, true), expected);
}

void InstrumentReportTest::wholeTestHorizontalSecondIgnored()
{
    RavlinAPI api;
    // The capital letter is deliberate in effect: "Pass" must give the same green PASS as "pass".
    setResult(api, "Pass",
              {{"pass", 1280, 960, 1000, 800, twoZones}, {"ignored", 1000, 500, 1000, 800, {}}});
    // The ignored end face still shows its low magnification picture, 1000 x 500 at half size,
    // though its block below has none.
    const QString expected = pdfTop(m_logo, "green", "PASS") + "<img id=\"imageSrc\" src=\""
        + m_low[0] + "\" width=\"640\" height=\"480\">&nbsp;<img id=\"imageSrc\" src=\"" + m_low[1]
        + "\" width=\"500\" height=\"250\">&nbsp;<br>"
        + horizontalBlock(1, true, m_high[0], "280", "224") + ignoredBlock(2) + tail;
    QCOMPARE(page(api, "fibre.html", false, 0, true), expected);

    // An end face with an empty status is treated like an ignored one.
    api.endFaces[1]->status.clear();
    QVERIFY(page(api, "fibre.html", false, 0, true).endsWith(ignoredBlock(2) + tail));
}

void InstrumentReportTest::wholeTestThreeEndFacesHorizontal()
{
    RavlinAPI api;
    setResult(api, "fail",
              {{"pass", 1280, 960, 1000, 800, twoZones},
               {"fail", 1280, 960, 500, 400, twoZones},
               {"ignored", 0, 0, 0, 0, {}}});
    // From three end faces on there is one low magnification picture with a fixed size. The high
    // ones keep their own scale: 500 x 400 becomes 140 x 112.
    const QString expected = pdfTop(m_logo, "red", "FAIL") + "<img id=\"imageSrc\" src=\""
        + m_low[0] + "\" width=\"600\" height=\"300\" style=\"width: auto; height: auto;\" /><br>"
        + horizontalBlock(1, true, m_high[0], "280", "224")
        + horizontalBlock(2, false, m_high[1], "140", "112") + ignoredBlock(3) + tail;
    QCOMPARE(page(api, "Horizontal.html", false, 0, true), expected);
}

void InstrumentReportTest::wholeTestVertical_data()
{
    QTest::addColumn<int>("faces");
    QTest::newRow("one") << 1;
    QTest::newRow("two, a full row") << 2;
    QTest::newRow("three, row width 6") << 3;
}

void InstrumentReportTest::wholeTestVertical()
{
    QFETCH(int, faces);
    QList<Face> list = {{"pass", 1280, 960, 1000, 800, twoZones},
                        {"ignored", 1280, 960, 500, 400, {}},
                        {"fail", 1280, 960, 1000, 800, twoZones}};
    RavlinAPI api;
    // The overall status is given as "pass" even when the third, failed end face is included: the
    // page must show the result's own status and not work one out from the end faces.
    setResult(api, "pass", list.mid(0, faces));
    const QStringList status = {
        "<td valign=\"middle\">1 - " + span(true) + "</td>",
        "<td valign=\"middle\">2 - <span style=\"color: black;\">IGNORED</span></td>",
        "<td valign=\"middle\">3 - " + span(false) + "</td>"};
    // Unlike the horizontal layout, the vertical one shows the high magnification picture of an
    // ignored end face too.
    const QStringList images = {
        "<td valign=\"top\"><img id=\"imageSrc\" src=\"" + m_high[0] + "\" width=\"280\" height=\"224\" /></td>",
        "<td valign=\"top\"><img id=\"imageSrc\" src=\"" + m_high[1] + "\" width=\"140\" height=\"112\" /></td>",
        "<td valign=\"top\"><img id=\"imageSrc\" src=\"" + m_high[2] + "\" width=\"280\" height=\"224\" /></td>"};
    QString low;
    if (faces > 2)
        low = "<img id=\"imageSrc\" src=\"" + m_low[0]
            + "\" width=\"600\" height=\"300\" style=\"width: auto; height: auto;\" />";
    else
        for (int i = 0; i < faces; ++i)
            low += "<img id=\"imageSrc\" src=\"" + m_low[i] + "\" width=\"640\" height=\"480\">&nbsp;";
    // All verdicts form one row and all pictures the next. Two end faces fill their row exactly
    // and the page then opens another, hence the extra <tr>; one or three leave the row unfilled.
    QString grid = "<table><tr>" + status.mid(0, faces).join("") + "</tr><tr>"
        + images.mid(0, faces).join("") + "</tr>" + (faces == 2 ? "<tr>" : "") + "</table>";
    // The second end face is ignored and gets no zone table; the third keeps its number 3.
    grid += fibreTable(1);
    if (faces == 3)
        grid += fibreTable(3);
    const QString expected = pdfTop(m_logo, "green", "PASS") + low + "<br>" + grid + tail;
    // The layout comes from the template's name; its content is not used.
    const QString text = page(api, "Report Vertical.html", false, 0, true);
    QCOMPARE(text, expected);
    QVERIFY(!text.contains("template text"));
    QVERIFY(page(api, "report vertical.html", false, 0, true).contains("</td></table><br>"));
}

void InstrumentReportTest::wholeTestHtmlEmbedsPictures()
{
    RavlinAPI api;
    setResult(api, "pass", {{"pass", 1280, 960, 1000, 800, twoZones}});
    // Replaces the path with a file that cannot be loaded; the report must still be written.
    m_high[0] = "missing.png";
    const QString html = generate(api, "Vertical", false, 0, 0);
    // The HTML page wraps its content in a boxed div, which the PDF page start in pdfTop() does
    // not have.
    QVERIFY(html.startsWith(head + "<body><div class=\"boxed\"><h1>Fiber Inspection Report<img "
                                   "id=\"imageSrc\" align=\"right\" src=\"data:image/png;base64,"));
    QCOMPARE(embeddedImage(html, "align=\"right\" src=\"data:image/png;base64,").pixelColor(0, 0),
             QColor(Qt::blue));
    // The two line breaks that end the device table single out the first low magnification picture
    // after it.
    const QImage low = embeddedImage(html, "<br><br><img id=\"imageSrc\" src=\"data:image/png;base64,");
    QCOMPARE(low.size(), QSize(16, 12));
    QVERIFY(html.contains("\" width=\"640\" height=\"480\">&nbsp;<br>"));
    // A picture that does not load: the data URI without data.
    QVERIFY(html.contains("<td valign=\"top\"><img id=\"imageSrc\" src=\"data:image/png;base64,\" "
                          "width=\"280\" height=\"224\" /></td>"));
    QVERIFY(!html.contains(m_low[0]));
}

void InstrumentReportTest::workerAnnouncesWrittenAndFailedReports()
{
    RavlinAPI api;
    setResult(api, "fail", {{"fail", 1280, 960, 1000, 800, twoZones}});
    cReports reports;
    reports.setDutFields(&m_fields);
    reports.setOutputMode(0);
    reports.slotTemplateChanged("fibre.html");
    QSignalSpy printed(&reports, &cReports::sigReportPrinted);
    QThread thread;
    // From here on the slots of reports run in the worker thread, so requests must go through the
    // invoke call and not call the slot directly.
    reports.moveToThread(&thread);
    thread.start();

    reports.invokeGenerateRavlinReport(&api, m_low, m_high, "fiber1_test", "fibre.html", m_logo,
                                       true, 1);
    // The request holds its own copy of the result and the form.
    setResult(api, "pass", {});
    m_fields.customer = "changed";
    // The folder does not exist, so writing fails. The failure has to be announced as well, with
    // an empty path, or a caller waiting for the signal would wait for ever.
    reports.invokeGenerateRavlinReport(&api, m_low, m_high, "no/such/folder/test", "x", m_logo,
                                       false, 0);
    QTRY_COMPARE_WITH_TIMEOUT(printed.size(), 2, 20000);
    // The thread must have ended before the local QThread is destroyed, since destroying a running
    // one aborts the program.
    thread.quit();
    thread.wait();
    // One worker thread handles the requests in the order they were posted, so the first
    // announcement belongs to the first request.
    QCOMPARE(printed.at(0).at(0).toString(), QString("fiber1_test.html"));
    QCOMPARE(printed.at(1).at(0).toString(), QString());
    const QString html = QString::fromUtf8(readFile("fiber1_test.html"));
    // Still the failed result and the old customer, although both were changed after the request
    // was made.
    QVERIFY(html.contains("|red|FAIL|" + dutTable() + "|"));
    QVERIFY(html.contains("|" + fibreTable(1) + "|FAIL"));
}

void InstrumentReportTest::perFiberReportNeedsATemplate()
{
    RavlinAPI api;
    setResult(api, "fail", {{"fail", 1280, 960, 1000, 800, twoZones}});
    cReports reports;
    reports.setDutFields(&m_fields);
    reports.setOutputMode(1);
    QSignalSpy printed(&reports, &cReports::sigReportPrinted);
    QSignalSpy refused(&reports, &cReports::sigReportNotWritten);
    // No template: the per-fibre report is not written (announced empty);
    // the whole-test page needs none and is written.
    reports.slotGenerateRavlinReport(&api, m_low, m_high, "fiber1_none", "fibre.html", m_logo, true, 1);
    reports.slotGenerateRavlinReport(&api, m_low, m_high, "whole_none", "fibre.html", m_logo, false, 0);
    // The refused report is announced too, so each request yields one sigReportPrinted.
    // sigReportNotWritten comes in addition and names the path that was not written.
    QCOMPARE(printed.size(), 2);
    QCOMPARE(printed.at(0).at(0).toString(), QString());
    QCOMPARE(printed.at(1).at(0).toString(), QString("whole_none.pdf"));
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.at(0).at(0).toString(), QString("fiber1_none.pdf"));
    QVERIFY(!QFileInfo::exists("fiber1_none.pdf"));
    QVERIFY(pdfText("whole_none.pdf").contains("Fiber Inspection Report"));
}

void InstrumentReportTest::pdfReportRendersTheResult()
{
    RavlinAPI api;
    setResult(api, "fail", {{"fail", 32, 24, 100, 80, twoZones}, {"pass", 32, 24, 100, 80, twoZones}});
    // Markup in a form field has to be printed as typed: the PDF must show the tags and the
    // ampersand, not a bold A&B.
    m_fields.customer = "<b>A&B</b>";
    const QString text = generate(api, "fibre.html", false, 0, 1).simplified();
    for (const QString& part : QStringList{"Fiber Inspection Report", "2024-05-06 07:08:09", "FAIL",
                                "Tip Name TIP-LC", "Customer <b>A&B</b>", "Station Bench 4",
                                "1 - FAIL", "2 - PASS", "Core (0-25) 0 PASS 1 FAIL",
                                "Cladding (25-120) 3 FAIL 0 PASS"})
        QVERIFY2(withoutSpace(text).contains(withoutSpace(part)),
                 qPrintable(part + " not in: " + text));
    // generate() was called with its default base name, so the report is inst.pdf.
    QVERIFY(pdfPageHasInk("inst.pdf"));
}

// Creates no application object, so the caller must have one before running the tests. Returns the
// result of qExec, which is 0 when no test failed.
int runInstrumentReportTests(int argc, char** argv)
{
    InstrumentReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InstrumentReportTest.moc"
