/*
 * Computes an axis position from simulated time instead of stepping it. The current motion is one
 * straight segment in microsteps; starting another cuts it at the given time and, if history is
 * wanted, stores it for later look-ups. A move that would pass an end sensor stops there with its
 * flag pending, and the flag latches at the first settling after the segment has ended.
 */
#include "SimAxis.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zh::sim {

AxisGeometry focusAxisDefaults() { return AxisGeometry{}; }

AxisGeometry scanAxisDefaults()
{
    AxisGeometry g;
    g.stepsPerRev = 48;
    g.fovLinear = 0.3154;
    g.pitch = 1.2192;
    g.minDistMm = 0.5;
    g.maxDistMm = 10.1;
    g.maxSpeed = 1862;
    g.minSpeed[0] = g.minSpeed[1] = g.minSpeed[2] = 19;
    g.defaultSpeed[0] = 300;
    g.speedTables = 1;
    g.nearSensorMm = 0.0;
    g.farSensorMm = 3.4;
    g.startMm = 1.6;
    return g;
}

AxisGeometry panAxisDefaults()
{
    AxisGeometry g;
    g.stepsPerRev = 200;
    g.pitch = 2.0;
    g.minDistMm = 0.5;
    g.maxDistMm = 57.5;
    g.maxSpeed = 1520;
    g.minSpeed[0] = g.minSpeed[1] = g.minSpeed[2] = 16;
    g.defaultSpeed[0] = 600;
    g.speedTables = 1;
    g.nearSensorMm = 0.0;
    g.farSensorMm = 58.5;
    g.startMm = 29.0;
    return g;
}

double SimAxis::Segment::at(double t) const
{
    // A segment of no length counts as finished, which also keeps the division below from a zero
    // divisor.
    if (t >= t1 || t1 <= t0)
        return p1;
    if (t <= t0)
        return p0;
    return p0 + (p1 - p0) * (t - t0) / (t1 - t0);
}

SimAxis::SimAxis(const AxisGeometry& geometry) : m_geo(geometry)
{
    double p = std::round(m_geo.startMm * m_geo.stepsPerMm());
    m_seg = {0, p, 0, p};
}

double SimAxis::positionAt(double t) const
{
    if (t >= m_seg.t0 || m_history.empty())
        return m_seg.at(t);
    // Newest first: a time in the rest between two moves finds the finished segment, whose end
    // position holds.
    for (auto it = m_history.rbegin(); it != m_history.rend(); ++it)
        if (t >= it->t0)
            return it->at(t);
    return m_history.front().p0;
}

bool SimAxis::movingAt(double t) const { return t < m_seg.t1 && m_seg.p1 != m_seg.p0; }

void SimAxis::settle(double t)
{
    if (m_pendingFlag != 0 && t >= m_seg.t1) {
        (m_pendingFlag < 0 ? m_near : m_far) = true;
        m_pendingFlag = 0;
    }
}

void SimAxis::startSegment(double target, double speed, double t)
{
    double p = std::round(positionAt(t));
    // A segment that ended earlier keeps its end time; stretching it to t would slow the recorded
    // motion.
    m_seg.t1 = std::min(m_seg.t1, t);
    m_seg.p1 = p;
    constexpr size_t kMaxHistory = 100000;
    if (m_seg.t1 >= m_historyFrom && m_history.size() < kMaxHistory)
        m_history.push_back(m_seg);
    // On the focus defaults 1 mm is 52428800 microsteps, so 1000 full steps per second take 0.2 s.
    // The floor of 1 keeps a zero speed from dividing by zero.
    double stepsPerSecond = std::max(speed, 1.0) * AxisGeometry::kMicrosteps;
    m_seg = {t, p, t + std::fabs(target - p) / stepsPerSecond, target};
}

SimAxis::MoveResult SimAxis::move(double deltaSteps, double speed, double t)
{
    // Latches a finished move's sensor before the checks below read the flags and the pending one
    // is cleared.
    settle(t);
    if (movingAt(t))
        return MoveResult::Busy;
    if (deltaSteps < 0 && m_near)
        return MoveResult::NearSensor;
    if (deltaSteps > 0 && m_far)
        return MoveResult::FarSensor;
    double nearSteps = std::round(m_geo.nearSensorMm * m_geo.stepsPerMm());
    double farSteps = std::round(m_geo.farSensorMm * m_geo.stepsPerMm());
    double target = std::round(positionAt(t) + deltaSteps);
    m_pendingFlag = 0;
    // From 2 mm on the focus defaults, a move of +3 mm is cut to 4 mm with the far flag pending;
    // landing exactly on a sensor sets none.
    if (target < nearSteps) {
        target = nearSteps;
        m_pendingFlag = -1;
    } else if (target > farSteps) {
        target = farSteps;
        m_pendingFlag = 1;
    }
    startSegment(target, speed, t);
    return MoveResult::Started;
}

void SimAxis::home(double speed, double t)
{
    settle(t);
    m_pendingFlag = 0;
    startSegment(std::round(m_geo.nearSensorMm * m_geo.stepsPerMm()), speed, t);
}

void SimAxis::place(double mm, double t)
{
    double p = std::round(mm * m_geo.stepsPerMm());
    // Needed only to close the old segment into the history; a jump of no duration then replaces
    // the new one.
    startSegment(p, 1.0, t);
    m_seg = {t, p, t, p};
    m_pendingFlag = 0;
    clearFlags();
}

void SimAxis::keepHistoryFrom(double t)
{
    m_history.clear();
    m_historyFrom = t;
}

} // namespace zh::sim
