#pragma once
// The value texts that fill the result-file templates, in template order.
// The XML and JSON files carry the same values; they differ in the escape
// of their texts and in a few number forms of the scratch.

#include "FeatureRecords.h"
#include "InspectionZone.h"
#include "ResultMetadata.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ResultValues {

using Escape = QString (*)(const QString&);

// The sixteen values of the metadata header: version, microscope type and
// name, image name, path, width, height, camera, iec61300, comments, fiber
// type and name, then the scale and the three diameters (one decimal).
QStringList metadata(const ResultMetadata& m, Escape escape);

// The five device-under-test texts; a missing one is written empty.
QStringList dutInfo(const QStringList& texts, Escape escape);

// name, InnerDiameterUM, OuterDiameterUM, PassesDefects, PassesScratches,
// Passes ("true" or "false") and the colour's name ("#rrggbb").
QStringList zone(const InspectionZone& z, Escape escape);

// id, centerX, centerY, diameterPix.
QStringList cladding(const ZH_Cladding& c, Escape escape);

// id, parent id, circleX, circleY, circleR of a particle around its parent
// cladding (the first of claddings with its parent id).
QStringList particleHead(const ZH_Particle& p, const QList<ZH_Cladding*>& claddings,
                         float nmPerPixel, Escape escape);
// x, y, value of one outline point.
QStringList point(const ZH_Point& pt);
// Passes, MinRadiusUM, MaxRadiusUM, TypeName, Type, XCentroidUM,
// YCentroidUM, DiameterUM, AreaUM2, MaxContrast, AspectRatio.
QStringList particleMeasures(const ZH_Particle& p, Escape escape);

// The XML file writes WidthUM and Quality in the shortest form and
// IntersectsCore as an integer; the JSON file writes them with 3, 1 and 1
// decimals.
enum class ScratchForms { Xml, Json };
// id, parent id, beginX, beginY, endX, endY, width, Passes, MinRadiusUM,
// MaxRadiusUM, PolarityName, Polarity, X1UM, Y1UM, X2UM, Y2UM, LengthUM,
// WidthUM, Quality, IntersectsCore, Zones.
QStringList scratch(const ZH_Scratch& s, Escape escape, ScratchForms forms);

// Takes the scale read from a file into the parser's scale and into
// g_resultMetadata. A scale that is not finite or not above 0 is logged
// and ignored: both keep the scale they had.
void takeScale(float& parserScale, float fileScale);

} // namespace ResultValues
