#pragma once
// The camera streaming worker: opens the microscope camera with a handle of
// its own, runs a software-triggered stream on its thread and turns every
// frame into a picture for a live view, with the frame rate as text.
// The invoke wrappers post the work to the worker's thread; a stop request
// reaches a running frame loop at once through an atomic flag.

#include <QByteArray>
#include <QElapsedTimer>
#include <QImage>
#include <QMutex>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>

typedef struct Camera Camera;

class CC_Thread : public QObject
{
    Q_OBJECT
public:
    // Made on the GUI thread (its frame pictures are made there), then moved
    // to the worker's thread.
    CC_Thread();
    ~CC_Thread() override;

    void invokeInitializeCamera(const char* serial);
    void invokeStartCamera();
    void invokeStartStreaming();
    void invokeStopStreaming();
    void invokeUpdateImageDecimation(bool on);
    void invokeGetStreamImage();

    // The decimation switch of the main window, applied when the camera starts.
    void setDecimation(bool on) { decimationWanted = on; }
    Camera* handle() const { return cameraHandle; }

    // Milliseconds of a monotonic clock; tests replace it.
    std::function<qint64()> clock;

    // The frame-rate text: frames per elapsed second, 6 significant digits,
    // shortest form.
    static QString rateText(int frames, qint64 elapsedMs);

signals:
    // What the camera says when it starts, for the main window's
    // setCameraInfo, setExposureFields and setGainFields (apply true); a
    // receiver on the GUI thread gets them queued.
    void sigCameraInfo(QString vendor, QString model);
    void sigExposureFields(float exposure, bool applyToCamera);
    void sigGainFields(float gain, bool applyToCamera);
    void sigRefreshRate(QString fps);
    void sigFrameProcessed(QPixmap picture);
    void sigSnapShot(QImage image);

public slots:
    void InitializeCamera();
    void startCamera();
    void startStreaming();
    void stopStreaming();
    void updateImageDecimation(bool on);
    void getStreamImage();

private:
    void applyDecimation(bool on);
    void runFrameLoop();
    QImage frameImage() const;
    void publishFrame(const QImage& image);

    QMutex mutex;
    Camera* cameraHandle = nullptr;
    QByteArray cameraSerial;
    QByteArray frameBuffer;
    int frameWidth = 0;
    int frameHeight = 0;
    std::atomic<bool> stopRequested{false};
    qint64 rateStart = 0;
    int frameCount = 0;
    std::atomic<bool> decimationWanted{false};
    std::atomic<bool> picturePending{false};
    QObject* guiRelay = nullptr; // lives on the GUI thread, makes the pictures there
};
