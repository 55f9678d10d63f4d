/*
 * Drives a fibre inspection by passing images and settings to the analysers in its slots and
 * gathering their records in one list. The mode fields are slot numbers, so each step looks up its
 * analyser through them and copes with an empty slot. A find call loads the image, clears the list
 * and locates claddings; the analyse calls load no first image of their own and work on what that
 * find left. Within a call, codes from the steps mostly go to note() while the call itself returns
 * 0. Every analyse call drops the old defects first and flushes pending batches last.
 */
#include "ZHFiberInspector.h"

#include "EngineLastError.h"
#include "InspectorRefiner.h"
#include "PerfLog.h"
#include "ZHConfiguration.h"
#include "ZHFitAnalysis.h"
#include "ZHFitAsyncAnalysis.h"
#include "ZHMlLocNetwork.h"
#include "ZHMlSegNetwork.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <new>

using zh::engine::noteError;

// Returns null as long as no caller has passed create as true. The object is not deleted anywhere
// here, so the pointer stays valid across closeAnalyser() and later builds.
ZHFiberInspector* ZHFiberInspector::instance(bool create)
{
    static ZHFiberInspector* object = nullptr;
    if (!object && create)
        object = new ZHFiberInspector();
    return object;
}

void readLogFlags(ZHFiberInspector* handle, const ZHConfiguration& config)
{
    const std::string v = config.get("log", "flags");
    int flags = 0;
    // Each level sets a single bit and does not include the others: "info" gives 8 alone, while
    // "all" gives 8 + 4 + 2 + 1 = 15. Any other text leaves 0.
    if (v == "all")
        flags = 15;
    else if (v == "info")
        flags = 8;
    else if (v == "warning")
        flags = 4;
    else if (v == "error")
        flags = 2;
    else if (v == "panic")
        flags = 1;
    handle->logFlags = flags;
}

int ZHFiberInspector::initializeAnalyser() { return build(3); }

int ZHFiberInspector::initializeAnalyserForTests(int claddingModeOfBuild) { return build(claddingModeOfBuild); }

int ZHFiberInspector::build(int claddingModeOfBuild)
{
    {
        ZHConfiguration config;
        readLogFlags(this, config);
    }
    // The modes are set before anything is built and stay set if the build fails; a lookup through
    // them then gives null for a slot that was left empty.
    locMode = 4;
    claddingMode = claddingModeOfBuild;
    ferruleMode = 1;
    int rc = buildFitAnalyser(1, kFitPixels);
    if (rc == 0)
        rc = buildFitAnalyser(2, kFitRoiPixels);
    if (rc != 0)
        return rc;
    // An earlier build's cladding analysers go, whichever mode built them;
    // its workers end before the new ones start.
    m_analysers[3].reset();
    m_analysers[5].reset();
    if (claddingMode == 3) {
        try {
            m_analysers[3] = std::make_unique<ZHFitAsyncAnalysis>();
        } catch (const std::bad_alloc&) {
            return ZH_ANALYSER_BAD_ARGUMENT;
        }
    }
    if (locMode == 4) {
        // Loads both localisation models; a missing model is announced on
        // standard output and leaves the analyser without it.
        m_analysers[4].reset();
        try {
            // The refiner refers back to this object and finds slot 2 when it is called, so it
            // follows later rebuilds of that slot.
            m_analysers[4] = std::make_unique<ZHMlLocNetwork>(makeInspectorRefiner(*this));
        } catch (const std::exception&) {
            return ZH_ANALYSER_BAD_ARGUMENT;
        }
    }
    if (claddingMode == 5) {
        // Loads its model; a missing model is announced on standard output
        // and every analysis of the analyser then gives 7.
        try {
            m_analysers[5] = std::make_unique<ZHMlSegNetwork>();
        } catch (const std::exception&) {
            return ZH_ANALYSER_BAD_ARGUMENT;
        }
    }
    return ZH_ANALYSER_OK;
}

int ZHFiberInspector::buildFitAnalyser(int slot, int pixels)
{
    // An earlier build's analyser gives its memory back before the new one
    // takes its own.
    m_analysers[static_cast<size_t>(slot)].reset();
    std::unique_ptr<ZHFitAnalysis> fit;
    try {
        fit = std::make_unique<ZHFitAnalysis>(pixels);
    } catch (const std::bad_alloc& e) {
        std::cout << "Memory Allocation" << " is failed: " << e.what() << std::endl;
        return ZH_ANALYSER_BAD_ARGUMENT;
    }
    // A constructed analyser can still be unusable. It is tested before it enters the slot, so on
    // failure it is destroyed here and the slot stays empty.
    if (!fit->valid())
        return ZH_ANALYSER_BAD_ARGUMENT;
    m_analysers[static_cast<size_t>(slot)] = std::move(fit);
    return ZH_ANALYSER_OK;
}

void ZHFiberInspector::closeAnalyser()
{
    // Frees all records, so pointers that a client kept from callbacks or the list end here. The
    // modes keep their values, but lookups give null until the next build.
    PerfLog::instance().writeFile();
    clearResults();
    m_results.shrink_to_fit();
    for (auto& slot : m_analysers)
        slot.reset();
}

ZHFiberAnalysis* ZHFiberInspector::analyser(int slot) const
{
    // Modes start at 0, and slot 0 is never filled, so a call made before the first build gets
    // null here and ends with an error code.
    if (slot < 0 || slot >= kSlots)
        return nullptr;
    return m_analysers[static_cast<size_t>(slot)].get();
}

void ZHFiberInspector::setAnalyser(int slot, std::unique_ptr<ZHFiberAnalysis> a)
{
    // For slot 0 or one out of range the analyser passed in is not stored and is destroyed on
    // return.
    if (slot > 0 && slot < kSlots)
        m_analysers[static_cast<size_t>(slot)] = std::move(a);
}

void ZHFiberInspector::clearResults()
{
    // A record is in one of the two lists, never both, because dropEarlierResults moves it across;
    // so each is freed once.
    for (ZH_FeatureHead* r : m_results)
        zh::engine::freeRecord(r);
    for (ZH_FeatureHead* r : m_retired)
        zh::engine::freeRecord(r);
    m_results.clear();
    m_retired.clear();
}

void ZHFiberInspector::beginCall()
{
    zh::engine::beginCallErrors();
    // Lowers the flags that cancel() raised, so a cancel affects only the call already running,
    // not the next one.
    for (auto& a : m_analysers)
        if (a)
            a->setCancelled(false);
}

void ZHFiberInspector::note(int code) { noteError(code); }

void ZHFiberInspector::cancel()
{
    // Only raises flags and returns without waiting for the analysers to stop.
    for (auto& a : m_analysers)
        if (a)
            a->setCancelled(true);
}

int ZHFiberInspector::setImageData(const ZH_Image* image)
{
    if (image->bitsPerPixel != 8)
        return ZH_ANALYSER_BAD_ARGUMENT;
    // Slot 2 is left out because it works on the crops of the refinement, not on whole images. The
    // first failure ends the loop, and the slots after it keep their earlier image.
    static const int order[] = {1, 3, 4, 5};
    for (int slot : order) {
        if (ZHFiberAnalysis* a = analyser(slot)) {
            int rc = a->setImageData(*image);
            if (rc != 0) {
                note(rc);
                return rc;
            }
        }
    }
    return ZH_ANALYSER_OK;
}

ZHFiberAnalysis* ZHFiberInspector::beginFind(const ZH_Image* image, bool haveSettings, int* rc)
{
    *rc = ZH_ANALYSER_BAD_ARGUMENT;
    // Tested before beginCall(), so a call with a missing argument leaves the cancel flags and the
    // noted error alone. The callers clear the results only after this method succeeds, so a
    // failed start also keeps the previous list.
    if (!image || !haveSettings)
        return nullptr;
    beginCall();
    *rc = setImageData(image);
    if (*rc != 0)
        return nullptr;
    ZHFiberAnalysis* loc = analyser(locMode);
    *rc = loc ? ZH_ANALYSER_OK : ZH_ANALYSER_BAD_ARGUMENT;
    return loc;
}

int ZHFiberInspector::findCladdings(int fiberType, const ZH_Image* image, const ZH_AnalysisSettings* settings,
                                    ZH_ResultCallback cb)
{
    int rc = 0;
    ZHFiberAnalysis* loc = beginFind(image, settings != nullptr, &rc);
    if (!loc)
        return rc;
    clearResults();
    loc->setCallback(cb);
    // The search's own code is only noted; once the search has started, the call returns
    // ZH_ANALYSER_OK even if it fails.
    note(loc->findHoles(fiberType, settings, m_results, -1));
    return ZH_ANALYSER_OK;
}

int ZHFiberInspector::findCladdingsLM(int fiberType, const ZH_Image* image, const ZH_ArraySettings* settings,
                                      ZH_ResultCallback cb)
{
    int rc = 0;
    ZHFiberAnalysis* loc = beginFind(image, settings != nullptr, &rc);
    if (!loc)
        return rc;
    // The scale must be known before the search, and it needs the image that has just been loaded.
    // A cladding of 125 um with a pinSize of 250 gives 0.5; the test on pinSize also prevents a
    // division by zero.
    if (fiberType == ZH_FIBER_ARRAY && locMode == 4 && settings->pinSize > 0.0f)
        note(loc->setScale(*image, settings->settings.claddingDiameterUm / settings->pinSize));
    clearResults();
    loc->setCallback(cb);
    note(loc->findHolesLM(fiberType, settings, m_results, -1));
    return ZH_ANALYSER_OK;
}

int ZHFiberInspector::analyseFiber(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback cb)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    beginCall();
    runFiberSteps(fiberType, settings, cb);
    return ZH_ANALYSER_OK;
}

void ZHFiberInspector::runFiberSteps(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback cb)
{
    // Must come before the analysis, or the new defects would be dropped together with the old
    // ones. The flush at the end delivers batches that were not yet full.
    dropEarlierResults(settings);
    if (settings->skipFerruleAnalysis == 0)
        note(analyzeFerrule(fiberType, settings, cb));
    if (settings->skipCladdingAnalysis == 0)
        note(analyzeCladdings(fiberType, settings, 1, cb));
    flush();
}

int ZHFiberInspector::analyseFiberHdr(int fiberType, const ZH_AnalysisSettings* settings, const ZH_Image* second,
                                      ZH_ResultCallback cb)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    beginCall();
    // Without a second image this is the same as analyseFiber. Otherwise the merge runs around
    // each cladding of the last find, before the steps below analyse anything.
    if (second) {
        std::vector<ZH_Cladding*> claddings;
        for (ZH_FeatureHead* r : m_results)
            if (r->featureType == ZH_FEATURE_CLADDING)
                claddings.push_back(reinterpret_cast<ZH_Cladding*>(r));
        for (ZH_Cladding* c : claddings) {
            ZHFiberAnalysis* ferrule = analyser(ferruleMode);
            if (!ferrule)
                continue;
            int rc = ferrule->mergeHdr(*second, c->centerX, c->centerY, c->diameterPix);
            note(rc);
            // The cladding analyser receives the second image only when the merge for this
            // cladding succeeded; a failure is noted and the next cladding is still tried.
            if (rc == 0) {
                if (ZHFiberAnalysis* cladding = analyser(claddingMode))
                    note(cladding->setImageData(*second));
            }
        }
    }
    runFiberSteps(fiberType, settings, cb);
    return ZH_ANALYSER_OK;
}

int ZHFiberInspector::analyseCladdings(int fiberType, const ZH_AnalysisSettings* settings, int count,
                                       ZH_ResultCallback cb)
{
    if (!settings)
        return ZH_ANALYSER_BAD_ARGUMENT;
    beginCall();
    // Every cladding analysed again has its earlier defects replaced, not
    // only the first of the array.
    for (int i = 0; i < count; ++i)
        dropEarlierResults(&settings[i]);
    note(analyzeCladdings(fiberType, settings, count, cb));
    flush();
    return ZH_ANALYSER_OK;
}

int ZHFiberInspector::analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback cb)
{
    ZHFiberAnalysis* a = analyser(ferruleMode);
    if (!a)
        return ZH_ANALYSER_BAD_ARGUMENT;
    a->setCallback(cb);
    return a->analyzeFerrule(fiberType, settings, m_results);
}

int ZHFiberInspector::analyzeCladdings(int fiberType, const ZH_AnalysisSettings* settings, int count,
                                       ZH_ResultCallback cb)
{
    ZHFiberAnalysis* a = analyser(claddingMode);
    if (!a)
        return ZH_ANALYSER_BAD_ARGUMENT;
    switch (claddingMode) {
    case 1:
    case 2:
    case 5:
        a->setCallback(cb);
        for (int i = 0; i < count; ++i) {
            int rc = a->analyzeCladding(fiberType, &settings[i], m_results);
            if (rc != 0)
                return rc;
        }
        return ZH_ANALYSER_OK;
    case 3: {
        // The callback is withheld while the entries are handed over and restored before
        // finishAnalysis(). A failing entry leaves the loop, not the method, so the entries
        // already accepted are still finished. The entry's code is returned; that of the finish is
        // only noted.
        a->setCallback(nullptr);
        int rc = ZH_ANALYSER_OK;
        for (int i = 0; i < count; ++i) {
            rc = a->analyzeCladding(fiberType, &settings[i], m_results);
            if (rc != 0)
                break;
        }
        a->setCallback(cb);
        note(a->finishAnalysis());
        return rc;
    }
    default:
        return ZH_ANALYSER_OK;
    }
}

void ZHFiberInspector::dropEarlierResults(const ZH_AnalysisSettings* settings)
{
    if (!settings)
        return;
    // The cladding is recognised by its position alone: its measured
    // diameter may differ from the nominal one by any amount, and its
    // earlier defects must still be replaced rather than added to.
    ZH_Cladding* target = nullptr;
    for (ZH_FeatureHead* r : m_results) {
        if (r->featureType != ZH_FEATURE_CLADDING)
            continue;
        auto* c = reinterpret_cast<ZH_Cladding*>(r);
        // Both offsets must be below 2 pixels. For a record at (100, 200), settings at (101.5,
        // 198.5) match, but (102, 200) do not. The first match in list order is taken.
        if (std::fabs(c->centerX - settings->centerX) < 2.0f && std::fabs(c->centerY - settings->centerY) < 2.0f) {
            target = c;
            break;
        }
    }
    if (!target)
        return;
    // Partitioning keeps the dropped records intact behind the kept ones, where std::remove_if
    // would leave that tail unspecified and lose pointers that must still be freed. The remaining
    // records keep their order.
    auto keep = std::stable_partition(m_results.begin(), m_results.end(), [&](ZH_FeatureHead* r) {
        return !zh::engine::sameId(r->parentId, target->head.featureId);
    });
    // The move to m_retired has to precede the erase, which would otherwise discard the only
    // pointers to these records.
    m_retired.insert(m_retired.end(), keep, m_results.end());
    m_results.erase(keep, m_results.end());
}

void ZHFiberInspector::flush()
{
    const int order[] = {locMode, claddingMode, ferruleMode};
    for (int slot : order) {
        ZHFiberAnalysis* a = analyser(slot);
        // Without a callback there is nobody to deliver to, so such an analyser's batch is left
        // pending.
        if (a && a->callback() && !a->pendingBatch().empty())
            a->flushBatch();
    }
}

int ZHFiberInspector::getInputImage(ZH_Image* destination)
{
    // The image comes from the ferrule analyser, which is slot 1 after a build, so it is the one
    // that analyser holds.
    ZHFiberAnalysis* a = analyser(ferruleMode);
    if (!a || !destination)
        return ZH_ANALYSER_BAD_ARGUMENT;
    return a->getInputImage(*destination);
}
