/*
 * Exercises a range marker on its own, without a trace or a trace set around it. The tests drive
 * it through its setters and read back the getters, the signals and the list of annotation markers
 * it builds. Range ends go in as plain numbers and are held in raw and reciprocal form at once,
 * with the current units choosing which form is shown. Annotations depend on state supplied
 * beforehand: results, end values, actual range, option flags and the good flag must be set before
 * updateMarkers is called.
 */
#include "PlotConstants.h"
#include "cFitData.h"
#include "cMarker.h"
#include "cRangeMarker.h"

#include <gtest/gtest.h>

#include <QList>
#include <cmath>

namespace {
struct Recorder {
    QList<int> updated;
    QList<int> options;
    // The lambdas write through this, so a copied Recorder would leave them appending to the
    // original's lists; construct it in place on the marker under test.
    explicit Recorder(cRangeMarker& m)
    {
        QObject::connect(&m, &cRangeMarker::sigUpdated, [this](int i) { updated << i; });
        QObject::connect(&m, &cRangeMarker::sigOptionChanged, [this](int i) { options << i; });
    }
};
}

TEST(RangeMarker, StartsEnabledOnTraceOneFromZeroToOne)
{
    cRangeMarker m(1);
    EXPECT_EQ(m.index(), 1);
    EXPECT_TRUE(m.isEnabled());
    EXPECT_FALSE(m.isGood());
    EXPECT_EQ(m.traceIndex(), 1);
    EXPECT_EQ(m.traceSource(), 9);
    EXPECT_EQ(m.rangeA(), 0);
    EXPECT_EQ(m.rangeB(), 1);
    // The reciprocal form is the scale divided by the end, so A at 0 gives infinity and B at 1
    // gives the scale itself.
    EXPECT_TRUE(std::isinf(m.rangeA1()));
    EXPECT_DOUBLE_EQ(m.rangeB1(), plot::kReciprocalScale);
}

TEST(RangeMarker, RangeSignalsOnlyRealChanges)
{
    cRangeMarker m(1);
    Recorder r(m);
    m.setRange(0, 1);
    m.setRangeA(0);
    m.setRangeB(1);
    EXPECT_TRUE(r.updated.isEmpty());
    m.setRangeA(0.5);
    EXPECT_EQ(r.updated, QList<int>{1});
    // A is already 0.5 and just B moves, so the pair adds a single signal; the two setters after
    // it repeat current values and add none.
    m.setRange(0.5, 2);
    m.setEnabled(true);
    m.setTraceIndex(1);
    EXPECT_EQ(r.updated, (QList<int>{1, 1}));
    m.setEnabled(false);
    m.setTraceIndex(3);
    EXPECT_EQ(r.updated.size(), 4);

    // Options signal their own way; linking signals nothing.
    m.setShowAverage(true);
    m.setShowAverage(true);
    m.setLinkRange(true);
    EXPECT_EQ(r.options, QList<int>{1});
    EXPECT_EQ(r.updated.size(), 4);
}

TEST(RangeMarker, EndsAreKeptInBothUnits)
{
    const double c = plot::kReciprocalScale;
    cRangeMarker m(0);
    m.setRange(500, 1000);
    EXPECT_DOUBLE_EQ(m.rangeA1(), c / 500);
    EXPECT_DOUBLE_EQ(m.rangeB1(), c / 1000);
    m.updateForUnits(1);
    EXPECT_DOUBLE_EQ(m.rangeA(), c / 500);
    // With reciprocal units active, the setter takes a reciprocal value and works back to the raw
    // one: c / (c / 250) = 250.
    m.setRangeB(c / 250);
    EXPECT_DOUBLE_EQ(m.rangeB0(), 250);
    m.updateForUnits(0);
    EXPECT_DOUBLE_EQ(m.rangeA(), 500);
    EXPECT_DOUBLE_EQ(m.rangeB(), 250);
}

TEST(RangeMarker, AnnotationsFollowTheOptions)
{
    cRangeMarker m(0);
    cFitData fit;
    fit.setMaxValueX(3);
    fit.setMaxValueY(4.5);
    fit.setMinValueX(1);
    fit.setMinValueY(-2);
    fit.setAverage(1.25);
    fit.setSlope(6, 0.5, 6.5);
    m.setResults(&fit);
    m.setRange(4, 1); // A to the right of B
    m.setValueA(2);
    m.setValueB(plot::kNoValue);
    m.setActualRange(1, 4);
    m.setShowMarkerValues(true);
    m.setShowMaxAndMin(true);
    m.setShowAverage(true);
    m.setShowSlopeValue(true);

    m.updateMarkers();
    EXPECT_TRUE(m.markers().isEmpty()); // not good yet
    m.setIsGood(true);
    m.updateMarkers();
    // The list order is fixed, and the indexes below rely on it: value A, max, min, average line,
    // average text, slope line, slope text.
    const QList<cMarker*>& k = m.markers();
    ASSERT_EQ(k.size(), 7); // value B lies outside the trace: no marker for it
    EXPECT_EQ(k[0]->text(), "2.000");
    EXPECT_EQ(k[0]->textLocation(), cMarker::markerTextRight);
    EXPECT_EQ(k[0]->style(), cMarker::markerStyleCircle);
    EXPECT_FALSE(k[0]->filled());
    EXPECT_EQ(k[0]->thickness(), 2);
    EXPECT_EQ(k[1]->text(), "Max= (3.000, 4.500)");
    EXPECT_EQ(k[1]->textLocation(), cMarker::markerTextTop);
    EXPECT_EQ(k[2]->text(), "Min= (1.000, -2.000)");
    EXPECT_EQ(k[2]->style(), cMarker::markerStyleMin);
    EXPECT_EQ(k[3]->type(), cMarker::markerTypeLine);
    EXPECT_EQ(k[3]->y1(), 1.25);
    EXPECT_EQ(k[3]->x2(), 4);
    EXPECT_EQ(k[4]->text(), "Avg= 1.250");
    EXPECT_EQ(k[4]->x1(), 1);
    EXPECT_EQ(k[5]->y2(), 6.5);
    EXPECT_EQ(k[6]->text(), "Slope= 6.000");
    EXPECT_EQ(k[6]->textLocation(), cMarker::markerTextRight);
    // The slope text sits at x = 4, the right end of the actual range, although that end is A
    // here.
    EXPECT_EQ(k[6]->x1(), 4);

    // A left of B: the value text of A goes to the left.
    m.setRange(1, 4);
    // The good flag set earlier survives the new range, so updateMarkers still builds a list. B
    // now has a value and gets its own marker.
    m.setValueB(3);
    m.setShowMaxAndMin(false);
    m.setShowAverage(false);
    m.setShowSlopeValue(false);
    m.updateMarkers();
    ASSERT_EQ(m.markers().size(), 2);
    EXPECT_EQ(m.markers()[0]->textLocation(), cMarker::markerTextLeft);
    EXPECT_EQ(m.markers()[1]->textLocation(), cMarker::markerTextRight);

    m.clearMarkerInfo();
    EXPECT_TRUE(m.markers().isEmpty());
    EXPECT_FALSE(m.isGood());
    EXPECT_EQ(m.results()->average(), 0);
}

TEST(RangeMarker, DefaultsKeepTheUnits)
{
    cRangeMarker m(0);
    m.updateForUnits(1);
    m.setRange(7, 9);
    m.setShowAverage(true);
    m.setEnabled(false);
    m.setDefaults();
    EXPECT_EQ(m.units(), 1);
    EXPECT_TRUE(m.isEnabled());
    EXPECT_FALSE(m.showAverage());
    // The defaults are checked in raw form, because under reciprocal units the shown ends would be
    // infinity and the scale.
    EXPECT_EQ(m.rangeA0(), 0);
    EXPECT_EQ(m.rangeB0(), 1);
}
