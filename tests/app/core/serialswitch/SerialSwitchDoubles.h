/*
 * Replaces the serial ports and network adapters with lists that a test fills in, so the switching
 * code runs without hardware. The layer methods answer from these lists and record each successful
 * write, each answered fetch and each setter call under the object's own mutex. A successful
 * setter call also changes the lists, so later fetches see the new address. The public fields are
 * not locked when used directly: while a watcher thread runs, read the counts through writes() and
 * fetchCount().
 */
#pragma once
// Recording doubles of the serial-port and network-adapter layers, safe to
// use from the switch-over watcher's thread while the test reads them.

#include "NetworkAdapters.h"
#include "SerialPorts.h"

#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

class PortsDouble : public zh::platform::SerialPortLayer
{
public:
    QVector<zh::platform::SerialPortEntry> list;
    QStringList openFails;
    QStringList written;
    // Mutable so that the const counting method can lock it.
    mutable QMutex lock;

    QVector<zh::platform::SerialPortEntry> ports() override
    {
        QMutexLocker guard(&lock);
        return list;
    }
    zh::platform::SerialWriteResult writeTo(const QString& location, const QByteArray& bytes) override
    {
        QMutexLocker guard(&lock);
        zh::platform::SerialWriteResult r;
        // A refused port returns before anything is recorded, so written holds only commands that
        // went out, each as location=bytes.
        if (openFails.contains(location)) {
            r.error = "Permission denied";
            return r;
        }
        r.opened = true;
        r.written = bytes.size();
        written << location + "=" + QString::fromLatin1(bytes);
        return r;
    }
    int writes() const
    {
        QMutexLocker guard(&lock);
        return written.size();
    }
};

class AdaptersDouble : public zh::platform::NetworkAdapterLayer
{
public:
    // One list per fetch; the last repeats.
    QVector<QVector<zh::platform::NetworkAdapter>> fetches;
    int fetched = 0;
    bool setterSucceeds = true;
    QList<QStringList> setterCalls;
    mutable QMutex lock;

    bool adapters(QVector<zh::platform::NetworkAdapter>& out) override
    {
        QMutexLocker guard(&lock);
        // With no lists the fetch fails, leaves out untouched and is not counted.
        if (fetches.isEmpty())
            return false;
        // The index stops at the last list: with two lists, successive fetches get 0, 1, 1 and so
        // on.
        out = fetches[qMin(fetched, fetches.size() - 1)];
        ++fetched;
        return true;
    }
    bool setStaticAddress(const QString& name, const QString& address, const QString& mask,
                          QStringList& command) override
    {
        QMutexLocker guard(&lock);
        command = QStringList{"setter"} + zh::platform::staticAddressArguments(name, address, mask);
        // Recorded before the outcome is decided, so failed attempts count as well.
        setterCalls << command;
        // The address is changed in every list, since any of them may serve the next fetch.
        if (setterSucceeds)
            for (auto& list : fetches)
                for (auto& a : list)
                    if (a.displayName == name)
                        a.address = address;
        return setterSucceeds;
    }
    int fetchCount() const
    {
        QMutexLocker guard(&lock);
        return fetched;
    }
};

inline zh::platform::NetworkAdapter usbAdapter(const QString& address, const QString& name = "usb0")
{
    return {name, "Remote NDIS Compatible Device", address, name};
}
inline zh::platform::NetworkAdapter wiredAdapter() { return {"eth0", "virtio_net", "127.0.0.5", "eth0"}; }
