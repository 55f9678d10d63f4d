/*
 * Evaluates a polynomial in the clamped sensitivity, picked by curve type, and truncates it to an
 * integer, so that more sensitivity broadly means a lower threshold. The defect, ferrule and
 * scratch curves are the base; the edge and particle functions scale or combine their results.
 * Nothing is stored between calls, so they may come in any order.
 */
#include "FitThresholds.h"

#include <algorithm>
#include <cstdint>

namespace {

int defaultDefect(float s) { return static_cast<int>(81.82525f * s * s - 19.634167f * s * s * s - 109.37808f * s + 58.687f); }
int defaultFerrule(float s) { return static_cast<int>(161.69f - 254.58f * s + 126.39f * s * s); }
int defaultScratch(float s) { return static_cast<int>(12.0f - 16.2f * s + 8.0f * s * s); }

} // namespace

float fitClampSensitivity(float s)
{
    // Written as a negated test because NaN fails every comparison; let through, it would reach
    // the integer casts below, where converting NaN is undefined.
    if (!(s > 0.0f)) // NaN too
        return 0.0f;
    return s > 1.0f ? 1.0f : s;
}

int fitDefectThreshold(float sensitivity, int curveType)
{
    const float s = fitClampSensitivity(sensitivity);
    const double sd = s;
    // Curve type 2 has its coefficients on a 0 ... 10 scale: s = 0.5 gives u = 5 and 12.98 - 74.76
    // + 118.88 = 57.1, so 57.
    const float u = 10.0f * s;
    switch (curveType) {
    case 2:
        return static_cast<int>(0.5191f * u * u - 14.951f * u + 118.88f);
    case 4:
        return static_cast<int>(41.84149184 * sd * sd - 110.2960373 * sd + 83.32167832);
    case 8:
        return static_cast<int>(36.01398601 * sd * sd - 82.1048951 * sd + 57.9020979);
    case 16:
        return static_cast<int>(44.87179487 * sd * sd - 125.8717949 * sd + 98.68531469);
    case 32:
        // Scales the default curve after its truncation: at s = 0 that is 58 * 5 / 3 = 96, where
        // the untruncated 58.687 would give 97.
        return static_cast<int>(static_cast<float>(static_cast<uint32_t>(defaultDefect(s))) * 5.0f / 3.0f);
    case 64:
        return static_cast<int>(25.955f * s * s - 85.137f * s + 75.429f);
    case 128:
        // Falls from 109 at s = 0 through 36 at 0.5 to 19 near 0.9, and is 20 at 1.
        return static_cast<int>(112.69f * s * s - 202.09f * s + 109.75f);
    default:
        return defaultDefect(s);
    }
}

int fitFerruleThreshold(float sensitivity, int curveType)
{
    const float s = fitClampSensitivity(sensitivity);
    const double sd = s;
    const float u = 10.0f * s;
    switch (curveType) {
    case 2:
        return static_cast<int>(1.264f * u * u - 33.013f * u + 248.67f);
    case 4:
    case 8:
    case 16:
        return static_cast<int>(127.039627 * sd * sd - 331.039627 * sd + 248.965035);
    case 64:
        return static_cast<int>(31.6f * s * s - 88.852f * s + 70.737f);
    case 128:
        return static_cast<int>(239.0f - 198.0f * s);
    default:
        return defaultFerrule(s);
    }
}

int fitScratchThreshold(float sensitivity, int curveType)
{
    const float s = fitClampSensitivity(sensitivity);
    const double sd = s;
    const float u = 10.0f * s;
    switch (curveType) {
    case 2:
        return static_cast<int>(0.0699f * u * u - 2.3538f * u + 21.594f);
    case 4:
    case 8:
    case 16:
        return static_cast<int>(6.993006993 * sd * sd - 23.53846154 * sd + 21.59440559);
    case 32:
        // A factor of 2.4 in integers; multiplying first keeps the fraction, so s = 0 gives 12 *
        // 48 / 20 = 28 and not 24.
        return static_cast<int>(static_cast<uint32_t>(defaultScratch(s) * 48) / 20u);
    case 64:
        return static_cast<int>((0.0699f * u * u - 2.3538f * u + 21.594f) * 0.25f);
    case 128:
        return static_cast<int>(21.0f - 16.0f * s);
    default:
        return defaultScratch(s);
    }
}

int fitCladdingSearchThreshold(float dirtSensitivity, int curveType)
{
    return static_cast<int>(static_cast<float>(fitDefectThreshold(dirtSensitivity, curveType)) * 1.5f);
}

int fitFerruleEdgeThreshold(float ferruleSensitivity, int curveType)
{
    return static_cast<int>(static_cast<float>(fitFerruleThreshold(ferruleSensitivity, curveType)) * 1.5f);
}

int fitCladdingEdgeThreshold(const FitParams& p)
{
    if (p.curveType == 64)
        return fitFerruleThreshold(p.ferruleSensitivity, 64);
    return fitDefectThreshold(std::max(p.dirtSensitivity, p.chipSensitivity), p.curveType);
}

FitParticleThresholds fitParticleThresholds(const FitParams& p)
{
    FitParticleThresholds t{};
    t.dirt = fitDefectThreshold(p.dirtSensitivity, p.curveType);
    t.chip = fitDefectThreshold(p.chipSensitivity, p.curveType);
    t.ferrule = fitFerruleThreshold(p.ferruleSensitivity, p.curveType);
    t.zone[0] = t.ferrule;
    // With curve type 128, dirt at 0.5 gives 36 and chip at 0.8 gives 20, so both zones trace at
    // 20 and neither kind of defect is missed for the other's higher threshold.
    t.zone[1] = t.zone[2] = std::min(t.dirt, t.chip); // core, cladding
    t.zone[3] = t.zone[4] = t.zone[5] = t.ferrule;    // boundary, outer zone, outside
    return t;
}

float fitScratchQualityThreshold(float scratchSensitivity)
{
    return 13.0f - 10.0f * fitClampSensitivity(scratchSensitivity);
}
