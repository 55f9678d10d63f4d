#pragma once
// The program's feature records: copies of the engine's cladding records and
// the particle and scratch wrappers that own a copy of the engine's record.

#include "ZHImageEngine.h"

#include <QColor>
#include <QList>
#include <QMetaType>
#include <QString>

// Fresh records, for records the program creates itself (result-file readers,
// a cladding built from another source): a new id, a parent id of 12 blanks,
// the record's feature type and every measure 0, except the "unset" codes of
// particles and scratches (type or polarity 9, passes -1) and a particle's
// aspect ratio of 1.0. The creator then overwrites what it knows.
ZH_Cladding freshCladding();
ZH_Particle freshParticle();
ZH_Scratch freshScratch();

// One particle (defect). Owns its particle record; the engine's outline
// points are copied into points (the engine's point storage is only valid
// while its result callback runs, and the record copy never uses it).
struct ZH_FullParticle {
    ZH_FullParticle();
    ~ZH_FullParticle();
    ZH_FullParticle(const ZH_FullParticle&) = delete;
    ZH_FullParticle& operator=(const ZH_FullParticle&) = delete;

    ZH_Particle* particle;
    QList<ZH_Point> points;
    QString zoneName;
    QString label;
    QColor color;
};

// One scratch. Owns its scratch record.
struct ZH_FullScratch {
    ZH_FullScratch();
    ~ZH_FullScratch();
    ZH_FullScratch(const ZH_FullScratch&) = delete;
    ZH_FullScratch& operator=(const ZH_FullScratch&) = delete;

    ZH_Scratch* scratch;
    QString zoneName;
    QColor color;
};

Q_DECLARE_METATYPE(ZH_Cladding*)
Q_DECLARE_METATYPE(ZH_FullParticle*)
Q_DECLARE_METATYPE(ZH_FullScratch*)
