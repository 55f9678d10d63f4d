#pragma once
// The trace log: every diagnostic message of the program (and of the
// toolkit) becomes one line of the trace file g_traceFile.

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QString>
#include <QtGlobal>

namespace zh::startup {

// Names the trace file of a start at startTime in the traces folder,
// "<tracesDir>/trace_<yyyyMMddhhmmss>.txt", and opens it write-only for
// appending. A file of that name is never touched: the next free name with
// "_2", "_3" ... before ".txt" is taken, so an instance that is still
// running (or a refused second start within the same second) keeps its own
// lines. True when a file was opened.
bool openTraceFile(QFile& file, const QString& tracesDir, const QDateTime& startTime);

// One trace line, "<Level>: hh:mm:ss:zzz <text> (<file>:<line>, <function>)\n";
// the text in the local 8-bit encoding, file and function as the log call
// gave them (empty when absent). Empty for a type without a template.
QByteArray formatTraceLine(QtMsgType type, const QTime& time, const QMessageLogContext& context,
                           const QString& text);

// The local time of day of trace lines, to the millisecond. Hours, minutes
// and seconds are looked up in the local time zone once per second of the
// wall clock; a time-zone or clock change shows from the next second on.
// Not thread-safe: the message handler reads it under its lock.
class TraceClock
{
public:
    QTime now();

private:
    qint64 m_second = -1;
    QTime m_time;
};

} // namespace zh::startup

// The toolkit's message handler: writes the line of each message to
// g_traceFile and flushes it, one message at a time across all threads
// (one process-wide lock). After a fatal message's line is on disk the
// process aborts.
void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text);
