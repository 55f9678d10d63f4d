/*
 * Runs image analysis on a worker and passes the features found to the main window. Callers first
 * store images, which become packed grey buffers, then queue an analysis with a snapshot of the
 * profile. The queued run searches for claddings, asks the window which ones it now holds, and
 * analyses those or the operator's selection one by one. Features come back through a static
 * callback during the engine calls; a thread-local pointer leads it to the running worker, which
 * copies each record and hands it over on the GUI thread. An abandon flag, tested between steps,
 * ends a run early.
 */
#include "IE_Thread.h"

#include "FeatureRecords.h"
#include "Globals.h"
#include "MainWindowServices.h"
#include "WholeFile.h"
#include "zhDriver.h"

#include <QDebug>
#include <QFileInfo>
#include <QMetaObject>
#include <QThread>

#include <cstring>
#include <exception>

namespace {

// The worker whose analysis runs on this thread; the engine's callback
// runs on the thread that called the engine.
thread_local IE_Thread* t_runningWorker = nullptr;

// Any value but 0 counts as a failed search, so this start value makes a search that could not run
// or threw end in the error message.
constexpr int kSearchNotRun = 2;
constexpr int kButtonsOk = 1;
constexpr int kButtonsNone = 3;
constexpr int kPngQuality = 75;

ZH_AnalysisSettings defaultSettings()
{
    // The braces zero every member first, so one not listed below starts at 0.
    ZH_AnalysisSettings s{};
    s.dirtSensitivity = 0.5f;
    s.chipSensitivity = 0.5f;
    s.ferruleSensitivity = 0.5f;
    s.scratchSensitivity = 0.5f;
    s.coreDiameterUm = 9.0f;
    s.claddingDiameterUm = 125.0f;
    s.outerZoneDiameterUm = 250.0f;
    s.zoneLimitUm = 999.0f;
    s.centerX = 0.0f;
    s.centerY = 0.0f;
    s.scratchDetection = 1;
    s.darkScratchDetection = 0;
    s.skipCladdingAnalysis = 0;
    s.skipFerruleAnalysis = 0;
    return s;
}

ZH_ArraySettings defaultArraySettings()
{
    ZH_ArraySettings a{};
    a.settings = defaultSettings();
    a.cols = 1;
    a.rows = 1;
    a.hSpacing = 0.0f;
    a.vSpacing = 0.0f;
    a.pinSize = 0.0f;
    return a;
}

bool sameId(const char* a, const char* b)
{
    // Compares the full fixed length, so bytes after a terminator count too.
    return std::memcmp(a, b, ZH_FEATURE_ID_LEN) == 0;
}

// Runs call on the GUI thread (the main window's) and waits for it.
template <typename Call>
void onGuiThread(QObject* target, Call call)
{
    // A blocking queued call to the current thread would wait for itself for ever, so the call is
    // made directly there.
    if (target->thread() == QThread::currentThread())
        call();
    else
        QMetaObject::invokeMethod(target, call, Qt::BlockingQueuedConnection);
}

} // namespace

IE_Thread::IE_Thread()
{
    // Stays false without a driver or when its start fails; the destructor relies on this to close
    // just what was opened.
    analyserOpen = g_driver && g_driver->initializeAnalyser();
    qDebug() << "IE_Thread" << analyserOpen;
    qDebug() << "ZHIE Version" << (g_driver ? g_driver->getAnalyserVersion() : "");

    if (g_mainWindow) {
        // The cast gives null when the window does not implement the interface. No signals are
        // then connected, requests carry no profile and records are not handed over.
        services_ = dynamic_cast<EngineWorkerServices*>(g_mainWindow);
        QObject* window = g_mainWindow->qObject();
        // The window is the context: the calls run queued on its thread and
        // end with it.
        if (EngineWorkerServices* s = services_) {
            connect(this, &IE_Thread::sigShowMessageBox, window,
                    [s](QString title, QString text, int buttons, bool busy) {
                        s->slotShowMessageBox(title, text, buttons, busy);
                    });
            connect(this, &IE_Thread::sigCloseMessageBox, window, [s] { s->slotCloseMessageBox(); });
            connect(this, &IE_Thread::sigAnalysisComplete, window, [s](bool ok) { s->slotAnalysisComplete(ok); });
            connect(this, &IE_Thread::sigAnalysisTimer, window, [s](int ms) { s->slotAnalysisTimer(ms); });
        }
    }
}

IE_Thread::~IE_Thread()
{
    freePixels(firstInput);
    freePixels(searchInput);
    if (analyserOpen) {
        qDebug() << "about to delete IE_Thread handle ..." << getIEHandle();
        g_driver->closeAnalyser();
        analyserOpen = false;
        qDebug() << "deleted IE_Thread handle ...";
    }
}

bool IE_Thread::invokeInitializeImage(const QImage& image, const QString& path, float scale)
{
    QMutexLocker lock(&mutex);
    firstImage = image;
    imagePath = path;
    nmPerPixel = scale;
    bool result = false;
    // A direct connection runs the slot on the caller's thread before returning, so result is
    // filled in and the buffers are ready for a later analysis.
    QMetaObject::invokeMethod(this, "initializeImage", Qt::DirectConnection, Q_RETURN_ARG(bool, result));
    return result;
}

void IE_Thread::invokeInitializeImage2(const QImage& image, const QString& path, float scale)
{
    QMutexLocker lock(&mutex);
    secondImage = image;
    imagePath = path;
    nmPerPixel = scale;
    QMetaObject::invokeMethod(this, "initializeImage2", Qt::DirectConnection);
}

void IE_Thread::invokeAnalyzeImage(ZH_FiberType type, ZH_MotorMagnification mag)
{
    QMutexLocker lock(&mutex);
    qDebug() << "invokeAnalyzeImage() ..." << int(type) << int(mag);
    Request request;
    // Started when the request is made, so the time reported at the end includes the wait in the
    // queue.
    request.requested.start();
    request.fiberType = type;
    request.magnification = mag;
    // The profile, layout and selection are copied now, on the calling thread. Changes made while
    // the request waits do not affect it.
    if (services_) {
        request.haveProfile = true;
        request.coreDiameter = services_->getCoreDiameter();
        request.claddingDiameter = services_->getCladdingDiameter();
        request.maxZoneDiameter = services_->getMaxZoneDiameter();
        request.dirt = services_->getDirtSensitivity();
        request.chip = services_->getChipSensitivity();
        request.ferrule = services_->getFerruleSensitivity();
        request.scratch = services_->getScratchSensitivity();
        request.findScratches = services_->isFindScratches();
        request.findDarkScratches = services_->isFindDarkScratches();
        request.layout = services_->multiFibreLayout();
        request.selected = services_->currentSelectedCladdings();
    }
    fiberType = type;
    magnification = mag;
    {
        // The queue has its own lock, held just for the enqueue, because analyzeImage takes
        // requests without holding mutex.
        std::lock_guard<std::mutex> queue(requestLock_);
        requests_.enqueue(request);
    }
    // One call is posted for each request, and each run takes one from the front, so requests are
    // served in the order they were made.
    const bool posted = QMetaObject::invokeMethod(this, "analyzeImage", Qt::QueuedConnection);
    qDebug() << "invokeMethod - analyzeImage" << posted;
}

void IE_Thread::invokeDeleteImage()
{
    QMutexLocker lock(&mutex);
    // Queued like the analyses, so those posted earlier run before the pixel buffers are freed.
    QMetaObject::invokeMethod(this, "deleteImage", Qt::QueuedConnection);
}

void* IE_Thread::getIEHandle() const
{
    return g_driver ? g_driver->engineHandle : nullptr;
}

void IE_Thread::abandon()
{
    // The flag is set before the engine is told to cancel, so a run whose engine call returns
    // early finds it set and stops without reporting a result.
    abandoned = true;
    if (g_driver)
        g_driver->cancelAnalysis();
}

bool IE_Thread::initializeImage()
{
    // The buffers go first because refill overwrites the data pointer without freeing what it
    // held.
    freePixels(firstInput);
    freePixels(searchInput);
    refill(firstInput, firstImage, nmPerPixel);
    bool result = false;
    // An existing file is kept and the result is false, yet both buffers are still filled below,
    // so false does not mean there is no image to analyse.
    if (QFileInfo::exists(imagePath))
        qWarning().noquote() << "initializeImage: not overwriting" << imagePath;
    else
        result = zh::files::saveImageWhole(firstImage, imagePath, "PNG", kPngQuality);
    // Until initializeImage2 supplies another image, the search works on a copy of the first one.
    secondImage = firstImage.copy();
    refill(searchInput, secondImage, nmPerPixel);
    return result;
}

void IE_Thread::initializeImage2()
{
    // Just the search buffer is replaced; the first image stays loaded for the analysis that takes
    // it as an argument.
    freePixels(searchInput);
    refill(searchInput, secondImage, nmPerPixel);
}

void IE_Thread::deleteImage()
{
    freePixels(firstInput);
    freePixels(searchInput);
}

void IE_Thread::analyzeImage()
{
    Request request;
    bool queued = false;
    {
        std::lock_guard<std::mutex> queue(requestLock_);
        if (!requests_.isEmpty()) {
            request = requests_.dequeue();
            queued = true;
        }
    }
    if (!queued) {
        // Run without invokeAnalyzeImage: the stored type and magnification,
        // the engine's default profile.
        request.fiberType = fiberType;
        request.magnification = magnification;
        request.requested.start();
    }
    // The request has already left the queue, so an abandoned worker drops it.
    if (abandoned)
        return;
    // The engine's callback carries no object, so this pointer must be set before the first engine
    // call. Clearing it afterwards makes a stray later callback on this thread do nothing.
    t_runningWorker = this;
    runAnalysis(request);
    t_runningWorker = nullptr;
    imageCladdings_.clear();
}

void IE_Thread::runAnalysis(Request& request)
{
    qDebug() << "analyzeImage (1)";
    analysisClock_.start();
    // Left empty during the search: a particle or scratch reported before the list is fetched
    // finds no parent and is dropped.
    imageCladdings_.clear();
    ZH_AnalysisSettings settings = defaultSettings();
    int type = request.fiberType;
    qDebug() << "fiberType" << type;
    qDebug() << "magnification" << int(request.magnification);

    int searchResult = kSearchNotRun;
    if (request.magnification == ZH_MAGNIFICATION_LOW) {
        ZH_ArraySettings array = defaultArraySettings();
        // A single fibre keeps the 1 by 1 default array. Without a profile the layout is still its
        // own default, 12 columns by 1 row.
        if (type != ZH_FiberSingle) {
            array.cols = request.layout.mpoColumns;
            array.rows = request.layout.mpoRows;
            array.hSpacing = request.layout.fiberHSpacingUM;
            array.vSpacing = request.layout.fiberVSpacingUM;
            array.pinSize = float(request.layout.pinDiameterUM);
        }
        qDebug() << "findCladdingLM callback cols" << array.cols << "rows" << array.rows << "hSpacing"
                 << array.hSpacing << "vSpacing" << array.vSpacing << "pin size" << array.pinSize;
        // Claddings reach the window through the callback while this call runs, so they are there
        // to be fetched once it returns.
        searchResult = guarded(searchResult, [&] {
            return g_driver->findCladdingsLM(&searchInput, type, &array, &IE_Thread::callbackFunc);
        });
    } else {
        qDebug() << "findCladdings callback ...";
        // This search gets the default settings; the request's profile is filled in later, for
        // each cladding.
        searchResult = guarded(searchResult, [&] {
            return g_driver->findCladdings(&searchInput, type, &settings, &IE_Thread::callbackFunc);
        });
    }
    const int found = g_driver ? g_driver->getFoundCladdingsNum() : 0;
    qDebug() << "Error code" << searchResult;
    qDebug() << "found cladding num" << found;
    if (abandoned)
        return;

    // The count must fit the chosen type: three claddings for a single fibre are refused, and so
    // is one for an array. A count of 0 with a successful search passes.
    if (searchResult != 0 || (type == ZH_FiberSingle && found > 1) || (type == ZH_FiberArray && found == 1)) {
        emit sigAnalysisComplete(false);
        emit sigShowMessageBox("Analyze", "Cannot analyze image with selected fiber type.", kButtonsOk, false);
        return;
    }
    emit sigShowMessageBox("Analyze", "Analyzing image please wait.", kButtonsNone, true);

    // The claddings the search put into the current image; the callback
    // matches particle and scratch parents against them.
    imageCladdings_ = fetchCurrentCladdings();
    // Claddings picked when the request was made take precedence; without any, everything fetched
    // from the window is analysed.
    const QList<ZH_Cladding> toAnalyse = request.selected.isEmpty() ? imageCladdings_ : request.selected;

    for (const ZH_Cladding& cladding : toAnalyse) {
        // Tested before each cladding, so an abandoned run ends after the engine call in progress.
        if (abandoned)
            return;
        settings.centerX = cladding.centerX;
        settings.centerY = cladding.centerY;
        fillFromProfile(settings, request);
        // This branch hands the engine the first image along with the settings; the other two pass
        // no image.
        if (type == ZH_FiberSingle && request.magnification == ZH_MAGNIFICATION_HIGH) {
            qDebug() << "analyseFiberHdr 10x callback ..." << settings.claddingDiameterUm;
            guarded(0, [&] {
                return g_driver->analyseFiberHdr(type, &settings, &firstInput, &IE_Thread::callbackFunc);
            });
        } else if (type == ZH_FiberSingle) {
            qDebug() << "analyseFiber 2x callback ...";
            guarded(0, [&] { return g_driver->analyseFiber(type, &settings, &IE_Thread::callbackFunc); });
        } else {
            qDebug() << "analyseFiber MPO callback ...";
            // The type follows the number to analyse: one cladding picked out of twelve is
            // analysed as a single fibre. That happens just with a one-entry list, so no later
            // pass of the loop sees the changed type.
            type = toAnalyse.size() == 1 ? ZH_FiberSingle : ZH_FiberArray;
            fiberType = ZH_FiberType(type);
            guarded(0, [&] { return g_driver->analyseFiber(type, &settings, &IE_Thread::callbackFunc); });
        }
    }
    if (abandoned)
        return;

    emit sigAnalysisComplete(true);
    emit sigAnalysisTimer(int(request.requested.elapsed()));
    qDebug() << "analyzeImage (2)";
}

void IE_Thread::fillFromProfile(ZH_AnalysisSettings& settings, const Request& request) const
{
    // Without a profile the defaults stay, such as a core of 9 and a cladding of 125 micrometres.
    if (!request.haveProfile)
        return;
    settings.coreDiameterUm = request.coreDiameter;
    settings.claddingDiameterUm = request.claddingDiameter;
    settings.dirtSensitivity = request.dirt;
    settings.chipSensitivity = request.chip;
    settings.ferruleSensitivity = request.ferrule;
    settings.scratchSensitivity = request.scratch;
    settings.scratchDetection = request.findScratches ? 1 : 0;
    settings.darkScratchDetection = request.findDarkScratches ? 1 : 0;
    settings.outerZoneDiameterUm = request.maxZoneDiameter;
}

QList<ZH_Cladding> IE_Thread::fetchCurrentCladdings()
{
    QList<ZH_Cladding> claddings;
    // Checking the flag first keeps an abandoned worker from starting a blocking wait on the GUI
    // thread.
    if (!services_ || abandoned)
        return claddings;
    // Capturing the local list by reference works because onGuiThread returns after the call has
    // finished.
    onGuiThread(g_mainWindow->qObject(), [&] { claddings = services_->currentCladdings(); });
    return claddings;
}

// Returns the engine call's result, or before when there is no driver or a standard exception is
// thrown. The exception is logged and goes no further, so one failed cladding does not stop the
// loop over the others.
template <typename Call>
int IE_Thread::guarded(int before, Call call)
{
    if (!g_driver)
        return before;
    try {
        return call();
    } catch (const std::exception& e) {
        qDebug().noquote() << QString("Exception thrown : ") + QString::fromLocal8Bit(e.what());
        return before;
    }
}

void IE_Thread::callbackFunc(ZH_FeatureHead** records, uint32_t count)
{
    if (t_runningWorker)
        t_runningWorker->takeRecords(records, count);
}

void IE_Thread::takeRecords(ZH_FeatureHead** records, uint32_t count)
{
    qDebug() << "callbackFunc()" << analysisClock_.elapsed() << "ms";
    if (!records || count == 0 || !records[0])
        return;
    qDebug() << "featureType" << records[0]->featureType << "total" << count;

    // The first record decides how the batch is handled. For a cladding, that record alone is
    // taken and the rest of the batch is not looked at.
    if (records[0]->featureType == ZH_FEATURE_CLADDING) {
        auto* cladding = new ZH_Cladding(freshCladding());
        *cladding = *reinterpret_cast<const ZH_Cladding*>(records[0]);
        // A true result means the receiver now owns the copy; on false it is still ours to delete.
        if (!handOver(cladding, &EngineWorkerServices::slotCladding))
            delete cladding;
        return;
    }

    const QList<ZH_Cladding> claddings = imageCladdings_;
    auto hasParent = [&](const char* parentId) {
        for (const ZH_Cladding& c : claddings)
            if (sameId(c.head.featureId, parentId))
                return true;
        return false;
    };
    for (uint32_t i = 0; i < count; ++i) {
        const ZH_FeatureHead* head = records[i];
        if (!head)
            continue;
        if (head->featureType == ZH_FEATURE_PARTICLE) {
            const auto* engine = reinterpret_cast<const ZH_Particle*>(head);
            auto* particle = new ZH_FullParticle;
            *particle->particle = *engine;
            // The engine's outline storage ends with this callback.
            particle->particle->points = nullptr;
            bool taken = false;
            // A particle whose parent is not among the fetched claddings is dropped and freed
            // below.
            if (hasParent(engine->head.parentId)) {
                // The outline is copied point by point from the engine's record, whose pointer is
                // still valid here; a null pointer gives an empty outline.
                for (int32_t p = 0; engine->points && p < engine->pointCount; ++p)
                    particle->points.append(engine->points[p]);
                taken = handOver(particle, &EngineWorkerServices::slotParticle);
            }
            if (!taken)
                delete particle;
        } else if (head->featureType == ZH_FEATURE_SCRATCH) {
            const auto* engine = reinterpret_cast<const ZH_Scratch*>(head);
            auto* scratch = new ZH_FullScratch;
            *scratch->scratch = *engine;
            // The parent test comes first, so an orphan is not handed over. Either failure leaves
            // the scratch here to be deleted.
            if (!hasParent(engine->head.parentId) || !handOver(scratch, &EngineWorkerServices::slotScratch))
                delete scratch;
        }
    }
}

// Returns true once the slot has run on the GUI thread and ownership has passed. False means that
// no call was made and the caller must free the record.
template <typename Record>
bool IE_Thread::handOver(Record* record, void (EngineWorkerServices::*slot)(Record*))
{
    if (abandoned || !g_mainWindow || !services_)
        return false;
    EngineWorkerServices* services = services_;
    onGuiThread(g_mainWindow->qObject(), [services, slot, record] { (services->*slot)(record); });
    return true;
}

void IE_Thread::freePixels(ZH_Image& input)
{
    delete[] input.data;
    // The null makes a second call harmless, since deleting a null pointer does nothing.
    input.data = nullptr;
}

// Any earlier buffer must be freed by the caller first.
void IE_Thread::refill(ZH_Image& input, const QImage& image, float scale)
{
    // The engine takes gap-free rows of 8-bit grey; a deeper image is
    // converted, and rows are copied one by one (an image's rows may be
    // padded).
    const QImage grey = image.depth() == 8 ? image : image.convertToFormat(QImage::Format_Grayscale8);
    input.width = grey.width();
    input.height = grey.height();
    input.bitsPerPixel = grey.isNull() ? 8 : grey.depth();
    input.nmPerPixel = scale;
    input.data = nullptr;
    // A null image leaves the sizes at 0 and no buffer.
    if (grey.isNull())
        return;
    // Both factors are widened before multiplying, so a large image does not overflow int.
    input.data = new uint8_t[size_t(input.width) * size_t(input.height)];
    // Rows are packed to the width: at 1001 pixels QImage pads a row to 1004 bytes, while here row
    // 2 starts at byte 2002.
    for (int y = 0; y < input.height; ++y)
        std::memcpy(input.data + size_t(y) * input.width, grey.constScanLine(y), size_t(input.width));
}
