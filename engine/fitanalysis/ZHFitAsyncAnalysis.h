// The asynchronous cladding analyser: each cladding is analysed on a crop
// around it by one of its worker threads, each with a fit analyser of its
// own. analyzeCladding hands one cladding to an idle worker; finishAnalysis
// waits for the workers and reports what they found on the caller's thread.
#pragma once
#include "Threading.h"
#include "WakeProcessor.h"
#include "ZHFiberAnalysis.h"

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

class ZHFitAnalysis;

// One worker thread's item and its events.
struct FitWorker {
    int32_t fibreType = ZH_FIBER_SINGLE;
    ZH_Cladding cladding{};       // in crop coordinates while the item runs
    ZH_AnalysisSettings settings{};
    int32_t cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0; // read in place from the image
    std::atomic<bool> stop{false};
    zh::platform::AutoResetEvent work{false};  // set by the dispatcher
    zh::platform::AutoResetEvent ready{true};  // set by the worker when idle
    zh::platform::WakeProcessor processor;     // steered by the dispatcher, released by the worker
};

class ZHFitAsyncAnalysis : public ZHFiberAnalysis {
public:
    static constexpr int kWorkers = 12;
    static constexpr int kWorkerPixels = 640 * 640;
    static constexpr int kHalfCropBound = 319; // a crop fits a worker's context

    // Starts the workers and returns once every one of them is registered
    // (a worker whose fit analyser cannot be made does not register).
    explicit ZHFitAsyncAnalysis(int workers = kWorkers);
    // Stops every worker and waits until it has ended.
    ~ZHFitAsyncAnalysis() override;

    int setImageData(const ZH_Image& image) override;
    int mergeHdr(const ZH_Image&, float, float, float) override { return ZH_ANALYSER_NOT_OFFERED; }
    int getInputImage(ZH_Image&) override { return ZH_ANALYSER_NOT_OFFERED; }
    int findHoles(int, const ZH_AnalysisSettings*, ResultList&, int) override { return ZH_ANALYSER_NOT_OFFERED; }
    int findHolesLM(int, const ZH_ArraySettings*, ResultList&, int) override { return ZH_ANALYSER_NOT_OFFERED; }
    int analyzeFerrule(int, const ZH_AnalysisSettings*, ResultList&) override { return ZH_ANALYSER_NOT_OFFERED; }
    // 0 when a worker took the cladding, 11 when there is no worker.
    int analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) override;
    int finishAnalysis() override;

    int registeredWorkers() const;

    // Where a worker cuts the crop of a cladding out of a width x height
    // image; false when nothing of it lies in the image.
    static bool cropRect(const ZH_Cladding& cladding, int32_t width, int32_t height, int32_t& x, int32_t& y,
                         int32_t& cropWidth, int32_t& cropHeight);

private:
    void workerMain();
    void runItem(FitWorker& worker, ZHFitAnalysis& analysis);
    // Reports the oldest record of the finished queue; false when empty.
    bool reportOldest();
    std::vector<zh::platform::Waitable*> readyEvents(std::vector<FitWorker*>* workers = nullptr) const;

    std::vector<uint8_t> m_image;
    int32_t m_width = 0;
    int32_t m_height = 0;
    float m_nmPerPixel = 0.0f;
    ResultList* m_currentList = nullptr;

    mutable std::mutex m_queueLock; // the finished queue and the workers list
    std::deque<ZH_FeatureHead*> m_finished;
    std::vector<std::unique_ptr<FitWorker>> m_workers;
    zh::platform::Semaphore m_results{0, 1000000};
    // Set by a worker each time it becomes idle after an item: the drain
    // looks at once whether all are idle instead of at the end of a wait.
    zh::platform::AutoResetEvent m_wentIdle{false};
    zh::platform::Semaphore m_started{0, 1000000}; // one release per worker that started or gave up
    std::vector<std::unique_ptr<zh::platform::Thread>> m_threads;
};
