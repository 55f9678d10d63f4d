#pragma once
// An A/B range on one trace of a trace set: its two ends (kept in both x
// units), the trace values at the ends, display options, a copy of the fit
// of the stretch between the ends and the annotations built from it.

#include "cFitData.h"

#include <QList>
#include <QObject>

class cMarker;

class cRangeMarker : public QObject
{
    Q_OBJECT
public:
    explicit cRangeMarker(int index, QObject* parent = nullptr);
    ~cRangeMarker() override;

    int index() const { return m_index; }
    bool isEnabled() const { return m_enabled; }
    bool isGood() const { return m_good; }
    int traceIndex() const { return m_traceIndex; }
    int traceSource() const { return m_traceSource; }
    int units() const { return m_units; }
    double rangeA() const { return m_rangeA; }
    double rangeB() const { return m_rangeB; }
    // The ends in x units 0 and in x units 1.
    double rangeA0() const { return m_rangeA0; }
    double rangeB0() const { return m_rangeB0; }
    double rangeA1() const { return m_rangeA1; }
    double rangeB1() const { return m_rangeB1; }
    double valueA() const { return m_valueA; }
    double valueB() const { return m_valueB; }
    double actualStart() const { return m_actualStart; }
    double actualEnd() const { return m_actualEnd; }
    bool linkRange() const { return m_linkRange; }
    bool showMarkerValues() const { return m_showMarkerValues; }
    bool showPowerIntegral() const { return m_showPowerIntegral; }
    bool showMaxAndMin() const { return m_showMaxAndMin; }
    bool showAverage() const { return m_showAverage; }
    bool showSlopeValue() const { return m_showSlopeValue; }
    const cFitData* results() const { return &m_results; }
    const QList<cMarker*>& markers() const { return m_markers; }

    // Settings read back from the trace set's state file, without signals:
    // the marker goes to x units 0 with ends a0 and b0.
    void restore(bool enabled, int traceIndex, int traceSource, double a0, double b0,
                 bool linkRange, bool showMarkerValues, bool showPowerIntegral,
                 bool showMaxAndMin, bool showAverage, bool showSlopeValue);

signals:
    void sigUpdated(int index);
    void sigOptionChanged(int index);

public slots:
    void setEnabled(bool v);
    void setIsGood(bool v);
    void setTraceIndex(int v);
    void setRange(double a, double b);
    void setRangeA(double a);
    void setRangeB(double b);
    void setValueA(double v);
    void setValueB(double v);
    void setActualRange(double start, double end);
    void setLinkRange(bool v);
    void setShowMarkerValues(bool v);
    void setShowPowerIntegral(bool v);
    void setShowMaxAndMin(bool v);
    void setShowAverage(bool v);
    void setShowSlopeValue(bool v);
    void setDefaults();
    void resetResults();
    void setResults(const cFitData* fit);
    void updateForUnits(int units);
    void clearMarkers();
    void clearMarkerInfo();
    void updateMarkers();

private:
    void storeEnd(double v, double& current, double& units0, double& units1);
    void storeA(double a);
    void storeB(double b);
    void setOption(bool& option, bool v);

    int m_index;
    bool m_enabled = true;
    bool m_good = false;
    int m_traceIndex = 1;
    int m_traceSource = 9;
    int m_units = 0;
    double m_rangeA0;
    double m_rangeB0;
    double m_rangeA1;
    double m_rangeB1;
    double m_rangeA;
    double m_rangeB;
    double m_valueA = 0;
    double m_valueB = 0;
    double m_actualStart = 0;
    double m_actualEnd = 0;
    bool m_linkRange = false;
    bool m_showMarkerValues = false;
    bool m_showPowerIntegral = false;
    bool m_showMaxAndMin = false;
    bool m_showAverage = false;
    bool m_showSlopeValue = false;
    cFitData m_results;
    QList<cMarker*> m_markers;
};
