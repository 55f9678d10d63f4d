/*
 * Turns microscope options, states and trigger pulses into text lines and back. A line is a
 * keyword followed by numbers that are known by position alone, so each writer and its branch in
 * parseLine must change together. parseLine splits the line into words, converts them and sets the
 * message kind only when the whole line fits.
 */
#include "MicroscopeLink.h"

#include "NumText.h"

#include <cmath>
#include <vector>

namespace zh::sim::link {

using platform::formatDouble;

namespace {

// The views point into the text of line and are valid only as long as it is. Runs of separators
// give no empty words, so a trailing line break does not change the word count.
std::vector<std::string_view> words(std::string_view line)
{
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\r' || line[i] == '\n'))
            ++i;
        size_t b = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\r' && line[i] != '\n')
            ++i;
        if (i > b)
            out.push_back(line.substr(b, i - b));
    }
    return out;
}

// The numbers after the keyword; false when one is not a number.
bool numbers(const std::vector<std::string_view>& w, size_t count, std::vector<double>* out)
{
    // The count excludes the keyword and must match exactly; on a bad number, out keeps those
    // already appended.
    if (w.size() != count + 1)
        return false;
    for (size_t i = 1; i < w.size(); ++i) {
        auto v = platform::parseDouble(w[i]);
        if (!v)
            return false;
        out->push_back(*v);
    }
    return true;
}

} // namespace

std::string optionsLine(const MicroscopeOptions& o)
{
    std::string s = "SCENE";
    // These 17 values are in the order of fields[] in parseLine; followStage travels as 1 or 0 at
    // index 12.
    for (double v : {o.bestFocusMm, o.highMagNmPerPixel, o.lowMagNmPerPixel, o.highMagBlurPxPerMm,
                     o.lowMagBlurPxPerMm, o.highMagLevel, o.highMagExposureUs, o.highMagGainDb, o.lowMagLevel,
                     o.lowMagExposureUs, o.lowMagGainDb, o.cameraReferenceExposureUs, o.followStage ? 1.0 : 0.0,
                     o.highMagPanMm, o.highMagScanMm, o.lowMagPanMm, o.lowMagScanMm})
        s += " " + formatDouble(v);
    const FibreArray& a = o.array;
    s += " " + std::to_string(a.rows) + " " + std::to_string(a.columns);
    for (double v : {a.pitchUm, a.rowPitchUm, a.pinDistanceMm, a.pinHoleUm})
        s += " " + formatDouble(v);
    // One mark of either kind brings both counts, because the reader expects a scratch count after
    // the particles: a single scratch without particles is written as 0, 1 and its seven numbers.
    if (!o.particles.empty() || !o.scratches.empty()) {
        s += " " + std::to_string(o.particles.size());
        for (const FaceParticle& p : o.particles) {
            for (double v : {p.xUm, p.yUm, p.diameterUm, p.grey})
                s += " " + formatDouble(v);
            s += " " + std::to_string(p.fibre);
        }
        s += " " + std::to_string(o.scratches.size());
        for (const FaceScratch& f : o.scratches) {
            for (double v : {f.x1Um, f.y1Um, f.x2Um, f.y2Um, f.widthUm, f.grey})
                s += " " + formatDouble(v);
            s += " " + std::to_string(f.fibre);
        }
    }
    return s + "\n";
}

namespace {

// The magnitude test comes first: it turns away NaN and infinity and keeps the cast to long in
// range. Accepted values also fit an int.
bool whole(double v) { return std::fabs(v) < 1e9 && v == static_cast<double>(static_cast<long>(v)); }

// The numbers of the SCENE line after its first 17: the fibre array (rows,
// columns, pitch, row pitch, guide-pin distance, pin hole), then, when
// there are marks, a particle count with five numbers each and a scratch
// count with seven numbers each (the last of each: its fibre). False when
// the counts and the numbers do not agree.
bool readArrayAndMarks(const std::vector<double>& v, MicroscopeOptions* o)
{
    size_t i = 17;
    if (v.size() < i + 6 || !whole(v[i]) || !whole(v[i + 1]) || v[i] < 0 || v[i + 1] < 0)
        return false;
    o->array = {static_cast<int>(v[i]), static_cast<int>(v[i + 1]), v[i + 2], v[i + 3], v[i + 4], v[i + 5]};
    i += 6;
    // A line that ends after the array is complete and has no marks.
    if (i == v.size())
        return true;
    // Reads the count at i and steps past it, or gives -1. A count of 3 with five numbers each
    // needs at least 15 numbers behind it; this bound keeps the loops below inside v, and the
    // product is taken in double so that a huge count cannot overflow.
    const auto count = [&](size_t per) -> long {
        if (i >= v.size() || v[i] < 0 || !whole(v[i]) ||
            v[i] * static_cast<double>(per) > static_cast<double>(v.size() - i - 1))
            return -1;
        return static_cast<long>(v[i++]);
    };
    const long particles = count(5);
    if (particles < 0)
        return false;
    for (long k = 0; k < particles; ++k, i += 5) {
        if (!whole(v[i + 4]))
            return false;
        o->particles.push_back({v[i], v[i + 1], v[i + 2], v[i + 3], static_cast<int>(v[i + 4])});
    }
    const long scratches = count(7);
    if (scratches < 0)
        return false;
    for (long k = 0; k < scratches; ++k, i += 7) {
        if (!whole(v[i + 6]))
            return false;
        o->scratches.push_back(
            {v[i], v[i + 1], v[i + 2], v[i + 3], v[i + 4], v[i + 5], static_cast<int>(v[i + 6])});
    }
    // Numbers left over after the last scratch make the line invalid.
    return i == v.size();
}

} // namespace

std::string stateLine(const MicroscopeState& st)
{
    std::string s = "STATE " + formatDouble(st.focusMm) + (st.mirrorIn ? " 1" : " 0");
    // Levels are indexed from 1; entry 0 is not sent. With focus, mirror, eight ring levels, two
    // axial levels, scan and pan the line has the 14 numbers parseLine asks for.
    for (size_t g = 1; g <= 8; ++g)
        s += " " + std::to_string(st.ringLevels[g]);
    for (size_t c = 1; c <= 2; ++c)
        s += " " + std::to_string(st.axialLevels[c]);
    s += " " + formatDouble(st.scanMm) + " " + formatDouble(st.panMm);
    return s + "\n";
}

std::string pulseLine(uint64_t timestampNs, double focusMm)
{
    return "PULSE " + std::to_string(timestampNs) + " " + formatDouble(focusMm) + "\n";
}

Message parseLine(std::string_view line)
{
    Message m;
    const std::vector<std::string_view> w = words(line);
    if (w.empty())
        return m;
    std::vector<double> v;
    // 24 words are the keyword, 17 settings and 6 array numbers. The array and marks go straight
    // into m.options, so a rejected line can leave them partly filled; look at the kind before
    // using the options.
    if (w[0] == "SCENE" && w.size() >= 24 && numbers(w, w.size() - 1, &v) && readArrayAndMarks(v, &m.options)) {
        MicroscopeOptions& o = m.options;
        double follow = 0;
        double* fields[] = {&o.bestFocusMm, &o.highMagNmPerPixel, &o.lowMagNmPerPixel, &o.highMagBlurPxPerMm,
                            &o.lowMagBlurPxPerMm, &o.highMagLevel, &o.highMagExposureUs, &o.highMagGainDb,
                            &o.lowMagLevel, &o.lowMagExposureUs, &o.lowMagGainDb, &o.cameraReferenceExposureUs,
                            &follow, &o.highMagPanMm, &o.highMagScanMm, &o.lowMagPanMm, &o.lowMagScanMm};
        for (size_t i = 0; i < 17; ++i)
            *fields[i] = v[i];
        o.followStage = follow != 0;
        m.kind = Message::Kind::Options;
    } else if (w[0] == "STATE" && numbers(w, 14, &v)) {
        m.state.focusMm = v[0];
        m.state.mirrorIn = v[1] != 0;
        // Ring levels 1 to 8 come from v[2] to v[9], axial levels 1 and 2 from v[10] and v[11].
        for (size_t g = 1; g <= 8; ++g)
            m.state.ringLevels[g] = static_cast<int32_t>(v[1 + g]);
        for (size_t c = 1; c <= 2; ++c)
            m.state.axialLevels[c] = static_cast<int32_t>(v[9 + c]);
        m.state.scanMm = v[12];
        m.state.panMm = v[13];
        m.kind = Message::Kind::State;
    } else if (w[0] == "PULSE" && w.size() == 3) {
        // Read as an integer, since a double holds every whole nanosecond only up to 2^53, about
        // 104 days.
        auto ts = platform::parseInt(w[1]);
        auto focus = platform::parseDouble(w[2]);
        if (ts && *ts >= 0 && focus) {
            m.timestampNs = static_cast<uint64_t>(*ts);
            m.focusMm = *focus;
            m.kind = Message::Kind::Pulse;
        }
    }
    return m;
}

} // namespace zh::sim::link
