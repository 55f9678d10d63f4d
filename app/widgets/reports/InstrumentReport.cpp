/*
 * Builds the HTML of an instrument report as strings. Both public pages take a copied
 * InstrumentReportData and a pdf flag that decides how a picture is named: by its path, or as
 * Base64 PNG inside the page. perFiberPage fills a template for one fiber, while wholeTestPage
 * writes its own markup and passes the end faces to verticalGrid or horizontalBlocks. Free text is
 * escaped where it enters a cell, and finished markup is nested without escaping it again. End
 * faces and pictures are paired by index, and the printed fiber number is that index plus one.
 */
#include "InstrumentReport.h"

#include "ReportText.h"

using ReportText::escaped;
using ReportText::number;

namespace InstrumentReport {
namespace {

const QString dataUriPrefix = QStringLiteral("data:image/png;base64,");

// The picture lists can be shorter than the list of end faces. An index outside the list gives an
// empty path, which the source helpers below turn into an empty source.
QString entry(const QStringList& list, int index)
{
    return index >= 0 && index < list.size() ? list.at(index) : QString();
}

// What goes into a pattern's src="..." or src="data:image/png;base64,...":
// the file path (PDF) or its PNG Base64 text (HTML); empty for a missing
// entry.
QString sourceText(const QString& file, bool pdf)
{
    if (file.isEmpty())
        return QString();
    return pdf ? escaped(file) : ReportText::pngBase64(file);
}

// A whole image source for a template placeholder: the path, or the data URI.
QString sourceUri(const QString& file, bool pdf)
{
    // Without this check a missing entry would still get the data URI prefix in HTML mode, leaving
    // a prefix with no picture behind it.
    if (file.isEmpty())
        return QString();
    return pdf ? escaped(file) : dataUriPrefix + ReportText::pngBase64(file);
}

// Takes true for a pass, so callers that hold a fail flag must negate it, as they do with
// !face.isFail().
QString colour(bool pass)
{
    return pass ? QStringLiteral("green") : QStringLiteral("red");
}

QString word(bool pass)
{
    return pass ? QStringLiteral("PASS") : QStringLiteral("FAIL");
}

// The three texts go in through one arg() call, which substitutes in a single pass, so a zone name
// containing "%2" is left as it stands. A zone "Core" from 0 to 25 becomes "Core (0-25)".
QString zoneLabel(const RavlinAPI::zoneDefinition& zone)
{
    return QStringLiteral("%1 (%2-%3)")
        .arg(escaped(zone.name), number(zone.innerDiameterUM), number(zone.outerDiameterUM));
}

// The five cells of a zone row: label, defect count and verdict, scratch
// count and verdict.
QString zoneCells(const RavlinAPI::zoneDefinition& zone)
{
    // The verdicts are the instrument's own passesDefects and passesScratches flags; nothing is
    // compared with a limit here. The cells carry no row tags, because one caller puts a fiber
    // number cell in front of them and the other does not.
    return QStringLiteral("<td>%1</td><td>%2</td><td><span style=\"color: %3;\">%4</span></td>"
                          "<td>%5</td><td><span style=\"color: %6;\">%7</span></td>")
        .arg(zoneLabel(zone), QString::number(zone.defectCount), colour(zone.passesDefects),
             word(zone.passesDefects), QString::number(zone.scratchCount),
             colour(zone.passesScratches), word(zone.passesScratches));
}

// Returns a reference in both cases, so the fallback has to be static: a local default would be
// gone when the caller reads it. The fallback has an empty status, no zones and zero picture
// sizes.
const InstrumentReportEndFace& faceAt(const InstrumentReportData& data, int index)
{
    static const InstrumentReportEndFace none;
    return index >= 0 && index < data.endFaces.size() ? data.endFaces.at(index) : none;
}

// The six-column zone table of one end face, numbered fiber.
QString fiberZoneTable(const InstrumentReportEndFace& face, int fiber)
{
    QString table = QStringLiteral(
        "<table><tr><th>Fiber</th><th>Zone</th><th># Defects</th><th>PASS/FAIL</th>"
        "<th># Scratches</th><th>PASS/FAIL</th></tr>");
    // arg() is applied to the fiber cell alone, before the zone cells are appended, so percent
    // signs in a zone name are never taken for place markers. The fiber number is repeated in each
    // row.
    for (const RavlinAPI::zoneDefinition& zone : face.zones)
        table += QStringLiteral("  <tr><td>%1</td>").arg(fiber) + zoneCells(zone)
            + QStringLiteral("</tr>");
    return table + QStringLiteral("</table><br>");
}

// The pattern must hold %1 for the source, %2 for the width and %3 for the height. Both sides
// shrink by the same factor, which keeps the aspect ratio: a picture of 1000 by 500 is shown at
// 280 by 140. The pattern also has to match pdf, since only the HTML variants contain the data URI
// prefix.
QString highMagImageTag(const InstrumentReportData& data, int i, bool pdf, const QString& pattern)
{
    const InstrumentReportEndFace& face = faceAt(data, i);
    return pattern.arg(sourceText(entry(data.highMagImages, i), pdf),
                       number(0.28 * face.highMagWidth), number(0.28 * face.highMagHeight));
}

// Makes one outer table per end face with a single row: number and verdict, high magnification
// picture, then the nested zone table. An empty list of end faces gives an empty string.
QString horizontalBlocks(const InstrumentReportData& data, bool pdf)
{
    const QString imagePattern =
        pdf ? QStringLiteral("<img id=\"imageSrc\" src=\"%1\"; width=\"%2\" height=\"%3\">")
            : QStringLiteral("<img id=\"imageSrc\" src=\"data:image/png;base64,%1\"; "
                             "width=\"%2\" height=\"%3\">");
    QString page;
    for (int i = 0; i < data.endFaces.size(); ++i) {
        const InstrumentReportEndFace& face = data.endFaces.at(i);
        if (face.isIgnored()) {
            page += QStringLiteral("<table>")
                + QStringLiteral("<tr><td>%1 - <span style=\"color: black;\">IGNORED</span>"
                                 "</td></tr></table><br>")
                      .arg(i + 1);
            // An ignored end face gets no picture and no zones, but the loop index still advances,
            // so the later blocks keep their own fiber numbers.
            continue;
        }
        QString block = QStringLiteral("<table>");
        block += QStringLiteral("<tr><td>%1 - <span style=\"color: %2;\">%3</span></td>")
                     .arg(QString::number(i + 1), colour(!face.isFail()), word(!face.isFail()));
        block += QStringLiteral("<td>%1</td>").arg(highMagImageTag(data, i, pdf, imagePattern));
        block += QStringLiteral(
            "<td><table><tr><th>Zone</th><th># Defects</th><th>PASS/FAIL</th>"
            "<th># Scratches</th><th>PASS/FAIL</th></tr>");
        for (const RavlinAPI::zoneDefinition& zone : face.zones)
            block += QStringLiteral("<tr>") + zoneCells(zone) + QStringLiteral("</tr>");
        // The zone table closes inside its cell, so the next block follows
        // this one instead of opening inside it.
        block += QStringLiteral("</table></td>");
        // The block goes in as one argument of a fresh pattern, so percent signs inside it are not
        // looked at again. This also closes the outer table that the block opened.
        page += QStringLiteral("%1</table><br>").arg(block);
    }
    return page;
}

// Each band of the grid takes two table rows, verdicts above pictures. HTML needs the first row
// complete before the second starts, so both are gathered separately and written out together when
// rowWidth cells are reached.
QString verticalGrid(const InstrumentReportData& data, bool pdf, int rowWidth)
{
    const QString imagePattern =
        pdf ? QStringLiteral("<td valign=\"top\"><img id=\"imageSrc\" src=\"%1\" width=\"%2\" "
                             "height=\"%3\" /></td>")
            : QStringLiteral("<td valign=\"top\"><img id=\"imageSrc\" "
                             "src=\"data:image/png;base64,%1\" width=\"%2\" height=\"%3\" /></td>");
    QString grid = QStringLiteral("<table><tr>");
    QString statusCells;
    QString imageCells;
    for (int i = 0; i < data.endFaces.size(); ++i) {
        const InstrumentReportEndFace& face = data.endFaces.at(i);
        if (face.isIgnored()) {
            statusCells += QStringLiteral("<td valign=\"middle\">%1 - <span style=\"color: "
                                          "black;\">IGNORED</span></td>")
                               .arg(i + 1);
        } else {
            statusCells +=
                QStringLiteral("<td valign=\"middle\">%1 - <span style=\"color: %2;\">%3</span></td>")
                    .arg(QString::number(i + 1), colour(!face.isFail()), word(!face.isFail()));
        }
        // Added for ignored end faces too. Both strings must gain one cell per end face, or the
        // pictures would slide out from under their verdicts.
        imageCells += highMagImageTag(data, i, pdf, imagePattern);
        // With a rowWidth of 6 and 8 end faces, the band is written at i = 5, and the remaining
        // two cells are left for the step after the loop. rowWidth must not be zero.
        if ((i + 1) % rowWidth == 0) {
            grid += statusCells + QStringLiteral("</tr>") + QStringLiteral("<tr>") + imageCells
                + QStringLiteral("</tr>") + QStringLiteral("<tr>");
            statusCells.clear();
            imageCells.clear();
        }
    }
    // Writes the last, partly filled band. When the number of end faces is a multiple of rowWidth,
    // both strings are already empty and nothing is added.
    if (!statusCells.isEmpty() || !imageCells.isEmpty())
        grid += statusCells + QStringLiteral("</tr>") + QStringLiteral("<tr>") + imageCells
            + QStringLiteral("</tr>");
    grid += QStringLiteral("</table>");
    // The zone tables follow below the grid, one per end face that is not ignored, and carry the
    // fiber number to link them to the cells above.
    for (int i = 0; i < data.endFaces.size(); ++i) {
        if (!data.endFaces.at(i).isIgnored())
            grid += fiberZoneTable(data.endFaces.at(i), i + 1);
    }
    return grid;
}

}  // namespace

// Returns finished markup: each text is escaped here, so callers insert the result as it is. The
// notes row closes the table and must stay last.
QString dutTable(const InstrumentReportData& data)
{
    const DutTexts& dut = data.dut;
    QString table;
    table += QStringLiteral("<table><tr><td>Tip Name</td><td>%1</td>").arg(escaped(data.tipPartNumber));
    table += QStringLiteral("<tr><td>Connector</td><td>%1</td>").arg(escaped(data.connectorName));
    table += QStringLiteral("<tr><td>Profile</td><td>%1</td>").arg(escaped(data.profileName));
    table += QStringLiteral("<tr><td>Customer</td><td>%1</td>").arg(escaped(dut.customer));
    table += QStringLiteral("<tr><td>TestID</td><td>%1</td>").arg(escaped(dut.testerId));
    table += QStringLiteral("<tr><td>Part Number</td><td>%1</td>").arg(escaped(dut.partNumber));
    table += QStringLiteral("<tr><td>Serial Number</td><td>%1</td>").arg(escaped(dut.serialNumber));
    table += QStringLiteral("<tr><td>Connector/Fiber/Port</td><td>%1</td>")
                 .arg(escaped(dut.connectorFiberPort));
    table += QStringLiteral("<tr><td>Station</td><td>%1</td>").arg(escaped(dut.station));
    table += QStringLiteral("<tr><td>Notes</td><td><span style=\"word-wrap: break-word;\">%1"
                            "</span></td></table><br><br>")
                 .arg(escaped(dut.notes));
    return table;
}

QString perFiberPage(const QString& templateText, const InstrumentReportData& data, bool pdf)
{
    // data.fiber counts from 1 and the lists from 0, so fiber 3 reads index 2. faceAt and entry
    // both accept an index outside their lists.
    const int k = data.fiber - 1;
    const InstrumentReportEndFace& face = faceAt(data, k);
    const bool fail = face.isFail();
    // With more than two end faces, one low magnification picture, the first, stands for the whole
    // connector and gets a fixed size of 600 by 300. With one or two, each end face has its own
    // picture at half its pixel size.
    const bool array = data.endFaces.size() > 2;
    const QString lowMagFile = entry(data.lowMagImages, array ? 0 : k);
    // The names are matched exactly, braces and case included. The overall placeholders and the
    // fiber placeholders both take the verdict of this one fiber; data.overallStatus is not used
    // on this page.
    const ReportText::Values values = {
        {"{%Logo%}", sourceUri(data.logoPath, pdf)},
        {"{%Timestamp%}", escaped(data.timestamp)},
        {"{%OverallFailColor%}", colour(!fail)},
        {"{%OverallFail%}", word(!fail)},
        {"{%DUTInfo%}", dutTable(data)},
        {"{%LowMagImage%}", sourceUri(lowMagFile, pdf)},
        {"{%LowMagImageWidth%}", array ? QStringLiteral("600") : number(face.lowMagWidth / 2.0)},
        {"{%LowMagImageHeight%}", array ? QStringLiteral("300") : number(face.lowMagHeight / 2.0)},
        {"{%Number%}", QString::number(data.fiber)},
        {"{%FiberFailColor%}", colour(!fail)},
        {"{%FiberFail%}", word(!fail)},
        {"{%HighMagImage%}", sourceUri(entry(data.highMagImages, k), pdf)},
        {"{%HighMagImageWidth%}", number(0.28 * face.highMagWidth)},
        {"{%HighMagImageHeight%}", number(0.28 * face.highMagHeight)},
        {"{%TableData%}", fiberZoneTable(face, data.fiber)},
    };
    return ReportText::fill(templateText, values);
}

QString wholeTestPage(const InstrumentReportData& data, bool pdf)
{
    QString page = QStringLiteral(
        "<html><head><style media=\"screen\"> #row { display: max-width: 62.5em; } .outer-box { "
        "display: table-cell; width: 10%; padding: 1em; } #inner-space { display: table-cell; "
        "width: 25%; } @media screen and (max-width:30em) { #row, .outer-box, #inner-space { "
        "display: block; width: auto;} } table, th, td { font-family: arial; text-align: left; "
        "padding-right: 20px; } .boxed { border: 1px solid black; padding: 25px; width:50%; "
        "font-family: arial; } </style></head>");
    if (pdf)
        page += QStringLiteral("<body><h1>Fiber Inspection Report<img id=\"imageSrc\" "
                               "align=\"right\" src=\"%1\" width=\"100\" height=\"35\"></h1>")
                    .arg(sourceText(data.logoPath, pdf));
    else
        page += QStringLiteral("<body><div class=\"boxed\"><h1>Fiber Inspection Report<img "
                               "id=\"imageSrc\" align=\"right\" src=\"data:image/png;base64,%1\" "
                               "width=\"100\" height=\"35\"></h1>")
                    .arg(sourceText(data.logoPath, pdf));
    page += QStringLiteral("<p style=\"color: black; text-align:left;\">%1</p>")
                .arg(escaped(data.timestamp));
    // The colour test is an exact, case-sensitive comparison with "fail"; every other status is
    // shown in green. The text is upper-cased before it is escaped, so that the entities added by
    // the escaping keep their spelling.
    page += QStringLiteral("<p style=\"color: %1; text-align:right;\"><font size=\"20\"><b>%2"
                           "</b></font></p>")
                .arg(colour(data.overallStatus != QLatin1String("fail")),
                     escaped(data.overallStatus.toUpper()));
    page += dutTable(data);

    const int count = data.endFaces.size();
    // The width of a band in the vertical layout: two cells for one or two end faces, six for
    // more.
    int rowWidth = 2;
    if (count > 2) {
        rowWidth = 6;
        page += QString(pdf ? QStringLiteral("<img id=\"imageSrc\" src=\"%1\" width=\"600\" "
                                             "height=\"300\" style=\"width: auto; height: auto;\" />")
                            : QStringLiteral("<img id=\"imageSrc\" src=\"data:image/png;base64,%1\" "
                                             "width=\"600\" height=\"300\" style=\"width: auto; "
                                             "height: auto;\" />"))
                    .arg(sourceText(entry(data.lowMagImages, 0), pdf));
    } else {
        const QString pattern =
            pdf ? QStringLiteral("<img id=\"imageSrc\" src=\"%1\" width=\"%2\" height=\"%3\">&nbsp;")
                : QStringLiteral("<img id=\"imageSrc\" src=\"data:image/png;base64,%1\" "
                                 "width=\"%2\" height=\"%3\">&nbsp;");
        // Follows the number of end faces, not of pictures: an end face without an entry still
        // gets an image tag, with an empty source.
        for (int i = 0; i < count; ++i) {
            const InstrumentReportEndFace& face = data.endFaces.at(i);
            page += pattern.arg(sourceText(entry(data.lowMagImages, i), pdf),
                                number(face.lowMagWidth / 2.0), number(face.lowMagHeight / 2.0));
        }
    }
    page += QStringLiteral("<br>");

    // The search is case-sensitive and finds the word anywhere in the name; an empty or other name
    // gives the horizontal layout.
    if (data.templateName.contains(QLatin1String("Vertical")))
        page += verticalGrid(data, pdf, rowWidth);
    else
        page += horizontalBlocks(data, pdf);
    page += QStringLiteral("</div><br></body><br></html>");
    return page;
}

}  // namespace InstrumentReport
