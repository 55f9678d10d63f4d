// The abstract analyser. Every analysis mode of the engine is a subclass; the
// inspector calls analysers only through these virtual operations. Results
// are ZH_AnalyserError codes.
#pragma once
#include "FeatureRecords.h"
#include "ZHImageEngine.h"

#include <atomic>
#include <vector>

class ZHFiberAnalysis {
public:
    ZHFiberAnalysis() = default;
    virtual ~ZHFiberAnalysis();
    ZHFiberAnalysis(const ZHFiberAnalysis&) = delete;
    ZHFiberAnalysis& operator=(const ZHFiberAnalysis&) = delete;

    virtual int setImageData(const ZH_Image& image) = 0;
    virtual int setScale(const ZH_Image& image, float factor);
    virtual int mergeHdr(const ZH_Image& second, float centerX, float centerY, float diameterPix) = 0;
    virtual int getInputImage(ZH_Image& destination) = 0;
    virtual int findHoles(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list, int count) = 0;
    virtual int findHolesLM(int fiberType, const ZH_ArraySettings* settings, ResultList& list, int count) = 0;
    virtual int analyzeFerrule(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) = 0;
    virtual int analyzeCladding(int fiberType, const ZH_AnalysisSettings* settings, ResultList& list) = 0;
    virtual int finishAnalysis();

    // Lists one record and hands it to the callback: claddings, holes and
    // frames at once, particles and scratches in batches of one parent.
    // False when the analysis is to stop (the cancel flag is set).
    bool report(ZH_FeatureHead* record, ResultList& list, const ZH_Cladding* parent);

    // Withdraws a record that was reported but must not be delivered after
    // all (a particle swallowed by a later region): it leaves the pending
    // batch and the list. False when it was already delivered.
    bool withdraw(ZH_FeatureHead* record, ResultList& list);

    // Hands the pending batch to the callback and empties it.
    void flushBatch();

    void setCallback(ZH_ResultCallback cb) { m_callback = cb; }
    ZH_ResultCallback callback() const { return m_callback; }
    const std::vector<ZH_FeatureHead*>& pendingBatch() const { return m_batch; }

    void setCancelled(bool on) { m_cancel.store(on); }
    bool cancelled() const { return m_cancel.load(); }

private:
    std::vector<ZH_FeatureHead*> m_batch;
    std::atomic<bool> m_cancel{false};
    ZH_ResultCallback m_callback = nullptr;
};
