// Identification, status, error queue and test queries: one fixed command
// each, the reply handed back as text, number or flag.
#include "ZHMotorControl.h"

#include "CPangolixMotor.h"
#include "MotorRegistry.h"
#include "ReplyText.h"

#include "NumText.h"

using zh::motor::leadingSigned;
using zh::motor::leadingUnsigned;
using zh::platform::cformat;

namespace {

// The reply (with lastWordOnly the text after its last blank) kept in one
// of the handle's texts until the next call of the same export.
const char* textQuery(CPangolixMotor* handle, const char* command, std::string CPangolixMotor::*text,
                      bool lastWordOnly = false)
{
    // Each export passes its own text member, so a pointer from getIDN survives a call of
    // getConfig, but not another getIDN on the same handle. Failure gives null.
    return motorExport(handle, static_cast<const char*>(nullptr), static_cast<const char*>(nullptr),
                       [=](CPangolixMotor& m) {
                           m.sendQuery(command);
                           std::string r = m.reply;
                           // With lastWordOnly, "VER NUM 12" becomes "12". A reply without a blank
                           // is kept whole, and one that ends in a blank becomes empty.
                           size_t blank = r.rfind(' ');
                           if (lastWordOnly && blank != std::string::npos)
                               r.erase(0, blank + 1);
                           m.*text = r;
                           return (m.*text).c_str();
                       });
}

// The exception ends the operation inside motorExport, so the export returns its failure value and
// lastError becomes 6. The text what only names the query in the message.
template <typename T>
T required(const std::optional<T>& v, const char* what)
{
    if (!v)
        throw MotorFailure(std::string("reply is not a number: ") + what);
    return *v;
}

// Only the low eight bits are kept: a reply of 258 gives 2. As 0 is also the failure value,
// getLastError is needed to tell a zero status from a failed call.
uint8_t statusQuery(CPangolixMotor* handle, const char* command)
{
    return motorExport(handle, uint8_t{0}, uint8_t{0}, [=](CPangolixMotor& m) {
        m.sendQuery(command);
        return static_cast<uint8_t>(required(leadingUnsigned(m.reply), command) & 0xFFu);
    });
}

// Although the commands passed here have no question mark, they go through sendQuery, not
// send_command as the restart does. The content of the reply is not checked.
int plainCommand(CPangolixMotor* handle, const char* command)
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        m.sendQuery(command);
        return 0;
    });
}

} // namespace

ZH_EXPORT const char* getFPGAVersion(CPangolixMotor* handle)
{
    return textQuery(handle, "FPGA:VER:NUM?\r\n", &CPangolixMotor::fpgaVersionText, true);
}
ZH_EXPORT const char* getIDN(CPangolixMotor* handle) { return textQuery(handle, "IDN?\r\n", &CPangolixMotor::idnText); }
ZH_EXPORT const char* getConfig(CPangolixMotor* handle)
{
    return textQuery(handle, "CONFig?\r\n", &CPangolixMotor::configText);
}
ZH_EXPORT const char* getInfo(CPangolixMotor* handle) { return textQuery(handle, ":INFO?\r\n", &CPangolixMotor::infoText); }
ZH_EXPORT const char* getSystemError(CPangolixMotor* handle)
{
    return textQuery(handle, ":SYSTem:ERRor?\r\n", &CPangolixMotor::systemErrorText);
}
ZH_EXPORT const char* getTraceDataEnc(CPangolixMotor* handle)
{
    return textQuery(handle, "TRACE:DATA:ENC?\r\n", &CPangolixMotor::traceDataText);
}

// 0 can be a real size or a failure; getLastError tells them apart, since success clears it.
ZH_EXPORT int getTraceDataEncSize(CPangolixMotor* handle)
{
    return motorExport(handle, 0, 0, [](CPangolixMotor& m) {
        m.sendQuery("TRACE:DATA:ENC:SIZE?\r\n");
        return static_cast<int>(required(leadingSigned(m.reply), "TRACE:DATA:ENC:SIZE?"));
    });
}

ZH_EXPORT uint8_t getFaultSlot(CPangolixMotor* handle) { return statusQuery(handle, ":FAULt:SLOT?\r\n"); }
ZH_EXPORT uint8_t getFaultDevice(CPangolixMotor* handle) { return statusQuery(handle, ":FAULt:DEVice?\r\n"); }
ZH_EXPORT uint8_t getStatusDevice(CPangolixMotor* handle) { return statusQuery(handle, ":STATus:DEVice?\r\n"); }

ZH_EXPORT int clearErrorQueue(CPangolixMotor* handle) { return plainCommand(handle, "*CLS\r\n"); }
// Only sends the command; the light levels, mirror state and speeds stored in the handle are not
// changed here.
ZH_EXPORT int reset(CPangolixMotor* handle) { return plainCommand(handle, "*RST\r\n"); }

ZH_EXPORT bool test(CPangolixMotor* handle)
{
    return motorExport(handle, false, false, [](CPangolixMotor& m) {
        m.sendQuery("*TST\r\n");
        // Only the first character is judged, and '0' means passed. False can therefore be a
        // failed self-test or a failed call; in the second case lastError is set.
        return m.reply[0] == '0';
    });
}

ZH_EXPORT uint32_t testComm(CPangolixMotor* handle, int a, int b)
{
    return motorExport(handle, 0u, 0u, [=](CPangolixMotor& m) {
        // Both numbers travel as unsigned 32-bit values, so -1 is sent as 4294967295.
        m.sendQuery(cformat("TEST:COMM? %u %u\r\n", static_cast<uint32_t>(a), static_cast<uint32_t>(b)));
        return required(leadingUnsigned(m.reply), "TEST:COMM?");
    });
}

ZH_EXPORT int calstep(CPangolixMotor* handle, float x, int n)
{
    return motorExport(handle, 4, 6, [=](CPangolixMotor& m) {
        // The two arguments are separated by a comma without a blank, and n is sent unsigned as in
        // testComm. The reply is not read, so 0 only says that the query went through.
        m.sendQuery("CALSTEP? " + zh::motor::commandNumber(x) + "," + std::to_string(static_cast<uint32_t>(n)) +
                    "\r\n");
        return 0;
    });
}
