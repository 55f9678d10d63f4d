// Every kind of file the program writes whole, on a file system that is full:
// the write reports its failure, the older file keeps its bytes, no empty,
// cut-off or temporary file is left, and the failure reaches the listener
// with the file's path and the full disk.

#include "ApplicationSettings.h"
#include "CustomerDutFile.h"
#include "DeviceUnderTestSettings.h"
#include "ImageMetadata.h"
#include "InspectionProfile.h"
#include "JsonParser.h"
#include "WholeFile.h"
#include "XmlParser.h"

#include "SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QImage>

#include <functional>
#include <vector>

namespace {

// A file that cannot be opened reads as a marker, so a lost file does not compare equal to an
// empty one.
QByteArray bytesOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QImage face(int grey)
{
    QImage image(96, 64, QImage::Format_Grayscale8);
    image.fill(grey);
    return image;
}

// The "T1" entry is the one the XML and JSON writers replace with the version.
const QStringList kDut = {"Customer", "T1", "PN", "SN", "LC"};

// One kind of file: its name and a write of version 1 or 2 of its content.
struct FileKind {
    // Also the file's name in the small file system.
    const char* name;
    // True when the file was written whole; the two versions must differ in their bytes, or the
    // test could not tell an old file from a new one.
    std::function<bool(const QString& path, int version)> write;
};

std::vector<FileKind> fileKinds()
{
    return {
        {"setting.conf",
         [](const QString& path, int version) {
             ApplicationSettings s;
             s.generateReports = version == 1;
             s.logoPath = QString("logo-%1.png").arg(version);
             return SettingsFile::write(path, s);
         }},
        {"customerDUT.settings",
         [](const QString& path, int version) {
             CustomerDutFields f;
             f.customer = QString("Customer %1").arg(version);
             f.notes = "notes";
             return f.write(path);
         }},
        {"Simplex.json",
         [](const QString& path, int version) {
             DeviceUnderTestSettings s;
             s.exposureLowMag = 100 * version;
             return s.write(path, {1, 2, 3, 4, 5, 6, 7, version});
         }},
        {"Simplex-profile.json",
         [](const QString& path, int version) {
             InspectionProfile p;
             p.findScratches = version == 2;
             InspectionZone zone;
             zone.setDefaults();
             zone.setZoneName(QString("Zone %1").arg(version));
             p.zones << zone;
             return p.write(path);
         }},
        {"face.png.xml",
         [](const QString& path, int version) {
             XmlParser parser;
             parser.nmPerPixel = 450.0f * version;
             // Works on a copy of kDut: version 2 writes Customer, 2, PN, SN, LC.
             return parser.writeFile(path, {}, {}, {}, {}, QStringList(kDut).replaceInStrings("T1", QString::number(version)));
         }},
        {"face.png.json",
         [](const QString& path, int version) {
             JsonParser parser;
             return parser.writeFile(path, {}, {}, {}, {}, QStringList(kDut).replaceInStrings("T1", QString::number(version)));
         }},
        {"face.png",
         [](const QString& path, int version) {
             return zh::files::saveImageWhole(face(40 * version), path, "PNG");
         }},
        {"metadata.png",
         [](const QString& path, int version) {
             // Version 1 makes the picture and version 2 writes metadata into it, so version 2
             // needs the file to be there already.
             if (version == 1)
                 return zh::files::saveImageWhole(face(80), path, "PNG");
             ImageAcquisition a;
             a.station = "Station 2";
             a.frameWidth = 96;
             a.frameHeight = 64;
             return writeImageMetadata(path, a);
         }},
        {"report.html",
         [](const QString& path, int version) {
             return zh::files::writeFileWhole(path, QByteArray("<html>report ") + QByteArray::number(version));
         }},
    };
}

class DiskFull : public ::testing::Test
{
protected:
    // A failed mount ends the test here, as a fatal failure in SetUp keeps the test body from
    // running.
    void SetUp() override
    {
        ASSERT_TRUE(fs.mounted()) << "a small tmpfs is needed: " << fs.error().toStdString();
        zh::files::setWriteFailureListener(
            [this](const zh::files::WriteFailure& failure) { failures.push_back(failure); });
    }
    // The listener holds `this`, so it must go before the fixture does.
    void TearDown() override { zh::files::setWriteFailureListener({}); }

    SmallFileSystem fs;
    std::vector<zh::files::WriteFailure> failures;
};

} // namespace

// For each kind, version 1 is written with room to spare, then version 2 is tried on the full disk
// and again once space is back.
TEST_F(DiskFull, EveryFileKindKeepsItsOlderFileAndReportsTheFailure)
{
    for (const FileKind& kind : fileKinds()) {
        SCOPED_TRACE(kind.name);
        const QString path = fs.path(kind.name);
        // Removes the filler and any file of this kind, so version 1 starts as a new file.
        fs.empty();
        QFile::remove(path);
        ASSERT_TRUE(kind.write(path, 1));
        const QByteArray old = bytesOf(path);
        ASSERT_FALSE(old.isEmpty());

        failures.clear();
        // Filled only now, because the older file must already be in place when space runs out.
        fs.fill();
        EXPECT_FALSE(kind.write(path, 2));
        EXPECT_EQ(bytesOf(path), old);
        // The listing includes hidden files, so a temporary file left behind would show.
        EXPECT_EQ(fs.files(), QStringList{kind.name});
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].path, path);
        EXPECT_TRUE(failures[0].diskFull) << failures[0].reason.toStdString();

        // With room again the same write goes through.
        fs.empty();
        EXPECT_TRUE(kind.write(path, 2));
        // Shows that the versions really differ, so the comparison with the old bytes above means
        // something.
        EXPECT_NE(bytesOf(path), old);
        // The next kind expects to find only its own file in the listing.
        QFile::remove(path);
    }
}

TEST_F(DiskFull, ANewFileThatDoesNotFitLeavesNoFileAtAll)
{
    // One fill serves all kinds, since a refused write must leave nothing and so frees no space.
    fs.fill();
    for (const FileKind& kind : fileKinds()) {
        SCOPED_TRACE(kind.name);
        if (QString(kind.name) == "metadata.png")
            continue; // metadata needs an image to go into
        EXPECT_FALSE(kind.write(fs.path(kind.name), 1));
        EXPECT_EQ(fs.files(), QStringList());
    }
}

TEST_F(DiskFull, AContentLargerThanTheBufferFailsOnTheWay)
{
    const QString path = fs.path("large.bin");
    ASSERT_TRUE(zh::files::writeFileWhole(path, "old"));
    // 1 MiB cannot fit the 256 KiB file system, so the write fails without a filler.
    EXPECT_FALSE(zh::files::writeFileWhole(path, QByteArray(1024 * 1024, 'x')));
    EXPECT_EQ(bytesOf(path), "old");
    EXPECT_EQ(fs.files(), QStringList{"large.bin"});
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].diskFull);
}

TEST(WholeFileWriter, AProducerThatFailsWritesNothing)
{
    zh::files::setWriteFailureListener({});
    QTemporaryDir dir;
    const QString path = dir.filePath("state.txt");
    ASSERT_TRUE(zh::files::writeFileWhole(path, "old"));
    std::vector<zh::files::WriteFailure> failures;
    zh::files::setWriteFailureListener([&](const zh::files::WriteFailure& f) { failures.push_back(f); });
    // The producer has already written four bytes when it gives up; they must not reach the file.
    EXPECT_FALSE(zh::files::writeFileWhole(path, [](QIODevice& device) {
        device.write("half");
        return false;
    }));
    // The listener refers to the local vector, so it is taken off before that goes.
    zh::files::setWriteFailureListener({});
    EXPECT_EQ(bytesOf(path), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"state.txt"});
    ASSERT_EQ(failures.size(), 1u);
    // The failure is still reported, but not as a full disk.
    EXPECT_FALSE(failures[0].diskFull);
}
