/*
 * Tests how a log message becomes a line of the trace file: its format, the naming and opening of
 * the file, and the installed handler that joins the two. Format and naming are tested by direct
 * calls with fixed times. The fixture tests log through Qt and read the file back by a second
 * handle while g_traceFile is still open, so they see only what has already left the program's
 * buffers. Handler and file are global to the process, so the file is opened before the handler is
 * installed and closed after it is removed.
 */
#include "Globals.h"
#include "TraceLog.h"

#include <gtest/gtest.h>

#include <QDebug>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>

#include <thread>

using zh::startup::formatTraceLine;
using zh::startup::openTraceFile;

namespace {

// A file that cannot be opened reads as empty, so the checks on its content fail instead of
// stopping the program.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The trace log of one test: g_traceFile in a temporary folder, the handler
// installed for the test's span.
class TraceLog : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        ASSERT_TRUE(openTraceFile(g_traceFile, tmp.path(), QDateTime::currentDateTime()));
        qInstallMessageHandler(messageHandler);
    }
    void TearDown() override
    {
        // The handler goes first, so that no late message is sent to a closed file.
        qInstallMessageHandler(nullptr);
        g_traceFile.close();
    }
};

} // namespace

TEST(TraceLine, TemplatesByTypeWithAndWithoutSourceLocation)
{
    // Single-digit parts show the padding: 9, 5, 3 and 42 become 09:05:03:042.
    const QTime t(9, 5, 3, 42);
    const QMessageLogContext none;
    const QMessageLogContext located("scan.cpp", 12, "void f()", "default");
    const struct {
        QtMsgType type;
        const char* level;
    } cases[] = {{QtDebugMsg, "Debug"}, {QtInfoMsg, "Info"}, {QtWarningMsg, "Warning"},
                 {QtCriticalMsg, "Critical"}, {QtFatalMsg, "Fatal"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatTraceLine(c.type, t, none, "moved"),
                  QByteArray(c.level) + ": 09:05:03:042 moved (:0, )\n");
        EXPECT_EQ(formatTraceLine(c.type, t, located, "moved"),
                  QByteArray(c.level) + ": 09:05:03:042 moved (scan.cpp:12, void f())\n");
    }
    // A type outside the five known ones gives no line at all, not one without a level.
    EXPECT_EQ(formatTraceLine(QtMsgType(42), t, none, "moved"), QByteArray());
    // An empty text leaves two blanks in a row, one from each side of the message.
    EXPECT_EQ(formatTraceLine(QtDebugMsg, QTime(23, 59, 59, 999), none, ""),
              "Debug: 23:59:59:999  (:0, )\n");
}

TEST_F(TraceLog, EachLineIsOnDiskWhenTheCallReturnsAndKeepsItsBytes)
{
    // The codec is set so that the expected bytes do not depend on the machine's locale. It
    // applies to the whole process and is not set back here.
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    qInfo() << "first";
    const QByteArray afterFirst = readAll(g_traceFile.fileName());
    EXPECT_TRUE(QRegularExpression(R"(^Info: \d\d:\d\d:\d\d:\d\d\d first \(:0, \)\n$)")
                    .match(QString::fromLatin1(afterFirst)).hasMatch())
        << afterFirst.toStdString();
    // Without noquote() the stream would put the string in quotes and escape some of its
    // characters.
    qWarning().noquote() << QString::fromUtf8("Prüfung µm 温度");
    const QByteArray all = readAll(g_traceFile.fileName());
    EXPECT_TRUE(all.contains("Prüfung µm 温度 (:0, )\n")) << all.toStdString();
    EXPECT_TRUE(all.mid(afterFirst.size()).startsWith("Warning: "));
}

// Milliseconds of the day of a line's "hh:mm:ss:zzz".
int stampMs(const QByteArray& line)
{
    // The first ": " ends the level, since the colons within the time have no blank after them;
    // the next twelve characters are the time. "Info: 09:05:03:042 x" gives 32703042, and an
    // unreadable time gives -1.
    const QTime t = QTime::fromString(QString::fromLatin1(line.mid(line.indexOf(": ") + 2, 12)), "hh:mm:ss:zzz");
    return t.isValid() ? t.msecsSinceStartOfDay() : -1;
}

TEST_F(TraceLog, LineCarriesTheLocalTimeOfItsCall)
{
    // Across a few second boundaries, so that the looked-up second is
    // taken afresh as the clock moves on.
    for (int i = 0; i < 25; ++i) {
        const int before = QTime::currentTime().msecsSinceStartOfDay();
        qDebug() << "now";
        const int after = QTime::currentTime().msecsSinceStartOfDay();
        const QList<QByteArray> lines = readAll(g_traceFile.fileName()).split('\n');
        // The file ends with a line end, so the last part of the split is empty and the newest
        // line is the one before it.
        ASSERT_GE(lines.size(), 2);
        const int stamp = stampMs(lines.at(lines.size() - 2));
        if (after < before)
            continue; // midnight in between
        // Both bounds are inclusive because call and stamp can fall into the same millisecond.
        EXPECT_GE(stamp, before) << lines.at(lines.size() - 2).toStdString();
        EXPECT_LE(stamp, after) << lines.at(lines.size() - 2).toStdString();
        // Twenty-five rounds of at least 100 ms take 2.5 seconds or more, enough to pass at least
        // two second boundaries.
        QThread::msleep(100);
    }
}

TEST_F(TraceLog, LinesOfTwoThreadsNeverInterleave)
{
    constexpr int kLines = 1000;
    // Long lines make it likelier that two unguarded writes would cut into each other.
    const QString padding(300, 'x');
    auto writer = [&](char name) {
        for (int i = 0; i < kLines; ++i)
            qDebug().noquote() << QString("thread %1 line %2 %3").arg(name).arg(i).arg(padding);
    };
    std::thread a(writer, 'A');
    std::thread b(writer, 'B');
    a.join();
    b.join();
    const QList<QByteArray> lines = readAll(g_traceFile.fileName()).split('\n');
    // 2000 lines, each with its line end, split into 2001 parts, the last of them empty.
    ASSERT_EQ(lines.size(), 2 * kLines + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    // Anchors at both ends and the exact count of 300 make a line fail if as much as one byte of
    // the other thread got into it.
    const QRegularExpression shape(R"(^Debug: \d\d:\d\d:\d\d:\d\d\d thread ([AB]) line (\d+) x{300} \(:0, \)$)");
    // Lines of the two threads may alternate in any way, but each thread's own numbers must run
    // from 0 without a gap. Index 0 stands for A and 1 for B.
    int next[2] = {0, 0};
    int previousStamp = -1;
    for (int i = 0; i < 2 * kLines; ++i) {
        const QRegularExpressionMatch m = shape.match(QString::fromLatin1(lines[i]));
        ASSERT_TRUE(m.hasMatch()) << "line " << i << ": " << lines[i].left(120).toStdString();
        // In the file's order the time never goes back (but at midnight).
        const int stamp = stampMs(lines[i]);
        // A step back of twelve hours or more is taken for midnight: from 23:59:59:999 to
        // 00:00:00:000 it is 86399999 ms, over the limit of 43200000, and the check is skipped.
        // The first line has no predecessor.
        if (previousStamp >= 0 && previousStamp - stamp < 12 * 3600 * 1000) {
            EXPECT_GE(stamp, previousStamp) << "line " << i;
        }
        previousStamp = stamp;
        int& expected = next[m.captured(1) == "A" ? 0 : 1];
        EXPECT_EQ(m.captured(2).toInt(), expected);
        ++expected;
    }
    EXPECT_EQ(next[0], kLines);
    EXPECT_EQ(next[1], kLines);
}

TEST(TraceFile, NamedByStartTimeAndNeverReplacesAnExistingFile)
{
    QTemporaryDir tmp;
    const QDateTime start(QDate(2024, 1, 2), QTime(15, 4, 5));
    const QString first = tmp.path() + "/trace_20240102150405.txt";
    {
        QFile earlier(first);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        // This stands for a program started in the same second that is still writing; its line
        // must remain untouched.
        earlier.write("Info: 15:04:05:001 still running (:0, )\n");
    }
    QFile second;
    ASSERT_TRUE(openTraceFile(second, tmp.path(), start));
    EXPECT_EQ(second.fileName(), tmp.path() + "/trace_20240102150405_2.txt");
    second.write("second\n");
    // The content is read back by another handle below, which cannot see what is still in this
    // one's buffer.
    second.flush();
    // With the plain name and "_2" both taken, the counter has to go on to 3.
    QFile third;
    ASSERT_TRUE(openTraceFile(third, tmp.path(), start));
    EXPECT_EQ(third.fileName(), tmp.path() + "/trace_20240102150405_3.txt");
    EXPECT_EQ(readAll(first), "Info: 15:04:05:001 still running (:0, )\n");
    EXPECT_EQ(readAll(second.fileName()), "second\n");

    QFile fresh;
    // The suffix depends on a clash of names, so a start one second later gets the plain name
    // again.
    ASSERT_TRUE(openTraceFile(fresh, tmp.path(), start.addSecs(1)));
    EXPECT_EQ(fresh.fileName(), tmp.path() + "/trace_20240102150406.txt");
    EXPECT_TRUE(fresh.openMode() & QIODevice::Append);

    QFile nowhere;
    // A missing folder is not created here; the call fails and leaves the file closed.
    EXPECT_FALSE(openTraceFile(nowhere, tmp.path() + "/missing", start));
    EXPECT_FALSE(nowhere.isOpen());
}
