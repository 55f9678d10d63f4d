#pragma once
// The image-engine worker of the local mode: lives on a thread of its own
// (main moves it there) and runs the end-face analysis through the driver.
// The main window hands it the captured image (and for a single fibre at
// high magnification a second exposure) and asks for an analysis; the
// engine's result callback copies every record and hands it to the main
// window's slotCladding, slotParticle or slotScratch on the GUI thread,
// waiting until the slot has taken it, so that all records precede
// sigAnalysisComplete.
//
// The worker never reads the main window's data from its own thread: the
// profile, the multi-fibre layout and the picked claddings are copied by
// invokeAnalyzeImage on the GUI thread and travel with the queued request,
// and the current image's claddings after the search are fetched as a copy
// by a blocking call into the GUI thread.

#include "DeviceEnums.h"
#include "EngineWorkerServices.h"
#include "ZHImageEngine.h"

#include <QElapsedTimer>
#include <QImage>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>

#include <atomic>
#include <mutex>

class IE_Thread : public QObject
{
    Q_OBJECT
public:
    // Opens the analyser through g_driver and connects the signals to the
    // main window's EngineWorkerServices (g_mainWindow). Runs on the GUI
    // thread.
    IE_Thread();
    // Frees the pixel buffers and closes the analyser when it was opened.
    ~IE_Thread() override;

    // Direct, on the caller's thread: keeps the image as the first exposure
    // and the search picture and saves it as PNG at path; false when a file
    // is there already (it is kept) or the picture could not be saved.
    bool invokeInitializeImage(const QImage& image, const QString& path, float nmPerPixel);
    // Direct: keeps the image as the search picture of the next analysis
    // (the first exposure stays the second-exposure argument).
    void invokeInitializeImage2(const QImage& image, const QString& path, float nmPerPixel);
    // Copies the main window's profile, layout and picked claddings and
    // queues the analysis of the current image.
    void invokeAnalyzeImage(ZH_FiberType fiberType, ZH_MotorMagnification magnification);
    // Queues the release of the pixel buffers.
    void invokeDeleteImage();
    // The engine handle, for logging.
    void* getIEHandle() const;

    // At exit, before main waits for the worker's thread (GUI thread; may be
    // called again): records are freed instead of handed over, the running
    // engine call is cancelled and queued analyses end at once.
    void abandon();
    bool isAbandoned() const { return abandoned.load(); }

    QImage firstImage;
    QImage secondImage;
    QString imagePath;
    std::atomic<ZH_FiberType> fiberType{ZH_FiberType(0)};
    std::atomic<ZH_MotorMagnification> magnification{ZH_MAGNIFICATION_LOW};
    QMutex mutex;
    bool analyserOpen = false;
    ZH_Image firstInput{};
    ZH_Image searchInput{};
    float nmPerPixel = 0.0f;

public slots:
    bool initializeImage();
    void initializeImage2();
    void deleteImage();
    void analyzeImage();

signals:
    void sigShowMessageBox(QString title, QString text, int buttons, bool showBusy);
    void sigCloseMessageBox();
    void sigAnalysisComplete(bool ok);
    void sigAnalysisTimer(int ms);

private:
    // One analysis request with the main window's values at the time it was
    // asked for.
    struct Request {
        ZH_FiberType fiberType = ZH_FiberType(0);
        ZH_MotorMagnification magnification = ZH_MAGNIFICATION_LOW;
        bool haveProfile = false;
        float coreDiameter = 0, claddingDiameter = 0, maxZoneDiameter = 0;
        float dirt = 0, chip = 0, ferrule = 0, scratch = 0;
        bool findScratches = false, findDarkScratches = false;
        MultiFibreLayout layout;
        QList<ZH_Cladding> selected;
        QElapsedTimer requested;
    };

    static void callbackFunc(ZH_FeatureHead** records, uint32_t count);
    void takeRecords(ZH_FeatureHead** records, uint32_t count);
    void runAnalysis(Request& request);
    void fillFromProfile(ZH_AnalysisSettings& settings, const Request& request) const;
    QList<ZH_Cladding> fetchCurrentCladdings();
    // Hands the record to the main window (on its thread, waiting until it
    // has taken it); false (the caller frees the record) when abandoned or
    // without a main window.
    template <typename Record>
    bool handOver(Record* record, void (EngineWorkerServices::*slot)(Record*));
    template <typename Call>
    int guarded(int before, Call call);

    static void refill(ZH_Image& input, const QImage& image, float nmPerPixel);
    static void freePixels(ZH_Image& input);

    EngineWorkerServices* services_ = nullptr;
    std::atomic<bool> abandoned{false};

    std::mutex requestLock_;
    QQueue<Request> requests_;

    // Worker thread only: the running analysis.
    QElapsedTimer analysisClock_;
    QList<ZH_Cladding> imageCladdings_;
};
