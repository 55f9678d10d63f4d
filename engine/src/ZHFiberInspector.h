// The engine handle: one per process, made by the first initializeAnalyser
// and kept to the end of the process. It owns the analysers (six slots
// indexed by mode) and the result list, and turns the find and analyse
// exports into calls of its analysers.
#pragma once
#include "FeatureRecords.h"
#include "ZHFiberAnalysis.h"
#include "ZHImageEngine.h"

#include <array>
#include <memory>

class ZHConfiguration;

struct ZHFiberInspector {
public:
    static constexpr int kSlots = 6;
    static constexpr int kFitPixels = 4104 * 2208;   // ".FIT" working image
    static constexpr int kFitRoiPixels = 640 * 640;  // ".FITROI"

    // The process's engine object; made on the first call when create is set.
    static ZHFiberInspector* instance(bool create);

    // Builds the analysers; 0, or 5 when one could not be made (the slots
    // filled before the failure keep their analysers).
    int initializeAnalyser();
    // The same build with another cladding mode, for tests: mode 5 puts the
    // segmentation analyser into slot 5 in place of the asynchronous fit
    // analyser. No export builds it.
    int initializeAnalyserForTests(int claddingModeOfBuild);
    // Writes the performance log, empties the result list and destroys the
    // analysers. The object itself stays.
    void closeAnalyser();

    int setImageData(const ZH_Image* image);
    int findCladdings(int fiberType, const ZH_Image* image, const ZH_AnalysisSettings* settings,
                      ZH_ResultCallback cb);
    int findCladdingsLM(int fiberType, const ZH_Image* image, const ZH_ArraySettings* settings,
                        ZH_ResultCallback cb);
    int analyseFiber(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback cb);
    int analyseFiberHdr(int fiberType, const ZH_AnalysisSettings* settings, const ZH_Image* second,
                        ZH_ResultCallback cb);
    int analyseCladdings(int fiberType, const ZH_AnalysisSettings* settings, int count, ZH_ResultCallback cb);
    int analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback cb);
    int analyzeCladdings(int fiberType, const ZH_AnalysisSettings* settings, int count, ZH_ResultCallback cb);
    int getInputImage(ZH_Image* destination);
    void cancel();

    // Drops the records of an earlier analysis of the cladding at the
    // settings' centre, so that analysing it again replaces its defects.
    void dropEarlierResults(const ZH_AnalysisSettings* settings);
    // Delivers the batches still pending in the locating, cladding and
    // ferrule analysers.
    void flush();

    ResultList& results() { return m_results; }
    const ResultList& results() const { return m_results; }
    ZHFiberAnalysis* analyser(int slot) const;
    // Puts an analyser into a slot (the build, and tests).
    void setAnalyser(int slot, std::unique_ptr<ZHFiberAnalysis> analyser);
    // Empties the result list and releases its records.
    void clearResults();

    int32_t locMode = 0;
    int32_t claddingMode = 0;
    int32_t ferruleMode = 0;
    int32_t logFlags = 0;

private:
    ZHFiberInspector() = default;
    int build(int claddingModeOfBuild);
    // Starts a find or analyse call: clears the analysers' cancel flags and
    // the call's error.
    void beginCall();
    // Makes a fit analyser of the given capacity into the slot; 5 when its
    // memory is not available.
    int buildFitAnalyser(int slot, int pixels);
    void note(int code);
    // The first steps of both find calls: checks, the image to the analysers,
    // the locating analyser. Null (and the call's code in *rc) when the call
    // ends there.
    ZHFiberAnalysis* beginFind(const ZH_Image* image, bool haveSettings, int* rc);
    // The ferrule and cladding steps of analyseFiber, with the drop before
    // and the flush after them.
    void runFiberSteps(int fiberType, const ZH_AnalysisSettings* settings, ZH_ResultCallback cb);

    ResultList m_results;
    // Records that left the list (dropped by an analyse call); the client may
    // still hold pointers to them until the list is next cleared.
    ResultList m_retired;
    std::array<std::unique_ptr<ZHFiberAnalysis>, kSlots> m_analysers;
};

// Sets the handle's logFlags from section "log", key "flags".
void readLogFlags(ZHFiberInspector* handle, const ZHConfiguration& config);
