/*
 * Lists the serial ports and writes bytes to one of them through a replaceable layer. Callers
 * reach the current layer through serialPorts(); the real one asks Qt for the ports and hands
 * writes to writeToSerialPort, which opens and closes the port within the one call.
 */
#include "SerialPorts.h"

#include <QSerialPort>
#include <QSerialPortInfo>

namespace zh::platform {

SerialWriteResult writeToSerialPort(const QString& location, const QByteArray& bytes)
{
    SerialWriteResult result;
    QSerialPort port;
    port.setPortName(location);
    if (!port.open(QIODevice::ReadWrite)) {
        result.error = port.errorString();
        return result;
    }
    result.opened = true;
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = port.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            break;
        done += n;
    }
    // Bounded: a port that takes nothing within the time counts as short.
    while (port.bytesToWrite() > 0 && port.waitForBytesWritten(1000)) {
    }
    // Qt buffers what it accepts, so bytes still in the buffer are taken off: 10 accepted with 3
    // left count as 7 written.
    result.written = done - port.bytesToWrite();
    if (result.written < bytes.size())
        result.error = port.errorString();
    port.flush();
    port.close();
    return result;
}

namespace {

class RealSerialPorts : public SerialPortLayer
{
public:
    QVector<SerialPortEntry> ports() override
    {
        QVector<SerialPortEntry> out;
        for (const QSerialPortInfo& info : QSerialPortInfo::availablePorts()) {
            SerialPortEntry e;
            const QString description = info.description().isEmpty() ? "Serial Port" : info.description();
            e.friendlyName = QString("%1 (%2)").arg(description, info.portName());
            // Each number is padded to four hex digits: vendor 0x1a2b with product 0x3c gives
            // "USB\VID_1A2B&PID_003C". Without both numbers the port name stands in.
            if (info.hasVendorIdentifier() && info.hasProductIdentifier())
                e.hardwareId = QString("USB\\VID_%1&PID_%2")
                                   .arg(info.vendorIdentifier(), 4, 16, QChar('0'))
                                   .arg(info.productIdentifier(), 4, 16, QChar('0'))
                                   .toUpper();
            else
                e.hardwareId = info.portName();
            e.location = info.systemLocation();
            out.push_back(e);
        }
        return out;
    }
    SerialWriteResult writeTo(const QString& location, const QByteArray& bytes) override
    {
        return writeToSerialPort(location, bytes);
    }
};

// Created on first use and never null, which serialPorts() relies on when it dereferences it.
std::shared_ptr<SerialPortLayer>& installed()
{
    static std::shared_ptr<SerialPortLayer> layer = std::make_shared<RealSerialPorts>();
    return layer;
}

} // namespace

// The reference does not share ownership, so don't keep it across a call to setSerialPortLayer,
// which may destroy the layer behind it.
SerialPortLayer& serialPorts() { return *installed(); }

void setSerialPortLayer(std::shared_ptr<SerialPortLayer> layer)
{
    installed() = layer ? std::move(layer) : std::make_shared<RealSerialPorts>();
}

} // namespace zh::platform
