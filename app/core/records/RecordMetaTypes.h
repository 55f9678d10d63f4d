#pragma once
// Registers the record types that travel as arguments of queued signals
// ("InspectionZone", "InspectionResult", "ZH_Cladding*", "ZH_FullParticle*",
// "ZH_FullScratch*"). Runs once by itself when the program starts; calling
// it again does no harm.

#include "FeatureRecords.h"
#include "InspectionResult.h"
#include "InspectionZone.h"

void registerRecordMetaTypes();
