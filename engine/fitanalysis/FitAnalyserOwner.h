// The analyser side of a fit context: the engine's records made, looked up,
// reported and withdrawn through one analyser's report path (batching,
// cancel) into the list its subclass names, and the library's last error.
#pragma once
#include "FitContext.h"
#include "ZHFiberAnalysis.h"

class FitAnalyserOwner : public FitOwner {
public:
    explicit FitAnalyserOwner(ZHFiberAnalysis& analysis) : m_analysis(analysis) {}

    ZH_Cladding* fitNewCladding() override;
    ZH_Particle* fitNewParticle(int pointCount) override;
    ZH_Scratch* fitNewScratch() override;
    void fitFreeRecord(ZH_FeatureHead* record) override;
    const ZH_Cladding* fitParentCladding(float x, float y) override;
    bool fitReportRecord(ZH_FeatureHead* record, const ZH_Cladding* parent) override;
    bool fitWithdrawRecord(ZH_FeatureHead* record) override;
    void fitNoteError(int code) override;

private:
    ZHFiberAnalysis& m_analysis;
};
