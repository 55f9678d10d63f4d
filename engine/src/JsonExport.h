// The JSON texts of the result list (claddings, particles, scratches).
#pragma once
#include "FeatureRecords.h"

#include <cstdint>
#include <string>

namespace zh::engine {

// Records of one type in list order, only those of the parent when given.
std::vector<const ZH_FeatureHead*> selectRecords(const ResultList& list, int32_t type, const char* parentId);

std::string claddingsJson(const std::vector<const ZH_FeatureHead*>& claddings);
std::string particlesJson(const std::vector<const ZH_FeatureHead*>& particles, bool withPoints);
std::string scratchesJson(const std::vector<const ZH_FeatureHead*>& scratches);

// Copies text into buffer without a terminator when it fits: 0, else 5 and
// the buffer is untouched.
int32_t copyJson(const std::string& text, char* buffer, int32_t size);

uint32_t maxJsonBufferSize(const ResultList& list);

} // namespace zh::engine
