// One simulated stepper axis of the controller board: a position counter in
// microsteps that moves at constant speed towards its target, with an end
// sensor at each end of its travel. Positions are computed from the
// simulated time, so a move takes time and every reading is reproducible.
#pragma once
#include <cstdint>
#include <limits>
#include <vector>

namespace zh::sim {

struct AxisGeometry {
    double stepsPerRev = 200;      // full steps per motor revolution
    double fovLinear = 1.0;        // factor on pitch and distances (the scan axis' optics)
    double pitch = 1.0;            // mm per revolution before fovLinear
    double minDistMm = 0.5;        // travel the board reports, before fovLinear
    double maxDistMm = 3.5;
    double maxSpeed = 1909;        // speeds in full steps per second
    double minSpeed[3] = {636.6, 95.5, 20};
    double defaultSpeed[3] = {1000, 300, 30};
    int speedTables = 3;           // the focus axis has three speed tables, the others one
    double nearSensorMm = 0.0;     // end sensors, in the mm the client computes (after fovLinear)
    double farSensorMm = 4.0;
    double startMm = 2.0;          // position at power-up

    static constexpr double kMicrosteps = 262144.0;
    double effectivePitch() const { return pitch * fovLinear; }
    double stepsPerMm() const { return kMicrosteps * stepsPerRev / effectivePitch(); }
};

AxisGeometry focusAxisDefaults();
AxisGeometry scanAxisDefaults();
AxisGeometry panAxisDefaults();

class SimAxis {
public:
    enum class MoveResult { Started, Busy, NearSensor, FarSensor };

    explicit SimAxis(const AxisGeometry& geometry);

    const AxisGeometry& geometry() const { return m_geo; }
    // Position in microsteps at time t (seconds of simulated time); t may
    // lie in the past as far back as the kept history reaches.
    double positionAt(double t) const;
    double positionMmAt(double t) const { return positionAt(t) / m_geo.stepsPerMm(); }
    bool movingAt(double t) const;
    // Latches the end sensor that a finished move reached.
    void settle(double t);
    bool nearFlag() const { return m_near; }
    bool farFlag() const { return m_far; }
    void clearFlags() { m_near = m_far = false; }

    // A relative move by delta microsteps at speed (full steps per second).
    // Refused while the axis moves or towards a sensor that has latched; a
    // move beyond a sensor stops at it and latches it.
    MoveResult move(double deltaSteps, double speed, double t);
    // Drives to the near sensor (the home position) without latching it.
    void home(double speed, double t);
    // Places the axis at once (simulator control).
    void place(double mm, double t);

    // Keeps the motion from time t on for positionAt (trigger runs).
    void keepHistoryFrom(double t);

private:
    struct Segment {
        double t0, p0, t1, p1;
        double at(double t) const;
    };
    void startSegment(double target, double speed, double t);

    AxisGeometry m_geo;
    Segment m_seg;
    std::vector<Segment> m_history;
    double m_historyFrom = std::numeric_limits<double>::infinity(); // no history kept
    int m_pendingFlag = 0; // -1 near, +1 far: latched when the segment ends
    bool m_near = false;
    bool m_far = false;
};

} // namespace zh::sim
