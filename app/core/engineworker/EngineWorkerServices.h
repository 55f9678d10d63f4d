#pragma once
// What the image-engine worker reads of the main window and hands to it. The
// main window implements it beside MainWindowServices; every call runs on
// the GUI thread (the worker copies what it needs there and works on the
// copies, and waits there while a record is handed over).

#include "FeatureRecords.h"
#include "ZHImageEngine.h"

#include <QList>
#include <QString>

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

    // What the worker hands over, under the names of the main window's slots
    // that take it (those slots implement these). A record belongs to the
    // receiver from the call on.
    virtual void slotCladding(ZH_Cladding* cladding) = 0;
    virtual void slotParticle(ZH_FullParticle* particle) = 0;
    virtual void slotScratch(ZH_FullScratch* scratch) = 0;
    // The worker's signals arrive here (queued on the GUI thread).
    virtual bool slotShowMessageBox(QString title, QString text, int buttons, bool busy) = 0;
    virtual void slotCloseMessageBox() = 0;
    virtual void slotAnalysisComplete(bool ok) = 0;
    virtual void slotAnalysisTimer(int ms) = 0;
};
