#pragma once
// A scripted stand-in of the image engine: a shared object with the
// engine's file name, found in its place through the tests' RUNPATH, over
// this state library, which the tests link to script it. The
// search delivers the claddings a test gives it (one record per callback),
// the analyse calls run the test's hook, and every call is recorded with
// copies of its settings and images. The calls and the hook run on the
// caller's thread (the engine worker's).

#include "ZHImageEngine.h"

#include <functional>
#include <string>
#include <vector>

#define ZH_SCRIPTED_API __attribute__((visibility("default")))

namespace scripted {

struct ImageCopy {
    bool given = false;
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    float nmPerPixel = 0;
    std::vector<uint8_t> pixels;
};

struct Call {
    std::string name;
    int fiberType = 0;
    ZH_AnalysisSettings settings{};
    ZH_ArraySettings array{};
    ImageCopy image;  // the search picture
    ImageCopy second; // the second exposure of analyseFiberHdr
};

using AnalyseHook = std::function<void(const Call& call, ZH_ResultCallback callback)>;

struct Script {
    int searchResult = 0;
    std::vector<ZH_Cladding> claddings;
    // Run by analyseFiber and analyseFiberHdr (nothing delivered without one).
    AnalyseHook analyse;
    // The export that throws the toolkit's exception ("" none).
    std::string throwIn;
    // Only the first call of throwIn throws.
    bool throwOnce = true;
    // getInputImage: its result and the grey value it fills the picture with.
    int inputImageResult = 0;
    uint8_t inputImageValue = 0;
};

ZH_SCRIPTED_API void setScript(const Script& script);
ZH_SCRIPTED_API std::vector<Call> calls();
ZH_SCRIPTED_API std::vector<std::string> callNames();
// Set by cancelAnalysis, cleared at the start of every find and analyse call.
ZH_SCRIPTED_API bool cancelled();
ZH_SCRIPTED_API int cancelCount();
ZH_SCRIPTED_API int closeCount();

// For the stand-in's exports.
ZH_SCRIPTED_API Script script();
// Records the call; true when it is to throw.
ZH_SCRIPTED_API bool recordCall(const Call& call);
ZH_SCRIPTED_API void setCancelled(bool on);
ZH_SCRIPTED_API void countClose();

// The text of the exception the stand-in throws.
inline constexpr const char* kFaultText = "scripted engine fault";

} // namespace scripted
