#include "TraceLog.h"

#include "Globals.h"

#include <QTime>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>

namespace zh::startup {

namespace {
// Enough for every start of one second on one machine; a folder where none
// of these can be made has a fault that more names would not mend.
constexpr int kMaxTraceNames = 1000;

const char* levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "Debug: ";
    case QtWarningMsg: return "Warning: ";
    case QtCriticalMsg: return "Critical: ";
    case QtFatalMsg: return "Fatal: ";
    case QtInfoMsg: return "Info: ";
    }
    return nullptr;
}
} // namespace

bool openTraceFile(QFile& file, const QString& tracesDir, const QDateTime& startTime)
{
    const QString stamp = startTime.toString("yyyyMMddhhmmss");
    for (int n = 1; n <= kMaxTraceNames; ++n) {
        const QString name = n == 1 ? QString("%1/trace_%2.txt").arg(tracesDir, stamp)
                                    : QString("%1/trace_%2_%3.txt").arg(tracesDir, stamp).arg(n);
        file.setFileName(name);
        // NewOnly claims the name atomically: two starts never share a file.
        if (file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::NewOnly))
            return true;
        if (!file.exists())
            return false; // not a taken name: the folder cannot hold the file
    }
    return false;
}

QByteArray formatTraceLine(QtMsgType type, const QTime& time, const QMessageLogContext& context,
                           const QString& text)
{
    const char* level = levelWord(type);
    if (!level)
        return {};
    // Built from bytes, so that the text keeps its local 8-bit bytes.
    QByteArray line(level);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d:%03d", time.hour(), time.minute(), time.second(),
                  time.msec());
    line += clock;
    line += ' ';
    line += text.toLocal8Bit();
    line += " (";
    line += context.file ? context.file : "";
    line += ':';
    line += QByteArray::number(context.line);
    line += ", ";
    line += context.function ? context.function : "";
    line += ")\n";
    return line;
}

QTime TraceClock::now()
{
    timespec wall{};
    clock_gettime(CLOCK_REALTIME, &wall);
    if (wall.tv_sec != m_second || !m_time.isValid()) {
        // The toolkit's local time reads the time zone afresh (a file status
        // call and a conversion), which is done here once a second only.
        m_time = QDateTime::fromSecsSinceEpoch(qint64(wall.tv_sec)).time();
        m_time.setHMS(m_time.hour(), m_time.minute(), m_time.second(), 0);
        m_second = qint64(wall.tv_sec);
    }
    return m_time.addMSecs(int(wall.tv_nsec / 1000000));
}

} // namespace zh::startup

void messageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    static std::mutex lock;
    static zh::startup::TraceClock clock; // read under the lock only
    std::lock_guard<std::mutex> hold(lock);
    const QByteArray line = zh::startup::formatTraceLine(type, clock.now(), context, text);
    if (!line.isEmpty() && g_traceFile.isOpen()) {
        g_traceFile.write(line);
        g_traceFile.flush();
    }
    if (type == QtFatalMsg)
        std::abort();
}
