/*
 * Checks the steps of switching a camera to its network adapter: choosing the serial port and
 * sending the command, finding the adapter, and giving it the right address. The fixture installs
 * doubles for ports, adapters, notices and pauses, so those tests need no device and do not really
 * wait. Two parts run without the fixture: the serial writer, which is tried on a real pseudo
 * terminal, and the plain functions that describe adapters and check interface names.
 */
#include "Globals.h"
#include "NetworkAdapters.h"
#include "SerialPorts.h"
#include "SerialSwitch.h"
#include "SerialSwitchDoubles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

using namespace zh::platform;

namespace {

struct SerialSwitchTest : ::testing::Test
{
    std::shared_ptr<PortsDouble> ports = std::make_shared<PortsDouble>();
    std::shared_ptr<AdaptersDouble> adapters = std::make_shared<AdaptersDouble>();
    QStringList notices;
    QList<int> pauses;
    void SetUp() override
    {
        setSerialPortLayer(ports);
        setNetworkAdapterLayer(adapters);
        setAdapterNoticeHandler([this](const QString& title, const QString& text) { notices << title + "|" + text; });
        // Pauses are only noted down, so the tests can check their number and length without
        // waiting.
        setSerialSwitchPause([this](int ms) { pauses << ms; });
        // The flag is global and one test turns it on, so each test starts by turning it off.
        g_instrumentClientMode = false;
    }
    // The two handlers capture this fixture and are held outside it; left installed, they would
    // point to a destroyed object in the next test.
    void TearDown() override
    {
        setSerialPortLayer(nullptr);
        setNetworkAdapterLayer(nullptr);
        setAdapterNoticeHandler(nullptr);
        setSerialSwitchPause(nullptr);
    }
};

} // namespace

TEST_F(SerialSwitchTest, PortTable)
{
    // A built-in port only: its id has no "&", nothing is opened.
    ports->list = {{"Communications Port (ttyS0)", "ttyS0", "/dev/ttyS0"}};
    EXPECT_FALSE(findComPorts());
    EXPECT_TRUE(ports->written.isEmpty());

    // Two switch devices: only the first is sent the command.
    ports->list = {{"Communications Port (ttyS0)", "ttyS0", "/dev/ttyS0"},
                   {"Other USB (ttyUSB0)", "USB\\VID_0403&PID_6001", "/dev/ttyUSB0"},
                   {"Switch (ttyACM0)", "USB\\VID_158E&PID_2005", "/dev/ttyACM0"},
                   {"Switch (ttyACM1)", "USB\\VID_158E&PID_2005", "/dev/ttyACM1"}};
    EXPECT_TRUE(findComPorts());
    EXPECT_EQ(ports->written, QStringList{"/dev/ttyACM0=ethernet\r\n"});
    // One pause for the two calls so far: the first call sent nothing and did not wait, the second
    // waited 1 s after its command.
    EXPECT_EQ(pauses, QList<int>{1000});

    // The first switch cannot be opened: false, and the second is not tried.
    ports->written.clear();
    // Emptying the record first makes sure that an entry found below would come from this call.
    ports->openFails = QStringList{"/dev/ttyACM0"};
    EXPECT_FALSE(findComPorts());
    EXPECT_TRUE(ports->written.isEmpty());

    // Vendor and product in the wrong parts, or in lower case, do not match.
    ports->list = {{"Switch (ttyACM0)", "USB\\PID_2005&VID_158E", "/dev/ttyACM9"},
                   {"Switch (ttyACM1)", "USB\\vid_158e&pid_2005", "/dev/ttyACM8"}};
    EXPECT_FALSE(findComPorts());
    EXPECT_TRUE(ports->written.isEmpty());
}

// Writes through the real serial code to a pseudo terminal, whose master end shows what a device
// would receive.
TEST(SerialPortWriter, APseudoTerminalReceivesExactlyTheCommand)
{
    int master = -1, slave = -1;
    char name[256] = {};
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    // Raw mode, so the line discipline passes the bytes unchanged.
    termios tio;
    tcgetattr(slave, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave, TCSANOW, &tio);
    const auto result = writeToSerialPort(QString::fromLatin1(name), "ethernet\r\n");
    EXPECT_TRUE(result.opened) << result.error.toStdString();
    // Eight letters plus carriage return and line feed.
    EXPECT_EQ(result.written, 10);
    // Without this, read() would block once the bytes are used up and the time limit of the loop
    // would never be looked at.
    fcntl(master, F_SETFL, O_NONBLOCK);
    QByteArray got;
    QElapsedTimer t;
    t.start();
    // Waits for 11 bytes although 10 are expected, so the loop runs its full second and a surplus
    // byte would be seen.
    while (got.size() < 11 && t.elapsed() < 1000) {
        char buf[64];
        const ssize_t n = ::read(master, buf, sizeof buf);
        if (n > 0)
            got.append(buf, int(n));
        else
            usleep(10000);
    }
    EXPECT_EQ(got, QByteArray("ethernet\r\n"));
    // Held open until now so that the terminal is not hung up on the master's side when the writer
    // closes its own end.
    close(slave);
    close(master);
}

TEST_F(SerialSwitchTest, AdapterFoundInTheSecondPass)
{
    // Each pass takes one fetch: the first list has no matching adapter, the second has.
    adapters->fetches = {{wiredAdapter()}, {wiredAdapter(), usbAdapter("127.0.0.2")}};
    QString name, address;
    EXPECT_TRUE(findRndisAdapter(name, address));
    EXPECT_EQ(name, "usb0");
    EXPECT_EQ(address, "127.0.0.2");
    EXPECT_EQ(pauses, (QList<int>{1000, 1000})); // after the failed pass, after the match
}

TEST_F(SerialSwitchTest, NoAdapterGivesEmptyOutputsAndEmptyAddress)
{
    adapters->fetches = {{wiredAdapter()}};
    // Filled beforehand so that the checks show the outputs being cleared, not merely left empty.
    QString name = "x", address = "y";
    EXPECT_FALSE(findRndisAdapter(name, address));
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(address.isEmpty());
    // With no adapter there is nothing to set up, so the user is not shown a notice either.
    EXPECT_TRUE(configureCameraAdapter().isEmpty());
    EXPECT_TRUE(notices.isEmpty());
}

TEST_F(SerialSwitchTest, AnAdapterAtTheFixedAddressIsLeftAlone)
{
    adapters->fetches = {{usbAdapter("127.0.0.2")}};
    EXPECT_EQ(configureCameraAdapter(), "127.0.0.2");
    EXPECT_TRUE(notices.isEmpty());
    EXPECT_TRUE(adapters->setterCalls.isEmpty());
}

// Starts from the same adapter that the test above leaves alone; only the mode flag differs, and
// it changes which address is wanted.
TEST_F(SerialSwitchTest, InstrumentClientModeSetsItsAddressAfterTheNotice)
{
    g_instrumentClientMode = true;
    adapters->fetches = {{usbAdapter("127.0.0.2")}};
    EXPECT_EQ(configureCameraAdapter(), "127.0.0.3");
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0], "GlintraxAPEX|About to configure camera adapter settings.\n"
                          "Window prompt may follow for admin rights.");
    ASSERT_EQ(adapters->setterCalls.size(), 1);
    // The double puts "setter" in front; the rest comes from the real argument builder, one list
    // entry per argument, with the mask written as the /24 behind the address.
    EXPECT_EQ(adapters->setterCalls[0],
              (QStringList{"setter", "device", "modify", "usb0", "ipv4.method", "manual",
                           "ipv4.addresses", "127.0.0.3/24", "ipv4.gateway", ""}));
}

// The address is neither of the two wanted ones, so a change is tried, exactly once, and the
// result tells the caller what the adapter still has.
TEST_F(SerialSwitchTest, AFailingSetterReturnsTheOldAddress)
{
    adapters->fetches = {{usbAdapter("127.0.1.1")}};
    adapters->setterSucceeds = false;
    EXPECT_EQ(configureCameraAdapter(), "127.0.1.1");
    EXPECT_EQ(adapters->setterCalls.size(), 1);
}

// The name ends up as an argument of a command, where a leading dash would read as an option. Such
// names, and those with quotes, line breaks or blanks, stop the change before the setter is
// reached, and the old address is returned.
TEST_F(SerialSwitchTest, UnsafeAdapterNamesRunNothing)
{
    for (const QString name : {QString("usb\"0"), QString("usb\n0"), QString("-usb0"),
                               QString("a name with blanks")}) {
        adapters->fetches = {{usbAdapter("127.0.1.1", name)}};
        adapters->setterCalls.clear();
        EXPECT_EQ(configureCameraAdapter(), "127.0.1.1") << name.toStdString();
        EXPECT_TRUE(adapters->setterCalls.isEmpty()) << name.toStdString();
    }
}

// One driver name is enough by itself, while cdc_ether counts as the camera's gadget only with the
// matching vendor and product ids; otherwise the driver name is the description.
TEST(NetworkAdapterLayer, DescriptionsFromTheKernelDriver)
{
    EXPECT_EQ(describeAdapter("rndis_host", "", ""), "Remote NDIS Compatible Device");
    EXPECT_EQ(describeAdapter("cdc_ether", "158e", "2005"), "USB Ethernet/RNDIS Gadget");
    EXPECT_EQ(describeAdapter("cdc_ether", "0b95", "1790"), "cdc_ether");
    EXPECT_EQ(describeAdapter("virtio_net", "", ""), "virtio_net");
    // 15 characters, the longest interface name Linux allows, since its limit of 16 includes the
    // closing zero.
    EXPECT_TRUE(isSafeInterfaceName("enx00e04c680001"));
    EXPECT_FALSE(isSafeInterfaceName("enx00e04c6800012")); // 16 characters
    EXPECT_FALSE(isSafeInterfaceName("-f"));
    EXPECT_FALSE(isSafeInterfaceName("usb0;reboot"));
}
