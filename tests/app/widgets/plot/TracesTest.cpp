/*
 * Tests the set of nine trace slots together with its two range markers, its four math definitions
 * and the files it keeps. Traces enter through addTrace and leave through clearTrace, and both
 * steps have effects elsewhere: range markers are analysed again, dependent math slots are emptied
 * and the current index may move. Signals are collected in lists, so the tests fix how often each
 * one fires as well as the final state. Marker and math settings are written by saveState and read
 * back when a new set is constructed, which is why several tests build a second set or write the
 * file first.
 */
#include "Globals.h"
#include "cFitData.h"
#include "cRangeMarker.h"
#include "cTrace.h"
#include "cTraces.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTextStream>

#include <limits>
#include <vector>

namespace {
// Builds the straight line y = slope * x over x = 0 to n - 1, so expected values and slopes can be
// worked out by hand. The tests hand the pointer to addTrace and do not delete it.
cTrace* line(const QString& name, int n = 11, double slope = 1)
{
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        y[i] = slope * i;
    }
    return new cTrace(name, Qt::white, n, x.data(), y.data(), 0, 1);
}

class Traces : public ::testing::Test
{
protected:
    // The set reads and writes below these two folders, so they have to exist before a test
    // constructs one.
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(g_platformConfigDir));
        ASSERT_TRUE(QDir().mkpath(g_platformUserDir));
    }
    // Returns void because ASSERT_TRUE needs that; the reader below returns a list and must use
    // EXPECT_TRUE.
    static void writeText(const QString& path, const QString& text)
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Text));
        f.write(text.toUtf8());
    }
    static QStringList lines(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
        // Empty lines are dropped, so the indexes used by the tests count non-empty lines.
        return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    }
};
}

TEST_F(Traces, StartsWithTheSlotNamesAndTheFilesInThePlatformFolders)
{
    cTraces set;
    EXPECT_EQ(set.currentIndex(), 1);
    EXPECT_EQ(set.slotName(0), "Ref");
    EXPECT_EQ(set.slotName(4), "Trace4");
    EXPECT_EQ(set.slotName(5), "Math1");
    EXPECT_EQ(set.slotName(8), "Math4");
    EXPECT_EQ(set.stateFilePath(), g_platformConfigDir + "brenlow_traces.cfg");
    EXPECT_EQ(set.referenceFilePath(), g_platformUserDir + "reference_trace.csv");
    EXPECT_TRUE(set.stateFilePath().startsWith("./morvane/storage/config/"));
    EXPECT_EQ(set.currentTrace(), nullptr);
}

TEST_F(Traces, AddingOverATraceRenamesUnlessTheNameIsKept)
{
    cTraces set;
    QList<int> added;
    QObject::connect(&set, &cTraces::sigTraceAdded, [&](int s) { added << s; });
    set.addTrace(3, line("Trace3"), false, false);
    cTrace* t = line("Mine");
    // The old trace is called Trace3, and the new one takes over that name because the last
    // argument, which keeps the new name, is false.
    set.addTrace(3, t, false, false);
    EXPECT_EQ(set.trace(3), t);
    EXPECT_EQ(t->name(), "Trace3");

    cTrace* kept = line("Kept");
    set.addTrace(3, kept, false, true);
    EXPECT_EQ(kept->name(), "Kept");
    // Replacing a trace signals an addition just as filling an empty slot does, while the list
    // counts occupied slots and so stays at one.
    EXPECT_EQ(added, (QList<int>{3, 3, 3}));
    EXPECT_EQ(set.traceList().size(), 1);

    // An unnamed old trace leaves the new one its name.
    set.addTrace(2, line(""), false, false);
    cTrace* named = line("Named");
    set.addTrace(2, named, false, false);
    EXPECT_EQ(named->name(), "Named");
}

TEST_F(Traces, InvalidSlotsAndRelativeTracesAreRefused)
{
    cTraces set;
    QList<QStringList> errors;
    QObject::connect(&set, &cTraces::sigErrorMsg,
                     [&](QString title, QString text) { errors << QStringList{title, text}; });
    int added = 0;
    QObject::connect(&set, &cTraces::sigTraceAdded, [&](int) { ++added; });
    // Slots run from 0 to 8, so 9 is the first one past the end. A bad slot throws, unlike a
    // refused relative trace, which is reported by signal at most.
    for (int slot : {9, 12, -1}) {
        try {
            set.addTrace(slot, line("X"), false, false);
            ADD_FAILURE() << "slot " << slot << " accepted";
        } catch (const QString& text) {
            EXPECT_EQ(text, "Invalid trace index");
        }
    }
    set.addTrace(2, line("Rel"), true, false);
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors[0], (QStringList{"Traces", "No reference trace, need to scan a reference trace."}));
    EXPECT_EQ(set.trace(2), nullptr);

    // A relative trace is not stored with a reference either; the reference itself is.
    set.addTrace(0, line("Ref"), true, false);
    ASSERT_NE(set.trace(0), nullptr);
    // With a reference present the relative trace is turned away silently: no second message, no
    // stored trace and no added signal, so the count stays at the one for the reference.
    set.addTrace(2, line("Rel"), true, false);
    EXPECT_EQ(set.trace(2), nullptr);
    EXPECT_EQ(errors.size(), 1);
    EXPECT_EQ(added, 1);
}

TEST_F(Traces, ClearingTheCurrentTraceMovesToTheFirstOtherThanRef)
{
    cTraces set;
    int changed = 0;
    QList<int> cleared;
    QObject::connect(&set, &cTraces::sigCurrentIndexChanged, [&] { ++changed; });
    QObject::connect(&set, &cTraces::sigTraceCleared, [&](int s) { cleared << s; });
    set.addTrace(0, line("Ref"), false, false);
    set.addTrace(2, line("Trace2"), false, false);
    set.addTrace(4, line("Trace4"), false, false);
    set.setCurrentIndex(2);
    // Selecting the current slot again is not a change and must not signal.
    set.setCurrentIndex(2);
    EXPECT_EQ(changed, 1);

    set.clearTrace(2);
    // Slot 0 is occupied too but is passed over, so the choice falls on 4.
    EXPECT_EQ(set.currentIndex(), 4);
    set.clearTrace(4);
    // Just the reference is left, and the index falls back to 1 although that slot is empty.
    EXPECT_EQ(set.currentIndex(), 1);
    set.clearTrace(4); // nothing there
    EXPECT_EQ(cleared, (QList<int>{2, 4}));
    // The moves made by clearTrace do not emit sigCurrentIndexChanged; the single signal is the
    // one from setCurrentIndex. Code that follows the current trace has to listen for
    // sigTraceCleared as well.
    EXPECT_EQ(changed, 1);

    // Clearing another slot leaves the current index alone.
    set.addTrace(3, line("Trace3"), false, false);
    set.setCurrentIndex(3);
    set.clearTrace(0);
    EXPECT_EQ(set.currentIndex(), 3);

    int all = 0;
    QObject::connect(&set, &cTraces::sigTracesCleared, [&] { ++all; });
    set.clearTraces();
    EXPECT_EQ(all, 1);
    EXPECT_EQ(set.currentIndex(), 1);
    EXPECT_TRUE(set.traceList().isEmpty());
}

TEST_F(Traces, StateFileRoundTrip)
{
    {
        // The inner block ends the first set before the file is read and a second set is built
        // from it.
        cTraces set;
        cRangeMarker* m0 = set.rangeMarker(0);
        m0->setEnabled(false);
        m0->setTraceIndex(3);
        m0->setRange(12.5, 0.25);
        m0->setShowMarkerValues(true);
        m0->setShowSlopeValue(true);
        m0->setLinkRange(true);
        set.setMathOperation(0, 1, 2, 3);
        set.setMathTrace1(3, 4);
        set.setMathOperation(3, 7);
        set.saveState();
    }
    const QStringList saved = lines(g_platformConfigDir + "brenlow_traces.cfg");
    // Two marker lines are followed by three lines for each of the four math definitions: 2 + 4 *
    // 3 = 14.
    ASSERT_EQ(saved.size(), 14);
    // Trace index 1 is written while the source code is 9.
    EXPECT_EQ(saved[0], "0,1,9,12.5000000,0.2500000,1,1,0,0,0,1");
    EXPECT_EQ(saved[1], "1,1,9,0.0000000,1.0000000,0,0,0,0,0,0");
    EXPECT_EQ(saved.mid(2, 3), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(saved.mid(11, 3), (QStringList{"4", "0", "7"}));

    cTraces back;
    const cRangeMarker* m0 = back.rangeMarker(0);
    EXPECT_FALSE(m0->isEnabled());
    // The 3 set before saving is lost on the way through the file, as a consequence of the rule
    // above.
    EXPECT_EQ(m0->traceIndex(), 1);
    EXPECT_EQ(m0->rangeA(), 12.5);
    EXPECT_EQ(m0->rangeB(), 0.25);
    // The file holds one form of each end, so the reciprocal one has to be computed again on
    // loading.
    EXPECT_DOUBLE_EQ(m0->rangeA1(), 299792.458 / 12.5);
    EXPECT_TRUE(m0->showMarkerValues());
    EXPECT_TRUE(m0->showSlopeValue());
    EXPECT_TRUE(m0->linkRange());
    EXPECT_FALSE(m0->showAverage());
    EXPECT_EQ(back.mathTrace1(0), 1);
    EXPECT_EQ(back.mathTrace2(0), 2);
    EXPECT_EQ(back.mathOperation(0), 3);
    EXPECT_EQ(back.mathTrace1(3), 4);
    EXPECT_EQ(back.mathOperation(3), 7);
}

TEST_F(Traces, MarkerLineWithTheWrongFieldCountIsIgnored)
{
    // The first line is one field short. It is skipped for marker 0 but still used up, so the
    // second line goes to marker 1 and the math values start at the third.
    writeText(g_platformConfigDir + "brenlow_traces.cfg",
              "0,4,2,3.0,5.0,1,1,1,1,1\n"      // 10 fields
              "0,4,2,3.0,5.0,1,1,1,1,1,1\n"    // 11 fields
              "2\n3\nbad\n");
    cTraces set;
    const cRangeMarker* m0 = set.rangeMarker(0);
    EXPECT_TRUE(m0->isEnabled());
    EXPECT_EQ(m0->traceIndex(), 1);
    EXPECT_EQ(m0->rangeB(), 1);
    const cRangeMarker* m1 = set.rangeMarker(1);
    EXPECT_FALSE(m1->isEnabled());
    // With source 2 instead of 9, the trace index 4 is read as it stands.
    EXPECT_EQ(m1->traceIndex(), 4);
    EXPECT_EQ(m1->traceSource(), 2);
    EXPECT_EQ(m1->rangeA(), 3);
    EXPECT_EQ(m1->rangeB(), 5);
    EXPECT_TRUE(m1->showPowerIntegral());
    EXPECT_EQ(set.mathTrace1(0), 2);
    EXPECT_EQ(set.mathTrace2(0), 3);
    EXPECT_EQ(set.mathOperation(0), 0); // malformed
    EXPECT_EQ(set.mathTrace1(1), 0);    // missing
}

TEST_F(Traces, OnlyAReferenceFileWrittenByTheSetIsDeletedWithSlotZero)
{
    const QString ref = g_platformUserDir + "reference_trace.csv";
    // A file that is already there but was not written by this set must survive the clearing of
    // slot 0.
    writeText(ref, "someone else's\n");
    {
        cTraces set;
        set.addTrace(0, line("Ref"), false, false);
        set.clearTrace(0);
        EXPECT_TRUE(QFile::exists(ref));
    }
    {
        cTraces set;
        set.addTrace(0, line("Ref"), false, false);
        EXPECT_TRUE(set.referenceChanged());
        // Saving clears the changed flag and marks the file as the set's own, which allows
        // clearTrace to delete it.
        set.saveReference();
        EXPECT_FALSE(set.referenceChanged());
        EXPECT_EQ(lines(ref).first(), "QUENVO-OSA");
        EXPECT_EQ(lines(ref)[6], "Name=Ref");
        set.clearTrace(0);
        EXPECT_FALSE(QFile::exists(ref));
    }
}

TEST_F(Traces, SaveTraceReportsFailuresAsMessages)
{
    cTraces set;
    QStringList errors;
    QObject::connect(&set, &cTraces::sigErrorMsg, [&](QString t, QString x) { errors << t << x; });
    set.saveTrace(1, "t.csv", ""); // no trace there: only a log line
    EXPECT_TRUE(errors.isEmpty());
    set.addTrace(1, line("A"), false, false);
    set.saveTrace(1, "missing/dir/t.csv", "");
    // The text thrown by the trace is caught by the set and passed on through sigErrorMsg, so
    // callers of saveTrace need no try block.
    EXPECT_EQ(errors, (QStringList{"Traces", "Could not write trace to file"}));
    set.saveTrace(1, "t.csv", "note");
    EXPECT_EQ(set.trace(1)->comments(), "note");
}

TEST_F(Traces, RangeMarkersFollowTheirTrace)
{
    cTraces set;
    QList<int> updates;
    QObject::connect(&set, &cTraces::sigRangeUpdated, [&](int w) { updates << w; });
    // The ends are given in falling order on purpose. A keeps 8.5 and B keeps 1.5, while the
    // actual range is sorted for the analysis.
    set.setRangeMarker0Range(8.5, 1.5);
    EXPECT_EQ(updates, QList<int>{0});
    EXPECT_FALSE(set.rangeMarker(0)->isGood()); // no trace yet

    set.addTrace(1, line("T", 11, 2), false, false);
    EXPECT_EQ(updates, (QList<int>{0, 0, 1})); // both markers look at slot 1
    const cRangeMarker* m = set.rangeMarker(0);
    EXPECT_TRUE(m->isGood());
    EXPECT_EQ(m->actualStart(), 1.5);
    EXPECT_EQ(m->actualEnd(), 8.5);
    // The line is y = 2x, so A at 8.5 gives 17 and B at 1.5 gives 3; both lie between points and
    // are interpolated.
    EXPECT_EQ(m->valueA(), 17);
    EXPECT_EQ(m->valueB(), 3);
    EXPECT_NEAR(m->results()->alpha(), 2, 1e-12);
    EXPECT_EQ(set.rangeValue(0), 8.5);
    EXPECT_EQ(set.rangeValue(1), 1.5);
    // Indexes 0 and 1 are the ends of marker 0, and 3 is B of marker 1, still at its default of 1.
    // An index past the last end gives 0.
    EXPECT_EQ(set.rangeValue(3), 1);
    EXPECT_EQ(set.rangeValue(4), 0);

    // Reaching beyond the trace: the overlap is analysed, the outer end has no value.
    set.setRangeMarker0Range(-5, 4);
    // The range is cut to where the trace has points, 0 to 4. A itself stays at -5, outside the
    // trace, and gets the lowest double as its mark for no value.
    EXPECT_EQ(m->actualStart(), 0);
    EXPECT_EQ(m->actualEnd(), 4);
    EXPECT_EQ(m->valueA(), std::numeric_limits<double>::lowest());

    // No overlap at all resets the results.
    set.setRangeMarker0Range(20, 30);
    EXPECT_FALSE(m->isGood());
    // The slope of the previous analysis must not linger once the range misses the trace.
    EXPECT_EQ(m->results()->alpha(), 0);

    set.rangeMarker(1)->setEnabled(false);
    set.rangeMarker(0)->setEnabled(false);
    EXPECT_FALSE(set.anyRangeMarkerEnabled());
}

TEST_F(Traces, UnitsApplyToEveryTraceAndMarker)
{
    cTraces set;
    std::vector<double> x = {500, 1000}, y = {1, 2};
    set.addTrace(1, new cTrace("T", Qt::white, 2, x.data(), y.data(), 0, 0), false, false);
    set.setRangeMarker0Range(600, 900);
    set.setUnitsX(cTraces::unitsXReciprocal);
    EXPECT_DOUBLE_EQ(set.trace(1)->firstX(), 299.792458);
    EXPECT_DOUBLE_EQ(set.rangeValue(0), 299792.458 / 600);
    // The marker ends are converted along with the trace: 600 and 900 become about 499.65 and
    // 333.10, inside 299.79 to 599.58. Converting just one side would leave no overlap and the
    // marker would not be good.
    EXPECT_TRUE(set.rangeMarker(0)->isGood());
    set.setUnitsY(cTraces::unitsYLinear);
    EXPECT_EQ(set.trace(1)->unitsY(), 1);
}

TEST_F(Traces, MathSlotsAreClearedWhenTheirSourcesGo)
{
    cTraces set;
    set.addTrace(1, line("Trace1"), false, false);
    set.addTrace(2, line("Trace2"), false, false);
    set.setMathOperation(0, 1, 2, 1);
    // Math definition 0 puts its result in slot 5, definition 1 in slot 6, and so on.
    set.addTrace(5, line("Math1"), false, false);
    set.setMathOperation(0, 1, 2, 1); // sources present: kept
    EXPECT_NE(set.trace(5), nullptr);
    // Slot 2 is a source of definition 0, so clearing it must also remove the result in slot 5,
    // which could no longer be computed.
    set.clearTrace(2);
    EXPECT_EQ(set.trace(5), nullptr);

    set.addTrace(2, line("Trace2"), false, false);
    set.addTrace(6, line("Math2"), false, false);
    set.setMathOperation(1, 1, 2, 1);
    set.disableMathOperation(1);
    EXPECT_EQ(set.trace(6), nullptr);
    // Disabling resets the operation and empties the result slot, but the chosen sources remain
    // and can be used again.
    EXPECT_EQ(set.mathOperation(1), 0);
    EXPECT_EQ(set.mathTrace1(1), 1);
}
