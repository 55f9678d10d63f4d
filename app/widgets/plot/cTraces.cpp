/*
 * Keeps a slot map of traces in step with everything derived from it. A trace stored or removed
 * below the first math slot makes refreshMathTraces clear the math slots that have no two usable
 * sources left, and a trace stored in the slot a range marker points to has that marker's results
 * computed again. Unit changes go through the traces first, then the markers, then the results,
 * since updateMarker compares marker ends with trace ends. The constructor reads range markers and
 * math settings from the state file; writing them back needs a call of saveState, which no method
 * here makes.
 */
#include "cTraces.h"

#include "Globals.h"
#include "WholeFile.h"
#include "cMarker.h"
#include "cRangeMarker.h"
#include "cTrace.h"

#include <QDebug>
#include <QFile>
#include <QTextStream>

#include <algorithm>

namespace {
// Number of comma-separated fields in a range marker line. The list in saveState, the indices 0 to
// 10 in readState and this count must change together, because readState skips a line with any
// other count.
constexpr int kMarkerFields = 11;

QString flag(bool v)
{
    return v ? "1" : "0";
}
}

// The directory globals must be filled before construction: both paths are fixed here by plain
// concatenation, with no separator added.
cTraces::cTraces(QObject* parent)
    : QObject(parent),
      m_stateFilePath(g_platformConfigDir + "brenlow_traces.cfg"),
      m_referenceFilePath(g_platformUserDir + "reference_trace.csv")
{
    for (int i = 0; i < 2; ++i) {
        m_rangeMarkers[i] = new cRangeMarker(i);
        connect(m_rangeMarkers[i], &cRangeMarker::sigUpdated, this, &cTraces::slotRangeUpdated);
        connect(m_rangeMarkers[i], &cRangeMarker::sigOptionChanged, this, &cTraces::sigRangeOptionChanged);
    }
    // Must precede readState, since it zeroes the math settings that readState fills in.
    setDefaults();
    readState();
}

cTraces::~cTraces()
{
    // The markers go first and their pointers become null, so that updateRangeMarkerValues returns
    // at its null test if a listener reaches it through the signal clearTraces emits.
    delete m_rangeMarkers[0];
    delete m_rangeMarkers[1];
    m_rangeMarkers[0] = m_rangeMarkers[1] = nullptr;
    clearTraces();
    clearAnalysisMarkers();
}

QString cTraces::slotName(int index) const
{
    return index >= 0 && index < kSlotCount ? m_slotNames[index] : QString();
}

void cTraces::readState()
{
    QFile file(m_stateFilePath);
    if (!file.exists() || !file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    QStringList lines;
    while (!in.atEnd())
        lines << in.readLine();
    // A line past the end reads as empty: it fails the field count of a range marker and becomes 0
    // as a math value, so a short file leaves the missing operations at 0.
    auto line = [&](int i) { return i < lines.size() ? lines[i] : QString(); };
    for (int m = 0; m < 2; ++m) {
        const QStringList f = line(m).split(',');
        if (f.size() != kMarkerFields)
            continue;
        m_rangeMarkers[m]->restore(f[0] == "1", f[1].toInt(), f[2].toInt(), f[3].toDouble(),
                                   f[4].toDouble(), f[5] == "1", f[6] == "1", f[7] == "1",
                                   f[8] == "1", f[9] == "1", f[10] == "1");
    }
    for (int p = 0; p < kMathCount; ++p) {
        m_mathTrace1[p] = line(2 + 3 * p).toInt();
        m_mathTrace2[p] = line(3 + 3 * p).toInt();
        m_mathOperation[p] = line(4 + 3 * p).toInt();
    }
}

void cTraces::saveState()
{
    zh::files::writeFileWhole(m_stateFilePath, [this](QIODevice& file) {
        QTextStream out(&file);
        for (const cRangeMarker* m : m_rangeMarkers) {
            // The order must match the indices in readState. A marker with source 9 is written
            // with trace index 1, whatever index it has at the moment.
            const QStringList f = {flag(m->isEnabled()),
                                   QString::number(m->traceSource() == 9 ? 1 : m->traceIndex()),
                                   QString::number(m->traceSource()),
                                   QString::number(m->rangeA0(), 'f', 7),
                                   QString::number(m->rangeB0(), 'f', 7),
                                   flag(m->linkRange()),
                                   flag(m->showMarkerValues()),
                                   flag(m->showPowerIntegral()),
                                   flag(m->showMaxAndMin()),
                                   flag(m->showAverage()),
                                   flag(m->showSlopeValue())};
            out << f.join(',') << '\n';
        }
        for (int p = 0; p < kMathCount; ++p)
            out << m_mathTrace1[p] << '\n' << m_mathTrace2[p] << '\n' << m_mathOperation[p] << '\n';
        // QTextStream buffers its output, so a write error may show in status() only after the
        // flush.
        out.flush();
        return out.status() == QTextStream::Ok;
    });
}

void cTraces::addTrace(int index, cTrace* trace, bool relative, bool keepName)
{
    if (!trace)
        return;
    if (relative && index > 0) {
        if (!m_traces.contains(0))
            emit sigErrorMsg(tr("Traces"), tr("No reference trace, need to scan a reference trace."));
        delete trace;
        return;
    }
    if (index < 0 || index >= kSlotCount) {
        delete trace;
        throw tr("Invalid trace index");
    }
    if (cTrace* old = m_traces.take(index)) {
        // The name is copied before the old trace is deleted and set before the insertion, so
        // listeners of sigTraceAdded already see the final name.
        const QString oldName = old->name();
        delete old;
        if (!keepName && !oldName.isEmpty())
            trace->setName(oldName);
    }
    m_traces.insert(index, trace);
    emit sigTraceAdded(index);
    if (index == 0)
        m_referenceChanged = true;
    // The marker's results came from the slot's former content. Both tests are needed, as both
    // markers may sit on the same slot.
    if (index == m_rangeMarkers[0]->traceIndex())
        slotRangeUpdated(0);
    if (index == m_rangeMarkers[1]->traceIndex())
        slotRangeUpdated(1);
    // The new trace may differ from the old one in isRelative(), which decides whether math slots
    // can go on using it.
    if (index < kFirstMathSlot)
        refreshMathTraces(index);
}

void cTraces::clearTrace(int index)
{
    // Taking the pointer out of the map before the delete makes trace(index) null by the time
    // sigTraceCleared goes out. An empty slot returns without a signal.
    cTrace* t = m_traces.take(index);
    if (!t)
        return;
    delete t;
    if (index == m_currentIndex) {
        m_currentIndex = 1;
        // QMap iterates by ascending key, so the lowest slot whose trace is not named "Ref"
        // becomes current: with slots 0, 3 and 6 left and only slot 0 holding "Ref", that is 3. If
        // none qualifies, the index remains 1.
        for (auto it = m_traces.cbegin(); it != m_traces.cend(); ++it) {
            if (it.value()->name() != "Ref") {
                m_currentIndex = it.key();
                break;
            }
        }
    }
    emit sigTraceCleared(index);
    // Ends the recursion: refreshMathTraces calls clearTrace for slots 5 to 8 only, and those do
    // not start another refresh.
    if (index < kFirstMathSlot)
        refreshMathTraces(index);
    if (index == 0 && m_referenceWritten) {
        QFile::remove(m_referenceFilePath);
        m_referenceWritten = false;
    }
}

void cTraces::clearTraces()
{
    // qDeleteAll leaves the freed pointers in the map, so clear() must follow before anything
    // looks up a slot. Listeners get one sigTracesCleared instead of a sigTraceCleared per slot.
    qDeleteAll(m_traces);
    m_traces.clear();
    m_currentIndex = 1;
    for (int i = 0; i < kFirstMathSlot; ++i)
        refreshMathTraces(i);
    emit sigTracesCleared();
}

void cTraces::saveTrace(int index, const QString& path, const QString& comments)
{
    cTrace* t = trace(index);
    if (!t) {
        qDebug() << tr("Invalid trace index");
        return;
    }
    try {
        t->saveToFile(path, comments);
        // Reached only when saveToFile did not throw, so a failed write does not mark the
        // reference file as one that clearTrace may delete.
        if (path == m_referenceFilePath)
            m_referenceWritten = true;
    } catch (const QString& text) {
        emit sigErrorMsg(tr("Traces"), text);
    }
}

void cTraces::saveReference()
{
    if (!m_referenceChanged)
        return;
    saveTrace(0, m_referenceFilePath, QString());
    m_referenceChanged = false;
}

cTrace* cTraces::currentTrace() const
{
    return trace(m_currentIndex);
}

cRangeMarker* cTraces::rangeMarker(int i) const
{
    return i == 0 || i == 1 ? m_rangeMarkers[i] : nullptr;
}

cTrace* cTraces::rangeMarkerTrace(int i) const
{
    const cRangeMarker* m = rangeMarker(i);
    return m ? trace(m->traceIndex()) : nullptr;
}

double cTraces::rangeValue(int which) const
{
    switch (which) {
    case 0: return m_rangeMarkers[0]->rangeA();
    case 1: return m_rangeMarkers[0]->rangeB();
    case 2: return m_rangeMarkers[1]->rangeA();
    case 3: return m_rangeMarkers[1]->rangeB();
    default: return 0;
    }
}

bool cTraces::anyRangeMarkerEnabled() const
{
    return m_rangeMarkers[0]->isEnabled() || m_rangeMarkers[1]->isEnabled();
}

void cTraces::setRangeMarker0Range(double a, double b)
{
    m_rangeMarkers[0]->setRange(a, b);
}

void cTraces::setRangeMarker1Range(double a, double b)
{
    m_rangeMarkers[1]->setRange(a, b);
}

void cTraces::setDefaults()
{
    m_unitsX = 0;
    m_unitsY = 0;
    m_slotNames[0] = "Ref";
    for (int i = 1; i <= 4; ++i) {
        // Trace and math names lie four slots apart: i = 1 fills slots 1 and 5, i = 4 fills 4 and
        // 8.
        m_slotNames[i] = QString("Trace%1").arg(i);
        m_slotNames[i + 4] = QString("Math%1").arg(i);
    }
    for (int p = 0; p < kMathCount; ++p)
        m_mathTrace1[p] = m_mathTrace2[p] = m_mathOperation[p] = 0;
}

void cTraces::clearAnalysisMarkers()
{
    qDeleteAll(m_analysisMarkers);
    m_analysisMarkers.clear();
    qDeleteAll(m_analysisMarkers2);
    m_analysisMarkers2.clear();
}

void cTraces::setCurrentIndex(int pIndex)
{
    if (pIndex == m_currentIndex)
        return;
    m_currentIndex = pIndex;
    emit sigCurrentIndexChanged();
}

void cTraces::applyUnitsToAll()
{
    for (cTrace* t : qAsConst(m_traces))
        t->applyUnits(m_unitsX, m_unitsY, false);
}

void cTraces::setUnitsX(cTraces::eUnitsX pUnits)
{
    if (pUnits == m_unitsX)
        return;
    // Stored first because applyUnitsToAll reads the member. Traces and markers must both be
    // updated before the results are computed, or updateMarker would clip a marker end of 500
    // against trace ends already converted, where the same x is 299792.458 / 500 = 599.58.
    m_unitsX = pUnits;
    applyUnitsToAll();
    m_rangeMarkers[0]->updateForUnits(pUnits);
    m_rangeMarkers[1]->updateForUnits(pUnits);
    slotRangeUpdated(2);
}

void cTraces::setUnitsY(cTraces::eUnitsY pUnits)
{
    if (pUnits == m_unitsY)
        return;
    m_unitsY = pUnits;
    applyUnitsToAll();
    // Marker ends are x values and need no conversion, but the y unit decides how the range
    // analysis reports y.
    slotRangeUpdated(2);
}

int cTraces::mathTrace1(int pIndex) const
{
    return validMath(pIndex) ? m_mathTrace1[pIndex] : 0;
}

int cTraces::mathTrace2(int pIndex) const
{
    return validMath(pIndex) ? m_mathTrace2[pIndex] : 0;
}

int cTraces::mathOperation(int pIndex) const
{
    return validMath(pIndex) ? m_mathOperation[pIndex] : 0;
}

void cTraces::setMathTrace1(int pIndex, int pValue)
{
    if (validMath(pIndex))
        m_mathTrace1[pIndex] = pValue;
}

void cTraces::setMathTrace2(int pIndex, int pValue)
{
    if (validMath(pIndex))
        m_mathTrace2[pIndex] = pValue;
}

void cTraces::setMathOperation(int pIndex, int pValue)
{
    if (validMath(pIndex))
        m_mathOperation[pIndex] = pValue;
}

// Unlike the overload with two arguments, this one acts on the slot at once: pIndex 2 means slot
// 7, which is cleared if the operation is 0 or a source is unusable.
void cTraces::setMathOperation(int pIndex, int pTrace1, int pTrace2, int pOperation)
{
    if (!validMath(pIndex))
        return;
    m_mathTrace1[pIndex] = pTrace1;
    m_mathTrace2[pIndex] = pTrace2;
    m_mathOperation[pIndex] = pOperation;
    updateMathTrace(pIndex + kFirstMathSlot, pTrace1, pTrace2, pOperation);
}

void cTraces::disableMathOperation(int pIndex)
{
    if (!validMath(pIndex))
        return;
    // The two sources are kept. Operation 0 makes updateMathTrace clear the slot whatever they
    // are.
    m_mathOperation[pIndex] = 0;
    try {
        updateMathTrace(pIndex + kFirstMathSlot, m_mathTrace1[pIndex], m_mathTrace2[pIndex], 0);
    } catch (const QString& text) {
        qWarning() << text;
    }
}

bool cTraces::usableSource(int slot) const
{
    const cTrace* t = trace(slot);
    return t && !t->isRelative();
}

// Computes no curve: with an operation and two usable sources the slot stays as it is, otherwise
// its trace is deleted.
void cTraces::updateMathTrace(int slot, int t1, int t2, int op)
{
    if (op != 0 && usableSource(t1) && usableSource(t2))
        return;
    clearTrace(slot);
}

// Passes over math slots that are switched off or do not use the changed slot. A cleared math slot
// keeps its sources and operation.
void cTraces::refreshMathTraces(int changed)
{
    for (int p = 0; p < kMathCount; ++p) {
        if (m_mathOperation[p] == 0 || (m_mathTrace1[p] != changed && m_mathTrace2[p] != changed))
            continue;
        if (!(usableSource(m_mathTrace1[p]) && usableSource(m_mathTrace2[p])))
            clearTrace(p + kFirstMathSlot);
    }
}

void cTraces::updateMarker(cRangeMarker* marker)
{
    cTrace* t = marker->isEnabled() ? trace(marker->traceIndex()) : nullptr;
    if (t) {
        const double a = marker->rangeA();
        const double b = marker->rangeB();
        // The ends may come in either order, so they are sorted, then clipped to the trace. Ends
        // 900 and 400 on a trace from 500 to 800 give 500 to 800; ends 100 and 200 give lo 500 and
        // hi 200, which fails the test below and resets the marker, as a range of zero width does.
        const double lo = std::max(std::min(a, b), t->firstX());
        const double hi = std::min(std::max(a, b), t->lastX());
        if (hi > lo) {
            marker->setActualRange(lo, hi);
            marker->setValueA(t->valueAt(a));
            marker->setValueB(t->valueAt(b));
            // Must run before fit() is handed over, because it fills the fit object that the trace
            // owns.
            t->analyseRange(lo, hi);
            marker->setResults(t->fit());
            marker->setIsGood(t->drawMe());
            return;
        }
    }
    marker->resetResults();
}

// Takes 0 or 1 for one marker and 2 for both; other values update nothing.
void cTraces::updateRangeMarkerValues(int which)
{
    if (!m_rangeMarkers[0])
        return;
    if (which == 0 || which == 2)
        updateMarker(m_rangeMarkers[0]);
    if (which == 1 || which == 2)
        updateMarker(m_rangeMarkers[1]);
}

void cTraces::slotRangeUpdated(int which)
{
    updateRangeMarkerValues(which);
    // Emitted after the update, so that listeners read the new results, and also when the marker
    // was reset.
    emit sigRangeUpdated(which);
}
