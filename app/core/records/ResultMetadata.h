#pragma once
// The metadata section that heads every result file.

#include <QString>

#include <cstdint>

class ResultMetadata
{
public:
    // Empty texts and zero numbers.
    ResultMetadata();

    void setVersion(QString value) { version = value; }
    void setMicroscopeName(QString value) { microscopeName = value; }
    void setImageName(QString value) { imageName = value; }
    void setImagePath(QString value) { imagePath = value; }
    void setCamera(QString value) { camera = value; }
    void setIec61300(QString value) { iec61300 = value; }
    void setComments(QString value) { comments = value; }
    void setFiberName(QString value) { fiberName = value; }
    void setLibName(QString value) { libName = value; }
    void setLibVersion(QString value) { libVersion = value; }
    void setMicroscopeType(int32_t value) { microscopeType = value; }
    void setImageWidth(int32_t value) { imageWidth = value; }
    void setImageHeight(int32_t value) { imageHeight = value; }
    void setFiberType(int32_t value) { fiberType = value; }
    void setNmPerPixel(double value) { nmPerPixel = value; }
    void setCoreDiameterUM(double value) { coreDiameterUM = value; }
    void setCladdingDiameterUM(double value) { claddingDiameterUM = value; }
    void setMaxZoneDiameterUM(double value) { maxZoneDiameterUM = value; }

    QString version;
    QString microscopeName;
    QString imageName;
    QString imagePath;
    QString camera;
    QString iec61300;
    QString comments;
    QString fiberName;
    QString libName;
    QString libVersion;
    int32_t microscopeType = 0;
    int32_t imageWidth = 0;
    int32_t imageHeight = 0;
    int32_t fiberType = 0;
    double nmPerPixel = 0.0;
    double coreDiameterUM = 0.0;
    double claddingDiameterUM = 0.0;
    double maxZoneDiameterUM = 0.0;
};

// The metadata of the image in work (GUI thread only); written field by
// field over the run and never reset as a whole.
extern ResultMetadata g_resultMetadata;
