/*
 * Turns the engine's result records into JSON text and hands that text to a caller's buffer. A
 * caller first picks records of one type with selectRecords, then passes them to the writer for
 * that type, which appends field by field to one string. Each record ends in a comma, and
 * closeArray removes the last one. The writers cast records without looking at their type, so the
 * selection must match the writer. Nothing here changes or owns a record; the list must stay alive
 * while the pointers are used.
 */
#include "JsonExport.h"

#include "NumText.h"

#include <cmath>
#include <cstring>

namespace zh::engine {

namespace {

// A float field: "%f" of the value widened to double. Non-finite values have
// no JSON form; they are written as null so that every text parses.
void putFloat(std::string& out, const char* key, double v, const char* after)
{
    // The key brings its own quotes and colon, and the last argument brings the separator, so the
    // caller decides whether a field ends in "," or also closes its record with "},". A value of
    // 1.5 with key "width" gives "width":1.500000 and the separator.
    out += key;
    if (std::isfinite(v))
        out += zh::platform::cformat("%f", v);
    else
        out += "null";
    out += after;
}

void putInt(std::string& out, const char* key, int32_t v, const char* after)
{
    out += key;
    out += std::to_string(v);
    out += after;
}

void putId(std::string& out, const char* key, const char* id)
{
    out += key;
    // Copies a fixed count of characters, so the id needs no terminator but must have
    // ZH_FEATURE_ID_LEN readable ones. The opening quote is part of the key; the closing one
    // follows here.
    out.append(id, ZH_FEATURE_ID_LEN);
    out += "\",";
}

void closeArray(std::string& out)
{
    // After the last record the text ends in "},", and the comma has to go for the JSON to parse.
    // With no records it ends in "[", nothing is removed and the result is an empty array.
    if (!out.empty() && out.back() == ',')
        out.pop_back();
    out += "] }";
}

} // namespace

std::vector<const ZH_FeatureHead*> selectRecords(const ResultList& list, int32_t type, const char* parentId)
{
    std::vector<const ZH_FeatureHead*> out;
    for (const ZH_FeatureHead* r : list) {
        if (r->featureType != type)
            continue;
        // A null parentId turns this filter off. The vector holds the list's own pointers, which
        // dangle once the records are freed.
        if (parentId && !sameId(r->parentId, parentId))
            continue;
        out.push_back(r);
    }
    return out;
}

std::string claddingsJson(const std::vector<const ZH_FeatureHead*>& claddings)
{
    std::string out = "{\"claddings\":[";
    for (const ZH_FeatureHead* r : claddings) {
        // Valid only for records of type ZH_FEATURE_CLADDING, whose head is the part the list
        // points to.
        auto* c = reinterpret_cast<const ZH_Cladding*>(r);
        out += "{";
        putId(out, "\"feature_id\":\"", c->head.featureId);
        putFloat(out, "\"centerX\":", c->centerX, ",");
        putFloat(out, "\"centerY\":", c->centerY, ",");
        putFloat(out, "\"diameterPix\":", c->diameterPix, ",");
        putFloat(out, "\"diameterUm\":", c->diameterUm, ",");
        putInt(out, "\"indexX\":", c->indexX, ",");
        putInt(out, "\"indexY\":", c->indexY, "},");
    }
    closeArray(out);
    return out;
}

std::string particlesJson(const std::vector<const ZH_FeatureHead*>& particles, bool withPoints)
{
    std::string out = "{\"particles\":[";
    for (const ZH_FeatureHead* r : particles) {
        auto* p = reinterpret_cast<const ZH_Particle*>(r);
        out += "{";
        putId(out, "\"feature_id\":\"", p->head.featureId);
        putId(out, "\"parent_id\":\"", p->head.parentId);
        putFloat(out, "\"circleX\":", p->circleX, ",");
        putFloat(out, "\"circleY\":", p->circleY, ",");
        // The text carries a radius where the record has a diameter: a diameterPix of 5 is written
        // as 2.500000.
        putFloat(out, "\"circleR\":", static_cast<double>(p->diameterPix) * 0.5, ",");
        out += "\"points_xyv\":[";
        // The key is written in either case, so without points the reader still finds an empty
        // array.
        if (withPoints && p->points) {
            for (int32_t i = 0; i < p->pointCount; ++i) {
                const ZH_Point& pt = p->points[i];
                out += "[";
                out += std::to_string(pt.x);
                out += ",";
                out += std::to_string(pt.y);
                out += ",";
                out += std::to_string(pt.value);
                out += "],";
            }
            // Each point leaves a comma, as in "[3,4,200],". With a pointCount of 0 the last
            // character is still "[" and must stay.
            if (out.back() == ',')
                out.pop_back();
        }
        out += "],";
        putInt(out, "\"Passes\":", p->Passes, ",");
        putFloat(out, "\"MinRadiusUM\":", p->MinRadiusUM, ",");
        putFloat(out, "\"MaxRadiusUM\":", p->MaxRadiusUM, ",");
        out += "\"TypeName\":\"\",";
        putInt(out, "\"Type\":", p->Type, ",");
        putFloat(out, "\"XCentroidUM\":", p->XCentroidUM, ",");
        putFloat(out, "\"YCentroidUM\":", p->YCentroidUM, ",");
        putFloat(out, "\"DiameterUM\":", p->DiameterUM, ",");
        putFloat(out, "\"AreaUM2\":", p->AreaUM2, ",");
        putFloat(out, "\"MaxContrast\":", p->MaxContrast, ",");
        // The last field also closes the record, so a field added after it must take over the
        // "},".
        putFloat(out, "\"AspectRatio\":", p->AspectRatio, "},");
    }
    closeArray(out);
    return out;
}

std::string scratchesJson(const std::vector<const ZH_FeatureHead*>& scratches)
{
    std::string out = "{\"scratches\":[";
    for (const ZH_FeatureHead* r : scratches) {
        auto* s = reinterpret_cast<const ZH_Scratch*>(r);
        out += "{";
        putId(out, "\"feature_id\":\"", s->head.featureId);
        putId(out, "\"parent_id\":\"", s->head.parentId);
        putFloat(out, "\"beginX\":", s->beginX, ",");
        putFloat(out, "\"beginY\":", s->beginY, ",");
        putFloat(out, "\"endX\":", s->endX, ",");
        putFloat(out, "\"endY\":", s->endY, ",");
        putFloat(out, "\"width\":", s->widthPix, ",");
        putInt(out, "\"Passes\":", s->Passes, ",");
        putFloat(out, "\"MinRadiusUM\":", s->MinRadiusUM, ",");
        putFloat(out, "\"MaxRadiusUM\":", s->MaxRadiusUM, ",");
        out += "\"PolarityName\":\"\",";
        putInt(out, "\"Polarity\":", s->Polarity, ",");
        putFloat(out, "\"X1UM\":", s->X1UM, ",");
        putFloat(out, "\"Y1UM\":", s->Y1UM, ",");
        putFloat(out, "\"X2UM\":", s->X2UM, ",");
        putFloat(out, "\"Y2UM\":", s->Y2UM, ",");
        putFloat(out, "\"LengthUM\":", s->LengthUM, ",");
        putFloat(out, "\"WidthUM\":", s->WidthUM, ",");
        putFloat(out, "\"Quality\":", s->Quality, ",");
        putInt(out, "\"IntersectsCore\":", s->IntersectsCore, ",");
        putInt(out, "\"Zones\":", s->Zones, "},");
    }
    closeArray(out);
    return out;
}

int32_t copyJson(const std::string& text, char* buffer, int32_t size)
{
    // The sign is tested first because a negative size cast to size_t would become huge and pass.
    // A text of 10 characters fits a size of 10 exactly, as no terminator is added.
    if (size < 0 || static_cast<size_t>(size) < text.size())
        return ZH_ANALYSER_BAD_ARGUMENT;
    std::memcpy(buffer, text.data(), text.size());
    return ZH_ANALYSER_OK;
}

uint32_t maxJsonBufferSize(const ResultList& list)
{
    uint32_t c = 0, p = 0, s = 0, points = 0;
    for (const ZH_FeatureHead* r : list) {
        switch (r->featureType) {
        case ZH_FEATURE_CLADDING:
            ++c;
            break;
        case ZH_FEATURE_PARTICLE:
            ++p;
            points += static_cast<uint32_t>(reinterpret_cast<const ZH_Particle*>(r)->pointCount);
            break;
        case ZH_FEATURE_SCRATCH:
            ++s;
            break;
        default:
            break;
        }
    }
    // Derived from counts alone, without building any text. One cladding, two particles with 10
    // points together and one scratch give (1 + 4 + 3) * 220 + 180 = 1940. Points count whether or
    // not they are exported later.
    return (c + 2u * p + 3u * s) * 220u + 18u * points;
}

} // namespace zh::engine
