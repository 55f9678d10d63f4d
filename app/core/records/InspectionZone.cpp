#include "InspectionZone.h"
#include "RecordMetaTypes.h"

#include <QCoreApplication>

InspectionZone::InspectionZone() = default;

void InspectionZone::setDefaults()
{
    ZoneName = "Zone 0";
    Color = QColor(Qt::cyan);
    Passes = true;
    PassesDirt = true;
    PassesChips = true;
    PassesDefects = true;
    PassesScratches = true;
    InnerDiameterUM = 0.0;
    OuterDiameterUM = 100.0;
    DirtParticleCount = 0;
    DirtParticleAreaUM2 = 0;
    ChipParticleCount = 0;
    ChipParticleAreaUM2 = 0;
    ScratchCount = 0;
    DefectParticleCount = 0;
    DefectParticleAreaUM2 = 0;
}

// Whatever program can make this record can also send it through a queued
// connection.
Q_COREAPP_STARTUP_FUNCTION(registerRecordMetaTypes)
