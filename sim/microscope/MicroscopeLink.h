// The loopback link over which the microscope simulator's board tells a
// camera stand-in in another process what it sees: the scene options once,
// the board's state whenever it changes, and every camera trigger pulse with
// the focus position at it. One text line per message, numbers in the C
// locale:
//   SCENE <bestFocusMm> <highNm> <lowNm> <highBlur> <lowBlur> <highLevel>
//         <highExposureUs> <highGainDb> <lowLevel> <lowExposureUs> <lowGainDb>
//         <referenceExposureUs> <followStage 0|1> <highPanMm> <highScanMm>
//         <lowPanMm> <lowScanMm> <rows> <columns> <pitchUm> <rowPitchUm>
//         <pinDistanceMm> <pinHoleUm> [<particles> (<x> <y> <diameter> <grey>
//         <fibre>)... <scratches> (<x1> <y1> <x2> <y2> <width> <grey> <fibre>)...]
//   STATE <focusMm> <mirrorIn 0|1> <ring 1..8> <axial 1..2> <scanMm> <panMm>
//   PULSE <timestampNs> <focusMm>
#pragma once
#include "MicroscopeScene.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace zh::sim::link {

// The camera stand-in connects to 127.0.0.1 at the port this variable names.
constexpr const char* kPortVariable = "ZH_MICROSCOPE_LINK_PORT";

std::string optionsLine(const MicroscopeOptions& options);
std::string stateLine(const MicroscopeState& state);
std::string pulseLine(uint64_t timestampNs, double focusMm);

struct Message {
    enum class Kind { Options, State, Pulse, Bad };
    Kind kind = Kind::Bad;
    MicroscopeOptions options;
    MicroscopeState state;
    uint64_t timestampNs = 0;
    double focusMm = 0;
};
// One line, with or without its line end.
Message parseLine(std::string_view line);

} // namespace zh::sim::link
