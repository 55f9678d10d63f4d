#pragma once
// A sender and a receiver of records, connected by signature strings as the
// program's parsers and windows connect them.

#include "FeatureRecords.h"
#include "InspectionZone.h"

#include <QObject>
#include <QSemaphore>
#include <QThread>

class RecordSender : public QObject
{
    Q_OBJECT
signals:
    void sigZone(InspectionZone zone);
    void sigParticle(ZH_FullParticle* particle);
};

class RecordReceiver : public QObject
{
    Q_OBJECT
public:
    InspectionZone zone;
    ZH_FullParticle* particle = nullptr;
    QThread* zoneThread = nullptr;
    QThread* particleThread = nullptr;
    QSemaphore particleArrived;
public slots:
    void slotZone(InspectionZone z)
    {
        zone = z;
        zoneThread = QThread::currentThread();
    }
    void slotParticle(ZH_FullParticle* p)
    {
        particle = p;
        particleThread = QThread::currentThread();
        particleArrived.release();
    }
};
