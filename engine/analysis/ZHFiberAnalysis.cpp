/*
 * Routes each result record to the caller's list and, when a callback is set, out to that as well.
 * report, withdraw and flushBatch share one pending batch of particles and scratches. The batch
 * goes out when the parent changes or on flushBatch, so the last one waits until flushBatch is
 * called.
 */
#include "ZHFiberAnalysis.h"

#include <algorithm>
#include <cstring>

ZHFiberAnalysis::~ZHFiberAnalysis() = default;

int ZHFiberAnalysis::setScale(const ZH_Image&, float) { return ZH_ANALYSER_NOT_OFFERED; }

int ZHFiberAnalysis::finishAnalysis() { return ZH_ANALYSER_NOT_OFFERED; }

bool ZHFiberAnalysis::report(ZH_FeatureHead* record, ResultList& list, const ZH_Cladding* parent)
{
    if (parent)
        std::memcpy(record->parentId, parent->head.featureId, ZH_FEATURE_ID_LEN);
    const int type = record->featureType;
    if (type >= ZH_FEATURE_CLADDING && type <= ZH_FEATURE_ARRAY_FRAME)
        list.push_back(record);
    if (m_callback) {
        if (type != ZH_FEATURE_PARTICLE && type != ZH_FEATURE_SCRATCH) {
            ZH_FeatureHead* one[1] = {record};
            // The array lives on the stack, so its address holds only for the duration of the
            // call.
            m_callback(one, 1);
        } else {
            if (!m_batch.empty() && !zh::engine::sameId(m_batch.back()->parentId, record->parentId))
                flushBatch();
            m_batch.push_back(record);
        }
    }
    return !m_cancel.load();
}

bool ZHFiberAnalysis::withdraw(ZH_FeatureHead* record, ResultList& list)
{
    auto inList = std::find(list.begin(), list.end(), record);
    if (inList != list.end())
        list.erase(inList);
    if (!m_callback)
        return true;
    auto inBatch = std::find(m_batch.begin(), m_batch.end(), record);
    // The record has already left the list, but the callback can no longer be kept from seeing it.
    if (inBatch == m_batch.end())
        return false;
    m_batch.erase(inBatch);
    return true;
}

void ZHFiberAnalysis::flushBatch()
{
    if (m_batch.empty())
        return;
    if (m_callback)
        m_callback(m_batch.data(), static_cast<uint32_t>(m_batch.size()));
    m_batch.clear();
}
