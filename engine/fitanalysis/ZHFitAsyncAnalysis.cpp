#include "ZHFitAsyncAnalysis.h"

#include "FitAnalyse.h"
#include "EngineLastError.h"
#include "ZHFitAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>

using zh::platform::AutoResetEvent;
using zh::platform::Thread;
using zh::platform::Waitable;

namespace {
constexpr int64_t kWaitSliceMs = 50;
}

ZHFitAsyncAnalysis::ZHFitAsyncAnalysis(int workers)
{
    // Room for every worker up front: registering never allocates.
    m_threads.reserve(static_cast<size_t>(std::max(workers, 0)));
    m_workers.reserve(static_cast<size_t>(std::max(workers, 0)));
    int launched = 0;
    for (int i = 0; i < workers; ++i) {
        try {
            m_threads.push_back(std::make_unique<Thread>([this] { workerMain(); }));
            ++launched;
        } catch (const std::exception&) {
            break; // no more threads: run with those there are
        }
    }
    // Every worker registers (or gives up) before the analyser is used, so
    // that no cladding dispatched right after construction finds the
    // workers list still empty.
    for (int i = 0; i < launched; ++i)
        m_started.wait();
}

ZHFitAsyncAnalysis::~ZHFitAsyncAnalysis()
{
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        for (auto& w : m_workers) {
            w->stop.store(true);
            w->work.set();
        }
    }
    // A worker in the middle of an item ends after it; its record and the
    // image it reads must outlive it, so each is waited for to the end.
    for (auto& t : m_threads)
        t->join();
    for (ZH_FeatureHead* r : m_finished)
        zh::engine::freeRecord(r);
}

int ZHFitAsyncAnalysis::registeredWorkers() const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    return static_cast<int>(m_workers.size());
}

std::vector<Waitable*> ZHFitAsyncAnalysis::readyEvents(std::vector<FitWorker*>* workers) const
{
    std::lock_guard<std::mutex> lock(m_queueLock);
    std::vector<Waitable*> events;
    for (auto& w : m_workers) {
        events.push_back(&w->ready);
        if (workers)
            workers->push_back(w.get());
    }
    return events;
}

int ZHFitAsyncAnalysis::setImageData(const ZH_Image& image)
{
    m_image.clear();
    m_width = m_height = 0;
    if (!image.data || image.width <= 0 || image.height <= 0)
        return ZH_ANALYSER_BAD_ARGUMENT;
    try {
        m_image.assign(image.data, image.data + static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    } catch (const std::bad_alloc&) {
        return ZH_ANALYSER_BAD_ARGUMENT;
    }
    m_width = image.width;
    m_height = image.height;
    m_nmPerPixel = image.nmPerPixel;
    return ZH_ANALYSER_OK;
}

int ZHFitAsyncAnalysis::analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    // The sizes are checked at the image's scale; without an image the item
    // finds nothing to crop.
    const FitParams params = fitParamsFromSettings(*settings, fiberType, false);
    if (!(m_image.empty() ? fitParamsInRange(params) : fitParamsInRange(params, m_nmPerPixel)))
        return ZH_ANALYSER_BAD_ARGUMENT;
    ZH_Cladding item{};
    std::memset(item.head.parentId, ' ', ZH_FEATURE_ID_LEN);
    item.head.featureType = ZH_FEATURE_CLADDING;
    item.centerX = settings->centerX;
    item.centerY = settings->centerY;
    item.diameterPix = settings->claddingDiameterUm * 1000.0f / m_nmPerPixel;
    item.diameterUm = settings->claddingDiameterUm;
    if (const ZH_Cladding* listed = zh::engine::findParentCladding(settings->centerX, settings->centerY, list))
        std::memcpy(item.head.featureId, listed->head.featureId, ZH_FEATURE_ID_LEN);
    else
        zh::engine::makeFeatureId(item.head.featureId);
    m_currentList = &list;

    std::vector<FitWorker*> workers;
    const std::vector<Waitable*> ready = readyEvents(&workers);
    if (ready.empty())
        return ZH_ANALYSER_NO_WORKER;
    int idle;
    while ((idle = zh::platform::waitAny(ready, kWaitSliceMs)) == zh::platform::kWaitTimeout) {
    }
    FitWorker* w = workers[static_cast<size_t>(idle)];
    w->fibreType = fiberType;
    w->cladding = item;
    w->settings = *settings;
    // Each worker wakes on a processor of its own beside the dispatcher's
    // (left to the scheduler, workers woken after an idle spell pile up on
    // the few processors still awake and wait for each other).
    const int processor = w->processor.processorAfterCaller(idle);
    if (w->processor.steered() != processor)
        w->processor.steerTo(processor);
    w->work.set();
    return ZH_ANALYSER_OK;
}

void ZHFitAsyncAnalysis::workerMain()
{
    std::unique_ptr<FitWorker> own;
    std::unique_ptr<ZHFitAnalysis> analysis;
    try {
        own = std::make_unique<FitWorker>();
        analysis = std::make_unique<ZHFitAnalysis>(kWorkerPixels);
    } catch (const std::exception&) {
    }
    if (!own || !analysis || !analysis->valid()) {
        m_started.release();
        return;
    }
    FitWorker* w = own.get();
    w->processor.captureCurrentThread();
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        m_workers.push_back(std::move(own));
    }
    m_started.release();

    for (;;) {
        const bool item = w->work.wait(kWaitSliceMs);
        if (item)
            w->processor.release();
        if (w->stop.load())
            break;
        if (!item)
            continue;
        runItem(*w, *analysis);
        // Back where it was woken while it sleeps: the next dispatch finds
        // it there and need not steer it.
        w->processor.settleWhereWoken();
        w->ready.set();
        m_wentIdle.set();
    }
}

bool ZHFitAsyncAnalysis::cropRect(const ZH_Cladding& c, int32_t width, int32_t height, int32_t& x, int32_t& y,
                                  int32_t& cropWidth, int32_t& cropHeight)
{
    // The cladding's square, its half-size bounded so that the crop fits a
    // worker's context, cut at the image border.
    const float r = std::min(c.diameterPix, static_cast<float>(kHalfCropBound));
    const float left = std::max(c.centerX - r, 0.0f);
    const float top = std::max(c.centerY - r, 0.0f);
    // Written so that a NaN fails.
    if (!(r > 0.0f) || !(left < static_cast<float>(width)) || !(top < static_cast<float>(height)))
        return false;
    x = static_cast<int32_t>(left);
    y = static_cast<int32_t>(top);
    cropWidth = static_cast<int32_t>(std::min(2.0f * r, static_cast<float>(width - x)));
    cropHeight = static_cast<int32_t>(std::min(2.0f * r, static_cast<float>(height - y)));
    return cropWidth > 0 && cropHeight > 0;
}

void ZHFitAsyncAnalysis::runItem(FitWorker& w, ZHFitAnalysis& analysis)
{
    int failure = ZH_ANALYSER_OK;
    std::vector<ZH_FeatureHead*> found;
    try {
        ZH_Cladding& c = w.cladding;
        if (!cropRect(c, m_width, m_height, w.cropX, w.cropY, w.cropWidth, w.cropHeight)) {
            // Nothing of the cladding lies in the image (or there is none).
            zh::engine::noteError(ZH_ANALYSER_BAD_ARGUMENT);
            return;
        }
        // The crop goes straight from the image into the analyser's working
        // plane, no copy of it in between, and only where the cladding's
        // pass reads it.
        const ZH_Image whole{m_nmPerPixel, m_width, m_height, 8, m_image.data()};
        ZH_AnalysisSettings inCrop = w.settings;
        inCrop.centerX = c.centerX - static_cast<float>(w.cropX);
        inCrop.centerY = c.centerY - static_cast<float>(w.cropY);
        failure = analysis.setImageRegionFor(whole, w.cropX, w.cropY, w.cropWidth, w.cropHeight, w.fibreType, inCrop);
        if (failure == ZH_ANALYSER_OK) {
            // Each item is an image of its own: its defects start an empty
            // table. (No ferrule pass ever empties a worker's table, which
            // would otherwise fill over the claddings of a day and then
            // take no defect at all.)
            if (fitValid(analysis.context()))
                analysis.context()->defects->reset();
            c.centerX -= static_cast<float>(w.cropX);
            c.centerY -= static_cast<float>(w.cropY);
            w.settings.centerX = c.centerX;
            w.settings.centerY = c.centerY;
            ResultList local{&c.head};
            failure = analysis.analyzeCladding(w.fibreType, &w.settings, local);
            found.assign(local.begin() + 1, local.end());
        }
        if (failure != ZH_ANALYSER_OK) {
            for (ZH_FeatureHead* r : found)
                zh::engine::freeRecord(r);
            zh::engine::noteError(failure);
            return;
        }

        // Back to image coordinates, under this cladding.
        const float dx = static_cast<float>(w.cropX), dy = static_cast<float>(w.cropY);
        auto keep = std::partition(found.begin(), found.end(), [](ZH_FeatureHead* r) {
            return r->featureType == ZH_FEATURE_PARTICLE || r->featureType == ZH_FEATURE_SCRATCH;
        });
        for (auto it = keep; it != found.end(); ++it)
            zh::engine::freeRecord(*it);
        found.erase(keep, found.end());
        for (ZH_FeatureHead* r : found) {
            if (r->featureType == ZH_FEATURE_PARTICLE) {
                auto* p = reinterpret_cast<ZH_Particle*>(r);
                p->circleX += dx;
                p->circleY += dy;
                for (int i = 0; i < p->pointCount; ++i) {
                    p->points[i].x += w.cropX;
                    p->points[i].y += w.cropY;
                }
            } else {
                auto* s = reinterpret_cast<ZH_Scratch*>(r);
                s->beginX += dx;
                s->endX += dx;
                s->beginY += dy;
                s->endY += dy;
            }
            std::memcpy(r->parentId, c.head.featureId, ZH_FEATURE_ID_LEN);
        }
        {
            std::lock_guard<std::mutex> lock(m_queueLock);
            m_finished.insert(m_finished.end(), found.begin(), found.end());
        }
        // One count per record, added at once: the drain is woken once per
        // item, not once per record.
        const long queued = static_cast<long>(found.size());
        found.clear();
        if (queued > 0)
            m_results.release(queued);
    } catch (const std::exception&) {
        // The item is dropped; the worker becomes ready again.
        for (ZH_FeatureHead* r : found)
            zh::engine::freeRecord(r);
        zh::engine::noteError(ZH_ANALYSER_BAD_ARGUMENT);
    }
}

bool ZHFitAsyncAnalysis::reportOldest()
{
    ZH_FeatureHead* record = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_queueLock);
        if (m_finished.empty())
            return false;
        record = m_finished.front();
        m_finished.pop_front();
    }
    // The parent id is set already; the cancel answer is not looked at.
    if (m_currentList)
        report(record, *m_currentList, nullptr);
    else
        zh::engine::freeRecord(record);
    return true;
}

int ZHFitAsyncAnalysis::finishAnalysis()
{
    const std::vector<Waitable*> ready = readyEvents();
    const std::vector<Waitable*> arrivals{&m_results, &m_wentIdle};
    // Until every worker is idle (at once when nothing was dispatched), report
    // records as they arrive; a worker going idle, or none coming for a
    // while, is the moment to look again. A worker queues its records
    // before it becomes idle, so none is missed.
    while (!zh::platform::waitAll(ready, 0)) {
        while (zh::platform::waitAny(arrivals, kWaitSliceMs) == 0)
            reportOldest();
    }
    // The test took the idle workers' ready signals: give them back.
    for (Waitable* e : ready)
        static_cast<AutoResetEvent*>(e)->set();
    while (reportOldest()) {
    }
    while (m_results.wait(0)) {
    }
    return ZH_ANALYSER_OK;
}
