// Safe file-name components, listings by name, and the whole-file writer
// that never leaves a half-written or missing settings file.

#include "FileNames.h"
#include "JsonSettingsFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

TEST(SafeFileNameComponent, KeepsNamesInsideTheirFolder)
{
    struct Case {
        QString in;
        QString out;
    };
    const Case cases[] = {
        {"", ""},
        {"PN7", "PN7"},
        {"a/b", "a_b"},
        {"a\\b", "a_b"},
        {"C:x", "C_x"},
        {"../x", "__x"},
        {"../../x", "____x"},
        {"...", "_."},
        {"....", "__"},
        {QString("a") + QChar('\n') + "b" + QChar('\t') + QChar(0x7f), "a_b__"},
        {"Serial 12.3-Ä", "Serial 12.3-Ä"},
    };
    for (const Case& c : cases) {
        const QString out = zh::files::safeFileNameComponent(c.in);
        EXPECT_EQ(out, c.out) << c.in.toStdString();
        EXPECT_FALSE(out.contains("..") || out.contains('/') || out.contains('\\'));
    }
    const QString longName = zh::files::safeFileNameComponent(QString(500, 'x'));
    EXPECT_EQ(longName.size(), zh::files::kMaxNameComponent);
}

TEST(ListFilesByName, SortsWithoutRegardToCaseAndSkipsFolders)
{
    QTemporaryDir dir;
    for (const char* name : {"simplex.json", "MPO.json", "b.txt", "Alpha.json", "alpha.JSON"})
        writeBytes(dir.filePath(name), "{}");
    QDir(dir.path()).mkdir("folder.json");
    EXPECT_EQ(zh::files::listFilesByName(dir.path(), {"*.json"}),
              (QStringList{"Alpha.json", "alpha.JSON", "MPO.json", "simplex.json"}));
    EXPECT_EQ(zh::files::listFilesByName(dir.path()),
              (QStringList{"Alpha.json", "alpha.JSON", "b.txt", "MPO.json", "simplex.json"}));
    EXPECT_TRUE(zh::files::listFilesByName(dir.filePath("none")).isEmpty());
}

// A set of result files takes the next free name when one of its files
// (of the whole image or of a fibre, any ending) is already there; other
// files that only begin like it (a snapshot's "_10x", "_2x") leave it free.
TEST(FreeStem, ResultFileSetsOfOneSecondNeverShareAName)
{
    struct Case {
        const char* name;
        QStringList present;
        const char* expected;
    };
    const Case cases[] = {
        {"empty folder", {}, "T_S"},
        {"snapshots only", {"T_S_10x.png", "T_S_2x.png", "T_S_2x_2.png", "T_Sx.xml"}, "T_S"},
        {"xml", {"T_S.xml"}, "T_S_2"},
        {"report picture only", {"T_S.png"}, "T_S_2"},
        {"fibre file only", {"T_S_fiber3.json"}, "T_S_2"},
        {"second taken too", {"T_S.json", "T_S_2.pdf", "T_S_2x.png"}, "T_S_3"},
        {"gap", {"T_S.xml", "T_S_3.xml"}, "T_S_2"},
    };
    for (const Case& c : cases) {
        QTemporaryDir dir;
        for (const QString& name : c.present)
            writeBytes(dir.filePath(name), "x");
        EXPECT_EQ(zh::files::freeStem(dir.filePath("T_S"), zh::files::resultFilesExist),
                  dir.filePath(c.expected))
            << c.name;
    }
    // A stem with wildcard characters is matched as it stands.
    QTemporaryDir dir;
    writeBytes(dir.filePath("T_[a].xml"), "x");
    writeBytes(dir.filePath("T_b.xml"), "x");
    EXPECT_EQ(zh::files::freeStem(dir.filePath("T_[a]"), zh::files::resultFilesExist), dir.filePath("T_[a]_2"));
    EXPECT_EQ(zh::files::freeStem(dir.filePath("T_*"), zh::files::resultFilesExist), dir.filePath("T_*"));
}

TEST(WriteFileWhole, FailedWriteKeepsTheOldFile)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("settings.json");
    writeBytes(path, "old");

    // A folder in the place of the file, a missing folder: refused.
    EXPECT_FALSE(zh::files::writeFileWhole(dir.path(), "new"));
    EXPECT_FALSE(zh::files::writeFileWhole(dir.filePath("none/settings.json"), "new"));

    // A write that fails on the way (a full disk, say).
    zh::files::setFileWriter([](const QString&, const QByteArray&) { return false; });
    EXPECT_FALSE(zh::files::writeJsonObject(path, QJsonObject{{"a", 1}}));
    zh::files::setFileWriter({});
    EXPECT_EQ(readBytes(path), "old");

    ASSERT_TRUE(zh::files::writeJsonObject(path, QJsonObject{{"b", "x"}, {"A", 1}}));
    EXPECT_EQ(readBytes(path), "{\n    \"A\": 1,\n    \"b\": \"x\"\n}\n");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.json"});
}

TEST(ReadJsonObject, MissingBrokenAndFolderReadEmpty)
{
    QTemporaryDir dir;
    bool opened = true;
    EXPECT_TRUE(zh::files::readJsonObject(dir.filePath("none.json"), &opened).isEmpty());
    EXPECT_FALSE(opened);
    EXPECT_TRUE(zh::files::readJsonObject(dir.path(), &opened).isEmpty());
    EXPECT_FALSE(opened);
    writeBytes(dir.filePath("broken.json"), "{ broken");
    EXPECT_TRUE(zh::files::readJsonObject(dir.filePath("broken.json"), &opened).isEmpty());
    EXPECT_TRUE(opened);
    writeBytes(dir.filePath("array.json"), "[1]");
    EXPECT_TRUE(zh::files::readJsonObject(dir.filePath("array.json"), &opened).isEmpty());
}

} // namespace
