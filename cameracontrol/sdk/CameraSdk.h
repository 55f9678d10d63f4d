/*
 * The C interface of the camera maker's GenICam SDK ("SVGenSDK64"), as far as
 * the camera library uses it: the types, handles and entries it binds by name
 * at run time. The library never links the SDK; it loads the module from the
 * folder named by "SVS_SDK_BIN_64" and looks every entry up. The simulated
 * SDK in sim/camera implements exactly these entries.
 *
 * Every entry returns SV_RETURN: 0 on success, a negative SV_ERROR_* code
 * otherwise.
 */
#ifndef ZH_CAMERA_SDK_H
#define ZH_CAMERA_SDK_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#include <cstdbool>
extern "C" {
#else
#include <stdbool.h>
#endif

/* Signed, so the negative codes survive; callers test for 0, as Camera does, rather than for a
   positive value. */
typedef int32_t SV_RETURN;

/* The SDK module exports its entries under these names. */
#if defined(_WIN32)
#define SV_API __declspec(dllimport)
#else
/* Keeps the entry visible to a look-up by name even when the module is built with hidden
   visibility by default. */
#define SV_API __attribute__((visibility("default")))
#endif

/* Result codes (the transport-layer numbering). */
#define SV_ERROR_SUCCESS 0
/* The codes have gaps, -1012, -1015 and -1018 being absent, so a table indexed by code needs room
   for values without a name. */
#define SV_ERROR_UNKNOWN (-1001)
#define SV_ERROR_NOT_INITIALIZED (-1002)
#define SV_ERROR_NOT_IMPLEMENTED (-1003) /* also: the loaded module lacks the entry */
#define SV_ERROR_RESOURCE_IN_USE (-1004)
#define SV_ERROR_ACCESS_DENIED (-1005)
/* Camera::setBrightness also returns this code itself, without trying a write, when neither
   ExposureTime nor Gain can be looked up. */
#define SV_ERROR_INVALID_HANDLE (-1006)
#define SV_ERROR_INVALID_ID (-1007)
#define SV_ERROR_NO_DATA (-1008)
#define SV_ERROR_INVALID_PARAMETER (-1009)
#define SV_ERROR_IO (-1010)
#define SV_ERROR_TIMEOUT (-1011)
#define SV_ERROR_INVALID_BUFFER (-1013)
#define SV_ERROR_NOT_AVAILABLE (-1014)
#define SV_ERROR_BUFFER_TOO_SMALL (-1016)
#define SV_ERROR_INVALID_INDEX (-1017)
#define SV_ERROR_INVALID_VALUE (-1019)
#define SV_ERROR_RESOURCE_EXHAUSTED (-1020)

/* All handle types are the same void*, so the compiler accepts a stream handle where a device
   handle belongs, and swapped handle arguments build without a warning. The parameter names are
   the guide. */
typedef void* SV_SYSTEM_HANDLE;
typedef void* SV_INTERFACE_HANDLE;
typedef void* SV_DEVICE_HANDLE;
typedef void* SV_REMOTE_DEVICE_HANDLE; /* the camera's feature tree */
typedef void* SV_STREAM_HANDLE;
typedef void* SV_BUFFER_HANDLE;
typedef void* SV_FEATURE_HANDLE;

/* Size in bytes of each text field in the info records, terminator included. It fixes the layout
   shared with the loaded module: SV_TL_INFO is 4 x 512 = 2048 bytes, so both sides must use the
   same value. */
#define SV_STRING_SIZE 512

/* Device access for SVInterfaceDeviceOpen: exclusive control. */
#define SV_DEVICE_ACCESS_EXCLUSIVE 3

/* Queue moves of SVStreamFlushQueue. */
#define SV_ACQ_QUEUE_INPUT_TO_OUTPUT 0
/* In GenTL terms the input queue holds empty buffers waiting for an image and the output queue
   holds filled ones waiting for the reader; this move drops the filled ones unread. */
#define SV_ACQ_QUEUE_OUTPUT_DISCARD 1
#define SV_ACQ_QUEUE_ALL_TO_INPUT 2

/* Interface types of features (the GenApi numbering). */
#define SV_intfIValue 0
#define SV_intfIBase 1
/* The type in SV_FEATURE_INFO tells which value entry fits: 2 goes with the Int64 entries, 5 with
   Float, 3 with Bool, 6 with String and 9 with Enum. */
#define SV_intfIInteger 2
#define SV_intfIBoolean 3
#define SV_intfICommand 4
#define SV_intfIFloat 5
#define SV_intfIString 6
#define SV_intfIRegister 7
#define SV_intfICategory 8
#define SV_intfIEnumeration 9
#define SV_intfIEnumEntry 10
#define SV_intfIPort 11

/* A transport-layer system; its first text names it. */
typedef struct SV_TL_INFO {
    char displayName[SV_STRING_SIZE];
    char vendor[SV_STRING_SIZE];
    char version[SV_STRING_SIZE];
    char tlType[SV_STRING_SIZE];
} SV_TL_INFO;

typedef struct SV_INTERFACE_INFO {
    char uid[SV_STRING_SIZE];
    char displayName[SV_STRING_SIZE];
    char tlType[SV_STRING_SIZE];
} SV_INTERFACE_INFO;

/* hParentIF and uid are what SVInterfaceDeviceOpen needs, so a Camera can open its device from a
   copy of this record. The texts are copied with it, but hParentIF is only a handle: the interface
   must still be open then. */
typedef struct SV_DEVICE_INFO {
    SV_INTERFACE_HANDLE hParentIF;
    char uid[SV_STRING_SIZE];
    char vendor[SV_STRING_SIZE];
    char model[SV_STRING_SIZE];
    char displayName[SV_STRING_SIZE];
    char tlType[SV_STRING_SIZE];
    char serialNumber[SV_STRING_SIZE];
    char version[SV_STRING_SIZE];
} SV_DEVICE_INFO;

/* A filled buffer: its pixels, size, frame number and time stamp (ns). */
typedef struct SV_BUFFER_INFO {
    /* A pointer, so copying the record does not copy the pixels; they have to be read before the
       buffer is queued again for the next image. */
    uint8_t* pImagePtr;
    size_t iImageSize;
    int32_t iSizeX;
    int32_t iSizeY;
    uint64_t iPixelType;
    /* The difference of two ids shows lost frames: 7 after 5 gives 2, so one frame in between was
       not delivered. The ids are unsigned, so subtract the older from the newer. */
    uint64_t iImageId;
    uint64_t iTimeStamp;
} SV_BUFFER_INFO;

typedef struct SV_STREAM_INFO {
    /* Holds a usable size only when definesPayloadSize is true; otherwise, as GenTL has it, the
       size comes from the camera's PayloadSize feature. */
    int64_t payloadSize;
    bool definesPayloadSize;
} SV_STREAM_INFO;

typedef struct SV_FEATURE_INFO {
    int32_t type; /* SV_intfI* */
    char name[SV_STRING_SIZE];
    char displayName[SV_STRING_SIZE];
    /* The two flags point opposite ways: a feature fit for a listing has isInvisible false and
       isAvailable true. */
    bool isInvisible; /* first listing flag: not meant for listings */
    bool isAvailable; /* second listing flag: present on this camera */
    int32_t enumSelectedIndex;
    int32_t enumCount;
} SV_FEATURE_INFO;

/* Library. */
SV_API SV_RETURN SVLibInit(const char* genTLPath, const char* genicamRoot, const char* genicamCache,
                    const char* clProtocol);
/* Systems are addressed by index from 0 up to count - 1, and the library must be initialised with
   SVLibInit first. */
SV_API SV_RETURN SVLibSystemGetCount(uint32_t* count);
SV_API SV_RETURN SVLibSystemGetInfo(uint32_t index, SV_TL_INFO* info);
SV_API SV_RETURN SVLibSystemOpen(uint32_t index, SV_SYSTEM_HANDLE* system);
/* Takes no handle, so it ends the library as a whole. The interface has no entry to close a single
   system. */
SV_API SV_RETURN SVLibClose(void);

/* System. */
SV_API SV_RETURN SVSystemUpdateInterfaceList(SV_SYSTEM_HANDLE system, bool* changed, uint32_t timeoutMs);
/* Counts the list made by the last SVSystemUpdateInterfaceList, so update first; ids are then
   fetched by index. */
SV_API SV_RETURN SVSystemGetNumInterfaces(SV_SYSTEM_HANDLE system, uint32_t* count);
/* size is a pointer because the call can change it; set it to the capacity of id before each call,
   also inside a loop. */
SV_API SV_RETURN SVSystemGetInterfaceId(SV_SYSTEM_HANDLE system, uint32_t index, char* id, size_t* size);
SV_API SV_RETURN SVSystemInterfaceGetInfo(SV_SYSTEM_HANDLE system, const char* id, SV_INTERFACE_INFO* info);
SV_API SV_RETURN SVSystemInterfaceOpen(SV_SYSTEM_HANDLE system, const char* id, SV_INTERFACE_HANDLE* iface);

/* Interface. */
SV_API SV_RETURN SVInterfaceUpdateDeviceList(SV_INTERFACE_HANDLE iface, bool* changed, uint32_t timeoutMs);
SV_API SV_RETURN SVInterfaceGetNumDevices(SV_INTERFACE_HANDLE iface, uint32_t* count);
SV_API SV_RETURN SVInterfaceGetDeviceId(SV_INTERFACE_HANDLE iface, uint32_t index, char* id, size_t* size);
SV_API SV_RETURN SVInterfaceDeviceGetInfo(SV_INTERFACE_HANDLE iface, const char* id, SV_DEVICE_INFO* info);
/* One open yields two handles: device serves SVDeviceGetStreamId, SVDeviceStreamOpen and
   SVDeviceClose, while remoteDevice serves the feature entries. There is no separate close for
   remoteDevice, so it must not be used after SVDeviceClose. */
SV_API SV_RETURN SVInterfaceDeviceOpen(SV_INTERFACE_HANDLE iface, const char* id, int32_t accessMode,
                                SV_DEVICE_HANDLE* device, SV_REMOTE_DEVICE_HANDLE* remoteDevice);
SV_API SV_RETURN SVInterfaceClose(SV_INTERFACE_HANDLE iface);

/* Device. */
SV_API SV_RETURN SVDeviceGetStreamId(SV_DEVICE_HANDLE device, uint32_t index, char* id, size_t* size);
/* id comes from SVDeviceGetStreamId; the stream has to be closed before its device. */
SV_API SV_RETURN SVDeviceStreamOpen(SV_DEVICE_HANDLE device, const char* id, SV_STREAM_HANDLE* stream);
SV_API SV_RETURN SVDeviceClose(SV_DEVICE_HANDLE device);

/* Stream. */
SV_API SV_RETURN SVStreamAnnounceBuffer(SV_STREAM_HANDLE stream, void* memory, uint32_t size, void* userData,
                                 SV_BUFFER_HANDLE* buffer);
/* Hands an announced buffer over for filling. A buffer taken with SVStreamWaitForNewBuffer must
   come back through here, or the stream runs out of buffers. */
SV_API SV_RETURN SVStreamQueueBuffer(SV_STREAM_HANDLE stream, SV_BUFFER_HANDLE buffer);
SV_API SV_RETURN SVStreamFlushQueue(SV_STREAM_HANDLE stream, int32_t operation);
SV_API SV_RETURN SVStreamAcquisitionStart(SV_STREAM_HANDLE stream, uint32_t flags, uint64_t imageCount);
SV_API SV_RETURN SVStreamAcquisitionStop(SV_STREAM_HANDLE stream, uint32_t flags);
/* Waits at most timeoutMs for a filled buffer. userData gives back the pointer passed to
   SVStreamAnnounceBuffer for it. Both outputs have type void**, so swapping them compiles. */
SV_API SV_RETURN SVStreamWaitForNewBuffer(SV_STREAM_HANDLE stream, void** userData, SV_BUFFER_HANDLE* buffer,
                                   uint32_t timeoutMs);
SV_API SV_RETURN SVStreamBufferGetInfo(SV_STREAM_HANDLE stream, SV_BUFFER_HANDLE buffer, SV_BUFFER_INFO* info);
SV_API SV_RETURN SVStreamGetBufferId(SV_STREAM_HANDLE stream, uint32_t index, SV_BUFFER_HANDLE* buffer);
/* Ends the announcement and hands back the memory and userData pointers; the caller supplied that
   memory, so freeing it is left to the caller, and only after this call. */
SV_API SV_RETURN SVStreamRevokeBuffer(SV_STREAM_HANDLE stream, SV_BUFFER_HANDLE buffer, void** memory, void** userData);
/* May be absent from a module, hence its place in the optional list: a caller must cope with
   SV_ERROR_NOT_IMPLEMENTED and find the payload size another way. */
SV_API SV_RETURN SVStreamGetInfo(SV_STREAM_HANDLE stream, SV_STREAM_INFO* info);
SV_API SV_RETURN SVStreamClose(SV_STREAM_HANDLE stream);

/* Features of a module (the remote device). Reads take (verify, ignoreCache),
 * writes take verify. */
SV_API SV_RETURN SVFeatureGetByName(SV_REMOTE_DEVICE_HANDLE module, const char* name, SV_FEATURE_HANDLE* feature);
/* No entry tells how many features there are, so a walk over the tree has to end on the return
   code. */
SV_API SV_RETURN SVFeatureGetByIndex(SV_REMOTE_DEVICE_HANDLE module, uint32_t index, SV_FEATURE_HANDLE* feature);
SV_API SV_RETURN SVFeatureGetInfo(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, SV_FEATURE_INFO* info);
/* verify and ignoreCache are adjacent bools, so a swap compiles silently. */
SV_API SV_RETURN SVFeatureGetValueInt64(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, int64_t* value,
                                 bool verify, bool ignoreCache);
SV_API SV_RETURN SVFeatureGetValueFloat(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, double* value,
                                 bool verify, bool ignoreCache);
SV_API SV_RETURN SVFeatureGetValueBool(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, bool* value,
                                bool verify, bool ignoreCache);
/* Here size is passed by value: it is the capacity of text, and the length used is not reported. */
SV_API SV_RETURN SVFeatureGetValueString(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, char* text,
                                  uint32_t size, bool verify, bool ignoreCache);
SV_API SV_RETURN SVFeatureGetValueEnum(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, char* entry,
                                uint32_t size, bool verify, bool ignoreCache);
SV_API SV_RETURN SVFeatureSetValueInt64(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, int64_t value,
                                 bool verify);
SV_API SV_RETURN SVFeatureSetValueFloat(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, double value,
                                 bool verify);
/* Selects the entry by name; SVFeatureSetValueInt64Enum does it by integer value. Boolean and
   string features have no write entry here. */
SV_API SV_RETURN SVFeatureSetValueEnum(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, const char* entry,
                                bool verify);
SV_API SV_RETURN SVFeatureSetValueInt64Enum(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, int64_t value,
                                     bool verify);
SV_API SV_RETURN SVFeatureCommandExecute(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, uint32_t timeoutMs,
                                  bool waitForCompletion);
/* Name (and integer value, when wanted) of an enumeration's entry. */
SV_API SV_RETURN SVFeatureEnumSubFeatures(SV_REMOTE_DEVICE_HANDLE module, SV_FEATURE_HANDLE feature, int32_t index,
                                   char* entry, uint32_t size, int64_t* value);

/* The SDK's own file log. */
SV_API SV_RETURN SVLogSetGlobalDebugLevel(uint32_t level);
SV_API SV_RETURN SVLogEnableFileLogging(int32_t enable, const char* fileName);

#ifdef __cplusplus
}
#endif

/* The entries a client binds, X(name) each; the optional ones may be absent
 * from a module. */
#define ZH_CAMERA_SDK_REQUIRED_ENTRIES(X)                                                                      \
    X(SVLibInit)                                                                                               \
    X(SVLibSystemGetCount)                                                                                     \
    X(SVLibSystemGetInfo)                                                                                      \
    X(SVLibSystemOpen)                                                                                         \
    X(SVLibClose)                                                                                              \
    X(SVSystemUpdateInterfaceList)                                                                             \
    X(SVSystemGetNumInterfaces)                                                                                \
    X(SVSystemGetInterfaceId)                                                                                  \
    X(SVSystemInterfaceGetInfo)                                                                                \
    X(SVSystemInterfaceOpen)                                                                                   \
    X(SVInterfaceUpdateDeviceList)                                                                             \
    X(SVInterfaceGetNumDevices)                                                                                \
    X(SVInterfaceGetDeviceId)                                                                                  \
    X(SVInterfaceDeviceGetInfo)                                                                                \
    X(SVInterfaceDeviceOpen)                                                                                   \
    X(SVInterfaceClose)                                                                                        \
    X(SVDeviceGetStreamId)                                                                                     \
    X(SVDeviceStreamOpen)                                                                                      \
    X(SVDeviceClose)                                                                                           \
    X(SVStreamAnnounceBuffer)                                                                                  \
    X(SVStreamQueueBuffer)                                                                                     \
    X(SVStreamFlushQueue)                                                                                      \
    X(SVStreamAcquisitionStart)                                                                                \
    X(SVStreamAcquisitionStop)                                                                                 \
    X(SVStreamWaitForNewBuffer)                                                                                \
    X(SVStreamBufferGetInfo)                                                                                   \
    X(SVStreamGetBufferId)                                                                                     \
    X(SVStreamRevokeBuffer)                                                                                    \
    X(SVStreamClose)                                                                                           \
    X(SVFeatureGetByName)                                                                                      \
    X(SVFeatureGetByIndex)                                                                                     \
    X(SVFeatureGetInfo)                                                                                        \
    X(SVFeatureGetValueInt64)                                                                                  \
    X(SVFeatureGetValueFloat)                                                                                  \
    X(SVFeatureGetValueBool)                                                                                   \
    X(SVFeatureGetValueString)                                                                                 \
    X(SVFeatureGetValueEnum)                                                                                   \
    X(SVFeatureSetValueInt64)                                                                                  \
    X(SVFeatureSetValueFloat)                                                                                  \
    X(SVFeatureSetValueEnum)                                                                                   \
    X(SVFeatureSetValueInt64Enum)                                                                              \
    X(SVFeatureCommandExecute)                                                                                 \
    X(SVFeatureEnumSubFeatures)                                                                                \
    X(SVLogSetGlobalDebugLevel)                                                                                \
    X(SVLogEnableFileLogging)

/* Kept apart so that a binder can accept a failed look-up here and still reject a module that
   lacks a required entry. */
#define ZH_CAMERA_SDK_OPTIONAL_ENTRIES(X) X(SVStreamGetInfo)

/* X is applied once per entry, so one list can turn SVLibClose into a table member and, with the #
   operator, into the text to look up. An entry declared above but not listed is left out of both. */
#define ZH_CAMERA_SDK_ENTRIES(X)                                                                               \
    ZH_CAMERA_SDK_REQUIRED_ENTRIES(X)                                                                          \
    ZH_CAMERA_SDK_OPTIONAL_ENTRIES(X)

#endif /* ZH_CAMERA_SDK_H */
