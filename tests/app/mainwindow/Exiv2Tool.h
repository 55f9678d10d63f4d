#pragma once
// The XMP of an image file as the exiv2 tool reads it: one "key value" line
// per entry, blanks simplified.

#include <QProcess>
#include <QString>
#include <QStringList>

inline QStringList exiv2Xmp(const QString& path)
{
    QProcess tool;
    tool.start("exiv2", {"-q", "-PXkv", path});
    tool.waitForFinished(30000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n'))
        if (!line.simplified().isEmpty())
            lines.append(line.simplified());
    return lines;
}
