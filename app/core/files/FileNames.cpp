#include "FileNames.h"

#include <QDir>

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

} // namespace zh::files
