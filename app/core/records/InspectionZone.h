#pragma once
// One inspection zone: a ring of the end face with its verdicts and counts.
// In a profile DefectParticleCount and ScratchCount hold the zone's fail
// limits; in a result they hold what was counted.

#include <QColor>
#include <QMetaType>
#include <QString>

#include <cstdint>

class InspectionZone
{
public:
    // Empty name and an invalid colour; creators call setDefaults next.
    InspectionZone();
    void setDefaults();

    void setZoneName(QString value) { ZoneName = value; }
    void setColor(QColor value) { Color = value; }
    void setPasses(bool value) { Passes = value; }
    void setPassesDirt(bool value) { PassesDirt = value; }
    void setPassesChips(bool value) { PassesChips = value; }
    void setPassesDefects(bool value) { PassesDefects = value; }
    void setPassesScratches(bool value) { PassesScratches = value; }
    void setInnerDiameterUM(double value) { InnerDiameterUM = value; }
    void setOuterDiameterUM(double value) { OuterDiameterUM = value; }
    void setDirtParticleCount(int32_t value) { DirtParticleCount = value; }
    void setDirtParticleAreaUM2(int32_t value) { DirtParticleAreaUM2 = value; }
    void setChipParticleCount(int32_t value) { ChipParticleCount = value; }
    void setChipParticleAreaUM2(int32_t value) { ChipParticleAreaUM2 = value; }
    void setScratchCount(int32_t value) { ScratchCount = value; }
    void setDefectParticleCount(int32_t value) { DefectParticleCount = value; }
    void setDefectParticleAreaUM2(int32_t value) { DefectParticleAreaUM2 = value; }

    QString ZoneName;
    QColor Color;
    bool Passes = true;
    bool PassesDirt = true;
    bool PassesChips = true;
    bool PassesDefects = true;
    bool PassesScratches = true;
    double InnerDiameterUM = 0.0;
    double OuterDiameterUM = 100.0;
    int32_t DirtParticleCount = 0;
    int32_t DirtParticleAreaUM2 = 0;
    int32_t ChipParticleCount = 0;
    int32_t ChipParticleAreaUM2 = 0;
    int32_t ScratchCount = 0;
    int32_t DefectParticleCount = 0;
    int32_t DefectParticleAreaUM2 = 0;
};

Q_DECLARE_METATYPE(InspectionZone)
