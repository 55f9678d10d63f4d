/*
 * Converts the settings record to eleven lines of text and back. Position alone ties a line to its
 * field, so read and write have to keep the same order, and kLineCount has to cover the highest
 * index read uses.
 */
#include "ApplicationSettings.h"

#include "Globals.h"
#include "WholeFile.h"

#include <QByteArrayList>
#include <QFile>

namespace {

const char* const kFileName = "setting.conf";
constexpr int kLineCount = 11;

bool switchOf(const QByteArray& line)
{
    // Only the prefix counts and case matters: "true " is on, "True" and an empty line are off.
    return line.startsWith("true");
}

int indexOf(const QByteArray& line)
{
    bool ok = false;
    const int value = line.trimmed().toInt(&ok, 10);
    // " 7 " gives 7; "7a", an empty line or a number too large for int gives 0.
    return ok ? value : 0;
}

QByteArray switchText(bool on)
{
    return on ? "true" : "false";
}

} // namespace

namespace SettingsFile {

QString path()
{
    return g_settingsDir + kFileName;
}

std::optional<ApplicationSettings> read(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QByteArrayList lines = file.readAll().split('\n');
    // Texts are taken untrimmed below, so a carriage return left here would end up in the logo
    // path and colours.
    for (QByteArray& line : lines)
        if (line.endsWith('\r'))
            line.chop(1);
    // Makes lines[0] to lines[10] valid for short files. Padded fields lose the record's defaults:
    // generateReports becomes false, fontSizeIndex 0.
    while (lines.size() < kLineCount)
        lines.append(QByteArray());

    ApplicationSettings s;
    s.perFiberReport = switchOf(lines[0]);
    s.htmlReport = switchOf(lines[1]);
    s.templateIndex = indexOf(lines[2]);
    s.logoPath = QString::fromLatin1(lines[3]);
    s.defectOverlay = switchOf(lines[4]);
    s.generateReports = switchOf(lines[5]);
    s.clearImagesOnExit = switchOf(lines[6]);
    s.includeInspectionDetails = switchOf(lines[7]);
    s.crosshairColor = QString::fromLatin1(lines[8]);
    s.roiColor = QString::fromLatin1(lines[9]);
    s.fontSizeIndex = indexOf(lines[10]);
    return s;
}

bool write(const QString& fileName, const ApplicationSettings& s)
{
    const QByteArrayList lines = {
        switchText(s.perFiberReport),
        switchText(s.htmlReport),
        QByteArray::number(s.templateIndex),
        s.logoPath.toLatin1(),
        switchText(s.defectOverlay),
        switchText(s.generateReports),
        switchText(s.clearImagesOnExit),
        switchText(s.includeInspectionDetails),
        s.crosshairColor.toLatin1(),
        s.roiColor.toLatin1(),
        QByteArray::number(s.fontSizeIndex),
    };
    return zh::files::writeFileWhole(fileName, lines.join('\n'));
}

} // namespace SettingsFile
