#pragma once
// The upgrades folder of a test: emptied, then one small file per name.

#include "Globals.h"

#include <QDir>
#include <QFile>
#include <QStringList>

inline bool makeUpgradesFolder(const QStringList& names)
{
    QDir(g_upgradesDir).removeRecursively();
    if (!QDir().mkpath(g_upgradesDir))
        return false;
    for (const QString& name : names) {
        QFile f(g_upgradesDir + name);
        if (!f.open(QIODevice::WriteOnly) || f.write("firmware " + name.toUtf8()) <= 0)
            return false;
    }
    return true;
}
