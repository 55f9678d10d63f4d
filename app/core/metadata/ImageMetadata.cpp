#include "ImageMetadata.h"

#include "WholeFile.h"

#include <QDebug>
#include <QFile>

// Exiv2 0.27 still hands out std::auto_ptr.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>

#include <locale>
#include <mutex>
#include <sstream>

namespace {

const char* const kNamespace = "mJYR/";
const char* const kPrefix = "jyr";

QString intText(int value) { return QString::number(value); }

// The last piece of the identification after "R:" (the whole text without one).
QString controllerVersion(const QString& identification)
{
    return identification.split("R:").last();
}

// Line 6 of the camera information, after its last ':'; empty when the text
// is shorter.
QString cameraSerial(const QString& info)
{
    const QStringList lines = info.split('\n');
    if (lines.size() < 6)
        return QString();
    return lines.at(5).split(':').last();
}

std::string fileName(const QString& path) { return QFile::encodeName(path).toStdString(); }

void initialiseXmp()
{
    static std::once_flag once;
    std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

// Runs work with the namespace registered; a library error is logged under
// the operation's name and gives false. One work at a time: the library's
// namespace registry and its XMP toolkit are shared by every thread (an
// image is written off the GUI thread while that thread may read another).
template <typename Work>
bool guarded(const char* operation, const QString& path, Work work)
{
    static std::mutex lock;
    const std::lock_guard<std::mutex> held(lock);
    try {
        initialiseXmp();
        Exiv2::XmpProperties::registerNs(kNamespace, kPrefix);
        return work();
    } catch (const std::exception& e) { // Exiv2::AnyError derives from it
        qWarning() << operation << path << e.what();
    }
    return false;
}

// The encoded image original with the metadata that apply sets, in memory;
// empty when the library cannot use it.
template <typename Apply>
QByteArray withMetadata(const QByteArray& original, Apply apply)
{
    if (original.isEmpty())
        return QByteArray();
    auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(original.constData()),
                                           long(original.size()));
    if (image.get() == nullptr || !apply(*image))
        return QByteArray();
    image->writeMetadata();
    Exiv2::BasicIo& io = image->io();
    if (io.open() != 0)
        return QByteArray();
    const Exiv2::DataBuf data = io.read(long(io.size()));
    io.close();
    if (data.size_ <= 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(data.pData_), int(data.size_));
}

// Opens the image at path in memory, lets apply change its metadata and
// writes the file whole: the library itself would truncate the file before
// writing it again, which a full disk leaves empty.
template <typename Apply>
bool rewriteMetadata(const QString& path, Apply apply)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = withMetadata(file.readAll(), apply);
    file.close();
    return !bytes.isEmpty() && zh::files::writeFileWhole(path, bytes);
}

} // namespace

QString metadataFloatText(float value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << value;
    return QString::fromStdString(out.str());
}

QList<MetadataProperty> imageXmpProperties(const ImageAcquisition& a)
{
    QList<MetadataProperty> p;
    auto add = [&p](const char* name, const QString& value) {
        p.append({QStringLiteral("Xmp.jyr.") + QLatin1String(name), value});
    };
    add("version", "1.0");
    int exposure = a.lowExposure;
    int gain = a.lowGain;
    if (a.highMagnification) {
        exposure = a.snapshotRole == 1 ? a.secondExposure : a.highExposure;
        gain = a.snapshotRole == 1 ? a.secondGain : a.highGain;
    }
    add("ExposureTime", intText(exposure));
    add("Gain", intText(gain));
    add("Magnification", (a.highMagnification || a.instrumentTest) ? "HIGH" : "LOW");
    if (a.highMagnification) {
        add("axial", intText(a.axialLevel));
    } else if (!a.axialLightChecked) {
        add("axialCenter", intText(a.lightLevels[0]));
        add("axialInner", intText(a.lightLevels[2]));
        add("axialOuter", intText(a.lightLevels[4]));
    } else {
        add("ringNorth", intText(a.lightLevels[1]));
        add("ringEast", intText(a.lightLevels[3]));
        add("ringSouth", intText(a.lightLevels[5]));
        add("ringWest", intText(a.lightLevels[7]));
    }
    add("nmPerPixel", metadataFloatText(a.instrumentTest ? 550.0f : a.nmPerPixel));
    add("GUIVersion", a.guiVersion);
    add("IELibVersion", a.engineVersion);
    add("CameraLibVersion", a.cameraLibVersion);
    add("MotorLibVersion", a.motorLibVersion);
    add("FocusLibVersion", a.focusLibVersion);
    add("ServerSWVersion", controllerVersion(a.controllerIdentification));
    add("serialNumber", a.instrumentSerialNumber);
    add("partNumber", a.instrumentPartNumber);
    add("CameraTemperature", metadataFloatText(a.cameraTemperature));
    add("CameraSerialNumber", cameraSerial(a.cameraInfo));
    add("MotorX", metadataFloatText(a.motorX));
    add("MotorY", metadataFloatText(a.motorY));
    add("MotorZ", metadataFloatText(a.motorZ));
    add("DUTUser", a.customer);
    add("DUTSN", a.serialNumber);
    add("DUTPN", a.partNumber);
    // Split keeps empty parts, so an empty field still gives one (empty) name.
    const QStringList parts = a.connectorFiberPort.split('/');
    if (parts.size() >= 1)
        add("DUTFiberName", parts.at(0));
    if (parts.size() >= 2)
        add("DUTFiberNumber", parts.at(1));
    if (parts.size() == 3)
        add("DUTFiberPort", parts.at(2));
    add("StationName", a.station);
    add("Notes", a.notes);
    return p;
}

bool writeImageMetadata(const QString& path, const ImageAcquisition& acquisition)
{
    qDebug() << "writeImageEXIF" << path;
    return guarded("writeImageEXIF", path, [&] {
        // XMP packets are UTF-8: other bytes make the library drop the whole
        // packet (ASCII texts are the same either way).
        Exiv2::XmpData xmp;
        for (const MetadataProperty& property : imageXmpProperties(acquisition))
            xmp[property.first.toStdString()] = property.second.toUtf8().toStdString();
        Exiv2::ExifData exif;
        exif["Exif.Image.XResolution"] = int32_t(acquisition.frameWidth);
        exif["Exif.Image.YResolution"] = int32_t(acquisition.frameHeight);

        return rewriteMetadata(path, [&](Exiv2::Image& image) {
            image.setXmpData(xmp);
            image.setExifData(exif);
            return true;
        });
    });
}

ImageMetadataContents readImageMetadata(const QString& path)
{
    qDebug() << "readImageEXIF" << path;
    ImageMetadataContents contents;
    const bool read = guarded("readImageEXIF", path, [&] {
        auto image = Exiv2::ImageFactory::open(fileName(path));
        if (image.get() == nullptr)
            return false;
        image->readMetadata();
        contents.opened = true;
        const Exiv2::XmpData& xmp = image->xmpData();
        contents.hasXmp = !xmp.empty();
        if (!contents.hasXmp)
            qDebug().noquote() << path + ": No XMP data found in the file";
        for (const Exiv2::Xmpdatum& datum : xmp) {
            const QString key = QString::fromStdString(datum.key());
            const QString value = QString::fromStdString(datum.toString());
            contents.lines.append(key + " " + value);
            if (key == QLatin1String("Xmp.jyr.nmPerPixel")) {
                contents.hasScale = true;
                contents.nmPerPixel = value.toFloat();
            }
        }
        const Exiv2::ExifData& exif = image->exifData();
        contents.hasExif = !exif.empty();
        if (!contents.hasExif)
            qDebug().noquote() << path + ": No Exif data found in the file";
        for (const Exiv2::Exifdatum& datum : exif)
            contents.lines.append(QString::fromStdString(datum.key()) + " " +
                                  QString::fromStdString(datum.toString()));
        return true;
    });
    return read ? contents : ImageMetadataContents();
}

bool copyImageMetadata(const QString& source, const QString& target)
{
    qDebug() << "copyImageEXIF" << target;
    return guarded("copyImageEXIF", target, [&] {
        auto from = Exiv2::ImageFactory::open(fileName(source));
        if (from.get() == nullptr)
            return false;
        from->readMetadata();
        if (from->xmpData().empty())
            qDebug().noquote() << target + ": No XMP data found in the file";
        if (from->exifData().empty())
            qDebug().noquote() << target + ": No Exif data found in the file";
        return rewriteMetadata(target, [&](Exiv2::Image& to) {
            to.setXmpData(from->xmpData());
            to.setExifData(from->exifData());
            return true;
        });
    });
}

QByteArray withImageMetadataOf(const QString& source, const QByteArray& imageBytes)
{
    QByteArray result;
    guarded("copyImageEXIF", source, [&] {
        auto from = Exiv2::ImageFactory::open(fileName(source));
        if (from.get() == nullptr)
            return false;
        from->readMetadata();
        result = withMetadata(imageBytes, [&](Exiv2::Image& to) {
            to.setXmpData(from->xmpData());
            to.setExifData(from->exifData());
            return true;
        });
        return !result.isEmpty();
    });
    return result;
}

#pragma GCC diagnostic pop
