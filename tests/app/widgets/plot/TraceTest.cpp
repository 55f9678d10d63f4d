/*
 * Checks a single trace from its construction out of raw arrays to its drawing path and its saved
 * file. The raw points stay as given, while the x and y arrays that other methods work on are
 * derived from them for the current units and kept ascending in x. Lookup, extremes and path
 * building are therefore tested on the derived order, and saving writes that same order. The path
 * tests pin down how runs of points are thinned to fit the pixel width, since a small change in
 * run length or run limits alters what is drawn.
 */
#include "PlotConstants.h"
#include "cFitData.h"
#include "cTrace.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QPainterPath>

#include <vector>

namespace {
// The count comes from x alone, so y must hold at least as many values.
cTrace makeTrace(const std::vector<double>& x, const std::vector<double>& y, int unitsX = 0,
                 int unitsY = 0, const QString& name = "T")
{
    return cTrace(name, Qt::white, int(x.size()), x.data(), y.data(), unitsX, unitsY);
}

// Opened without the Text flag, so line ends are not translated and the comparison sees the exact
// bytes. The open check is an EXPECT because ASSERT cannot be used in a function that returns a
// value.
QString readAll(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
}
}

TEST(Trace, ReciprocalUnitsReverseTheArraysSoThatXAscends)
{
    cTrace t = makeTrace({500, 1000}, {1, 2}, 1, 0);
    ASSERT_EQ(t.count(), 2);
    // 299792.458 / 1000 = 299.792458 comes first and 299792.458 / 500 = 599.584916 second, so y
    // has to be reversed along with x or the pairs would break.
    EXPECT_DOUBLE_EQ(t.x()[0], 299.792458);
    EXPECT_DOUBLE_EQ(t.x()[1], 599.584916);
    EXPECT_EQ(t.y()[0], 2);
    EXPECT_EQ(t.y()[1], 1);
    EXPECT_DOUBLE_EQ(t.firstX(), 299.792458);
    EXPECT_DOUBLE_EQ(t.lastX(), 599.584916);
    // The step is the span divided by the number of points, not by the number of gaps: here
    // 299.792458 / 2. The run length in buildPath depends on this.
    EXPECT_DOUBLE_EQ(t.xStep(), (599.584916 - 299.792458) / 2);
    // The extreme indexes refer to the reversed arrays: y is now {2, 1}, so the minimum is at 1.
    EXPECT_EQ(t.minIndex(), 1);
    EXPECT_EQ(t.maxIndex(), 0);

    // Back to raw units: the arrays as given; the raw arrays never change.
    t.applyUnits(0, 0, false);
    EXPECT_EQ(t.x()[0], 500);
    EXPECT_EQ(t.y()[0], 1);
    EXPECT_EQ(t.rawX()[1], 1000);
}

TEST(Trace, FirstOccurrenceOfAnExtremeWins)
{
    // The minimum 1 occurs at indexes 1 and 3 and the maximum 9 at 2 and 4. Using <= or >= in the
    // search would report the later ones.
    cTrace t = makeTrace({0, 1, 2, 3, 4}, {5, 1, 9, 1, 9});
    EXPECT_EQ(t.minIndex(), 1);
    EXPECT_EQ(t.maxIndex(), 2);
    EXPECT_EQ(t.minY(), 1);
    EXPECT_EQ(t.maxY(), 9);
}

TEST(Trace, ValueAtInterpolatesBetweenPointsAndIsLowestOutside)
{
    // The spacing is uneven on purpose: x = 6 lies halfway between 4 and 8 and must give 60, which
    // needs the real neighbours and not an average step.
    const cTrace t = makeTrace({0, 1, 2, 4, 8}, {0, 10, 20, 40, 80});
    // A single point has no neighbour to interpolate with, so it answers at its own x and nowhere
    // else.
    const cTrace one = makeTrace({3}, {7});
    const double none = plot::kNoValue;
    struct Case {
        const cTrace* trace;
        double x;
        double expected;
    } cases[] = {
        {&t, 0, 0},       {&t, 8, 80},   {&t, 1, 10},      {&t, 4, 40}, {&t, 0.5, 5},
        {&t, 3, 30},      {&t, 6, 60},   {&t, -0.001, none}, {&t, 8.5, none},
        {&one, 3, 7},     {&one, 2.9, none}, {&one, 3.1, none},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(c.trace->valueAt(c.x), c.expected) << "x = " << c.x;
    EXPECT_EQ(one.xStep(), 0);
    EXPECT_EQ(one.firstX(), one.lastX());
    EXPECT_EQ(cTrace().valueAt(0), none);
}

TEST(Trace, FindIndexGivesThePointBelowOrEqual)
{
    const cTrace t = makeTrace({0, 1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(t.findIndex(2.5), 2);
    EXPECT_EQ(t.findIndex(0), 0);
    EXPECT_EQ(t.findIndex(5.99), 5);
    EXPECT_EQ(t.findIndex(0.2), 0);
}

TEST(Trace, BuildPathDecimatesAMillionPointsToOneSegmentPerColumn)
{
    const int n = 1000000;
    std::vector<double> x(n), y(n);
    for (int i = 0; i < n; ++i) {
        x[i] = i;
        // The pattern repeats after 1000 points, so any 1250 points in a row contain both 0 and
        // 999. That makes the expected extremes equal in each column.
        y[i] = i % 1000;
    }
    cTrace t = makeTrace(x, y);
    // Window over the whole trace, 800 pixels: 1250 points per column.
    t.buildPath(0, n, 800, 800.0 / n, 0, 1, 0, true);
    const QPainterPath* p = t.path();
    ASSERT_NE(p, nullptr);
    // 1000000 points in runs of 1250 make 800 runs. Each contributes its smallest and its largest
    // y at the x of its first point, and the last point of the trace closes the path.
    ASSERT_EQ(p->elementCount(), 2 * 800 + 1);
    for (int k = 0; k < 800; ++k) {
        const auto a = p->elementAt(2 * k);
        const auto b = p->elementAt(2 * k + 1);
        ASSERT_DOUBLE_EQ(a.x, 1250.0 * k * 800.0 / n) << k;
        ASSERT_EQ(a.x, b.x) << k;
        ASSERT_EQ(a.type, k == 0 ? QPainterPath::MoveToElement : QPainterPath::LineToElement);
        // Path y values are negated because painter coordinates grow downwards.
        ASSERT_EQ(-a.y, 0) << k;   // the smallest y of the run
        ASSERT_EQ(-b.y, 999) << k; // the largest
    }
    const auto last = p->elementAt(1600);
    EXPECT_DOUBLE_EQ(last.x, (n - 1) * 800.0 / n);
    EXPECT_EQ(-last.y, (n - 1) % 1000);
}

TEST(Trace, BuildPathRunsReachTheNextRunButNeverTheEndPoint)
{
    std::vector<double> x(12), y = {0, 5, 1, 9, 2, 3, 4, 7, 1, 0, 8, 100};
    for (int i = 0; i < 12; ++i)
        x[i] = i;
    cTrace t = makeTrace(x, y);
    // (12 - 0) / 4 / (11 / 12) = 3.27: runs of 3 points.
    t.buildPath(0, 12, 4, 1, 0, 1, 0, true);
    const QPainterPath* p = t.path();
    ASSERT_NE(p, nullptr);
    // Each run also looks at the first point of the next one, so that neighbouring columns join.
    // Points 0 to 2 hold 0, 5 and 1, but point 3 raises the largest to 9. The last run, from 9,
    // stops before the end point, so its largest is 8 and the 100 appears once, on its own.
    const double expected[][2] = {{0, 0}, {0, 9}, {3, 2}, {3, 9}, {6, 0}, {6, 7},
                                  {9, 0}, {9, 8}, {11, 100}};
    ASSERT_EQ(p->elementCount(), 9);
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(p->elementAt(i).x, expected[i][0]) << i;
        EXPECT_EQ(-p->elementAt(i).y, expected[i][1]) << i;
    }

    // Plain mode: every third point, then the end point.
    t.buildPath(0, 12, 4, 1, 0, 1, 0, false);
    const double plain[] = {0, 3, 6, 9, 11};
    ASSERT_EQ(t.path()->elementCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(t.path()->elementAt(i).x, plain[i]);

    // A window inside the trace starts and ends on whole runs.
    t.buildPath(4.5, 7.5, 1, 1, 0, 1, 0, false);
    ASSERT_EQ(t.path()->elementCount(), 3);
    EXPECT_EQ(t.path()->elementAt(0).x, 3);
    EXPECT_EQ(t.path()->elementAt(2).x, 9);
}

TEST(Trace, BuildPathOfAnEmptyTraceLeavesNoPath)
{
    cTrace t;
    t.buildPath(0, 10, 100, 1, 0, 1, 0, true);
    EXPECT_EQ(t.path(), nullptr);
    // One point has a step of 0, yet it must still give a path with that point once, not a
    // smallest and largest pair.
    cTrace one = makeTrace({5}, {1});
    one.buildPath(0, 10, 100, 1, 0, 1, 0, true);
    ASSERT_NE(one.path(), nullptr);
    EXPECT_EQ(one.path()->elementCount(), 1);
}

TEST(Trace, SavedFileNamesOnlyTracesWithOwnNames)
{
    struct Case {
        QString name;
        // Names that match a default slot name, Trace1 to Trace4 or Math1 to Math4, are written
        // blank. The match is case-sensitive, Trace5 is outside the range, and Ref is kept.
        QString nameLine;
    } cases[] = {{"Trace2", "Name="}, {"Ref", "Name=Ref"}, {"trace2", "Name=trace2"},
                 {"Math4", "Name="}, {"Trace5", "Name=Trace5"}};
    for (const Case& c : cases) {
        cTrace t = makeTrace({1, 2.5}, {0.5, 1.25}, 0, 0, c.name);
        t.saveToFile("trace.csv", "two points");
        const QString expected = "QUENVO-OSA\n"
                                 "Version=1.3.3\n"
                                 "SerialNumber=\n"
                                 "Firmware=\n"
                                 "CalibrationDate=\n"
                                 "Comments=two points\n"
                                 + c.nameLine + "\n"
                                 "Date=\n"
                                 "UnitsX=0\n"
                                 "UnitsY=0\n"
                                 "Relative=0\n"
                                 "Size=2\n"
                                 "1.000,0.500\n"
                                 "2.500,1.250\n"
                                 "End\n";
        EXPECT_EQ(readAll("trace.csv"), expected) << c.name.toStdString();
        EXPECT_EQ(t.filePath(), "trace.csv");
        EXPECT_EQ(t.comments(), "two points");
    }
}

TEST(Trace, SavedFileOfReciprocalUnitsCarriesFourDecimalsAndTheHeader)
{
    cTrace t = makeTrace({500, 1000}, {1, 2}, 1, 1, "X");
    t.setSerialNumber("SN7");
    t.setFirmware("2.1");
    t.setCalibrationDate("2024-01-02");
    t.setDate(QDateTime(QDate(2024, 3, 4), QTime(5, 6, 7)));
    t.setIsRelative(true);
    t.saveToFile("recip.csv", "");
    // Points are written in ascending reciprocal order, so y = 2 comes before y = 1. The four
    // decimals apply to x; y keeps three.
    EXPECT_EQ(readAll("recip.csv"), "QUENVO-OSA\nVersion=1.3.3\nSerialNumber=SN7\nFirmware=2.1\n"
                                    "CalibrationDate=2024-01-02\nComments=\nName=X\n"
                                    "Date=2024/03/04 05:06:07\nUnitsX=1\nUnitsY=1\nRelative=1\n"
                                    "Size=2\n299.7925,2.000\n599.5849,1.000\nEnd\n");
}

TEST(Trace, UnwritableFileThrowsAndKeepsTheOldPath)
{
    cTrace t = makeTrace({1, 2}, {1, 2});
    try {
        t.saveToFile("no/such/folder/trace.csv", "c");
        // Reached when nothing was thrown; FAIL records the error and leaves the test.
        FAIL() << "no error";
    } catch (const QString& text) {
        EXPECT_EQ(text, "Could not write trace to file");
    }
    EXPECT_TRUE(t.filePath().isEmpty());
}

TEST(Trace, CopyTakesPointsAndFlagsButNotInstrumentTextsOrFit)
{
    cTrace t = makeTrace({1, 2, 3}, {3, 2, 1}, 1, 1, "Orig");
    t.setThickness(4);
    t.setDrawMe(false);
    t.setSerialNumber("SN");
    t.analyseRange(t.firstX(), t.lastX());
    // Proves that the original has a fit result, as otherwise the zero expected from the copy
    // below would show nothing.
    ASSERT_NE(t.fit()->maxX(), 0);
    const cTrace c(t);
    EXPECT_EQ(c.name(), "Orig");
    EXPECT_EQ(c.thickness(), 4);
    EXPECT_FALSE(c.drawMe());
    EXPECT_EQ(c.unitsX(), 1);
    EXPECT_EQ(c.x(), t.x());
    EXPECT_EQ(c.y(), t.y());
    EXPECT_TRUE(c.serialNumber().isEmpty());
    EXPECT_EQ(c.fit()->maxX(), 0);
    // The copy must own a separate fit object, so that analysing one trace leaves the other's
    // results alone.
    EXPECT_NE(c.fit(), t.fit());
}
