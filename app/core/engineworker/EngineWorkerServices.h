#pragma once
// What the image-engine worker reads of the main window. The main window
// implements it beside MainWindowServices; every call runs on the GUI thread
// (the worker copies what it needs there and works on the copies).

#include "ZHImageEngine.h"

#include <QList>

// The multi-fibre layout of the connector under test, as the layout file
// gives it (the main window's defaults below).
struct MultiFibreLayout {
    int mpoColumns = 12;
    int mpoRows = 1;
    float fiberHSpacingUM = 0.0f;
    float fiberVSpacingUM = 250.0f;
    double pinDiameterUM = 700.0;
};

class EngineWorkerServices {
public:
    virtual ~EngineWorkerServices() = default;

    // The current profile (micrometres; sensitivities 0 to 1).
    virtual float getCoreDiameter() = 0;
    virtual float getCladdingDiameter() = 0;
    // Outer diameter of the profile's last zone (250.0 without zones).
    virtual float getMaxZoneDiameter() = 0;
    virtual float getDirtSensitivity() = 0;
    virtual float getChipSensitivity() = 0;
    virtual float getFerruleSensitivity() = 0;
    virtual float getScratchSensitivity() = 0;
    virtual bool isFindScratches() = 0;
    virtual bool isFindDarkScratches() = 0;

    virtual MultiFibreLayout multiFibreLayout() = 0;

    // Copies of the current image's claddings (reading order) and of the
    // claddings the operator picked; empty without a current image.
    virtual QList<ZH_Cladding> currentCladdings() = 0;
    virtual QList<ZH_Cladding> currentSelectedCladdings() = 0;
};
