/*
 * Lists the machine's network adapters and gives one a fixed IPv4 address by running nmcli.
 * Listing combines Qt's interface data with driver and USB details from sysfs. Callers reach the
 * work through one replaceable layer object, which is the Linux one until another is installed.
 */
#include "NetworkAdapters.h"

#include "ProcessRunner.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QRegularExpression>

namespace zh::platform {

QString describeAdapter(const QString& driver, const QString& usbVendor, const QString& usbProduct)
{
    if (driver == "rndis_host")
        return "Remote NDIS Compatible Device";
    // Both USB ids must match, in either letter case; a cdc_ether adapter with other ids is
    // described by its driver name.
    if (driver == "cdc_ether" && usbVendor.compare("158e", Qt::CaseInsensitive) == 0
        && usbProduct.compare("2005", Qt::CaseInsensitive) == 0)
        return "USB Ethernet/RNDIS Gadget";
    return driver;
}

bool isSafeInterfaceName(const QString& name)
{
    static const QRegularExpression allowed("^[A-Za-z0-9_.:-]{1,15}$");
    // The pattern allows "-" anywhere, so a leading one is refused separately: "eth-0" passes,
    // "-eth0" does not. The length of 15 is the longest interface name Linux allows.
    return allowed.match(name).hasMatch() && !name.startsWith('-');
}

QStringList staticAddressArguments(const QString& interfaceName, const QString& address,
                                   const QString& mask)
{
    const int prefix = QHostAddress::parseSubnet(address + "/" + mask).second;
    return {"device", "modify", interfaceName, "ipv4.method", "manual", "ipv4.addresses",
            QString("%1/%2").arg(address).arg(prefix), "ipv4.gateway", ""};
}

namespace {

QString readLine(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(f.readLine()).trimmed();
}

class LinuxNetworkAdapters : public NetworkAdapterLayer
{
public:
    bool adapters(QVector<NetworkAdapter>& out) override
    {
        out.clear();
        for (const QNetworkInterface& iface : QNetworkInterface::allInterfaces()) {
            if (iface.flags() & QNetworkInterface::IsLoopBack)
                continue;
            const QString sys = "/sys/class/net/" + iface.name() + "/device";
            // The link's last path part is the driver name. An interface without a device link,
            // such as a bridge, gives an empty driver and so an empty description.
            const QString driver = QFileInfo(sys + "/driver").symLinkTarget().section('/', -1);
            // The USB ids sit one level up, on the USB device of the interface.
            const QString usb = QFileInfo(sys).canonicalFilePath() + "/..";
            NetworkAdapter a;
            a.name = iface.name();
            a.description = describeAdapter(driver, readLine(usb + "/idVendor"), readLine(usb + "/idProduct"));
            // Only the first IPv4 address is kept; an adapter without one is still listed.
            for (const QNetworkAddressEntry& e : iface.addressEntries())
                if (e.ip().protocol() == QAbstractSocket::IPv4Protocol) {
                    a.address = e.ip().toString();
                    break;
                }
            a.displayName = iface.humanReadableName();
            out.push_back(a);
        }
        return true;
    }

    bool setStaticAddress(const QString& displayName, const QString& address, const QString& mask,
                          QStringList& command) override
    {
        ProcessRequest request;
        request.program = "nmcli";
        const QStringList args = staticAddressArguments(displayName, address, mask);
        for (const QString& a : args)
            request.arguments.push_back(a.toStdString());
        request.timeoutMs = 30000;
        // Filled before the run, so the caller can show the command even when it fails. The
        // reapply command below is not included.
        command = QStringList{"nmcli"} + args;
        const ProcessResult result = runProcess(request);
        if (!result.succeeded())
            return false;
        // Apply the changed connection to the device.
        ProcessRequest reapply;
        reapply.program = "nmcli";
        reapply.arguments = {"device", "reapply", displayName.toStdString()};
        reapply.timeoutMs = 30000;
        // Success needs both runs; when this one fails, the first is not undone.
        return runProcess(reapply).succeeded();
    }
};

std::shared_ptr<NetworkAdapterLayer>& installed()
{
    static std::shared_ptr<NetworkAdapterLayer> layer = std::make_shared<LinuxNetworkAdapters>();
    return layer;
}

} // namespace

// The reference is valid only while its layer stays installed, so callers should not keep it
// across setNetworkAdapterLayer.
NetworkAdapterLayer& networkAdapters() { return *installed(); }

void setNetworkAdapterLayer(std::shared_ptr<NetworkAdapterLayer> layer)
{
    // Null brings back a new Linux layer, so the pointer that networkAdapters() dereferences is
    // never null.
    installed() = layer ? std::move(layer) : std::make_shared<LinuxNetworkAdapters>();
}

} // namespace zh::platform
