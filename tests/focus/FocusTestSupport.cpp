/*
 * Builds the simulated microscope for a test, hands out library handles connected to it, and reads
 * a finished run back from the board's command log. Startup makes the board first and the coupling
 * on top of it. Each open method records its non-null handle, and teardown closes those before the
 * simulator goes.
 */
#include "FocusTestSupport.h"

#include "NumText.h"

#include <cstdlib>

// A feature without a value and text that is not a number both give -1e9.
double featureNumber(const std::string& name)
{
    auto text = simcam::featureValue(kSerial, name);
    if (!text)
        return -1e9;
    auto v = zh::platform::parseDouble(*text);
    return v ? *v : -1e9;
}

void MicroscopeRig::startRig(double timeScale, const zh::sim::MicroscopeOptions& scene)
{
    // The coupling was built on *board, so it goes first, also when a test starts the rig again.
    coupling.reset();
    board.reset();
    zh::sim::BoardOptions options;
    options.timeScale = timeScale;
    board = std::make_unique<zh::sim::BoardSimulator>(options);
    // On failure this leaves only startRig, with coupling still null.
    ASSERT_TRUE(board->start(0));
    coupling = std::make_unique<zh::sim::MicroscopeCoupling>(*board, scene);
}

void MicroscopeRig::TearDown()
{
    for (ZHFocusModule* f : m_focus)
        closeFocusControl(f);
    for (Camera* c : m_cameras)
        closeCamera(c);
    for (CPangolixMotor* m : m_motors)
        closeConnection(m);
    coupling.reset();
    board.reset();
}

ZHFocusModule* MicroscopeRig::openFocus()
{
    ZHFocusModule* f = initializeFocusControl(kLoopback, board->port());
    if (f)
        m_focus.push_back(f);
    return f;
}

CPangolixMotor* MicroscopeRig::openMotor()
{
    CPangolixMotor* m = initializeMotorControl(kLoopback, board->port());
    if (m)
        m_motors.push_back(m);
    return m;
}

Camera* MicroscopeRig::openCamera()
{
    Camera* c = initializeCamera("***");
    if (c)
        m_cameras.push_back(c);
    return c;
}

void MicroscopeRig::liveView(ZHFocusModule* focus, int magnification)
{
    const bool low = magnification == ZH_MAGNIFICATION_LOW;
    ASSERT_EQ(setExposureTime(focus->camera, low ? 5000.0f : 800.0f), 0);
    ASSERT_EQ(setGainDb(focus->camera, low ? 10.0f : 0.0f), 0);
}

std::vector<std::string> linesStarting(const std::vector<std::string>& log, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& line : log)
        if (line.rfind(prefix, 0) == 0)
            out.push_back(line);
    return out;
}

Passes passesOf(const std::vector<std::string>& log, int table)
{
    Passes p;
    bool on = false;
    for (const auto& line : log) {
        if (line.rfind("MOTOR:TABLE:SELECT? ", 0) == 0) {
            // Both prefixes are 20 characters long, so the number starts at offset 20.
            table = std::atoi(line.c_str() + 20);
        } else if (line.rfind("CAMERA:TRIGGER:SET? ", 0) == 0) {
            const int rate = std::atoi(line.c_str() + 20);
            if (rate > 0) {
                // Rates 50, 50, 0 record two passes but clear pairedOff at the second.
                p.pairedOff = p.pairedOff && !on;
                p.tables.push_back(table);
                on = true;
            } else {
                on = false;
            }
        }
    }
    // A trigger still on when the log ends also counts as unpaired.
    p.pairedOff = p.pairedOff && !on;
    return p;
}
