#pragma once
// Kinds of the items drawn over an image: the key under which the scene and
// the per-image drawing lists store every item. Value 5 is not used.
// Overlays (analysis results and view furniture): 2, 6, 9, 13, 14, 15;
// drawings of the operator: 1, 3, 4, 7, 8, 10, 11, 12.

enum gShape {
    shapeNone = 0,
    shapeCladdingMarker = 1,
    shapeCladding = 2,
    shapeCircle = 3,
    shapeLine = 4,
    shapeParticle = 6,
    shapePolygon = 7,
    shapeRectangle = 8,
    shapeScratch = 9,
    shapeScribble = 10,
    shapeText = 11,
    shapeROI = 12,
    shapeZone = 13,
    shapeMiniZoom = 14,
    shapeSvg = 15
};
