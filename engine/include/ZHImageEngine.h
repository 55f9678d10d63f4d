/*
 * ZHImageEngine: end-face image analysis.
 *
 * A flat interface of plain functions: one analyser handle per process, find
 * and analyse calls that report claddings, particles and scratches through a
 * result callback, JSON texts of what the engine holds, and measurements that
 * need no handle (fast cladding find, saturation offset, Data Matrix,
 * registration, glare, illumination, MTF).
 *
 * The record layouts below are the only definition of them: every client
 * includes this header and never restates a layout.
 */
#ifndef ZH_IMAGE_ENGINE_H
#define ZH_IMAGE_ENGINE_H

#include <stdint.h>

#include "zh_export.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Return codes of the engine (0 = success). */
typedef enum ZH_AnalyserError {
    ZH_ANALYSER_OK = 0,
    ZH_ANALYSER_NOT_OFFERED = 3,
    ZH_ANALYSER_BAD_ARGUMENT = 5,
    ZH_ANALYSER_NOTHING_FOUND = 6,
    ZH_ANALYSER_NO_PARTICLE = 7,
    ZH_ANALYSER_NO_SCRATCH = 10,
    ZH_ANALYSER_NO_WORKER = 11
} ZH_AnalyserError;

/* Record types of the results. */
typedef enum ZH_FeatureType {
    ZH_FEATURE_CLADDING = 1,
    ZH_FEATURE_PARTICLE = 2,
    ZH_FEATURE_SCRATCH = 3,
    ZH_FEATURE_GUIDE_HOLE = 4,
    ZH_FEATURE_ARRAY_FRAME = 5,
    ZH_FEATURE_GROUP = 6
} ZH_FeatureType;

/* Fibre types passed to the find and analyse calls. */
#define ZH_FIBER_SINGLE 1
#define ZH_FIBER_ARRAY 2

#define ZH_FEATURE_ID_LEN 12

/* An image handed to the engine (8 bits per pixel), owned by the caller. */
typedef struct ZH_Image {
    float nmPerPixel;
    int32_t width;
    int32_t height;
    int32_t bitsPerPixel;
    uint8_t* data;
} ZH_Image;

/* The parameters of one analysis. */
typedef struct ZH_AnalysisSettings {
    float dirtSensitivity;     /* 0..1, default 0.5 */
    float chipSensitivity;     /* 0..1, default 0.5 */
    float ferruleSensitivity;  /* 0..1, default 0.5 */
    float scratchSensitivity;  /* 0..1, default 0.5 */
    float coreDiameterUm;      /* default 9 */
    float claddingDiameterUm;  /* default 125 */
    float outerZoneDiameterUm; /* default 250 */
    float zoneLimitUm;         /* default 999; NaN switches the test off */
    float centerX;             /* cladding centre, pixels */
    float centerY;
    int32_t scratchDetection;     /* default 1 */
    int32_t darkScratchDetection; /* default 0 */
    uint8_t skipCladdingAnalysis;
    uint8_t skipFerruleAnalysis;
} ZH_AnalysisSettings;

/* findCladdingsLM: the analysis settings followed by a connector layout. */
typedef struct ZH_ArraySettings {
    ZH_AnalysisSettings settings;
    int32_t cols;
    int32_t rows;
    float hSpacing;
    float vSpacing;
    float pinSize; /* micrometres */
} ZH_ArraySettings;

/* Head of every result record. Text fields carry no terminator. */
typedef struct ZH_FeatureHead {
    char featureId[ZH_FEATURE_ID_LEN];
    char parentId[ZH_FEATURE_ID_LEN]; /* 12 blanks when it belongs to no cladding */
    int32_t featureType;              /* ZH_FeatureType */
} ZH_FeatureHead;

typedef struct ZH_Cladding {
    ZH_FeatureHead head;
    float centerX;
    float centerY;
    float diameterPix;
    float diameterUm;
    int32_t reserved;
    int32_t indexX;
    int32_t indexY;
} ZH_Cladding;

/* One pixel of a particle (outline and inside). */
typedef struct ZH_Point {
    int32_t x;
    int32_t y;
    uint32_t value;
} ZH_Point;

typedef struct ZH_Particle {
    ZH_FeatureHead head;
    int32_t Type;   /* 0 dirt, 1 chip, 9 not set */
    int32_t Passes; /* -1: no verdict */
    float XCentroidUM;
    float YCentroidUM;
    float circleX;
    float circleY;
    float MinRadiusUM;
    float MaxRadiusUM;
    float DiameterUM;
    float diameterPix;
    float AreaUM2;
    float AspectRatio;
    float MaxContrast;
    char reservedId[ZH_FEATURE_ID_LEN];
    int32_t pointCount;
    ZH_Point* points;
    uint8_t reserved[8];
} ZH_Particle;

typedef struct ZH_Scratch {
    ZH_FeatureHead head;
    int32_t Polarity; /* 0 light, 1 dark, 9 not set */
    int32_t Passes;   /* -1: no verdict */
    float MinRadiusUM;
    float MaxRadiusUM;
    float X1UM;
    float Y1UM;
    float X2UM;
    float Y2UM;
    float beginX;
    float beginY;
    float endX;
    float endY;
    float LengthUM;
    float WidthUM;
    float widthPix;
    float Quality;
    char reservedId[ZH_FEATURE_ID_LEN];
    int32_t IntersectsCore;
    int32_t Zones;
} ZH_Scratch;

typedef struct ZH_GuideHole {
    ZH_FeatureHead head;
    float centerX;
    float centerY;
    float diameterPix;
    float diameterUm;
} ZH_GuideHole;

typedef struct ZH_ArrayFrame {
    ZH_FeatureHead head;
    float centerX;
    float centerY;
    float width;
    float height;
    float angle; /* radians */
} ZH_ArrayFrame;

typedef struct ZH_Group {
    ZH_FeatureHead head;
} ZH_Group;

/* Called on the thread of the find or analyse call, before it returns.
 * The records belong to the engine; the receiver copies what it keeps. */
typedef void (*ZH_ResultCallback)(ZH_FeatureHead** records, uint32_t count);

/* The engine handle (opaque). */
typedef struct ZHFiberInspector ZHFiberInspector;

ZH_EXPORT ZHFiberInspector* initializeAnalyser(void);
ZH_EXPORT void closeAnalyser(ZHFiberInspector* handle);

ZH_EXPORT int32_t findCladdings(ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                                const ZH_AnalysisSettings* settings, ZH_ResultCallback cb);
ZH_EXPORT int32_t findCladdingsLM(ZHFiberInspector* handle, const ZH_Image* image, int32_t fiberType,
                                  const ZH_ArraySettings* settings, ZH_ResultCallback cb);
ZH_EXPORT int32_t analyseFiber(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                               ZH_ResultCallback cb);
ZH_EXPORT int32_t analyseFiberHdr(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                                  const ZH_Image* secondExposure, ZH_ResultCallback cb);
ZH_EXPORT int32_t analyseCladdings(ZHFiberInspector* handle, int32_t fiberType, const ZH_AnalysisSettings* settings,
                                   int32_t count, ZH_ResultCallback cb);
ZH_EXPORT int32_t getInputImage(ZHFiberInspector* handle, ZH_Image* destination);
ZH_EXPORT int32_t cancelAnalysis(ZHFiberInspector* handle);

/* The first non-zero code an analyser gave during the last find or analyse
 * call (0 when all went well). */
ZH_EXPORT int32_t getAnalyserLastError(void);
ZH_EXPORT const char* getAnalyserVersion(void);

ZH_EXPORT int32_t getFoundCladdingsNum(ZHFiberInspector* handle);
ZH_EXPORT int32_t getFoundParticlesNum(ZHFiberInspector* handle, const char* parentId);
ZH_EXPORT int32_t getFoundScratchesNum(ZHFiberInspector* handle, const char* parentId);
ZH_EXPORT int32_t getFoundGroupsNum(ZHFiberInspector* handle);
/* The JSON getters copy the text without a terminating zero. */
ZH_EXPORT int32_t getFoundCladdingsJson(ZHFiberInspector* handle, char* buffer, int32_t size);
ZH_EXPORT int32_t getFoundParticlesJson(ZHFiberInspector* handle, char* buffer, int32_t size, const char* parentId);
ZH_EXPORT int32_t getFoundScratchesJson(ZHFiberInspector* handle, char* buffer, int32_t size, const char* parentId);
ZH_EXPORT int32_t getFoundGroupsJson(ZHFiberInspector* handle, char* buffer, int32_t size);
ZH_EXPORT uint32_t getResultBufferMaxSizeJson(ZHFiberInspector* handle);

ZH_EXPORT float fastCladdingFind(const uint8_t* image, uint16_t width, uint16_t height, uint16_t regionX,
                                 uint16_t regionY, uint16_t regionWidth, uint16_t regionHeight,
                                 float expectedRadius, float* centerX, float* centerY);
ZH_EXPORT float getImageSaturationOffset(const uint8_t* image, uint16_t width, uint16_t height, float centerX,
                                         float centerY, float innerRadius, float outerRadius, float targetGrey);
ZH_EXPORT const char* decodeFacePlateDMx2(const uint8_t* image, uint16_t width, uint16_t height, float* angle);
ZH_EXPORT float registerImage(const uint8_t* first, uint16_t firstWidth, uint16_t firstHeight, const uint8_t* second,
                              uint16_t secondWidth, uint16_t secondHeight, float nmPerPixel, float* shiftX,
                              float* shiftY);
ZH_EXPORT const char* computeGlare(const uint8_t* image, uint16_t width, uint16_t height);
ZH_EXPORT const char* computeIllumination(const uint8_t* image, uint16_t width, uint16_t height);
ZH_EXPORT const char* computeMTF(const uint8_t* image, uint16_t width, uint16_t height);

#ifdef __cplusplus
}
#endif

#endif /* ZH_IMAGE_ENGINE_H */
