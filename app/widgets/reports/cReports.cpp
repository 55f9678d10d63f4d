/*
 * Writes the reports to disk as PDF when outputMode() is 1 and as HTML otherwise. The invoke
 * methods run on the caller's thread: they copy what the report needs and queue the copy to this
 * object's thread, where the matching slot builds the page and writeReport stores it. The slots
 * that take live pointers make the same copy and go on directly. Local and per-fiber reports need
 * a template loaded by slotTemplateChanged beforehand; without one they are refused and
 * sigReportNotWritten is emitted.
 */
#include "cReports.h"

#include "DutFieldsServices.h"
#include "Globals.h"
#include "WholeFile.h"
#include "InstrumentReport.h"
#include "MainWindowServices.h"
#include "ReportText.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPageSize>
#include <QPrinter>
#include <QTemporaryFile>
#include <QTextDocument>

using ReportText::escaped;
using ReportText::number;

namespace {

// The local report's page: the template filled and the zone table.
QString localReportPage(const QString& templateText, const LocalReportData& data)
{
    const DutTexts& dut = data.dut;
    const QString dutInfo = QStringLiteral("Customer:\t\t") + escaped(dut.customer) + "<br>"
        + "TestID:\t\t" + escaped(dut.testerId) + "<br>"
        + "Part Number:\t\t" + escaped(dut.partNumber) + "<br>"
        + "Serial Number:\t\t" + escaped(dut.serialNumber) + "<br>"
        + "Connector/Fiber/Port:\t" + escaped(dut.connectorFiberPort) + "<br>"
        + "Notes:\t\t" + escaped(dut.notes) + "<br>";

    QString table = QStringLiteral(
        "<table style=\"width:100%\"><br>  <tr><th>Fiber</th><th>Zone</th><th># Defects</th>"
        "<th>Defects</th><th>P/F</th><th># Scratches</th><th>Scratches</th><th>P/F</th></tr><br>");
    // Rows are numbered from firstFibre: with 13 as the first fibre, the third cladding (c = 2) is
    // printed as 15. value() gives an empty row or zero counts where an entry is missing, where
    // at() would fail.
    for (int c = 0; c < data.claddingIds.size(); ++c) {
        const QList<LocalReportCount>& counts = data.counts.value(c);
        for (int z = 0; z < data.zones.size(); ++z) {
            const LocalReportZone& zone = data.zones.at(z);
            const LocalReportCount count = counts.value(z);
            // The limit texts only explain the rule; the Pass or Fail beside them was decided when
            // the request was copied. All eight texts go in with one arg() call, so percent signs
            // in a zone name stay untouched.
            table += QStringLiteral("  <tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                                    "<td>%6</td><td>%7</td><td>%8</td></tr><br>")
                         .arg(QString::number(data.firstFibre + c),
                              QStringLiteral("%1 (%2-%3)")
                                  .arg(escaped(zone.name), number(zone.innerDiameterUM),
                                       number(zone.outerDiameterUM)),
                              QString::number(count.particles),
                              QStringLiteral("Fail > %1 defects").arg(zone.defectLimit),
                              count.particlesFail ? QStringLiteral("Fail") : QStringLiteral("Pass"),
                              QString::number(count.scratches),
                              QStringLiteral("Fail > %1 scratches").arg(zone.scratchLimit),
                              count.scratchesFail ? QStringLiteral("Fail") : QStringLiteral("Pass"));
        }
    }
    table += QStringLiteral("</table>");

    // The picture is named by its path in PDF and HTML alike, not embedded, so an HTML report
    // depends on that file staying in place.
    const QString image = escaped(data.imagePath);
    return ReportText::fill(templateText, {
                                              {"{%FileName%}", image},
                                              {"{%DUTInfo%}", dutInfo},
                                              {"{%ImgSrc%}", image},
                                              {"{%ImgSrc1%}", image},
                                              {"{%ImgSrc2%}", escaped(data.layerName)},
                                              {"{%TableData%}", table},
                                          });
}

// Replaces the file at path by bytes in one step; false when the folder is
// missing, the path is a folder or the file cannot be written.
bool saveWhole(const QString& path, const QByteArray& bytes)
{
    return zh::files::writeFileWhole(path, bytes);
}

// A whole PDF document ends with its end-of-file marker; the printer leaves
// a shorter scratch file when the disk fills up.
bool isWholePdf(const QByteArray& bytes)
{
    // The end is trimmed first because line breaks may follow the marker.
    return bytes.startsWith("%PDF") && bytes.trimmed().endsWith("%%EOF");
}

}  // namespace

cReports::cReports(QObject* parent)
    : QObject(parent)
{
    // A queued call stores copies of its arguments, which Qt can do only for registered types;
    // without this the invoke methods could not deliver their requests.
    qRegisterMetaType<LocalReportData>("LocalReportData");
    qRegisterMetaType<InstrumentReportData>("InstrumentReportData");
}

// Fields set on this object take precedence over the main window. The invoke methods call this
// before queueing, so the form is read on the caller's thread and not by the report slot.
DutTexts cReports::dutTexts() const
{
    if (m_dutFields)
        return DutTexts::from(m_dutFields);
    return DutTexts::from(dynamic_cast<const DutFieldsServices*>(g_mainWindow));
}

QString cReports::outputPath(const QString& outputBase) const
{
    return outputBase + (outputMode() == 1 ? QStringLiteral(".pdf") : QStringLiteral(".html"));
}

// An empty name, a missing file or one that cannot be opened leaves the previous template in
// force. A file with nothing but white space does replace it, and clears the flag.
void cReports::slotTemplateChanged(QString name)
{
    if (name.isEmpty())
        return;
    QFile file(QStringLiteral("%1/templates/%2").arg(g_programDir, name));
    if (!QFileInfo(file.fileName()).isFile() || !file.open(QIODevice::ReadOnly))
        return;
    m_template = file.readAll();
    m_hasTemplate.store(!m_template.trimmed().isEmpty());
}

bool cReports::refusedWithoutTemplate(const QString& path)
{
    if (hasTemplate())
        return false;
    // An empty template would give a document without content.
    qWarning().noquote() << "Report not written:" << path << "- no report template is loaded (templates folder"
                         << g_programDir + "/templates/" << ")";
    emit sigReportNotWritten(path);
    return true;
}

void cReports::invokeGenerateReport(talImage* image, QString imagePath, QString outputBase, int firstFibre)
{
    // Held over both the copy and the posting, so requests from several threads are copied one at
    // a time and queued in the order they took the lock.
    QMutexLocker locker(&m_requestLock);
    LocalReportData request = LocalReportData::from(image, imagePath, outputBase, dutTexts());
    request.firstFibre = firstFibre;
    // The slot is overloaded; the type named in Q_ARG selects the version that takes the copied
    // request, so it must match that signature.
    QMetaObject::invokeMethod(this, "slotGenerateReport", Qt::QueuedConnection,
                              Q_ARG(LocalReportData, request));
}

void cReports::invokeGenerateFibreReport(talImage* image, QString imagePath, QString outputBase, int cladding,
                                         int fibreNumber)
{
    QMutexLocker locker(&m_requestLock);
    LocalReportData request = LocalReportData::from(image, imagePath, outputBase, dutTexts());
    // Cuts the counts down to one cladding before the number is set, so the single row left is
    // printed as fibreNumber. An index out of range leaves a table with headings only.
    request.keepOnly(cladding);
    request.firstFibre = fibreNumber;
    QMetaObject::invokeMethod(this, "slotGenerateReport", Qt::QueuedConnection,
                              Q_ARG(LocalReportData, request));
}

void cReports::invokeGenerateRavlinReport(RavlinAPI* api, QStringList lowMagImages,
                                          QStringList highMagImages, QString outputBase,
                                          QString templateName, QString logoPath,
                                          bool perFiber, int fiber)
{
    QMutexLocker locker(&m_requestLock);
    const InstrumentReportData request =
        InstrumentReportData::from(api, lowMagImages, highMagImages, outputBase, templateName,
                                   logoPath, perFiber, fiber, dutTexts());
    QMetaObject::invokeMethod(this, "slotGenerateRavlinReport", Qt::QueuedConnection,
                              Q_ARG(InstrumentReportData, request));
}

// Runs at once on the calling thread, without the request lock, and returns whether the file was
// written.
bool cReports::slotGenerateReport(talImage* image, QString imagePath, QString outputBase)
{
    return slotGenerateReport(LocalReportData::from(image, imagePath, outputBase, dutTexts()));
}

bool cReports::slotGenerateReport(LocalReportData request)
{
    qDebug() << "generateReport" << request.layerName << request.imagePath << request.outputBase;
    const QString path = outputPath(request.outputBase);
    if (refusedWithoutTemplate(path))
        return false;
    const QString page = localReportPage(QString::fromUtf8(m_template), request);
    if (writeReport(page, path))
        return true;
    qWarning() << "Report not written" << path;
    return false;
}

void cReports::slotGenerateRavlinReport(RavlinAPI* api, QStringList lowMagImages,
                                        QStringList highMagImages, QString outputBase,
                                        QString templateName, QString logoPath, bool perFiber,
                                        int fiber)
{
    slotGenerateRavlinReport(InstrumentReportData::from(api, lowMagImages, highMagImages,
                                                        outputBase, templateName, logoPath,
                                                        perFiber, fiber, dutTexts()));
}

// Emits sigReportPrinted once on every path: with the file's path on success, with an empty string
// on refusal or failure. A listener can therefore wait for it without a timeout for failed
// reports.
void cReports::slotGenerateRavlinReport(InstrumentReportData request)
{
    qDebug() << "generateRavlinReport ...";
    const bool pdf = outputMode() == 1;
    // The whole-test page is built without the template.
    if (request.perFiber && refusedWithoutTemplate(outputPath(request.outputBase))) {
        emit sigReportPrinted(QString());
        return;
    }
    const QString page = request.perFiber
        ? InstrumentReport::perFiberPage(QString::fromUtf8(m_template), request, pdf)
        : InstrumentReport::wholeTestPage(request, pdf);
    const QString path = outputPath(request.outputBase);
    if (writeReport(page, path)) {
        emit sigReportPrinted(path);
        return;
    }
    qWarning() << "Report not written" << path;
    emit sigReportPrinted(QString());
}

// Returns true only when the complete file is in place. For a PDF, the existing target is not
// touched until the new document has been printed and checked.
bool cReports::writeReport(const QString& html, const QString& path)
{
    // A folder where the report goes is a report that cannot be written (the
    // whole-file writer takes a folder's path for no file chosen).
    const QFileInfo target(path);
    if (target.isDir()) {
        zh::files::reportWriteFailure(path, QStringLiteral("a folder of that name is in the way"));
        return false;
    }
    if (outputMode() != 1)
        return saveWhole(path, html.toUtf8());

    // The printer writes a scratch file in the report's folder; the report
    // counts as written when that has content and replaces the target whole.
    if (!target.dir().exists()) {
        zh::files::reportWriteFailure(path, QStringLiteral("its folder does not exist"));
        return false;
    }
    // Created beside the target, with the X characters replaced by a unique part. The object
    // deletes the file when it goes out of scope, on the error returns as well.
    QTemporaryFile scratch(target.dir().filePath(QStringLiteral(".report-XXXXXX.pdf")));
    if (!scratch.open()) {
        zh::files::reportWriteFailure(path, scratch.errorString());
        return false;
    }
    // Opening was needed to create the file and fix its name; it is closed so that the printer can
    // write to it by that name.
    scratch.close();
    {
        // The inner block destroys the printer before the file is read, so that its output is
        // finished by then.
        QPrinter printer(QPrinter::HighResolution);
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(scratch.fileName());
        QTextDocument document;
        document.setHtml(html);
        document.print(&printer);
    }
    if (!scratch.open()) {
        zh::files::reportWriteFailure(path, scratch.errorString());
        return false;
    }
    const QByteArray bytes = scratch.readAll();
    scratch.close();
    if (!isWholePdf(bytes)) {
        zh::files::reportWriteFailure(path, QStringLiteral("the document could not be printed whole"));
        return false;
    }
    // Printing reports no error here, so the bytes are checked above and only then handed over to
    // replace the target.
    return saveWhole(path, bytes);
}
