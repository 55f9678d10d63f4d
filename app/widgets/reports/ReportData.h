#pragma once
// What one report request needs, copied on the thread that posts it, so that
// the report worker never reads the image record, the instrument model or the
// main window's form while their owners may change or delete them.

#include "CustomerDutFile.h"
#include "RavlinAPI.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

class talImage;

// The device-under-test fields and the notes, as the reports name them.
using DutTexts = CustomerDutFields;

// One zone of the local image's zone list with its fail limits.
struct LocalReportZone {
    QString name;
    double innerDiameterUM = 0;
    double outerDiameterUM = 0;
    int defectLimit = 0;
    int scratchLimit = 0;
};

// What is counted of one cladding in one zone.
struct LocalReportCount {
    int particles = 0;
    int scratches = 0;
    // The zone's verdicts for the cladding.
    bool particlesFail = false;
    bool scratchesFail = false;
};

// A local report: one analysed image.
struct LocalReportData {
    QString layerName;  // the file the image was loaded from
    QString imagePath;  // the saved picture of the view
    QString outputBase;
    QList<LocalReportZone> zones;
    QStringList claddingIds;  // in the image's cladding order
    // counts[c][z]: cladding c (claddingIds order) in zone z (zones order).
    QList<QList<LocalReportCount>> counts;
    DutTexts dut;
    // The connector's number of the first cladding listed (fields of view of
    // a multi-fibre connector after the first, or a report of one fibre).
    int firstFibre = 1;

    // Only the cladding at that index stays (none when it is out of range).
    void keepOnly(int index);

    // A null image gives a report without claddings and zones.
    static LocalReportData from(const talImage* image, const QString& imagePath,
                                const QString& outputBase, const DutTexts& dut);
};

// One end face of the instrument's last result.
struct InstrumentReportEndFace {
    QString status;
    QList<RavlinAPI::zoneDefinition> zones;
    int lowMagWidth = 0;
    int lowMagHeight = 0;
    int highMagWidth = 0;
    int highMagHeight = 0;

    // Status exactly "fail".
    bool isFail() const;
    // Status "ignored" or empty.
    bool isIgnored() const;
};

// A report of a companion-instrument test.
struct InstrumentReportData {
    QString tipPartNumber;
    QString connectorName;
    QString profileName;
    QString overallStatus;
    QString timestamp;
    QList<InstrumentReportEndFace> endFaces;
    QStringList lowMagImages;
    QStringList highMagImages;
    QString outputBase;
    QString templateName;
    QString logoPath;
    bool perFiber = false;
    int fiber = 0;
    DutTexts dut;

    // The model is read under its lock; a null model gives no end face.
    static InstrumentReportData from(const RavlinAPI* api, const QStringList& lowMagImages,
                                     const QStringList& highMagImages, const QString& outputBase,
                                     const QString& templateName, const QString& logoPath,
                                     bool perFiber, int fiber, const DutTexts& dut);
};

Q_DECLARE_METATYPE(LocalReportData)
Q_DECLARE_METATYPE(InstrumentReportData)
