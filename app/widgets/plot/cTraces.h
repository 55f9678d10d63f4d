#pragma once
// The trace set a plot shows: nine slots (0 the reference "Ref", 1 to 4
// "Trace1".."Trace4", 5 to 8 the math slots "Math1".."Math4"), the current
// slot, the display units, two range markers and the math bookkeeping,
// with a state file (range markers and math settings) and a reference
// trace file. Failures of the set's own operations are announced through
// sigErrorMsg; addTrace throws the message text for a slot outside 0..8.

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class cMarker;
class cRangeMarker;
class cTrace;

class cTraces : public QObject
{
    Q_OBJECT
public:
    enum eUnitsX { unitsXRaw = 0, unitsXReciprocal = 1 };
    Q_ENUM(eUnitsX)
    enum eUnitsY { unitsYLog = 0, unitsYLinear = 1 };
    Q_ENUM(eUnitsY)

    static constexpr int kSlotCount = 9;
    static constexpr int kMathCount = 4;
    static constexpr int kFirstMathSlot = 5;

    explicit cTraces(QObject* parent = nullptr);
    ~cTraces() override;

    // Stores trace at slot index and owns it from then on, also when it is
    // refused: a relative trace above slot 0 is not stored (without a
    // reference sigErrorMsg tells why), a slot outside 0..8 throws
    // "Invalid trace index". The replaced trace's name goes to the new one
    // unless keepName is set.
    void addTrace(int index, cTrace* trace, bool relative, bool keepName);
    void clearTrace(int index);
    void saveTrace(int index, const QString& path, const QString& comments);

    cTrace* currentTrace() const;
    cTrace* trace(int index) const { return m_traces.value(index, nullptr); }
    QList<cTrace*> traceList() const { return m_traces.values(); }
    int currentIndex() const { return m_currentIndex; }
    int unitsX() const { return m_unitsX; }
    int unitsY() const { return m_unitsY; }
    QString slotName(int index) const;

    cRangeMarker* rangeMarker(int i) const;
    cTrace* rangeMarkerTrace(int i) const;
    double rangeValue(int which) const;
    bool anyRangeMarkerEnabled() const;
    void setRangeMarker0Range(double a, double b);
    void setRangeMarker1Range(double a, double b);

    QList<cMarker*> analysisMarkers(int slot) const { return m_analysisMarkers.values(slot); }
    QList<cMarker*> analysisMarkers2(int slot) const { return m_analysisMarkers2.values(slot); }
    QList<int> shownAnalysisSlots() const { return m_shownAnalysis; }

    int mathTrace1(int pIndex) const;
    int mathTrace2(int pIndex) const;
    int mathOperation(int pIndex) const;

    QString stateFilePath() const { return m_stateFilePath; }
    QString referenceFilePath() const { return m_referenceFilePath; }
    bool referenceChanged() const { return m_referenceChanged; }

    void updateMathTrace(int slot, int t1, int t2, int op);
    void refreshMathTraces(int changed);
    void applyUnitsToAll();

signals:
    void sigTraceAdded(int slot);
    void sigTraceCleared(int slot);
    void sigTracesCleared();
    void sigRangeUpdated(int which);
    void sigRangeOptionChanged(int marker);
    void sigCurrentIndexChanged();
    void sigErrorMsg(QString title, QString text);

public slots:
    void setDefaults();
    void clearAnalysisMarkers();
    void clearTraces();
    void setCurrentIndex(int pIndex);
    void saveState();
    void setUnitsX(cTraces::eUnitsX pUnits);
    void setUnitsY(cTraces::eUnitsY pUnits);
    void setMathTrace1(int pIndex, int pValue);
    void setMathTrace2(int pIndex, int pValue);
    void setMathOperation(int pIndex, int pValue);
    void setMathOperation(int pIndex, int pTrace1, int pTrace2, int pOperation);
    void disableMathOperation(int pIndex);
    void saveReference();
    void updateRangeMarkerValues(int which);
    void slotRangeUpdated(int which);

private:
    void readState();
    void updateMarker(cRangeMarker* marker);
    bool usableSource(int slot) const;
    static bool validMath(int pIndex) { return pIndex >= 0 && pIndex < kMathCount; }

    QString m_stateFilePath;
    QString m_referenceFilePath;
    int m_currentIndex = 1;
    cRangeMarker* m_rangeMarkers[2];
    int m_unitsX = 0;
    int m_unitsY = 0;
    QString m_slotNames[kSlotCount];
    int m_mathTrace1[kMathCount] = {};
    int m_mathTrace2[kMathCount] = {};
    int m_mathOperation[kMathCount] = {};
    QMap<int, cTrace*> m_traces;
    QMultiMap<int, cMarker*> m_analysisMarkers;
    QMultiMap<int, cMarker*> m_analysisMarkers2;
    QList<int> m_shownAnalysis;
    bool m_referenceChanged = false;
    // The reference file may have been written by someone else: only a file
    // this set wrote during the run is deleted when slot 0 is cleared.
    bool m_referenceWritten = false;
};
