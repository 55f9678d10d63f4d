// Result records: identifiers, allocation, release and the parent-cladding
// lookup shared by every analyser.
#pragma once
#include "ZHImageEngine.h"

#include <vector>

// The caller's growable list of result records, in the order of reporting.
using ResultList = std::vector<ZH_FeatureHead*>;

namespace zh::engine {

// Fills 12 characters with a new identifier from the library's own generator
// (62 alphanumeric characters, no terminator) and returns the buffer.
char* makeFeatureId(char* id);
// Restarts the library's identifier generator (tests only).
void seedFeatureIds(unsigned seed);

// New records with a fresh identifier, no parent (12 blanks) and the values a
// record has at creation. Particles may get their points array here.
ZH_Cladding* newCladding();
ZH_Particle* newParticle(int pointCount = 0);
ZH_Scratch* newScratch();
ZH_GuideHole* newGuideHole();
ZH_ArrayFrame* newArrayFrame();
// Releases a record made by the functions above (and its points).
void freeRecord(ZH_FeatureHead* record);

// The first cladding of the list whose centre is less than 2 px away from
// (x, y) in both directions; null when there is none.
ZH_Cladding* findParentCladding(float x, float y, const ResultList& list);

// True when both identifiers hold the same 12 characters.
bool sameId(const char* a, const char* b);

} // namespace zh::engine
