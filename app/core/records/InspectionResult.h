/*
 * A plain value record: the texts, positions, scale, diameters, sensitivities and search switches
 * of one inspection. The setters store what they get without any range check, and the fields are
 * public, so code may read and write them directly. One shared instance serves the image in work,
 * while copies can travel through queued signals.
 */
#pragma once
// The parameters and measures of one inspection as a raw result carries them.

#include <QMetaType>
#include <QString>

#include <cstdint>

class InspectionResult
{
public:
    // Empty texts; creators call setDefaults next.
    InspectionResult();
    // Gives a reused record the same state as a new one that has been through this call.
    void setDefaults();

    void setVersion(QString value) { Version = value; }
    void setMagnification(QString value) { Magnification = value; }
    void setXGlassPix(double value) { XGlassPix = value; }
    void setYGlassPix(double value) { YGlassPix = value; }
    void setXHoleUM(double value) { XHoleUM = value; }
    void setYHoleUM(double value) { YHoleUM = value; }
    void setHoleDiameterUM(double value) { HoleDiameterUM = value; }
    void setCoreSaturationPercent(double value) { CoreSaturationPercent = value; }
    void setUMPerPixel(double value) { UMPerPixel = value; }
    void setCoreDiameterUM(double value) { CoreDiameterUM = value; }
    void setCladdingDiameterUM(double value) { CladdingDiameterUM = value; }
    void setScratchSensitivity(double value) { ScratchSensitivity = value; }
    void setCladdingDirtSensitivity(double value) { CladdingDirtSensitivity = value; }
    void setCladdingChipSensitivity(double value) { CladdingChipSensitivity = value; }
    void setFerruleDirtSensitivity(double value) { FerruleDirtSensitivity = value; }
    void setFindScratches(bool value) { FindScratches = value; }
    void setFindDarkScratches(bool value) { FindDarkScratches = value; }
    void setMaximumScratches(int32_t value) { MaximumScratches = value; }

    // The initialisers below repeat the numbers and switches of setDefaults, so change both
    // together; only these two texts differ until it is called.
    QString Version;
    QString Magnification;
    double XGlassPix = 320.0;
    double YGlassPix = 240.0;
    double XHoleUM = 0.0;
    double YHoleUM = 0.0;
    double HoleDiameterUM = 125.0;
    double CoreSaturationPercent = 0.0;
    double UMPerPixel = 1.0;
    double CoreDiameterUM = 9.0;
    double CladdingDiameterUM = 125.0;
    double ScratchSensitivity = 0.5;
    double CladdingDirtSensitivity = 0.5;
    double CladdingChipSensitivity = 0.5;
    double FerruleDirtSensitivity = 0.5;
    bool FindScratches = true;
    bool FindDarkScratches = false;
    int32_t MaximumScratches = 200;
};

// Needs the complete class with its public default and copy constructors, so it stands after the
// class and outside any namespace.
Q_DECLARE_METATYPE(InspectionResult)

// The parameters of the image in work (GUI thread only).
extern InspectionResult g_inspectionResult;
