#include "MicroscopeLink.h"

#include "NumText.h"

#include <vector>

namespace zh::sim::link {

using platform::formatDouble;

namespace {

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
    for (double v : {o.bestFocusMm, o.highMagNmPerPixel, o.lowMagNmPerPixel, o.highMagBlurPxPerMm,
                     o.lowMagBlurPxPerMm, o.highMagLevel, o.highMagExposureUs, o.highMagGainDb, o.lowMagLevel,
                     o.lowMagExposureUs, o.lowMagGainDb, o.cameraReferenceExposureUs, o.followStage ? 1.0 : 0.0,
                     o.highMagPanMm, o.highMagScanMm, o.lowMagPanMm, o.lowMagScanMm})
        s += " " + formatDouble(v);
    return s + "\n";
}

std::string stateLine(const MicroscopeState& st)
{
    std::string s = "STATE " + formatDouble(st.focusMm) + (st.mirrorIn ? " 1" : " 0");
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
    if (w[0] == "SCENE" && numbers(w, 17, &v)) {
        MicroscopeOptions& o = m.options;
        double follow = 0;
        double* fields[] = {&o.bestFocusMm, &o.highMagNmPerPixel, &o.lowMagNmPerPixel, &o.highMagBlurPxPerMm,
                            &o.lowMagBlurPxPerMm, &o.highMagLevel, &o.highMagExposureUs, &o.highMagGainDb,
                            &o.lowMagLevel, &o.lowMagExposureUs, &o.lowMagGainDb, &o.cameraReferenceExposureUs,
                            &follow, &o.highMagPanMm, &o.highMagScanMm, &o.lowMagPanMm, &o.lowMagScanMm};
        for (size_t i = 0; i < v.size(); ++i)
            *fields[i] = v[i];
        o.followStage = follow != 0;
        m.kind = Message::Kind::Options;
    } else if (w[0] == "STATE" && numbers(w, 14, &v)) {
        m.state.focusMm = v[0];
        m.state.mirrorIn = v[1] != 0;
        for (size_t g = 1; g <= 8; ++g)
            m.state.ringLevels[g] = static_cast<int32_t>(v[1 + g]);
        for (size_t c = 1; c <= 2; ++c)
            m.state.axialLevels[c] = static_cast<int32_t>(v[9 + c]);
        m.state.scanMm = v[12];
        m.state.panMm = v[13];
        m.kind = Message::Kind::State;
    } else if (w[0] == "PULSE" && w.size() == 3) {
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
