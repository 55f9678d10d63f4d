#pragma once
// The acquisition conditions that every saved image carries inside its file:
// the program's XMP properties (namespace "mJYR/", prefix "jyr") and two Exif
// tags with the camera frame size. Building the property set is plain data
// work; the file work goes through Exiv2. Nothing here needs a widget: the
// main window gathers the values and shows what is read back.

#include <QList>
#include <QPair>
#include <QByteArray>
#include <QString>
#include <QStringList>

// What the main window knows about one capture when it writes the metadata.
struct ImageAcquisition
{
    bool highMagnification = true;  // the motor worker's magnification is 0
    bool instrumentTest = false;    // a companion-instrument test is under way
    bool axialLightChecked = false; // the "Axial Light" button
    int snapshotRole = 2;           // 1: second exposure of a two-exposure capture

    int highExposure = 0;
    int highGain = 0;
    int secondExposure = 0;
    int secondGain = 0;
    int lowExposure = 0;
    int lowGain = 0;
    int axialLevel = 0;             // high-magnification axial light
    int lightLevels[8] = {0, 0, 0, 0, 0, 0, 0, 0}; // channels 0 to 7

    float nmPerPixel = 0.0f;        // the current image's scale
    QString guiVersion;
    QString engineVersion;
    QString cameraLibVersion;
    QString motorLibVersion;
    QString focusLibVersion;
    QString controllerIdentification; // the motion controller's text, "... R:<version>"
    QString instrumentSerialNumber;
    QString instrumentPartNumber;
    float cameraTemperature = 0.0f;
    QString cameraInfo;             // the camera library's information text
    float motorX = 0.0f;
    float motorY = 0.0f;
    float motorZ = 0.0f;

    QString customer;
    QString serialNumber;
    QString partNumber;
    QString connectorFiberPort;     // "Connector/Fiber/Port"
    QString station;
    QString notes;

    int frameWidth = 0;
    int frameHeight = 0;
};

using MetadataProperty = QPair<QString, QString>;

// The XMP properties in the order they are written: full key and value text.
QList<MetadataProperty> imageXmpProperties(const ImageAcquisition& acquisition);

// A float as a standard output stream writes it (6 significant digits, no
// trailing zeros), independent of the locale.
QString metadataFloatText(float value);

// Replaces the file's XMP and Exif data by the acquisition's set. False (and
// a log line with the library's text) when the file cannot be opened or
// written; the file is then left as it was.
bool writeImageMetadata(const QString& path, const ImageAcquisition& acquisition);

struct ImageMetadataContents
{
    bool opened = false;       // the file could be opened and its metadata read
    bool hasXmp = false;
    bool hasExif = false;
    QStringList lines;         // "key value": the XMP data in file order, then the Exif data
    bool hasScale = false;     // "Xmp.jyr.nmPerPixel" was present
    float nmPerPixel = 0.0f;
};

// Reads the file's metadata; logs a file without XMP or Exif data and
// library errors.
ImageMetadataContents readImageMetadata(const QString& path);

// Gives target the XMP and Exif data of source (an empty set replaces the
// target's as well). False, logged, when either file cannot be opened or the
// target cannot be written.
bool copyImageMetadata(const QString& source, const QString& target);

// The encoded image imageBytes with the XMP and Exif sets of the image file
// source, ready to be written whole; empty when either cannot be used.
QByteArray withImageMetadataOf(const QString& source, const QByteArray& imageBytes);
