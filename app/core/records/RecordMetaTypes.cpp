/*
 * Gives each record type the run-time name under which queued connections look up and copy their
 * arguments.
 */
#include "RecordMetaTypes.h"

void registerRecordMetaTypes()
{
    qRegisterMetaType<InspectionZone>("InspectionZone");
    qRegisterMetaType<InspectionResult>("InspectionResult");
    qRegisterMetaType<ZH_Cladding*>("ZH_Cladding*");
    qRegisterMetaType<ZH_FullParticle*>("ZH_FullParticle*");
    qRegisterMetaType<ZH_FullScratch*>("ZH_FullScratch*");
}
