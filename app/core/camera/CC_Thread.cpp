/*
 * Runs the camera on a worker thread and delivers its frames as pictures. The invoke wrappers
 * queue slots on the object's thread; starting the camera or the stream then enters runFrameLoop,
 * which keeps that thread until the stop flag is set, so slots queued meanwhile wait.
 * InitializeCamera has to come first, because the other camera slots do nothing without a handle.
 * Each frame goes from the shared buffer through frameImage to publishFrame, and from there to the
 * GUI thread.
 */
#include "CC_Thread.h"

#include "ZHCameraControl.h"

#include <QCoreApplication>
#include <QDebug>
#include <QMetaObject>
#include <QTime>

CC_Thread::CC_Thread()
{
    // The lambda copies the started timer, so the clock counts from construction and outlives this
    // local variable.
    QElapsedTimer monotonic;
    monotonic.start();
    clock = [monotonic] { return monotonic.elapsed(); };
    // A picture (QPixmap) may only be made on the GUI thread: the frame loop
    // hands each frame to this relay, which makes the picture there and emits
    // the worker's signal from the GUI thread.
    guiRelay = new QObject;
    // Without an application object the relay stays on the constructing thread.
    if (QCoreApplication::instance())
        guiRelay->moveToThread(QCoreApplication::instance()->thread());
}

CC_Thread::~CC_Thread()
{
    stopRequested = true;
    // The relay belongs to the GUI thread, so its deletion is left to that thread's event loop.
    guiRelay->deleteLater();
}

void CC_Thread::invokeInitializeCamera(const char* serial)
{
    QMutexLocker lock(&mutex);
    cameraSerial = QByteArray(serial ? serial : "***");
    // The slot is looked up by its name as text: renaming a slot without changing this string
    // still compiles but fails at run time.
    QMetaObject::invokeMethod(this, "InitializeCamera", Qt::QueuedConnection);
}

void CC_Thread::invokeStartCamera()
{
    QMutexLocker lock(&mutex);
    QMetaObject::invokeMethod(this, "startCamera", Qt::QueuedConnection);
}

void CC_Thread::invokeStartStreaming()
{
    QMutexLocker lock(&mutex);
    QMetaObject::invokeMethod(this, "startStreaming", Qt::QueuedConnection);
}

void CC_Thread::invokeStopStreaming()
{
    QMutexLocker lock(&mutex);
    // The frame loop holds the worker's thread: the flag ends it at once, the
    // posted slot then stops the camera's stream.
    stopRequested = true;
    QMetaObject::invokeMethod(this, "stopStreaming", Qt::QueuedConnection);
}

void CC_Thread::invokeUpdateImageDecimation(bool on)
{
    QMutexLocker lock(&mutex);
    QMetaObject::invokeMethod(this, "updateImageDecimation", Qt::QueuedConnection, Q_ARG(bool, on));
}

void CC_Thread::invokeGetStreamImage()
{
    QMutexLocker lock(&mutex);
    QMetaObject::invokeMethod(this, "getStreamImage", Qt::QueuedConnection);
}

QString CC_Thread::rateText(int frames, qint64 elapsedMs)
{
    // Guards the division. As an example, 30 frames in 1200 ms are 30 / 1.2, shown as "25".
    if (elapsedMs <= 0)
        return QString();
    return QString::number(frames / (elapsedMs / 1000.0), 'g', 6);
}

void CC_Thread::InitializeCamera()
{
    cameraHandle = initializeCamera(cameraSerial.constData());
}

void CC_Thread::applyDecimation(bool on)
{
    qDebug() << "updateImageDecimation" << on;
    if (!cameraHandle)
        return;
    // The size is read after the decimation is set, since it can change with it. The buffer holds
    // one byte per pixel, so 640 by 480 needs 307200 bytes; size and buffer must change together,
    // or getImage could write past the end.
    setImageDecimation(cameraHandle, on ? 1 : 0);
    frameWidth = qMax(0, getImageWidth(cameraHandle));
    frameHeight = qMax(0, getImageHeight(cameraHandle));
    frameBuffer = QByteArray(frameWidth * frameHeight, char(48));
}

void CC_Thread::updateImageDecimation(bool on) { applyDecimation(on); }

// Brings the camera up and then stays in the frame loop until a stop is requested. The decimation
// is applied before the stream starts, so that the buffer fits the first frame.
void CC_Thread::startCamera()
{
    if (!cameraHandle)
        return;
    applyDecimation(decimationWanted);
    qDebug() << QTime::currentTime().toString("hh:mm:ss:zzz") << "getImageDecimation"
             << getImageDecimation(cameraHandle);
    const int code = startStream(cameraHandle, false, nullptr);
    qDebug() << "startStream code:" << code;
    if (code != 0)
        return;
    const QString info = QString::fromLatin1(getCameraInfo(cameraHandle));
    qDebug() << info;
    qDebug() << "Temp:" << getCameraTemperature(cameraHandle);
    qDebug() << "Camera Version:" << getCameraVersion();

    const QStringList lines = info.split('\n');
    // Takes the text after the first colon of a line, including a leading space. A missing line or
    // one without a colon gives an empty text, so a short camera reply is harmless here.
    auto afterColon = [&](int i) {
        if (i >= lines.size())
            return QString();
        const int colon = lines[i].indexOf(':');
        return colon < 0 ? QString() : lines[i].mid(colon + 1);
    };
    emit sigCameraInfo(afterColon(1), afterColon(2));
    const float exposure = getExposureTime(cameraHandle);
    emit sigExposureFields(exposure, true);
    setExposureTime(cameraHandle, exposure);
    const float gain = getGainDb(cameraHandle);
    emit sigGainFields(gain, true);
    setGainDb(cameraHandle, gain);
    stopRequested = false;
    frameCount = 0;
    rateStart = clock();
    runFrameLoop();
}

// Restarts the stream of a camera that is already initialised, keeping the present decimation and
// buffer if they still fit.
void CC_Thread::startStreaming()
{
    qDebug() << "startStreaming ...";
    if (!cameraHandle || startStream(cameraHandle, false, nullptr) != 0)
        return;
    qDebug() << "start tmrTimer";
    stopRequested = false;
    frameCount = 0;
    rateStart = clock();
    runFrameLoop();
}

QImage CC_Thread::frameImage() const
{
    // The line length is passed explicitly because QImage otherwise expects lines padded to 4
    // bytes: a width of 642 would be read as 644 and skew the picture. The image only borrows
    // frameBuffer, so the copy is needed before the next getImage overwrites it.
    QImage image(reinterpret_cast<const uchar*>(frameBuffer.constData()), frameWidth, frameHeight,
                 frameWidth, QImage::Format_Grayscale8);
    return image.copy();
}

void CC_Thread::publishFrame(const QImage& image)
{
    // A live view wants the newest frame: while the GUI thread has not yet
    // taken the last one, a new frame is not queued behind it (frames would
    // pile up without bound when the camera is faster than the display).
    if (picturePending.exchange(true))
        return;
    // The worker may be gone when the queued call runs; the guarded pointer is then null and the
    // frame is dropped.
    QPointer<CC_Thread> self(this);
    QMetaObject::invokeMethod(
        guiRelay,
        [self, image] {
            if (!self)
                return;
            // Cleared before the signal, so the worker can queue the next frame while receivers
            // handle this one.
            self->picturePending = false;
            emit self->sigFrameProcessed(QPixmap::fromImage(image));
        },
        Qt::QueuedConnection);
}

void CC_Thread::runFrameLoop()
{
    while (!stopRequested) {
        if (frameBuffer.size() < frameWidth * frameHeight || frameWidth <= 0 || frameHeight <= 0)
            applyDecimation(decimationWanted);
        if (frameWidth <= 0 || frameHeight <= 0)
            return; // the camera gives no size: nothing can be fetched
        if (getImage(cameraHandle, frameBuffer.data()) != 0)
            continue; // time-out: try again
        ++frameCount;
        const qint64 elapsed = clock() - rateStart;
        // A rate is sent after more than a second has passed, over the real elapsed time. Frames
        // that publishFrame drops count too, so the text shows the camera's rate and not the
        // display's.
        if (elapsed > 1000) {
            emit sigRefreshRate(rateText(frameCount, elapsed));
            rateStart = clock();
            frameCount = 0;
        }
        publishFrame(frameImage());
    }
}

void CC_Thread::stopStreaming()
{
    qDebug() << "stopStreaming ...";
    stopRequested = true;
    if (cameraHandle)
        stopStream(cameraHandle);
}

// Fetches a single frame and emits it as a QImage, which, unlike a QPixmap, may be used outside
// the GUI thread. It needs the size and buffer set by an earlier applyDecimation, and emits
// nothing if the fetch fails.
void CC_Thread::getStreamImage()
{
    qDebug() << "getStreamImage";
    if (!cameraHandle || frameWidth <= 0 || frameHeight <= 0)
        return;
    if (getImage(cameraHandle, frameBuffer.data()) == 0)
        emit sigSnapShot(frameImage());
}
