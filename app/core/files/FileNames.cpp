/*
 * Derives file names from free text and checks them against what a folder holds. The functions
 * only compose and test names: nothing is created or reserved, so a free name stays free only
 * until another writer takes it.
 */
#include "FileNames.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zh::files {

QString safeFileNameComponent(const QString& text)
{
    QString name;
    name.reserve(text.size());
    for (const QChar c : text) {
        if (c == '/' || c == '\\' || c == ':' || c.category() == QChar::Other_Control)
            name.append('_');
        else
            name.append(c);
    }
    // Each pass puts in an underscore, so the loop ends: "..." becomes "_." and "...." becomes
    // "__".
    while (name.contains(".."))
        name.replace("..", "_");
    if (name.size() > kMaxNameComponent)
        name.truncate(kMaxNameComponent);
    return name;
}

QStringList listFilesByName(const QString& folder, const QStringList& nameFilters)
{
    QStringList names = QDir(folder).entryList(nameFilters, QDir::Files);
    // Names equal but for case keep one fixed order: by their exact text.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
    return names;
}

QString freeStem(const QString& stem, const std::function<bool(const QString& stem)>& taken)
{
    QString name = stem;
    // The number goes after the original stem, not the last try: with "a" and "a_2" taken, the
    // next try is "a_3".
    for (int n = 2; taken(name); ++n)
        name = QString("%1_%2").arg(stem).arg(n);
    return name;
}

QString freeFileName(const QString& stem, const QString& ending)
{
    return freeStem(stem, [&ending](const QString& name) { return QFileInfo::exists(name + ending); }) + ending;
}

bool resultFilesExist(const QString& stem)
{
    const QFileInfo info(stem);
    const QString name = info.fileName();
    if (name.isEmpty())
        return false;
    // Names are matched as they are, not as wildcard patterns: a stem may
    // hold "[" or "*".
    const QStringList names = QDir(info.path()).entryList(QDir::Files | QDir::Hidden);
    return std::any_of(names.begin(), names.end(), [&name](const QString& file) {
        if (!file.startsWith(name))
            return false;
        // For the stem "r1", "r1.xml" and "r1_fiber2.png" count, while "r10.xml" leaves "0.xml"
        // and does not.
        const QStringRef rest = file.midRef(name.size());
        return rest.startsWith('.') || rest.startsWith(QLatin1String("_fiber"));
    });
}

} // namespace zh::files
