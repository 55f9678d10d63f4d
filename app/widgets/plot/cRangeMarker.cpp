/*
 * Holds the state of an A/B range and turns it into annotations. Changing the ends, the trace or
 * the enabled flag emits sigUpdated, and changing a display option emits sigOptionChanged; the end
 * values, the actual range, the fit and the good flag are stored silently. updateMarkers builds
 * the annotations from whatever is stored at that moment, so it has to run after those values are
 * set. The marker objects belong to this class and are replaced on each rebuild.
 */
#include "cRangeMarker.h"

#include "PlotConstants.h"
#include "cMarker.h"

namespace {
QString fixed3(double v)
{
    return QString::number(v, 'f', 3);
}
}

cRangeMarker::cRangeMarker(int index, QObject* parent) : QObject(parent), m_index(index)
{
    // The six range members have no initialisers in the class, so they get their first values
    // here.
    setDefaults();
}

cRangeMarker::~cRangeMarker()
{
    clearMarkers();
}

void cRangeMarker::restore(bool enabled, int traceIndex, int traceSource, double a0, double b0,
                           bool linkRange, bool showMarkerValues, bool showPowerIntegral,
                           bool showMaxAndMin, bool showAverage, bool showSlopeValue)
{
    m_enabled = enabled;
    m_traceIndex = traceIndex;
    m_traceSource = traceSource;
    // Set directly, together with both copies of the ends, so that current values and units agree
    // without a call of updateForUnits.
    m_units = 0;
    m_rangeA = m_rangeA0 = a0;
    m_rangeB = m_rangeB0 = b0;
    m_rangeA1 = plot::kReciprocalScale / a0;
    m_rangeB1 = plot::kReciprocalScale / b0;
    m_linkRange = linkRange;
    m_showMarkerValues = showMarkerValues;
    m_showPowerIntegral = showPowerIntegral;
    m_showMaxAndMin = showMaxAndMin;
    m_showAverage = showAverage;
    m_showSlopeValue = showSlopeValue;
}

void cRangeMarker::setEnabled(bool v)
{
    // An unchanged value emits nothing, so a listener that sets the same value again does not
    // start a loop of signals.
    if (v == m_enabled)
        return;
    m_enabled = v;
    emit sigUpdated(m_index);
}

void cRangeMarker::setIsGood(bool v)
{
    m_good = v;
}

void cRangeMarker::setTraceIndex(int v)
{
    if (v == m_traceIndex)
        return;
    m_traceIndex = v;
    emit sigUpdated(m_index);
}

// One end in the current units, and its copies in both units: the copy of
// the other units is the reciprocal c / value.
void cRangeMarker::storeEnd(double v, double& current, double& units0, double& units1)
{
    // In units 0 an end of 1550 is stored as it is, and its units 1 copy becomes 299792.458 /
    // 1550, about 193.41. An end of 0 has an infinite copy.
    current = v;
    (m_units == 0 ? units0 : units1) = v;
    (m_units == 0 ? units1 : units0) = plot::kReciprocalScale / v;
}

void cRangeMarker::storeA(double a)
{
    storeEnd(a, m_rangeA, m_rangeA0, m_rangeA1);
}

void cRangeMarker::storeB(double b)
{
    storeEnd(b, m_rangeB, m_rangeB0, m_rangeB1);
}

void cRangeMarker::setRange(double a, double b)
{
    if (a == m_rangeA && b == m_rangeB)
        return;
    // Both ends are stored before the one signal, so a listener never sees a new A with an old B.
    storeA(a);
    storeB(b);
    emit sigUpdated(m_index);
}

void cRangeMarker::setRangeA(double a)
{
    if (a == m_rangeA)
        return;
    storeA(a);
    emit sigUpdated(m_index);
}

void cRangeMarker::setRangeB(double b)
{
    if (b == m_rangeB)
        return;
    storeB(b);
    emit sigUpdated(m_index);
}

void cRangeMarker::setValueA(double v)
{
    m_valueA = v;
}

void cRangeMarker::setValueB(double v)
{
    m_valueB = v;
}

void cRangeMarker::setActualRange(double start, double end)
{
    m_actualStart = start;
    m_actualEnd = end;
}

void cRangeMarker::setLinkRange(bool v)
{
    m_linkRange = v;
}

void cRangeMarker::setOption(bool& option, bool v)
{
    // The option is passed by reference, so the show setters share this check and signal.
    if (option == v)
        return;
    option = v;
    emit sigOptionChanged(m_index);
}

void cRangeMarker::setShowMarkerValues(bool v)
{
    setOption(m_showMarkerValues, v);
}

void cRangeMarker::setShowPowerIntegral(bool v)
{
    setOption(m_showPowerIntegral, v);
}

void cRangeMarker::setShowMaxAndMin(bool v)
{
    setOption(m_showMaxAndMin, v);
}

void cRangeMarker::setShowAverage(bool v)
{
    setOption(m_showAverage, v);
}

void cRangeMarker::setShowSlopeValue(bool v)
{
    setOption(m_showSlopeValue, v);
}

void cRangeMarker::setDefaults()
{
    m_enabled = true;
    m_traceIndex = 1;
    m_traceSource = 9;
    m_rangeA0 = 0;
    m_rangeB0 = 1;
    // Floating-point division by zero gives infinity here, the counterpart of an end at 0.
    m_rangeA1 = plot::kReciprocalScale / 0.0;
    m_rangeB1 = plot::kReciprocalScale / 1.0;
    m_rangeA = 0;
    m_rangeB = 1;
    m_linkRange = false;
    m_showMarkerValues = false;
    m_showPowerIntegral = false;
    m_showMaxAndMin = false;
    m_showAverage = false;
    m_showSlopeValue = false;
    resetResults();
    clearMarkers();
}

void cRangeMarker::resetResults()
{
    m_valueA = 0;
    m_valueB = 0;
    m_results.reset();
    m_good = false;
}

void cRangeMarker::setResults(const cFitData* fit)
{
    // A null fit leaves the earlier results in place; resetResults is the way to clear them.
    if (fit)
        m_results.copyFrom(*fit);
}

void cRangeMarker::updateForUnits(int units)
{
    if (units == m_units)
        return;
    m_units = units;
    // Picks the stored copy instead of dividing again, so switching back and forth adds no
    // rounding error. No signal is sent. For positive ends the order turns round: A below B in one
    // unit is A above B in the other.
    m_rangeA = units == 0 ? m_rangeA0 : m_rangeA1;
    m_rangeB = units == 0 ? m_rangeB0 : m_rangeB1;
}

void cRangeMarker::clearMarkers()
{
    // The markers have no parent, so the list is their only owner. Pointers taken from markers()
    // are invalid after this.
    qDeleteAll(m_markers);
    m_markers.clear();
}

void cRangeMarker::clearMarkerInfo()
{
    // Drops the results and goes back to trace 1, but keeps the ends and the display options,
    // unlike setDefaults.
    clearMarkers();
    m_results.reset();
    m_traceIndex = 1;
    m_valueA = 0;
    m_valueB = 0;
    m_good = false;
}

void cRangeMarker::updateMarkers()
{
    clearMarkers();
    if (!m_enabled || !m_good)
        return;
    // Puts each label on the outer side of its end. With A 1550 and B 1560 in units 0, A is on the
    // left; in units 1 they are about 193.41 and 192.17, so A is on the right.
    const bool aRight = m_rangeA > m_rangeB;
    if (m_showMarkerValues) {
        // An end outside the trace has no value. Its number is the lowest double, which a marker
        // would take as the bottom edge of the plot, so no symbol is made.
        if (m_valueA != plot::kNoValue)
            m_markers << new cMarker(cMarker::markerTypeMarker, cMarker::markerStyleCircle, false, 2,
                                     m_rangeA, m_valueA, 0, 0,
                                     aRight ? cMarker::markerTextRight : cMarker::markerTextLeft,
                                     fixed3(m_valueA));
        if (m_valueB != plot::kNoValue)
            m_markers << new cMarker(cMarker::markerTypeMarker, cMarker::markerStyleCircle, false, 2,
                                     m_rangeB, m_valueB, 0, 0,
                                     aRight ? cMarker::markerTextLeft : cMarker::markerTextRight,
                                     fixed3(m_valueB));
    }
    const cFitData& r = m_results;
    if (m_showMaxAndMin) {
        m_markers << new cMarker(cMarker::markerTypeMarker, cMarker::markerStyleMax, true, 1,
                                 r.maxValueX(), r.maxValueY(), 0, 0, cMarker::markerTextTop,
                                 QString("Max= (%1, %2)").arg(fixed3(r.maxValueX()), fixed3(r.maxValueY())));
        m_markers << new cMarker(cMarker::markerTypeMarker, cMarker::markerStyleMin, true, 1,
                                 r.minValueX(), r.minValueY(), 0, 0, cMarker::markerTextBottom,
                                 QString("Min= (%1, %2)").arg(fixed3(r.minValueX()), fixed3(r.minValueY())));
    }
    if (m_showAverage) {
        // A level line over the actual range without text; the label hangs on a separate dot at
        // its start.
        m_markers << new cMarker(cMarker::markerTypeLine, cMarker::markerStyleNone, false, 2,
                                 m_actualStart, r.average(), m_actualEnd, r.average(),
                                 cMarker::markerTextDefault, QString());
        m_markers << new cMarker(cMarker::markerTypeMarker, cMarker::markerStyleCircle, true, 1,
                                 m_actualStart, r.average(), 0, 0, cMarker::markerTextLeft,
                                 QString("Avg= %1").arg(fixed3(r.average())));
    }
    if (m_showSlopeValue) {
        // Joins the fitted line's values at the two ends of the actual range, with the label on a
        // dot at its end.
        m_markers << new cMarker(cMarker::markerTypeLine, cMarker::markerStyleNone, false, 2,
                                 m_actualStart, r.slopeStartY(), m_actualEnd, r.slopeEndY(),
                                 cMarker::markerTextDefault, QString());
        m_markers << new cMarker(cMarker::markerTypeMarker, cMarker::markerStyleCircle, true, 1,
                                 m_actualEnd, r.slopeEndY(), 0, 0, cMarker::markerTextRight,
                                 QString("Slope= %1").arg(fixed3(r.slope())));
    }
}
