/*
 * Gives the motor tests a simulated board, handles that are closed after each test, and ways to
 * see what was sent and printed. A test opens through the fixture, which remembers the handle;
 * TearDown closes the handles first and destroys the board last, because a close still talks to
 * it. The command log is compared with its random tags masked. OutputCapture diverts one
 * process-wide output while it lives, so two of the same kind must not overlap.
 */
#include "MotorTestSupport.h"

#include "Clock.h"
#include "TcpSocket.h"

OutputCapture::OutputCapture(Kind kind) : m_kind(kind)
{
    // The sink holds this and can run on any thread that prints, hence the lock here and the reset
    // in the destructor.
    auto sink = [this](const std::string& s) {
        std::lock_guard<std::mutex> g(m_lock);
        m_text += s;
    };
    if (m_kind == Kind::Console)
        zh::platform::setConsoleSink(sink);
    else
        zh::platform::setDebugSink(sink);
}

OutputCapture::~OutputCapture()
{
    if (m_kind == Kind::Console)
        zh::platform::setConsoleSink({});
    else
        zh::platform::setDebugSink({});
}

std::string OutputCapture::text() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_text;
}

size_t OutputCapture::count(const std::string& piece) const
{
    std::string t = text();
    size_t n = 0;
    // Continues behind each match, so overlapping matches count once; an empty piece would never
    // end.
    for (size_t p = t.find(piece); p != std::string::npos; p = t.find(piece, p + piece.size()))
        ++n;
    return n;
}

void OutputCapture::clear()
{
    std::lock_guard<std::mutex> g(m_lock);
    m_text.clear();
}

bool eventually(const std::function<bool()>& condition, int64_t timeoutMs)
{
    int64_t end = zh::platform::monotonicMs() + timeoutMs;
    while (!condition()) {
        if (zh::platform::monotonicMs() > end)
            return false;
        zh::platform::sleepMs(2);
    }
    return true;
}

zh::sim::BoardOptions fastBoard()
{
    zh::sim::BoardOptions o;
    // Runs the simulated board's time faster, to keep the tests short.
    o.timeScale = 50;
    return o;
}

void BoardTest::startBoard(const zh::sim::BoardOptions& options)
{
    board = std::make_unique<zh::sim::BoardSimulator>(options);
    ASSERT_TRUE(board->start(0));
}

void BoardTest::TearDown()
{
    board->clearFaults();
    // A handle opened several times needs as many closes. The loop ends at the first nonzero
    // result, which a handle the test has already closed gives at once.
    for (CPangolixMotor* h : opened)
        while (closeConnection(h) == 0) {
        }
    board.reset();
}

CPangolixMotor* BoardTest::open()
{
    CPangolixMotor* h = initializeMotorControl(kLoopback, board->port());
    if (h)
        opened.push_back(h);
    return h;
}

int BoardTest::unusedPort()
{
    zh::platform::TcpListener l;
    // Port 0 lets the system choose a free port.
    l.listen("127.0.0.1", 0);
    return l.port(); // closed again when l goes
}

std::vector<std::string> BoardTest::lines(bool withPolls) const
{
    static const char* const kTagged[] = {"READ:MOTOR?", "MOVE:COMPLETE?", "GET:MIN:MOVE?", "GET:MOTOR:PARAMS?",
                                          "GET:TRIGGER:POSITION?"};
    std::vector<std::string> out;
    for (std::string line : board->commandLog()) {
        // The number of polls depends on timing, so exact comparisons leave them out.
        if (!withPolls && line.rfind("MOVE:COMPLETE?", 0) == 0)
            continue;
        for (const char* word : kTagged) {
            // "<word> <n> <tag>\r\n": the tag is the four characters before the line end.
            if (line.rfind(word, 0) == 0 && line.size() >= 7 && line.compare(line.size() - 2, 2, "\r\n") == 0 &&
                line[line.size() - 7] == ' ')
                line = line.substr(0, line.size() - 6) + "<tag>\r\n";
        }
        out.push_back(line);
    }
    return out;
}

CPangolixMotor* BoardTest::openQuiet()
{
    CPangolixMotor* h = open();
    board->clearCommandLog();
    return h;
}
