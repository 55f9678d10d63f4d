#pragma once
// The computer's network adapters as the camera network set-up needs them,
// and the setter of an adapter's static IPv4 address. Tests replace both.

#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace zh::platform {

struct NetworkAdapter
{
    QString name;        // the system's adapter name
    QString description; // what kind of device it is
    QString address;     // first IPv4 address, dotted; empty when it has none
    QString displayName; // the connection name as the system shows it
};

class NetworkAdapterLayer
{
public:
    virtual ~NetworkAdapterLayer() = default;
    // False when the list cannot be fetched.
    virtual bool adapters(QVector<NetworkAdapter>& out) = 0;
    // Sets the adapter's address statically (no gateway). The program that
    // does it and its arguments, as run, go into `command`; false when it
    // could not be run or reported a failure.
    virtual bool setStaticAddress(const QString& displayName, const QString& address,
                                  const QString& mask, QStringList& command) = 0;
};

NetworkAdapterLayer& networkAdapters();
void setNetworkAdapterLayer(std::shared_ptr<NetworkAdapterLayer> layer);

// The description the Linux layer gives an adapter from its kernel driver and
// USB ids: "Remote NDIS Compatible Device" for the RNDIS host driver, "USB
// Ethernet/RNDIS Gadget" for a CDC Ethernet device of vendor 158E and product
// 2005, else the driver's name.
QString describeAdapter(const QString& driver, const QString& usbVendor, const QString& usbProduct);

// An interface name that the address setter may hand to the system.
bool isSafeInterfaceName(const QString& name);

// The arguments of the network manager's command-line tool that give the
// interface a static address without gateway.
QStringList staticAddressArguments(const QString& interfaceName, const QString& address,
                                   const QString& mask);

} // namespace zh::platform
