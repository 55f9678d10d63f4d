/*
 * Forwards the engine's record requests to the library's record functions and to one analyser,
 * asking fitCurrentList() afresh on each lookup, report or withdrawal, so the subclass must have
 * set its list before a pass starts.
 */
#include "FitAnalyserOwner.h"

#include "EngineLastError.h"
#include "FeatureRecords.h"

ZH_Cladding* FitAnalyserOwner::fitNewCladding() { return zh::engine::newCladding(); }

ZH_Particle* FitAnalyserOwner::fitNewParticle(int pointCount) { return zh::engine::newParticle(pointCount); }

ZH_Scratch* FitAnalyserOwner::fitNewScratch() { return zh::engine::newScratch(); }

void FitAnalyserOwner::fitFreeRecord(ZH_FeatureHead* record) { zh::engine::freeRecord(record); }

const ZH_Cladding* FitAnalyserOwner::fitParentCladding(float x, float y)
{
    const ResultList* list = fitCurrentList();
    return list ? zh::engine::findParentCladding(x, y, *list) : nullptr;
}

// Without a current list the record is freed here, so the caller must not use it afterwards;
// fitWithdrawRecord leaves its record alone in that case.
bool FitAnalyserOwner::fitReportRecord(ZH_FeatureHead* record, const ZH_Cladding* parent)
{
    ResultList* list = fitCurrentList();
    if (!list) {
        zh::engine::freeRecord(record);
        return false;
    }
    return m_analysis.report(record, *list, parent);
}

bool FitAnalyserOwner::fitWithdrawRecord(ZH_FeatureHead* record)
{
    ResultList* list = fitCurrentList();
    return list && m_analysis.withdraw(record, *list);
}

void FitAnalyserOwner::fitNoteError(int code) { zh::engine::noteError(code); }
