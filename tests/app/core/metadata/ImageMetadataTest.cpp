// The metadata set written into an image, read back by Debian's exiv2
// command-line tool (what other programs see) and by the program itself.

#include "ImageMetadata.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must be in the namespace
// of the Qt types. These macros open that namespace if Qt was built with one and expand to nothing
// otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
// Joins the entries on one line, so that a failed comparison of key lists can be read as a whole.
inline void PrintTo(const QStringList& list, std::ostream* out)
{
    *out << '[' << list.join(" | ").toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// Saves a small picture in the current directory and returns its absolute path. An earlier file of
// that name is overwritten, so metadata left by a previous run cannot reach the test. Its 8 x 6
// pixels differ from the sample's frame size, which shows where the Exif numbers come from.
QString writeTestImage(const QString& name)
{
    QImage image(8, 6, QImage::Format_Grayscale8);
    image.fill(100);
    const QString path = QDir::current().absoluteFilePath(name);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

// "key value" lines of the tool's print of one group ('X' XMP, 'E' Exif),
// in the file's order.
QStringList exiv2Lines(const QString& path, char group)
{
    QProcess tool;
    // The print flags are the group letter followed by k for key and v for value, for example
    // -PXkv. If the tool cannot be started, waitForFinished returns false and the list comes back
    // empty.
    tool.start("exiv2", {"-q", QString("-P%1kv").arg(group), path});
    EXPECT_TRUE(tool.waitForFinished(30000));
    QStringList lines;
    for (const QString& line : QString::fromUtf8(tool.readAllStandardOutput()).split('\n')) {
        // The tool pads its columns with spaces. simplified() reduces each run to one space, so
        // that the first space always separates key and value.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

// Keeps order and duplicates, so comparing with an expected list also checks the sequence in the
// file.
QStringList keysOf(const QStringList& lines)
{
    QStringList keys;
    for (const QString& line : lines)
        keys.append(line.section(' ', 0, 0));
    return keys;
}

// Returns the first match. Everything after the first space belongs to the value, so
// "Xmp.jyr.StationName Bench 4" gives "Bench 4". A key written with an empty text gives "", which
// differs from the marker for a missing key.
QString valueOf(const QStringList& lines, const QString& key)
{
    for (const QString& line : lines)
        if (line.section(' ', 0, 0) == key)
            return line.section(' ', 1);
    return QStringLiteral("<absent>");
}

// A filled acquisition whose exposures, gains and light levels differ from one another, so that a
// mixed-up field shows in the written text. Tests set magnification and light mode themselves
// where these matter.
ImageAcquisition sampleAcquisition()
{
    ImageAcquisition a;
    a.highExposure = 1200;
    a.highGain = 3;
    a.secondExposure = 4800;
    a.secondGain = 5;
    a.lowExposure = 700;
    a.lowGain = 2;
    a.axialLevel = 42;
    // Level i is 10 + i, so a written number names its index: 13 can only have come from
    // lightLevels[3].
    for (int i = 0; i < 8; ++i)
        a.lightLevels[i] = 10 + i;
    a.nmPerPixel = 450.0f;
    a.guiVersion = "3.2.1";
    a.engineVersion = "1.7.1.29";
    a.cameraLibVersion = "1.7.1.18";
    a.motorLibVersion = "1.7.1.17";
    a.focusLibVersion = "1.7.1.18";
    a.controllerIdentification = "PANGOLIX,BOARD R:2.4.0";
    a.instrumentSerialNumber = "SN-77";
    a.instrumentPartNumber = "PN-12";
    a.cameraTemperature = 41.5f;
    // The serial number is in the sixth line, after its label. The other lines only hold the
    // positions before it.
    a.cameraInfo = "Model\nVendor\nFirmware\nSensor\nInterface\nSerial: CAM123";
    a.motorX = 1.25f;
    a.motorY = -3.5f;
    a.motorZ = 120.0f;
    a.customer = "Acme";
    a.serialNumber = "DUT-SN";
    a.partNumber = "DUT-PN";
    a.connectorFiberPort = "MPO/7/B";
    a.station = "Bench 4";
    a.notes = "clean";
    a.frameWidth = 2448;
    a.frameHeight = 2048;
    return a;
}

// The keys that follow the light keys, in the order of the file. Number and port of the fibre are
// among them because the sample's connector text has three parts; other texts leave them out.
const QStringList kCommonTail = {
    "Xmp.jyr.nmPerPixel", "Xmp.jyr.GUIVersion", "Xmp.jyr.IELibVersion", "Xmp.jyr.CameraLibVersion",
    "Xmp.jyr.MotorLibVersion", "Xmp.jyr.FocusLibVersion", "Xmp.jyr.ServerSWVersion", "Xmp.jyr.serialNumber",
    "Xmp.jyr.partNumber", "Xmp.jyr.CameraTemperature", "Xmp.jyr.CameraSerialNumber", "Xmp.jyr.MotorX",
    "Xmp.jyr.MotorY", "Xmp.jyr.MotorZ", "Xmp.jyr.DUTUser", "Xmp.jyr.DUTSN", "Xmp.jyr.DUTPN",
    "Xmp.jyr.DUTFiberName", "Xmp.jyr.DUTFiberNumber", "Xmp.jyr.DUTFiberPort", "Xmp.jyr.StationName",
    "Xmp.jyr.Notes"};

// Four leading keys, then the light keys, then the 22 common ones. One light key makes 27 in all,
// three make 29 and four make 30.
QStringList expectedKeys(const QStringList& lightKeys)
{
    return QStringList{"Xmp.jyr.version", "Xmp.jyr.ExposureTime", "Xmp.jyr.Gain", "Xmp.jyr.Magnification"} +
           lightKeys + kCommonTail;
}

} // namespace

// One combination of the flags that select the key set, with the texts expected for it. The switch
// axialButton goes into axialLightChecked, and when it is on at low magnification the ring keys
// are written.
struct KeySetCase
{
    const char* name;
    bool high;
    bool axialButton;
    bool instrumentTest;
    int snapshotRole;
    QStringList lightKeys;
    const char* magnification;
    const char* exposure;
    const char* gain;
    const char* scale;
};

TEST(ImageMetadata, ExternalToolListsTheWrittenKeySetPerAcquisition)
{
    // High magnification writes a single light key, and role 1 takes the second exposure and gain.
    // Low magnification writes three axial or four ring keys. The instrument test is special:
    // exposure, gain and light keys are those of a low image, yet it states HIGH and a scale of
    // 550 instead of the acquisition's 450.
    const QList<KeySetCase> cases = {
        {"high", true, false, false, 2, {"Xmp.jyr.axial"}, "HIGH", "1200", "3", "450"},
        {"high second exposure", true, true, false, 1, {"Xmp.jyr.axial"}, "HIGH", "4800", "5", "450"},
        {"low axial", false, false, false, 2,
         {"Xmp.jyr.axialCenter", "Xmp.jyr.axialInner", "Xmp.jyr.axialOuter"}, "LOW", "700", "2", "450"},
        {"low ring", false, true, false, 2,
         {"Xmp.jyr.ringNorth", "Xmp.jyr.ringEast", "Xmp.jyr.ringSouth", "Xmp.jyr.ringWest"}, "LOW", "700", "2",
         "450"},
        {"client test", false, false, true, 2,
         {"Xmp.jyr.axialCenter", "Xmp.jyr.axialInner", "Xmp.jyr.axialOuter"}, "HIGH", "700", "2", "550"},
    };
    for (const KeySetCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImageAcquisition a = sampleAcquisition();
        a.highMagnification = c.high;
        a.axialLightChecked = c.axialButton;
        a.instrumentTest = c.instrumentTest;
        a.snapshotRole = c.snapshotRole;
        // Each case gets a file of its own, with spaces turned into underscores:
        // high_second_exposure.png.
        const QString path = writeTestImage(QString("%1.png").arg(c.name).replace(' ', '_'));
        ASSERT_TRUE(writeImageMetadata(path, a));

        const QStringList xmp = exiv2Lines(path, 'X');
        EXPECT_EQ(keysOf(xmp), expectedKeys(c.lightKeys));
        EXPECT_EQ(valueOf(xmp, "Xmp.jyr.Magnification"), c.magnification);
        EXPECT_EQ(valueOf(xmp, "Xmp.jyr.ExposureTime"), c.exposure);
        EXPECT_EQ(valueOf(xmp, "Xmp.jyr.Gain"), c.gain);
        EXPECT_EQ(valueOf(xmp, "Xmp.jyr.nmPerPixel"), c.scale);

        const QStringList exif = exiv2Lines(path, 'E');
        // The resolution tags carry the acquisition's frame size, not the 8 x 6 pixels of the
        // picture.
        EXPECT_EQ(exif, (QStringList{"Exif.Image.XResolution 2448", "Exif.Image.YResolution 2048"}));
    }
}

TEST(ImageMetadata, ValuesAreWrittenAsTheirTexts)
{
    ImageAcquisition a = sampleAcquisition();
    // Low magnification together with the checked light is the combination that writes the ring
    // keys tested below.
    a.highMagnification = false;
    a.axialLightChecked = true;
    const QString path = writeTestImage("values.png");
    ASSERT_TRUE(writeImageMetadata(path, a));
    const QStringList xmp = exiv2Lines(path, 'X');
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.version"), "1.0");
    // The four directions take the odd entries of lightLevels, 1, 3, 5 and 7, hence 11, 13, 15 and
    // 17.
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.ringNorth"), "11");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.ringEast"), "13");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.ringSouth"), "15");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.ringWest"), "17");
    // Only the part after "R:" of the controller's identification is written.
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.ServerSWVersion"), "2.4.0");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.CameraTemperature"), "41.5");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.CameraSerialNumber"), "CAM123");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.MotorY"), "-3.5");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.MotorZ"), "120");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.DUTFiberPort"), "B");
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.StationName"), "Bench 4");
}

TEST(ImageMetadata, NonAsciiTextsSurviveTheRoundTrip)
{
    ImageAcquisition a = sampleAcquisition();
    a.station = QString::fromUtf8("Prüfplatz Süd");
    a.notes = QString::fromUtf8("Kratzer über Kern");
    const QString path = writeTestImage("umlaut.png");
    ASSERT_TRUE(writeImageMetadata(path, a));
    const ImageMetadataContents read = readImageMetadata(path);
    // The reader returns "key value" lines, so this checks the text together with the key it was
    // stored under.
    EXPECT_TRUE(read.lines.contains(QString::fromUtf8("Xmp.jyr.StationName Prüfplatz Süd")));
    EXPECT_TRUE(read.lines.contains(QString::fromUtf8("Xmp.jyr.Notes Kratzer über Kern")));
}

TEST(ImageMetadata, ConnectorFieldAndCameraInfoDecideTheirKeys)
{
    struct Case
    {
        const char* field;
        QString name, number, port; // "<absent>" when not written
    };
    const QString absent = "<absent>";
    // The port is written only for exactly three parts: with four, as in A/B/C/D, it is left out
    // although a third part exists. The name is written in each case, even when it is empty, and
    // the number needs at least a second part.
    const QList<Case> cases = {
        {"MPO/7", "MPO", "7", absent},
        {"A/B/C/D", "A", "B", absent},
        {"LC/2/P1", "LC", "2", "P1"},
        {"", "", absent, absent},
        {"SC", "SC", absent, absent},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ImageAcquisition a = sampleAcquisition();
        a.connectorFiberPort = c.field;
        // Asks the property list directly, without writing a file, so a missing key and an empty
        // text can be told apart.
        auto value = [&](const QString& key) {
            for (const MetadataProperty& p : imageXmpProperties(a))
                if (p.first == key)
                    return p.second;
            return absent;
        };
        EXPECT_EQ(value("Xmp.jyr.DUTFiberName"), c.name);
        EXPECT_EQ(value("Xmp.jyr.DUTFiberNumber"), c.number);
        EXPECT_EQ(value("Xmp.jyr.DUTFiberPort"), c.port);
    }

    ImageAcquisition a = sampleAcquisition();
    // Five lines leave no sixth one to take the serial number from. The key is still written, with
    // an empty text.
    a.cameraInfo = "one\ntwo\nthree\nfour\nfive";
    a.controllerIdentification = "no version marker";
    QString serial = absent, server = absent;
    for (const MetadataProperty& p : imageXmpProperties(a)) {
        if (p.first == "Xmp.jyr.CameraSerialNumber")
            serial = p.second;
        if (p.first == "Xmp.jyr.ServerSWVersion")
            server = p.second;
    }
    EXPECT_EQ(serial, "");
    // Without "R:" there is nothing to cut off, and the whole identification is written.
    EXPECT_EQ(server, "no version marker");
}

// Six significant digits without trailing zeros, as a C++ stream prints by default. 123.456789 is
// rounded to 123.457, and 1234567 has seven digits before the point and so switches to the
// exponent form.
TEST(ImageMetadata, FloatsAreWrittenLikeAStream)
{
    EXPECT_EQ(metadataFloatText(450.0f), "450");
    EXPECT_EQ(metadataFloatText(2250.0f), "2250");
    EXPECT_EQ(metadataFloatText(0.5f), "0.5");
    EXPECT_EQ(metadataFloatText(123.456789f), "123.457");
    EXPECT_EQ(metadataFloatText(1234567.0f), "1.23457e+06");
}

TEST(ImageMetadata, ReadingBackListsXmpThenExifAndTheScale)
{
    ImageAcquisition a = sampleAcquisition();
    a.nmPerPixel = 2250.0f;
    a.highMagnification = false;
    const QString path = writeTestImage("readback.png");
    ASSERT_TRUE(writeImageMetadata(path, a));

    const ImageMetadataContents read = readImageMetadata(path);
    EXPECT_TRUE(read.opened);
    EXPECT_TRUE(read.hasXmp);
    EXPECT_TRUE(read.hasExif);
    ASSERT_TRUE(read.hasScale);
    EXPECT_FLOAT_EQ(read.nmPerPixel, 2250.0f);
    int xmpLines = 0;
    // Counts the leading XMP lines. The remainder is then compared as a whole, so an XMP line
    // after an Exif line would fail the test.
    while (xmpLines < read.lines.size() && read.lines.at(xmpLines).startsWith("Xmp.jyr."))
        ++xmpLines;
    EXPECT_LE(xmpLines, 34);
    // The three names are placeholders; only their number matters, 4 + 3 + 22 = 29.
    EXPECT_EQ(xmpLines, expectedKeys({"a", "b", "c"}).size());
    EXPECT_EQ(read.lines.mid(xmpLines),
              (QStringList{"Exif.Image.XResolution 2448", "Exif.Image.YResolution 2048"}));
    EXPECT_EQ(read.lines.first(), "Xmp.jyr.version 1.0");
}

// A readable picture without metadata counts as opened with nothing found, which callers can tell
// from a file that could not be opened.
TEST(ImageMetadata, AFileWithoutMetadataReadsAsEmpty)
{
    const QString path = writeTestImage("plain.png");
    const ImageMetadataContents read = readImageMetadata(path);
    EXPECT_TRUE(read.opened);
    EXPECT_FALSE(read.hasXmp);
    EXPECT_FALSE(read.hasExif);
    EXPECT_FALSE(read.hasScale);
    EXPECT_TRUE(read.lines.isEmpty());
}

// The first write leaves four ring keys, the second needs only the single axial key. Merging the
// sets would keep the ring keys and break the comparison.
TEST(ImageMetadata, WritingReplacesTheEarlierSet)
{
    ImageAcquisition a = sampleAcquisition();
    a.highMagnification = false;
    a.axialLightChecked = true;
    const QString path = writeTestImage("rewrite.png");
    ASSERT_TRUE(writeImageMetadata(path, a));
    a.highMagnification = true;
    a.station = "Bench 9";
    ASSERT_TRUE(writeImageMetadata(path, a));
    const QStringList xmp = exiv2Lines(path, 'X');
    EXPECT_EQ(keysOf(xmp), expectedKeys({"Xmp.jyr.axial"}));
    EXPECT_EQ(valueOf(xmp, "Xmp.jyr.StationName"), "Bench 9");
}

TEST(ImageMetadata, FilesThatCannotBeUsedAreReportedAndLeftAlone)
{
    const ImageAcquisition a = sampleAcquisition();
    EXPECT_FALSE(writeImageMetadata(QDir::current().absoluteFilePath("missing.png"), a));
    EXPECT_FALSE(QFile::exists("missing.png"));

    QFile text("notes.png");
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image at all");
    // Closing flushes the text to disk before the writer looks at the file.
    text.close();
    EXPECT_FALSE(writeImageMetadata(text.fileName(), a));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    // The name ends in .png, but the content is no image. The refusal must leave each byte as it
    // was.
    EXPECT_EQ(text.readAll(), QByteArray("not an image at all"));
    text.close();

    const ImageMetadataContents read = readImageMetadata("missing.png");
    EXPECT_FALSE(read.opened);
    EXPECT_FALSE(read.hasXmp);
    EXPECT_FALSE(copyImageMetadata("missing.png", writeTestImage("target.png")));
}

TEST(ImageMetadata, CopyGivesTheTargetTheSourceSets)
{
    const QString source = writeTestImage("source.png");
    ASSERT_TRUE(writeImageMetadata(source, sampleAcquisition()));
    QImage other(4, 4, QImage::Format_Grayscale8);
    other.fill(7);
    const QString target = QDir::current().absoluteFilePath("copy.jpg");
    ASSERT_TRUE(other.save(target, "JPG"));
    ASSERT_TRUE(copyImageMetadata(source, target));
    // The target has another format and size, so equal lists show that the set was carried over
    // whole and in order.
    EXPECT_EQ(exiv2Lines(target, 'X'), exiv2Lines(source, 'X'));
    const QStringList exif = exiv2Lines(target, 'E');
    EXPECT_TRUE(exif.contains("Exif.Image.XResolution 2448"));

    // An empty source set empties the target's as well.
    ASSERT_TRUE(copyImageMetadata(writeTestImage("empty.png"), target));
    // Copying replaces the target's set instead of adding to it: the keys copied a moment ago are
    // gone.
    EXPECT_TRUE(exiv2Lines(target, 'X').isEmpty());
}
