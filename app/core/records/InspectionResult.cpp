/*
 * Holds the shared record of the image in work and the starting values a creator gives a new
 * record.
 */
#include "InspectionResult.h"
#include "RecordMetaTypes.h"

#include <QCoreApplication>

InspectionResult g_inspectionResult;

InspectionResult::InspectionResult() = default;

// Overwrites every field, the two texts included, so it has to run before the setters and not
// after them.
void InspectionResult::setDefaults()
{
    Version = "2.0";
    Magnification = "Low";
    XGlassPix = 320.0;
    YGlassPix = 240.0;
    XHoleUM = 0.0;
    YHoleUM = 0.0;
    HoleDiameterUM = 125.0;
    CoreSaturationPercent = 0.0;
    UMPerPixel = 1.0;
    CoreDiameterUM = 9.0;
    CladdingDiameterUM = 125.0;
    ScratchSensitivity = 0.5;
    CladdingDirtSensitivity = 0.5;
    CladdingChipSensitivity = 0.5;
    FerruleDirtSensitivity = 0.5;
    FindScratches = true;
    FindDarkScratches = false;
    MaximumScratches = 200;
}

// Whatever program can make this record can also send it through a queued
// connection.
Q_COREAPP_STARTUP_FUNCTION(registerRecordMetaTypes)
