/*
 * Simulates a three-axis motor, light and camera trigger board driven by text commands. handle()
 * settles the axes at the given time, splits the line into a Command, looks its word up in a fixed
 * table and runs the member found there. The result is a BoardResponse: a text, or a kind such as
 * ButtonWait or Restart that the caller has to act on. No clock is read here: time comes in as t,
 * and trigger pulses and magnification motors are worked out from stored start and end times when
 * asked for. Unknown words and rejected arguments also enter an error queue.
 */
#include "BoardModel.h"

#include "NumText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zh::sim {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kForever = std::numeric_limits<double>::infinity();

// SCPI-style error numbers of the error queue.
constexpr int kUndefinedHeader = -113;
constexpr int kMissingParameter = -109;
constexpr int kDataOutOfRange = -222;

std::string trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

bool toInt(const std::string& s, long long* out)
{
    // Writes to out only on success. Callers pass uninitialised variables and read them only after
    // a true result, which the order of their || tests ensures.
    auto v = platform::parseInt(s);
    if (!v)
        return false;
    *out = *v;
    return true;
}

bool toDouble(const std::string& s, double* out)
{
    auto v = platform::parseDouble(s);
    // Infinity and NaN are refused here, so that they cannot get into speeds and positions.
    if (!v || !std::isfinite(*v))
        return false;
    *out = *v;
    return true;
}

// Nine significant digits: a full turn in radians reads 6.28318531.
std::string num(double v) { return platform::cformat("%.9g", v); }

} // namespace

BoardModel::BoardModel(const BoardOptions& options) : m_options(options)
{
    for (const auto& g : m_options.axes)
        m_axes.emplace_back(g);
    // Both copies are set before restart(), which loads the working calibration from the saved
    // one; the axes have to exist by then too, as it settles them.
    m_calibration = m_savedCalibration = m_options.calibration;
    restart(0);
}

void BoardModel::resetOutputs(double t)
{
    // Covers entry 0 as well, although groups and channels are numbered from 1.
    std::fill(std::begin(m_ring), std::end(m_ring), 0);
    std::fill(std::begin(m_axial), std::end(m_axial), 0);
    // Ends the run but keeps its times, so the pulses of the latest run can still be queried after
    // a reset.
    stopTrigger(t);
    for (auto& l : m_leds)
        l = {};
}

void BoardModel::restart(double t)
{
    // Speeds, outputs, mirror and error queue return to their starting values, and calibration
    // changes that were not saved are lost. Phase angles, fault registers, the button and the
    // magnification motors keep their state.
    const auto& f = m_options.axes[0];
    for (int i = 0; i < 3; ++i)
        m_focusSpeeds[i] = f.defaultSpeed[i];
    m_scanSpeed = m_options.axes[1].defaultSpeed[0];
    m_panSpeed = m_options.axes[2].defaultSpeed[0];
    m_focusTable = 0;
    resetOutputs(t);
    m_mirrorIn = true;
    m_errors.clear();
    m_calibration = m_savedCalibration;
    for (auto& a : m_axes)
        a.settle(t);
}

const std::map<std::string, BoardModel::Handler>& BoardModel::handlers()
{
    // Words match exactly, including case and question mark: "PROC:LED" sets and "PROC:LED?"
    // reads, and "CONFig?" has no shorter or longer form. The four magnification words share one
    // member, which looks at the word again to tell them apart.
    static const std::map<std::string, Handler> table = {
        {"GO:HOME?", &BoardModel::goHome},
        {"MOVE?", &BoardModel::move},
        {"MOVE:COMPLETE?", &BoardModel::moveComplete},
        {"READ:MOTOR?", &BoardModel::readMotor},
        {"SET:PHASE:ANGLE?", &BoardModel::setPhaseAngle},
        {"CLEAR:SENSOR:FLAGS?", &BoardModel::clearSensorFlags},
        {"MOTOR:TABLE:SET?", &BoardModel::tableSet},
        {"MOTOR:TABLE:SELECT?", &BoardModel::tableSelect},
        {"GET:MIN:MOVE?", &BoardModel::minMove},
        {"GET:MOTOR:PARAMS?", &BoardModel::motorParams},
        {"CAMERA:TRIGGER:SET?", &BoardModel::triggerSet},
        {"GET:TRIGGER:POSITION?", &BoardModel::triggerPosition},
        {"SET:RING:LIGHT?", &BoardModel::ringLight},
        {"SET:AXIAL:PWM?", &BoardModel::axialPwm},
        {"MIRROR:FLIP:IN?", &BoardModel::mirrorIn},
        {"MIRROR:FLIP:OUT?", &BoardModel::mirrorOut},
        {"GO:LOW:MAG?", &BoardModel::magnificationMotors},
        {"GO:HIGH:MAG?", &BoardModel::magnificationMotors},
        {"LOW:MAG:RELATIVE?", &BoardModel::magnificationMotors},
        {"HIGH:MAG:RELATIVE?", &BoardModel::magnificationMotors},
        {"FPGA:VER:NUM?", &BoardModel::fpgaVersion},
        {"IDN?", &BoardModel::identity},
        {"CONFig?", &BoardModel::config},
        {":INFO?", &BoardModel::info},
        {":SYSTem:ERRor?", &BoardModel::systemError},
        {"TRACE:DATA:ENC?", &BoardModel::traceData},
        {"TRACE:DATA:ENC:SIZE?", &BoardModel::traceSize},
        {":FAULt:SLOT?", &BoardModel::faultSlot},
        {":FAULt:DEVice?", &BoardModel::faultDevice},
        {":STATus:DEVice?", &BoardModel::statusDevice},
        {"TEST:COMM?", &BoardModel::testComm},
        {"*TST", &BoardModel::selfTest},
        {"*CLS", &BoardModel::clearStatus},
        {"*RST", &BoardModel::resetCommand},
        {"CALSTEP?", &BoardModel::calStep},
        {"FACT:CAL:READ?", &BoardModel::calRead},
        {"FACT:CAL:WRITE?", &BoardModel::calWrite},
        {"FACT:CAL:SAVE?", &BoardModel::calSave},
        {"FACT:CAL:CLEAR?", &BoardModel::calClear},
        {"FACT:DIAG?", &BoardModel::diagnostics},
        {"PROC:LED", &BoardModel::ledSet},
        {"PROC:LED?", &BoardModel::ledGet},
        {"PROC:PB?", &BoardModel::button},
        {"PROC:PB:WAIT?", &BoardModel::buttonWait},
        {"PROC:RESTart", &BoardModel::restartCommand},
        {"PROC:SHUTdown", &BoardModel::shutdownCommand},
    };
    return table;
}

BoardModel::Command BoardModel::parse(const std::string& line)
{
    // "MOVE? 1.5  0" gives the word "MOVE?", the rest "1.5  0" and the arguments "1.5" and "0"; a
    // double blank makes no empty argument. The rest is kept unsplit for commands that divide it
    // in their own way, such as CALSTEP? and FACT:CAL:WRITE?.
    Command c;
    std::string s = trim(line);
    size_t blank = s.find(' ');
    c.word = s.substr(0, blank);
    if (blank != std::string::npos)
        c.rest = trim(s.substr(blank + 1));
    size_t i = 0;
    while (i < c.rest.size()) {
        size_t j = c.rest.find(' ', i);
        if (j == std::string::npos)
            j = c.rest.size();
        if (j > i)
            c.args.push_back(c.rest.substr(i, j - i));
        i = j + 1;
    }
    return c;
}

BoardResponse BoardModel::handle(const std::string& line, double t)
{
    // Done for every line, even one with an unknown word, and before the handler reads or moves an
    // axis at t.
    for (auto& a : m_axes)
        a.settle(t);
    Command c = parse(line);
    auto it = handlers().find(c.word);
    if (it == handlers().end())
        return error(kUndefinedHeader, "Undefined header");
    return (this->*(it->second))(c, t);
}

BoardResponse BoardModel::reply(const std::string& text) const
{
    BoardResponse r;
    r.text = text;
    return r;
}

BoardResponse BoardModel::tagged(const std::string& value, const Command& c, size_t tagIndex) const
{
    BoardResponse r;
    r.text = value;
    // An argument beyond those the command needs is echoed after the value, so a caller can match
    // reply and query: "READ:MOTOR? 0 17" at position 1200 answers "1200 17". tagIndex is the
    // place of that extra argument.
    if (c.args.size() > tagIndex) {
        r.tag = c.args[tagIndex];
        r.text += " " + r.tag;
    }
    return r;
}

BoardResponse BoardModel::error(int code, const std::string& message)
{
    constexpr size_t kQueueDepth = 16;
    // When the queue is full the new error is dropped and the oldest ones stay; the reply is sent
    // either way. The code goes only into the queue, not into the reply.
    if (m_errors.size() < kQueueDepth)
        m_errors.push_back(platform::cformat("%d,\"%s\"", code, message.c_str()));
    return reply("Error: " + message);
}

bool BoardModel::axisArg(const Command& c, size_t i, int* axis) const
{
    long long v;
    // The number is used as an array index by the callers, so anything but 0, 1 or 2 stops here
    // and leaves axis unset.
    if (c.args.size() <= i || !toInt(c.args[i], &v) || v < 0 || v > 2)
        return false;
    *axis = static_cast<int>(v);
    return true;
}

double BoardModel::axisSpeed(int axis) const
{
    // Only the focus axis has selectable speed tables; scan and pan have one speed each.
    if (axis == 0)
        return m_focusSpeeds[m_focusTable];
    return axis == 1 ? m_scanSpeed : m_panSpeed;
}

// --- axes ---

BoardResponse BoardModel::goHome(const Command& c, double t)
{
    int a;
    if (!axisArg(c, 0, &a))
        return error(kDataOutOfRange, "axis");
    // Homing runs with the board's own table: it leaves the focus axis on
    // table 0 and the scan and pan tables at their power-up speeds.
    if (a == 0)
        m_focusTable = 0;
    else if (a == 1)
        m_scanSpeed = m_options.axes[1].defaultSpeed[0];
    else
        m_panSpeed = m_options.axes[2].defaultSpeed[0];
    // axisSpeed() has to be read after the changes above. For the focus axis that is whatever
    // speed table 0 holds now, which MOTOR:TABLE:SET? may have changed.
    m_axes[a].home(axisSpeed(a), t);
    return reply("OK");
}

BoardResponse BoardModel::move(const Command& c, double t)
{
    int a;
    double radians;
    if (c.args.size() < 2 || !toDouble(c.args[0], &radians) || !axisArg(c, 1, &a))
        return error(kMissingParameter, "MOVE? <radians> <axis>");
    // From radians to microsteps: with 200 steps per revolution, half a turn (pi) is 100 full
    // steps, times kMicrosteps.
    double steps = radians * m_axes[a].geometry().stepsPerRev * AxisGeometry::kMicrosteps / kTwoPi;
    // A refused move is an ordinary reply and does not enter the error queue.
    switch (m_axes[a].move(steps, axisSpeed(a), t)) {
    case SimAxis::MoveResult::Started:
        return reply("Move Started");
    case SimAxis::MoveResult::Busy:
        return reply("Move Error: BUSY");
    case SimAxis::MoveResult::NearSensor:
        return reply("Move Error: NEND_SENSOR");
    case SimAxis::MoveResult::FarSensor:
        return reply("Move Error: FEND_SENSOR");
    }
    return reply("Move Error");
}

BoardResponse BoardModel::moveComplete(const Command& c, double t)
{
    int a;
    if (!axisArg(c, 0, &a))
        return error(kDataOutOfRange, "axis");
    return tagged(m_axes[a].movingAt(t) ? "1" : "0", c, 1);
}

BoardResponse BoardModel::readMotor(const Command& c, double t)
{
    int a;
    if (!axisArg(c, 0, &a))
        return error(kDataOutOfRange, "axis");
    // The simulated position may lie between microsteps, so it is rounded to the nearest one.
    auto steps = static_cast<int32_t>(std::llround(m_axes[a].positionAt(t)));
    return tagged(platform::cformat("%d", steps), c, 1);
}

BoardResponse BoardModel::setPhaseAngle(const Command& c, double)
{
    int a;
    long long v;
    if (c.args.size() < 2 || !toInt(c.args[0], &v) || !axisArg(c, 1, &a))
        return error(kMissingParameter, "SET:PHASE:ANGLE? <angle> <axis>");
    // Stored per axis and shown by state(); the moves computed here do not use it.
    m_phaseAngle[a] = static_cast<int32_t>(v);
    return reply("OK");
}

BoardResponse BoardModel::clearSensorFlags(const Command& c, double)
{
    int a;
    if (!axisArg(c, 0, &a))
        return error(kDataOutOfRange, "axis");
    m_axes[a].clearFlags();
    return reply("OK");
}

BoardResponse BoardModel::tableSet(const Command& c, double)
{
    long long table;
    double speed;
    int a;
    if (c.args.size() < 3 || !toInt(c.args[0], &table) || !toDouble(c.args[1], &speed) || !axisArg(c, 2, &a))
        return error(kMissingParameter, "MOTOR:TABLE:SET? <table> <speed> <axis>");
    const auto& g = m_options.axes[a];
    // The number of tables differs by axis. For scan and pan the table number is checked, but the
    // speed goes into their single value. A new speed counts from the next move or homing, since
    // both read it when they start.
    if (table < 0 || table >= g.speedTables || speed <= 0)
        return error(kDataOutOfRange, "table");
    if (a == 0)
        m_focusSpeeds[table] = speed;
    else if (a == 1)
        m_scanSpeed = speed;
    else
        m_panSpeed = speed;
    return reply("OK");
}

BoardResponse BoardModel::tableSelect(const Command& c, double)
{
    long long table;
    // Takes no axis, as the selection applies to the focus axis alone.
    if (c.args.empty() || !toInt(c.args[0], &table) || table < 0 || table > 2)
        return error(kDataOutOfRange, "table");
    m_focusTable = static_cast<int>(table);
    return reply("OK");
}

BoardResponse BoardModel::minMove(const Command& c, double)
{
    int a;
    if (!axisArg(c, 0, &a))
        return error(kDataOutOfRange, "axis");
    // The smallest move grows with the current speed and is given in radians: speed 2 with 0.01
    // revolutions per unit of speed is 0.02 revolutions, answered as 0.125663706.
    return tagged(num(axisSpeed(a) * m_options.minMoveRevPerSpeed * kTwoPi), c, 1);
}

BoardResponse BoardModel::motorParams(const Command& c, double)
{
    int a;
    if (!axisArg(c, 0, &a))
        return error(kDataOutOfRange, "axis");
    const auto& g = m_options.axes[a];
    std::string list = platform::cformat(
        "steps:%g,fov_linear:%g,pitch:%g,min_dist_mm:%g,max_dist_mm:%g,max_speed:%g,min_speed:%g,%g,%g,default_speed:",
        g.stepsPerRev, g.fovLinear, g.pitch, g.minDistMm, g.maxDistMm, g.maxSpeed, g.minSpeed[0], g.minSpeed[1],
        g.minSpeed[2]);
    // Each speed is followed by a comma, the last one too: two tables with 5 and 2 end the list
    // with "5,2,".
    for (int i = 0; i < g.speedTables; ++i)
        list += platform::cformat("%g,", g.defaultSpeed[i]);
    return tagged(list, c, 1);
}

// --- camera trigger ---

BoardResponse BoardModel::triggerSet(const Command& c, double t)
{
    long long rate;
    if (c.args.empty() || !toInt(c.args[0], &rate) || rate < 0 || rate > 300)
        return error(kDataOutOfRange, "trigger rate");
    // Rate 0 does no more than this. For another rate the old run is closed first, because the
    // lines below overwrite its times.
    stopTrigger(t);
    if (rate > 0) {
        // A new run: pulse 0 goes out now, then one every 1/rate seconds.
        m_triggerRate = m_runRate = static_cast<uint32_t>(rate);
        m_triggerOn = t;
        m_triggerOff = kForever;
        // The travel reported for every pulse of this run is measured from this position.
        m_triggerFocusSteps = m_axes[0].positionAt(t);
        // pulse() and the encoder trace ask later for the focus position at past pulse times, back
        // to the start of the run.
        m_axes[0].keepHistoryFrom(t);
        ++m_triggerRun;
    }
    return reply("OK");
}

void BoardModel::stopTrigger(double t)
{
    // Only a running trigger gets an end time, so a second stop does not move the end of the last
    // run. m_runRate stays, which keeps the pulses of that run computable.
    if (m_triggerRate != 0)
        m_triggerOff = t;
    m_triggerRate = 0;
}

double BoardModel::pulseTime(uint64_t k) const
{
    // At 50 pulses per second from t = 2.0, pulse 3 falls at 2.06. Without any run so far the rate
    // is 0 and must not be divided by.
    return m_runRate ? m_triggerOn + static_cast<double>(k) / m_runRate : m_triggerOn;
}

uint64_t BoardModel::pulsesDue(double t) const
{
    double end = std::min(t, m_triggerOff);
    if (m_runRate == 0 || end < m_triggerOn)
        return 0;
    // Pulse 0 goes out at the start, hence the + 1: at rate 50 from 2.0, time 2.05 gives
    // floor(2.5) + 1 = 3 pulses. The small addend keeps a pulse due exactly now from being lost
    // when rounding gives 2.9999999999 instead of 3.
    return static_cast<uint64_t>(std::floor((end - m_triggerOn) * m_runRate + 1e-9)) + 1;
}

TriggerPulse BoardModel::pulse(uint64_t k) const
{
    TriggerPulse p;
    p.index = k;
    p.simTime = pulseTime(k);
    const SimAxis& focus = m_axes[0];
    // Taken at the time of the pulse and not at the time of the query, so a later move does not
    // change the answer.
    double steps = focus.positionAt(p.simTime);
    p.focusMm = steps / focus.geometry().stepsPerMm();
    // Distance from the start of the run without direction; it shrinks again when the axis turns
    // back.
    p.travelledMm = std::fabs(steps - m_triggerFocusSteps) / focus.geometry().stepsPerMm();
    return p;
}

BoardResponse BoardModel::triggerPosition(const Command& c, double t)
{
    long long k;
    if (c.args.empty() || !toInt(c.args[0], &k))
        return error(kMissingParameter, "GET:TRIGGER:POSITION? <index>");
    double radians = 0; // for a pulse that has not happened
    // An index that is negative or not yet due answers 0 and no error. Otherwise millimetres over
    // pitch give revolutions: 0.25 mm at a pitch of 0.5 mm is half a turn, 3.14159265.
    if (k >= 0 && static_cast<uint64_t>(k) < pulsesDue(t))
        radians = pulse(static_cast<uint64_t>(k)).travelledMm / m_options.axes[0].effectivePitch() * kTwoPi;
    return tagged(num(radians), c, 1);
}

// --- lights, mirror, magnification motors ---

BoardResponse BoardModel::ringLight(const Command& c, double)
{
    long long g, level;
    if (c.args.size() < 2 || !toInt(c.args[0], &g) || !toInt(c.args[1], &level))
        return error(kMissingParameter, "SET:RING:LIGHT? <group> <level>");
    // Groups 1 to 8 index the array directly, so the check has to come before the write.
    if (g < 1 || g > 8 || level < 0 || level > 100)
        return error(kDataOutOfRange, "ring light");
    m_ring[g] = static_cast<int32_t>(level);
    return reply("OK");
}

BoardResponse BoardModel::axialPwm(const Command& c, double)
{
    long long ch, level;
    if (c.args.size() < 2 || !toInt(c.args[0], &ch) || !toInt(c.args[1], &level))
        return error(kMissingParameter, "SET:AXIAL:PWM? <channel> <level>");
    if (ch < 1 || ch > 2 || level < 0 || level > 100)
        return error(kDataOutOfRange, "axial light");
    m_axial[ch] = static_cast<int32_t>(level);
    return reply("OK");
}

BoardResponse BoardModel::mirrorIn(const Command&, double)
{
    // The mirror has no travel time: its new state shows at once.
    m_mirrorIn = true;
    return reply("OK");
}

BoardResponse BoardModel::mirrorOut(const Command&, double)
{
    m_mirrorIn = false;
    return reply("OK");
}

// Until the change is finished the motors count as being where they came from.
int BoardModel::magnificationMotorsAt(double t) const { return t >= m_magDoneAt ? m_magTo : m_magFrom; }

BoardResponse BoardModel::magnificationMotors(const Command& c, double t)
{
    bool low = c.word == "GO:LOW:MAG?" || c.word == "LOW:MAG:RELATIVE?";
    bool relative = c.word.find("RELATIVE") != std::string::npos;
    // Has to come first, because it reads the target and end time that the next lines replace.
    m_magFrom = magnificationMotorsAt(t);
    m_magTo = low ? 2 : 10;
    // An absolute change drives to the reference first; a relative one
    // moves from where the motors are.
    double seconds = (relative && m_magFrom == m_magTo) ? 0.0 : m_options.magnificationMotorSeconds;
    // A change asked for during another one is added after it: if the motors are busy until 10 and
    // a change of 3 seconds comes at 8, they finish at 13 and the delay is 5.
    m_magDoneAt = std::max(t, m_magDoneAt) + seconds;
    BoardResponse r = reply("OK");
    r.delay = m_magDoneAt - t;
    return r;
}

// --- identification, status and tests ---

BoardResponse BoardModel::fpgaVersion(const Command&, double) { return reply("FPGA VERSION " + m_options.fpgaVersion); }

BoardResponse BoardModel::identity(const Command&, double) { return reply(m_options.identity); }

BoardResponse BoardModel::config(const Command&, double)
{
    return reply("AXES 3,RING_GROUPS 8,AXIAL_CHANNELS 2,MIRROR 1,MAG_MOTORS 1,TRIGGER 1");
}

BoardResponse BoardModel::info(const Command&, double)
{
    return reply(platform::cformat("Board simulator, FPGA %s, calibration entries %zu", m_options.fpgaVersion.c_str(),
                                   m_calibration.size()));
}

BoardResponse BoardModel::systemError(const Command&, double)
{
    if (m_errors.empty())
        return reply("0,\"No error\"");
    // Copied before the entry is removed. Each query takes one error out, the oldest first.
    std::string e = m_errors.front();
    m_errors.pop_front();
    return reply(e);
}

// The encoder trace: the focus position in microsteps at each pulse of
// the latest trigger run, as many as fit in one reply.
BoardResponse BoardModel::traceData(const Command&, double t)
{
    constexpr size_t kMaxText = 250;
    std::string text;
    uint64_t n = pulsesDue(t);
    for (uint64_t k = 0; k < n; ++k) {
        std::string item = platform::cformat(
            "%s%lld", k ? "," : "", std::llround(m_axes[0].positionAt(pulseTime(k))));
        // Stops at a whole number, so the last position in the reply is never cut short; the comma
        // counts towards the limit. The first pulses are kept and later ones left out.
        if (text.size() + item.size() > kMaxText)
            break;
        text += item;
    }
    return reply(text);
}

BoardResponse BoardModel::traceSize(const Command&, double t)
{
    // Counts every pulse of the run so far, including those that no longer fit in the trace text.
    return reply(platform::cformat("%llu", static_cast<unsigned long long>(pulsesDue(t))));
}

BoardResponse BoardModel::faultSlot(const Command&, double) { return reply(platform::cformat("%u", m_faultSlot)); }

BoardResponse BoardModel::faultDevice(const Command&, double)
{
    return reply(platform::cformat("%u", m_faultDevice));
}

// Bits: 1, 2, 4 focus, scan, pan moving; 8 mirror in; 16 trigger on;
// 32 an end sensor latched; 64 magnification motors moving.
BoardResponse BoardModel::statusDevice(const Command&, double t)
{
    unsigned bits = 0;
    for (int a = 0; a < 3; ++a) {
        // Axis numbers map straight to bits: pan, axis 2, gives 1 << 2 = 4. With only the focus
        // axis moving and the mirror in, the answer is 1 + 8 = 9.
        if (m_axes[a].movingAt(t))
            bits |= 1u << a;
        // One bit for both ends of all three axes; it does not tell which sensor was hit.
        if (m_axes[a].nearFlag() || m_axes[a].farFlag())
            bits |= 32;
    }
    if (m_mirrorIn)
        bits |= 8;
    if (m_triggerRate)
        bits |= 16;
    if (t < m_magDoneAt)
        bits |= 64;
    return reply(platform::cformat("%u", bits));
}

// The communication test answers the sum of its operands (modulo 2^32).
BoardResponse BoardModel::testComm(const Command& c, double)
{
    long long a, b;
    if (c.args.size() < 2 || !toInt(c.args[0], &a) || !toInt(c.args[1], &b))
        return error(kMissingParameter, "TEST:COMM? <a> <b>");
    // The conversion to 32 bits does the wrapping: 4294967295 and 2 give 1, and -1 and 0 give
    // 4294967295.
    return reply(platform::cformat("%u", static_cast<uint32_t>(a + b)));
}

BoardResponse BoardModel::selfTest(const Command&, double) { return reply("0"); }

BoardResponse BoardModel::clearStatus(const Command&, double)
{
    m_errors.clear();
    return reply("OK");
}

BoardResponse BoardModel::resetCommand(const Command&, double t)
{
    // Less than restart(): speeds, calibration and the error queue stay as they are.
    resetOutputs(t);
    m_mirrorIn = true;
    return reply("OK");
}

BoardResponse BoardModel::calStep(const Command& c, double)
{
    // The operands are joined by a comma, not a blank, so the unsplit rest is used: "0.5,3" gives
    // 0.5 and 3. They are checked but not stored.
    size_t comma = c.rest.find(',');
    double x;
    long long n;
    if (comma == std::string::npos || !toDouble(c.rest.substr(0, comma), &x) ||
        !toInt(c.rest.substr(comma + 1), &n))
        return error(kMissingParameter, "CALSTEP? <x>,<n>");
    return reply("OK");
}

// --- factory calibration and diagnostics ---

BoardResponse BoardModel::calRead(const Command& c, double)
{
    if (c.args.empty())
        return error(kMissingParameter, "FACT:CAL:READ? <key>");
    auto it = m_calibration.find(c.args[0]);
    // An unknown key answers an empty text and queues no error.
    return reply(it == m_calibration.end() ? "" : it->second);
}

BoardResponse BoardModel::calWrite(const Command& c, double)
{
    if (c.args.size() < 2)
        return error(kMissingParameter, "FACT:CAL:WRITE? <key> <value>");
    // The rest begins with the key, so cutting off its length leaves the value with its inner
    // blanks: "K1 a  b" stores "a  b" under "K1".
    m_calibration[c.args[0]] = trim(c.rest.substr(c.args[0].size()));
    return reply("OK");
}

BoardResponse BoardModel::calSave(const Command&, double)
{
    // A refused save answers "0" and leaves the saved copy as it was.
    if (m_calSaveRefused)
        return reply("0");
    // Writes and clears touch only the working copy; this makes them outlast restart(), which
    // loads the saved one.
    m_savedCalibration = m_calibration;
    return reply("1");
}

BoardResponse BoardModel::calClear(const Command&, double)
{
    // The saved entries come back on the next restart() unless the empty set is saved as well.
    m_calibration.clear();
    return reply("OK");
}

BoardResponse BoardModel::diagnostics(const Command& c, double)
{
    // The order has to match that of the rail voltages in the options, as the position found here
    // is the index there.
    static const char* const kRails[] = {"RAIL_VIN", "RAIL_12V", "RAIL_1V35", "RAIL_24V", "RAIL_2V5", "RAIL_3V3"};
    std::string which = c.args.empty() ? std::string() : c.args[0];
    if (which == "TEMP1" || which == "TEMP2")
        return reply(platform::cformat("%.2f C", m_options.temperatures[which == "TEMP1" ? 0 : 1]));
    for (int i = 0; i < 6; ++i)
        if (which == kRails[i])
            return reply(platform::cformat("%.3f V", m_options.rails[i]));
    return error(kDataOutOfRange, "FACT:DIAG? " + which);
}

// --- front panel and processor ---

BoardResponse BoardModel::ledSet(const Command& c, double)
{
    long long a, b, cc;
    if (c.args.size() < 3 || !toInt(c.args[0], &a) || !toInt(c.args[1], &b) || !toInt(c.args[2], &cc))
        return error(kMissingParameter, "PROC:LED <led> <colour> <mode>");
    if (a < 0 || a > 2 || b < 0 || b > 3 || cc < 0 || cc > 2)
        return error(kDataOutOfRange, "LED");
    m_leds[a] = {static_cast<int32_t>(b), static_cast<int32_t>(cc)};
    return reply("OK");
}

BoardResponse BoardModel::ledGet(const Command& c, double)
{
    long long n;
    if (c.args.empty() || !toInt(c.args[0], &n))
        return error(kMissingParameter, "PROC:LED? <led>");
    // A lamp number outside 0 to 2 answers a default state instead of an error, unlike PROC:LED.
    LedState l = (n >= 0 && n <= 2) ? m_leds[n] : LedState{};
    return reply(platform::cformat("%d,%d", l.b, l.c));
}

void BoardModel::pressButton()
{
    // Sets the latch without holding the button down, so a short press is still seen by the next
    // read.
    m_buttonLatched = true;
}

void BoardModel::setButtonDown(bool down)
{
    // Only the change from up to down counts as a press; repeating true while the button is held
    // does not set the latch again after a read.
    if (down && !m_buttonDown)
        m_buttonLatched = true;
    m_buttonDown = down;
}

std::string BoardModel::readButton()
{
    // The text is made before the latch is cleared. After one short press the first read gives
    // "0,1" and the next "0,0".
    std::string r = platform::cformat("%d,%d", m_buttonDown ? 1 : 0, m_buttonLatched ? 1 : 0);
    m_buttonLatched = false;
    return r;
}

BoardResponse BoardModel::button(const Command&, double) { return reply(readButton()); }

BoardResponse BoardModel::buttonWait(const Command& c, double)
{
    long long ms;
    if (c.args.empty() || !toInt(c.args[0], &ms) || ms < 0)
        return error(kMissingParameter, "PROC:PB:WAIT? <milliseconds>");
    // A press since the last read answers at once and uses up the latch; otherwise the waiting is
    // left to the caller, as this call must not block.
    if (m_buttonLatched)
        return reply(readButton());
    BoardResponse r;
    r.kind = BoardResponse::Kind::ButtonWait;
    // Capped before the conversion: 4294967296 would otherwise wrap to a wait of 0.
    r.waitMs = static_cast<uint32_t>(std::min<long long>(ms, 0xFFFFFFFFLL));
    return r;
}

BoardResponse BoardModel::restartCommand(const Command&, double)
{
    // Only reports the request; the model changes when restart() is called. Shutdown works the
    // same way.
    BoardResponse r;
    r.kind = BoardResponse::Kind::Restart;
    return r;
}

BoardResponse BoardModel::shutdownCommand(const Command&, double)
{
    BoardResponse r;
    r.kind = BoardResponse::Kind::Shutdown;
    return r;
}

// --- simulator control ---

void BoardModel::placeAxis(int axis, double mm, double t)
{
    // Any other axis number is ignored without an error.
    if (axis >= 0 && axis < 3)
        m_axes[axis].place(mm, t);
}

void BoardModel::setFaultRegisters(uint8_t slot, uint8_t device)
{
    // Plain stored values: neither restart() nor *RST clears them.
    m_faultSlot = slot;
    m_faultDevice = device;
}

BoardState BoardModel::state(double t) const
{
    // A snapshot that changes nothing: it leaves the button latch and the error queue alone, so it
    // can be taken between commands at will.
    BoardState s;
    s.simTime = t;
    for (int a = 0; a < 3; ++a) {
        const SimAxis& ax = m_axes[a];
        double steps = ax.positionAt(t);
        s.axes[a].microsteps = static_cast<int32_t>(std::llround(steps));
        // Uses the unrounded steps, so it may differ slightly from the rounded microsteps above.
        s.axes[a].positionMm = steps / ax.geometry().stepsPerMm();
        s.axes[a].moving = ax.movingAt(t);
        s.axes[a].nearSensor = ax.nearFlag();
        s.axes[a].farSensor = ax.farFlag();
        s.axes[a].phaseAngle = m_phaseAngle[a];
    }
    s.focusTable = m_focusTable;
    for (int i = 0; i < 3; ++i)
        s.focusTableSpeeds[i] = m_focusSpeeds[i];
    s.scanSpeed = m_scanSpeed;
    s.panSpeed = m_panSpeed;
    // Copies the whole array with its unused entry 0, so a group has the same index in the
    // snapshot; the target must be at least as long.
    std::copy(std::begin(m_ring), std::end(m_ring), s.ringLevels.begin());
    std::copy(std::begin(m_axial), std::end(m_axial), s.axialLevels.begin());
    s.mirrorIn = m_mirrorIn;
    s.magnificationMotors = magnificationMotorsAt(t);
    s.magnificationMotorsMoving = t < m_magDoneAt;
    s.triggerRate = m_triggerRate;
    // Still counts the pulses of the last run after the trigger is stopped, when the rate above is
    // already 0.
    s.triggerPulses = pulsesDue(t);
    std::copy(std::begin(m_leds), std::end(m_leds), s.leds.begin());
    s.buttonDown = m_buttonDown;
    s.calibrationEntries = m_calibration.size();
    s.savedCalibrationEntries = m_savedCalibration.size();
    return s;
}

} // namespace zh::sim
