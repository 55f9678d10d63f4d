/*
 * Checks that records survive Qt's queued signal connections. One test looks type names up in the
 * meta-type registry; the other moves a receiver to a worker thread, emits a zone and a particle
 * from the test's thread and compares what the slots stored. The receiver's plain fields are read
 * only after the worker has ended, so they need no lock.
 */
#include "RecordRelay.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMetaType>

#include <cstring>
#include <memory>

TEST(QueuedRecords, TypeNamesAreRegisteredAtStart)
{
    // QCoreApplication keeps a reference to argc and argv, so both are locals that outlive it.
    int argc = 1;
    char name[] = "records";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    // A connection made from signature strings finds its argument types by these names; an
    // unregistered name gives UnknownType.
    for (const char* type : {"InspectionZone", "InspectionResult", "ZH_Cladding*", "ZH_FullParticle*",
                             "ZH_FullScratch*"})
        EXPECT_NE(QMetaType::type(type), int(QMetaType::UnknownType)) << type;
}

TEST(QueuedRecords, ZoneAndParticleCrossToAnotherThreadIntact)
{
    int argc = 1;
    char name[] = "records";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);

    QThread thread;
    RecordSender sender;
    RecordReceiver receiver;
    receiver.moveToThread(&thread);
    // Signature strings are matched at run time, so a mismatch or an unregistered argument type
    // shows only as a false result here.
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(sigZone(InspectionZone)), &receiver,
                                 SLOT(slotZone(InspectionZone)), Qt::QueuedConnection));
    ASSERT_TRUE(QObject::connect(&sender, SIGNAL(sigParticle(ZH_FullParticle*)), &receiver,
                                 SLOT(slotParticle(ZH_FullParticle*)), Qt::QueuedConnection));
    thread.start();

    InspectionZone zone;
    zone.setDefaults();
    zone.setZoneName("Cladding");
    zone.setColor(QColor(10, 20, 30));
    zone.setInnerDiameterUM(25.0);
    zone.setOuterDiameterUM(120.0);
    zone.setPassesScratches(false);
    zone.setDefectParticleCount(4);

    auto* particle = new ZH_FullParticle;
    particle->particle->DiameterUM = 2.75f;
    particle->points.append(ZH_Point{3, 4, 200u});
    particle->zoneName = "Core";
    const std::string id(particle->particle->head.featureId, 12);

    // Events queued for one receiver arrive in the order they were posted. The zone goes first, so
    // the semaphore that slotParticle releases also tells that slotZone has run.
    emit sender.sigZone(zone);
    emit sender.sigParticle(particle);
    // Waits at most ten seconds. The result is asserted only after quit and wait, because a failed
    // assertion leaves the test and would destroy a running QThread.
    const bool arrived = receiver.particleArrived.tryAcquire(1, 10000);
    thread.quit();
    thread.wait();

    ASSERT_TRUE(arrived);
    ASSERT_EQ(receiver.zoneThread, &thread);
    ASSERT_EQ(receiver.particleThread, &thread);
    EXPECT_EQ(receiver.zone.ZoneName, "Cladding");
    EXPECT_EQ(receiver.zone.Color, QColor(10, 20, 30));
    EXPECT_EQ(receiver.zone.InnerDiameterUM, 25.0);
    EXPECT_EQ(receiver.zone.OuterDiameterUM, 120.0);
    EXPECT_FALSE(receiver.zone.PassesScratches);
    EXPECT_TRUE(receiver.zone.PassesDirt);
    EXPECT_EQ(receiver.zone.DefectParticleCount, 4);

    // The pointer carries the record and its ownership to the receiver.
    std::unique_ptr<ZH_FullParticle> received(receiver.particle);
    ASSERT_EQ(received.get(), particle);
    EXPECT_EQ(std::string(received->particle->head.featureId, 12), id);
    EXPECT_EQ(received->particle->DiameterUM, 2.75f);
    ASSERT_EQ(received->points.size(), 1);
    EXPECT_EQ(received->points[0].x, 3);
    EXPECT_EQ(received->points[0].value, 200u);
    EXPECT_EQ(received->zoneName, "Core");
}
