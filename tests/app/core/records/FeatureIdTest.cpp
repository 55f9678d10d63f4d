/*
 * Checks the twelve-character ids that makeFeatureId writes into a caller's buffer: their form,
 * their repeatability and their uniqueness across threads. The generator's state lasts as long as
 * the process, so the start sequence can only be seen by running a small helper program anew. The
 * other tests draw from this process's own sequence and expect no particular id.
 */
#include "FeatureId.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// The length is passed because the buffer has no terminator.
std::string newId()
{
    char id[12];
    makeFeatureId(id);
    return std::string(id, 12);
}

QStringList idsOfFreshProcess()
{
    QProcess p;
    p.start(FEATURE_ID_FIRST, QStringList());
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    return QString::fromLatin1(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(FeatureId, TwelveCharactersOfTheAlphabetWithoutTerminator)
{
    char buffer[16];
    std::memset(buffer, '#', sizeof(buffer));
    // Leaves two guard bytes on either side, so a write outside bytes 2 to 13 shows.
    makeFeatureId(buffer + 2);
    EXPECT_EQ(buffer[0], '#');
    EXPECT_EQ(buffer[1], '#');
    EXPECT_EQ(buffer[14], '#');
    EXPECT_EQ(buffer[15], '#');
    const std::string id(buffer + 2, 12);
    for (char c : id)
        EXPECT_NE(kAlphabet.find(c), std::string::npos) << "character " << int(c);

    const std::string second = newId();
    EXPECT_NE(id, second);
    for (char c : second)
        EXPECT_NE(kAlphabet.find(c), std::string::npos);
}

TEST(FeatureId, FirstIdsAreTheSameAtEveryStart)
{
    const QStringList first = idsOfFreshProcess();
    const QStringList second = idsOfFreshProcess();
    ASSERT_EQ(first.size(), 3);
    EXPECT_EQ(first, second);
    EXPECT_NE(first[0], first[1]);
}

TEST(FeatureId, WorkerAndGuiThreadsNeverGetTheSameId)
{
    // Unserialised draws from one generator hand out repeated states.
    constexpr int kPerThread = 20000;
    std::vector<std::string> a(kPerThread), b(kPerThread);
    std::thread worker([&] {
        for (auto& id : a)
            id = newId();
    });
    for (auto& id : b)
        id = newId();
    worker.join();

    std::set<std::string> all(a.begin(), a.end());
    all.insert(b.begin(), b.end());
    // Duplicates collapse in the set, so one repeated id among the 40000 lowers its size.
    EXPECT_EQ(all.size(), size_t(2 * kPerThread));
}
