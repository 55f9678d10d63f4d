// The simulated camera SDK: a stand-in of the camera maker's GenICam SDK,
// built as "libSVGenSDK64.so" into a folder of its own so that the camera
// library loads it from "SVS_SDK_BIN_64" exactly as it loads the real one.
// Its cameras are in-process fake devices (nothing goes on a network or a
// bus); their frames are drawn by the scene renderer.
//
// This header is the stand-in's own control interface for tests and the
// other simulators in the same process: which cameras exist, what they see,
// their trigger line, and what the camera library did to them.
#pragma once
#include "MicroscopeScene.h"
#include "SceneRenderer.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#define ZH_SIM_CAMERA_API __attribute__((visibility("default")))

namespace zh::sim::camera {

// One simulated camera. Changes take effect at the next enumeration.
struct DeviceConfig {
    std::string serialNumber = "SIM32080001";
    std::string vendor = "SimVision";
    std::string model = "SV-3208M-U3";
    std::string version = "1.0";
    std::string firmwareVersion = "2.4.17";
    std::string manufacturerInfo = "simulated camera";
    std::string interfaceId = "SimU3V-0"; // devices with the same id share an interface
    int sensorWidth = 3208;
    int sensorHeight = 2200;
    double temperatureC = 42.5;

    // Test switches.
    int usbSpeed = 4;                    // U3VCurrentSpeed: 1 low, 2 full, 3 high, 4 super speed
    int dropEveryNthFrame = 0;           // every n-th exposed frame is lost on the link (0: none)
    // Every n-th exposed frame (0: none, 1: every frame) leaves the camera
    // frameDelayMs after its exposure at the earliest; frames behind it wait
    // for it (a host or link that falls behind).
    int delayEveryNthFrame = 0;
    int frameDelayMs = 0;
    bool streamDefinesPayload = true;    // the stream information carries the payload size
    bool failStreamStart = false;        // SVStreamAcquisitionStart fails
    int64_t reportedPayloadSize = 0;     // the payload size reported instead of the frame's (0: the frame's)
    enum class BufferFault { None, ImageSizeBeyondBuffer, NullPixels };
    BufferFault bufferFault = BufferFault::None; // every filled buffer's information carries it
    std::vector<std::string> missingFeatures;  // features this camera lacks
    std::vector<std::string> leadingFeatures;  // moved to the front of the feature index order
};

// Replaces the simulated cameras; false (nothing changed) while the SDK has
// a device open. Without a call there is one camera with the defaults above.
ZH_SIM_CAMERA_API bool setDevices(const std::vector<DeviceConfig>& devices);
ZH_SIM_CAMERA_API std::vector<DeviceConfig> devices();

// What a frame is drawn from: the scene in full-sensor pixels (the camera
// applies its crop, binning, decimation, pixel size, exposure and gain).
// Called on the camera's own thread for every frame; the frame is rendered
// again only when the scene or the camera state differs from the last frame.
struct FrameRequest {
    std::string serialNumber;
    uint64_t frameId = 0;
    uint64_t timestampNs = 0; // device time of the trigger
    int sensorWidth = 3208;   // the camera's sensor
    int sensorHeight = 2200;
};
using SceneProvider = std::function<Scene(const FrameRequest&)>;
ZH_SIM_CAMERA_API void setSceneProvider(SceneProvider provider); // empty: the default scene
// One fibre (125 um cladding) in the middle of the sensor at 450 nm per pixel.
ZH_SIM_CAMERA_API Scene defaultScene(int sensorWidth = 3208, int sensorHeight = 2200);
// Exposure time (us) at which the scene's grey values appear unchanged at 0 dB.
constexpr double kReferenceExposureUs = 10000.0;

// The device clock (ns) of software-trigger time stamps.
ZH_SIM_CAMERA_API uint64_t deviceClockNs();
// A rising edge on "Line1" at the given device time: every camera whose
// acquisition runs with TriggerMode "On" and TriggerSource "Line1" exposes a
// frame. Returns the number of cameras that took the pulse.
ZH_SIM_CAMERA_API int fireLineTrigger(uint64_t timestampNs);
ZH_SIM_CAMERA_API int fireLineTrigger(const std::string& serialNumber, uint64_t timestampNs);

// The cameras follow a microscope: every frame shows the microscope scene
// (MicroscopeScene.h) of the state that `state` reports, with the focus
// position of its trigger pulse for a frame that microscopeTrigger started.
// Replaces the scene provider; stopFollowingMicroscope returns to the
// default scene, and no call of `state` is in progress once it returns.
// With ZH_MICROSCOPE_LINK_PORT set, the SDK's initialisation connects to the
// microscope simulator on that port of 127.0.0.1 and follows what it sends
// until the SDK is closed.
using MicroscopeStateSource = std::function<MicroscopeState()>;
ZH_SIM_CAMERA_API void followMicroscope(const MicroscopeOptions& options, MicroscopeStateSource state);
ZH_SIM_CAMERA_API void stopFollowingMicroscope();
// A trigger pulse of the microscope's board at the given device time: a
// rising edge on "Line1" of every camera. Returns the number of cameras
// that took it.
ZH_SIM_CAMERA_API int microscopeTrigger(uint64_t timestampNs, double focusMm);

// Observations.
struct Stats {
    bool initialised = false;
    int libInitCalls = 0;
    int libCloseCalls = 0;
    int openDevices = 0;
    int logLevel = -1;         // last SVLogSetGlobalDebugLevel, -1 none
    std::string logFile;       // file of the SDK's own log, "" when off
};
ZH_SIM_CAMERA_API Stats stats();
// Feature writes and commands the camera accepted, in order ("Width=1024",
// "TriggerSource=Line1", "TriggerSoftware()").
ZH_SIM_CAMERA_API std::vector<std::string> featureWrites(const std::string& serialNumber);
ZH_SIM_CAMERA_API void clearFeatureWrites();
// A feature's current value as text (enumerations: the entry name), nullopt
// when the camera lacks it.
ZH_SIM_CAMERA_API std::optional<std::string> featureValue(const std::string& serialNumber, const std::string& name);
// Frames the camera exposed and frames it handed to the stream.
struct FrameCounts {
    uint64_t exposed = 0;
    uint64_t delivered = 0;
    double renderSeconds = 0; // drawing the delivered frames took this long in all
};
ZH_SIM_CAMERA_API FrameCounts frameCounts(const std::string& serialNumber);

} // namespace zh::sim::camera
