/*
 * Uses the platform layer to switch the device over to its USB network link and to give the
 * resulting adapter its address. findComPorts and findRndisAdapter make up one round of the
 * watcher's loop, while configureCameraAdapter runs findRndisAdapter before and after changing the
 * address. The notice handler and the pause function are shared by the whole process and read
 * without a lock, so both have to be installed before another thread uses them.
 */
#include "SerialSwitch.h"

#include "Environment.h"
#include "Globals.h"
#include "NetworkAdapters.h"
#include "SerialPorts.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QThread>

namespace {

// Empty until a handler is installed; configureCameraAdapter then goes on without a notice.
NoticeHandler& noticeHandler()
{
    static NoticeHandler handler;
    return handler;
}

// Sleeps in short slices and ends early when the calling thread is asked to
// stop (the switch-over watcher at program exit); on the GUI thread it is a
// plain sleep.
void interruptibleSleep(int ms)
{
    QElapsedTimer clock;
    clock.start();
    QThread* self = QThread::currentThread();
    while (clock.elapsed() < ms && !self->isInterruptionRequested())
        QThread::msleep(qMin<qint64>(20, ms - clock.elapsed()));
}

std::function<void(int)>& pauseFunction()
{
    static std::function<void(int)> pause = interruptibleSleep;
    return pause;
}

void pause(int ms) { pauseFunction()(ms); }

const QByteArray kSwitchCommand("ethernet\r\n");

bool isUsbNetworkAdapter(const QString& description)
{
    return description.contains("USB Ethernet/RNDIS Gadget")
           || description.contains("Remote NDIS Compatible Device");
}

bool isSafeDisplayName(const QString& name)
{
    for (const QChar c : name)
        if (c == '"' || c.category() == QChar::Other_Control)
            return false;
    return true;
}

} // namespace

void setAdapterNoticeHandler(NoticeHandler handler) { noticeHandler() = std::move(handler); }

void setSerialSwitchPause(std::function<void(int)> p)
{
    // An empty function restores the default, because calling an empty std::function would throw.
    pauseFunction() = p ? std::move(p) : interruptibleSleep;
}

void serialSwitchPause(int ms) { pause(ms); }

bool findComPorts()
{
    qCritical() << "findComPorts";
    auto& layer = zh::platform::serialPorts();
    for (const auto& port : layer.ports()) {
        if (port.friendlyName.isEmpty() || port.hardwareId.isEmpty())
            continue;
        qDebug().noquote() << "Friendly Name: " << port.friendlyName << "description"
                           << "Hardware ID" << port.hardwareId;
        // The port name is the last word without its brackets: "USB Serial Device (COM7)" gives
        // "(COM7)" and then "COM7".
        QString portName = port.friendlyName.split(' ').last();
        portName.remove('(').remove(')');
        qDebug().noquote() << "COM Port" << portName;

        // An id such as "USB\VID_158E&PID_2005" splits into a vendor part and a product part; the
        // match is case-sensitive and depends on that order.
        const QStringList parts = port.hardwareId.split('&');
        if (parts.size() < 2 || !parts[0].contains("VID_158E") || !parts[1].contains("PID_2005"))
            continue;

        const auto written = layer.writeTo(port.location.isEmpty() ? portName : port.location, kSwitchCommand);
        bool result = false;
        if (!written.opened) {
            qCritical().noquote()
                << QString("Failed to open serial port for port %1, error: %2").arg(portName, written.error);
        } else if (written.written < kSwitchCommand.size()) {
            qCritical().noquote()
                << QString("Failed to write all the data to port %1, error: %2").arg(portName, written.error);
        } else {
            result = true;
        }
        if (written.opened)
            qDebug() << "wrote to serial device" << result;
        // The first matching port settles the result. The pause follows a failed write as well, so
        // the watcher, which adds its own, then waits about 2 s before it goes on.
        pause(1000);
        return result;
    }
    return false;
}

bool findRndisAdapter(QString& displayName, QString& address)
{
    displayName.clear();
    address.clear();
    auto& layer = zh::platform::networkAdapters();
    QVector<zh::platform::NetworkAdapter> list;
    if (!layer.adapters(list))
        return false;
    // A miss takes about 2 s: search, 1 s pause, fresh list, second search, 1 s pause. A hit also
    // pauses 1 s before it returns. A list that cannot be fetched ends the search.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& a : list) {
            qDebug().noquote() << "\tAdapter Name: \t" + a.name;
            qDebug().noquote() << "\tAdapter Desc: \t" + a.description;
            qDebug().noquote() << "\tAdapter Addr: \t" + a.address;
            qDebug().noquote() << "\tAdapter Display Name: " + a.displayName + "\n";
            if (isUsbNetworkAdapter(a.description)) {
                displayName = a.displayName;
                address = a.address;
                pause(1000);
                return true;
            }
        }
        pause(1000);
        if (pass == 1 || !layer.adapters(list))
            break;
    }
    return false;
}

QString fixedAdapterAddress()
{
    const char* variable = g_instrumentClientMode ? "ZH_ADAPTER_ADDRESS_CLIENT" : "ZH_ADAPTER_ADDRESS_LOCAL";
    const auto address = zh::platform::getEnv(variable);
    // A variable that is set but empty counts as unset.
    if (address && !address->empty())
        return QString::fromStdString(*address);
    return g_instrumentClientMode ? "192.168.66.100" : "192.168.200.1";
}

QString configureCameraAdapter()
{
    QString name, current;
    if (!findRndisAdapter(name, current))
        return QString();
    const QString fixed = fixedAdapterAddress();
    // With the address already in place there is neither a notice nor a change.
    if (current == fixed)
        return current;

    if (noticeHandler())
        noticeHandler()("GlintraxAPEX",
                        "About to configure camera adapter settings.\nWindow prompt may follow for admin rights.");

    // Both checks must pass before the name is handed to setStaticAddress; on refusal the adapter
    // is left alone and its present address returned.
    if (!isSafeDisplayName(name) || !zh::platform::isSafeInterfaceName(name)) {
        qWarning() << "refused to configure the camera adapter, its name is not safe to pass on:" << name;
        return current;
    }

    QStringList command;
    // done is only logged; the second search below decides what is returned by reading the address
    // back.
    const bool done = zh::platform::networkAdapters().setStaticAddress(name, fixed, "255.255.255.0", command);
    qDebug().noquote() << command.join(' ');
    qDebug() << "retVal" << done;
    pause(1000);

    // Report the address the adapter really has now, not the one asked for.
    QString nameAfter, addressAfter;
    if (!findRndisAdapter(nameAfter, addressAfter)) {
        qWarning() << "camera adapter no longer found after configuring it";
        return QString();
    }
    if (addressAfter != fixed)
        qWarning().noquote() << "camera adapter address is" << addressAfter << "not" << fixed;
    return addressAfter;
}
