// The model shared between the instrument client's thread and the GUI
// thread: announced records outlive a following decode until the GUI thread
// has run its receivers, and reads under the lock see whole results. The
// second test is also the one run under ThreadSanitizer.
#include "InstrumentFixture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QJsonArray>

#include <atomic>
#include <thread>

namespace {

// QCoreApplication keeps references to argc and argv, so they must outlive every application
// object made in the tests.
int argc = 1;
char name[] = "app_instrument_tests";
char* argv[] = {name, nullptr};

// A single face makes this text and its end face count differ from those of the three-face reply,
// so a reader can tell which result it sees.
QByteArray onePassReply()
{
    return fixture::toBytes(
        {{"success", true}, {"result", fixture::resultObject({fixture::testedEndFace("pass", 20)})}});
}

TEST(ModelThreads, AnnouncedRecordsStayValidUntilTheGuiThreadHasShownThem)
{
    QCoreApplication app(argc, argv);
    RavlinAPI api;
    QObject mainWindow;
    QStringList shown;
    // The receiver lives in this thread, so a signal emitted on the client thread is queued and
    // its slot waits for processEvents. The slot reads through the pointer, so the record must
    // still exist by then.
    QObject::connect(&api, &RavlinAPI::sigEndFace, &mainWindow,
                     [&](RavlinAPI::EndFace* face, int number) {
                         shown << QString("%1 %2 %3 %4")
                                      .arg(number)
                                      .arg(face->status)
                                      .arg(face->zones.size())
                                      .arg(face->featureMap.size());
                     });

    std::thread client([&] {
        api.processResult(fixture::toBytes(fixture::threeFaceReply()));
        api.processResult(onePassReply());  // replaces the array before the slots ran
    });
    // Joining first puts all four announcements in the queue and ends the client's work, so the
    // check below proves that no slot ran on the client thread.
    client.join();
    EXPECT_TRUE(shown.isEmpty());
    QCoreApplication::processEvents();
    // The first three lines come from records of the first reply, although the model already holds
    // the single face of the second. The 512 is two values for each of 16 x 16 pixels.
    EXPECT_EQ(shown, (QStringList{"1 fail 2 512", "2 ignored 0 0", "3 pass 2 512", "1 pass 2 512"}));
    EXPECT_EQ(api.read(&RavlinAPI::endFaceCount), 1);
}

TEST(ModelThreads, GuiReadsWhileTheClientDecodesResults)
{
    QCoreApplication app(argc, argv);
    RavlinAPI api;
    const QByteArray three = fixture::toBytes(fixture::threeFaceReply());
    const QByteArray one = onePassReply();
    std::atomic<bool> done{false};

    std::thread client([&] {
        for (int i = 0; i < 40; ++i) {
            api.resetState();
            api.decodeState(R"({"success":true,"result":{"state":"tested","busyCode":"none"}})");
            api.decodeConnectors(R"({"success":true,"result":[{"name":"LC","index":1}]})");
            // The last round is i = 39, which is odd, so the one-face reply is what remains for
            // the checks after the join.
            api.processResult(i % 2 ? one : three);
        }
        done = true;
    });

    int reads = 0;
    // The second condition gives at least one round of reads even when the client finishes before
    // this loop starts.
    while (!done || reads == 0) {
        ++reads;
        const QString state = api.read(&RavlinAPI::state);
        EXPECT_TRUE(state == "live" || state == "tested") << state.toStdString();
        EXPECT_LE(api.read(&RavlinAPI::connectorNames).size(), 1);
        const QByteArray text = api.read(&RavlinAPI::resultJson);
        // The text is empty until the first result has been processed; after that it must be one
        // of the two whole replies, never a mixture.
        EXPECT_TRUE(text.isEmpty() || text == one || text == three);
        // A whole result under the lock: the count matches the array.
        const auto seen = api.withLock([](const RavlinAPI& a) {
            // The statuses are copied while the lock is held, because the client may replace the
            // array as soon as it is released.
            QStringList statuses;
            for (const auto& face : a.endFaces)
                statuses << face->status;
            return std::make_pair(a.endFaceCount, statuses);
        });
        EXPECT_EQ(size_t(seen.first), size_t(seen.second.size()));
        // The return values do not matter here; these calls only run readers and writers against
        // the decoding thread.
        api.getEndFaceImage(0, 1, 0).isNull();
        api.isFiberFail(0);
        api.setZoneCounts(0, 0, reads % 3, 1);
        api.write(&RavlinAPI::dateTimeFormat, QString("hh:mm:ss"));
        QCoreApplication::processEvents();
    }
    client.join();
    QCoreApplication::processEvents();
    EXPECT_EQ(api.read(&RavlinAPI::endFaceCount), 1);
    EXPECT_EQ(api.read(&RavlinAPI::resultJson), one);
}

} // namespace
