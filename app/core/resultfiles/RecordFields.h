#pragma once
// The fields that the result-file readers fill from named elements or keys:
// one table per record kind and value type, shared by the XML and JSON
// readers where the two files name a field alike.

#include "FeatureRecords.h"
#include "InspectionResult.h"
#include "InspectionZone.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace RecordFields {

template <typename Record, typename T> struct Field {
    const char* name;
    T Record::*member;
};

template <typename Record, typename T> using Table = std::vector<Field<Record, T>>;

// Particle measures read by both files.
extern const Table<ZH_Particle, float> particleFloats;
extern const Table<ZH_Particle, int32_t> particleInts;
// Scratch measures read by both files ("width" is widthPix).
extern const Table<ZH_Scratch, float> scratchFloats;
extern const Table<ZH_Scratch, int32_t> scratchInts;
// The micrometre end points: read from JSON only; the XML reader drops them.
extern const Table<ZH_Scratch, float> scratchEndPointsUM;

// The zone and raw-result fields of the XML file.
extern const Table<InspectionZone, bool> zoneFlags;
extern const Table<InspectionZone, double> zoneDoubles;
extern const Table<InspectionZone, int32_t> zoneInts;
extern const Table<InspectionResult, double> rawResultDoubles;

// The member named name in table, or null.
template <typename Record, typename T>
T Record::*find(const Table<Record, T>& table, const QString& name)
{
    for (const Field<Record, T>& f : table) {
        if (name == QLatin1String(f.name))
            return f.member;
    }
    return nullptr;
}

} // namespace RecordFields
