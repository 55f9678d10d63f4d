#pragma once
// The settings of one connector adapter on the microscope stage: where the
// fibre lies for the pan and scan axes at each magnification and where the
// focus axis starts and ends its search. One JSON file per adapter type
// ("SimplexAdapter.json", "MPOAdapter.json") comes with the installation;
// the program only reads them.
//
// The file's tree is "AdapterSettings" / "adapters" (an array of adapter
// objects), each adapter with "AF" { "focusRef", "focusStart", "focusEnd" },
// "highMag" and "lowMag" { "panningCenter", "scanningCenter" }. Every leaf is
// a JSON string holding a decimal number in millimetres (dot as the decimal
// separator); any other value, or text that is no number, reads as 0.

#include <QString>

struct AdapterSettings {
    // The values used when an adapter has no file.
    static constexpr float kDefaultFocusRef = 0.5f;
    static constexpr float kDefaultFocusStart = 0.5f;
    static constexpr float kDefaultFocusEnd = 3.5f;

    float focusRef = kDefaultFocusRef;
    float focusStart = kDefaultFocusStart;
    float focusEnd = kDefaultFocusEnd;
    float panCenterHighMag = 0.0f;
    float scanCenterHighMag = 0.0f;
    float panCenterLowMag = 0.0f;
    float scanCenterLowMag = 0.0f;

    enum class ReadResult {
        Missing,    // no file: the defaults above were taken
        Unreadable, // the file could not be opened: nothing changed
        Read        // the file was applied (malformed content changes nothing)
    };

    // Applies the file at path over the current values: only the keys the
    // file holds change a value, adapter objects in array order, so the last
    // one that carries a key decides it.
    ReadResult read(const QString& path);
    // The same on the file's bytes.
    void apply(const QByteArray& json);
};
