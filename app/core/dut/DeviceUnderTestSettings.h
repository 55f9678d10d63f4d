#pragma once
// A device-under-test settings file of the duts folder: the camera exposure
// and gain and the light levels for one kind of connector at each
// magnification.
//
//   { "DUTSettings": { "illumination": {
//       "highMag": { "Cladding": { "exposure", "gain", "intensity" },
//                    "Ferrule":  { "exposure", "gain", "intensity" } },
//       "lowMag":  { "exposure", "gain",
//                    "intensity": [ {"ringLED1": ..}, {"ringLED3": ..}, .. ] },
//       "oblique": { "exposure", "gain",
//                    "intensity": [ {"ringLED2": ..}, {"ringLED4": ..}, .. ] } } } }
//
// Every leaf is a JSON string holding a decimal integer; anything else reads
// as 0. In an "intensity" array the element's position picks the ring
// channel (element k: channel 2k + 1 in "lowMag", 2k + 2 in "oblique"); a
// key outside the section's four "ringLED" names is ignored, and only the
// first four elements count.

#include "JsonSettingsFile.h"

#include <QString>

#include <array>

struct DeviceUnderTestSettings {
    int claddingExposureHighMag = 1000;
    int claddingGainHighMag = 0;
    int claddingIntensityHighMag = 0;
    int ferruleExposureHighMag = 1000;
    int ferruleGainHighMag = 0;
    int ferruleIntensityHighMag = 0;
    int exposureLowMag = 1000;
    int gainLowMag = 0;
    // Index = ring channel - 1.
    std::array<int, 8> ringLightLevels{};

    // Ring levels a low-magnification element that reads 0 gets instead.
    static constexpr int kDefaultFirstRingLevel = 60;
    static constexpr int kDefaultRingLevel = 80;

    // What a read found, for the caller to pass on: whether the "Cladding"
    // object was there, and which ring channels (index = channel - 1) an
    // array element set.
    bool claddingRead = false;
    std::array<bool, 8> ringLevelRead{};

    // Missing: the defaults; Unreadable: nothing changed; Read: applied,
    // each absent section leaving its values unchanged.
    using ReadResult = zh::files::SettingsFileState;
    ReadResult read(const QString& path);

    // Read-modify-write of the file at path: sets "lowMag" and "oblique"
    // exposure and gain from the low-magnification values, the keys of the
    // existing "intensity" elements from ringLevels (index = channel - 1),
    // and "highMag"/"Cladding" from the cladding values; "Ferrule" and every
    // other key stay as the file holds them. False when nothing could be
    // written (a folder, no permission); the old file then stays.
    bool write(const QString& path, const std::array<int, 8>& ringLevels) const;

    void setDefaults();
};
