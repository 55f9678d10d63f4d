/*
 * Ties the field names found in result files to pointers to data members, so that a caller can
 * store a value through the pointer without a branch per field. The caller picks the table for its
 * record and value type and passes the name to find, which scans from the front, compares exactly
 * and gives null for an unlisted name. A row's member must have exactly the table's value type.
 * The vectors are filled during static initialisation, so static objects in other source files
 * must not use them in their own initialisers.
 */
#include "RecordFields.h"

namespace RecordFields {

// A const at namespace scope is private to its source file by default; the extern declarations in
// the included header are what make these tables linkable from elsewhere.
const Table<ZH_Particle, float> particleFloats = {
    {"MinRadiusUM", &ZH_Particle::MinRadiusUM}, {"MaxRadiusUM", &ZH_Particle::MaxRadiusUM},
    {"XCentroidUM", &ZH_Particle::XCentroidUM}, {"YCentroidUM", &ZH_Particle::YCentroidUM},
    {"DiameterUM", &ZH_Particle::DiameterUM},   {"AreaUM2", &ZH_Particle::AreaUM2},
    {"MaxContrast", &ZH_Particle::MaxContrast}, {"AspectRatio", &ZH_Particle::AspectRatio}};

// The type travels as its code: the name text written beside it has no row here, so find gives
// null for it.
const Table<ZH_Particle, int32_t> particleInts = {{"Passes", &ZH_Particle::Passes},
                                                  {"Type", &ZH_Particle::Type}};

// "width" and "WidthUM" are two separate fields, the first in pixels and the second in
// micrometres.
const Table<ZH_Scratch, float> scratchFloats = {
    {"beginX", &ZH_Scratch::beginX},           {"beginY", &ZH_Scratch::beginY},
    {"endX", &ZH_Scratch::endX},               {"endY", &ZH_Scratch::endY},
    {"width", &ZH_Scratch::widthPix},          {"MinRadiusUM", &ZH_Scratch::MinRadiusUM},
    {"MaxRadiusUM", &ZH_Scratch::MaxRadiusUM}, {"LengthUM", &ZH_Scratch::LengthUM},
    {"WidthUM", &ZH_Scratch::WidthUM},         {"Quality", &ZH_Scratch::Quality}};

// IntersectsCore is an integer member, yet the JSON form is written with one decimal, as in 1.0,
// so the text of that number has a decimal point.
const Table<ZH_Scratch, int32_t> scratchInts = {{"Passes", &ZH_Scratch::Passes},
                                                {"Polarity", &ZH_Scratch::Polarity},
                                                {"IntersectsCore", &ZH_Scratch::IntersectsCore},
                                                {"Zones", &ZH_Scratch::Zones}};

// Kept out of scratchFloats because a lookup there would otherwise match these names for the XML
// reader too.
const Table<ZH_Scratch, float> scratchEndPointsUM = {{"X1UM", &ZH_Scratch::X1UM},
                                                     {"Y1UM", &ZH_Scratch::Y1UM},
                                                     {"X2UM", &ZH_Scratch::X2UM},
                                                     {"Y2UM", &ZH_Scratch::Y2UM}};

const Table<InspectionZone, bool> zoneFlags = {
    {"Passes", &InspectionZone::Passes},
    {"PassesDirt", &InspectionZone::PassesDirt},
    {"PassesChips", &InspectionZone::PassesChips},
    {"PassesDefects", &InspectionZone::PassesDefects},
    {"PassesScratches", &InspectionZone::PassesScratches}};

const Table<InspectionZone, double> zoneDoubles = {
    {"InnerDiameterUM", &InspectionZone::InnerDiameterUM},
    {"OuterDiameterUM", &InspectionZone::OuterDiameterUM}};

// The areas are whole numbers like the counts, so these members cannot hold a fraction of a square
// micrometre.
const Table<InspectionZone, int32_t> zoneInts = {
    {"DirtParticleCount", &InspectionZone::DirtParticleCount},
    {"DirtParticleAreaUM2", &InspectionZone::DirtParticleAreaUM2},
    {"ChipParticleCount", &InspectionZone::ChipParticleCount},
    {"ChipParticleAreaUM2", &InspectionZone::ChipParticleAreaUM2},
    {"ScratchCount", &InspectionZone::ScratchCount},
    {"DefectParticleCount", &InspectionZone::DefectParticleCount},
    {"DefectParticleAreaUM2", &InspectionZone::DefectParticleAreaUM2}};

const Table<InspectionResult, double> rawResultDoubles = {
    {"XGlassPix", &InspectionResult::XGlassPix},
    {"YGlassPix", &InspectionResult::YGlassPix},
    {"XHoleUM", &InspectionResult::XHoleUM},
    {"YHoleUM", &InspectionResult::YHoleUM},
    {"HoleDiameterUM", &InspectionResult::HoleDiameterUM},
    {"CoreSaturationPercent", &InspectionResult::CoreSaturationPercent},
    {"UMPerPixel", &InspectionResult::UMPerPixel},
    {"CoreDiameterUM", &InspectionResult::CoreDiameterUM},
    {"CladdingDiameterUM", &InspectionResult::CladdingDiameterUM},
    {"FerruleDirtSensitivity", &InspectionResult::FerruleDirtSensitivity}};

} // namespace RecordFields
