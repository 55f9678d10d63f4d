#pragma once
// A recording double of the main window for the engine worker: a QObject
// on the GUI thread with the calls the worker makes of the main window and
// the values it reads. Its current image takes the records handed over (a
// record arriving without a current image is deleted); every slot call is
// logged in order, with the thread it ran on.

#include "EngineWorkerServices.h"
#include "FeatureRecords.h"
#include "MainWindowServices.h"

#include <QList>
#include <QObject>
#include <QStringList>
#include <QThread>

#include <functional>
#include <memory>

struct RecordedImage {
    QList<ZH_Cladding*> claddings;
    QList<ZH_Cladding*> selected;
    QList<ZH_FullParticle*> particles;
    QList<ZH_FullScratch*> scratches;
    ~RecordedImage();
};

class RecordingMainWindow : public QObject, public MainWindowServices, public EngineWorkerServices {
    Q_OBJECT
public:
    RecordingMainWindow();
    ~RecordingMainWindow() override;

    QObject* qObject() override { return this; }
    void showStartupWin() override {}
    void setPcAddress(const QString&) override {}
    void startRestServer() override {}
    void startFerrydockLink() override {}
    void connectMicroscope() override {}
    void devicesStarting() override {}
    void devicesStarted() override {}

    float getCoreDiameter() override { return 50.0f; }
    float getCladdingDiameter() override { return 126.0f; }
    float getMaxZoneDiameter() override { return 240.0f; }
    float getDirtSensitivity() override { return 0.1f; }
    float getChipSensitivity() override { return 0.2f; }
    float getFerruleSensitivity() override { return 0.3f; }
    float getScratchSensitivity() override { return 0.4f; }
    bool isFindScratches() override { return false; }
    bool isFindDarkScratches() override { return true; }
    MultiFibreLayout multiFibreLayout() override { return layout; }
    QList<ZH_Cladding> currentCladdings() override;
    QList<ZH_Cladding> currentSelectedCladdings() override;

    // Deletes the current image and its records (the operator closing it).
    void closeCurrentImage();
    // Picks a copy of the current image's cladding i.
    void pick(int i);
    bool analysisDone() const { return log.contains("complete true") || log.contains("complete false"); }

    MultiFibreLayout layout;
    std::unique_ptr<RecordedImage> current = std::make_unique<RecordedImage>();
    QStringList log;
    QStringList messages;
    // Threads the slots ran on (all must be this object's).
    QList<QThread*> slotThreads;
    // Run inside slotParticle after the record was filed.
    std::function<void()> onParticle;

public slots:
    void slotCladding(ZH_Cladding* cladding) override;
    void slotParticle(ZH_FullParticle* particle) override;
    void slotScratch(ZH_FullScratch* scratch) override;
    bool slotShowMessageBox(QString title, QString text, int buttons, bool busy) override;
    void slotCloseMessageBox() override;
    void slotAnalysisComplete(bool ok) override;
    void slotAnalysisTimer(int ms) override;
};
