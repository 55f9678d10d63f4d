#pragma once
// The computer's serial ports as the serial switch needs them, and the write
// of one command to a port. Tests replace the layer.

#include <QString>
#include <QVector>

#include <memory>

namespace zh::platform {

struct SerialPortEntry
{
    // "<description> (<port>)": the port name is the last word, in brackets.
    QString friendlyName;
    // "USB\VID_XXXX&PID_XXXX" for a USB device (hex, upper case); the port's
    // plain name for a built-in port, which has no "&".
    QString hardwareId;
    // What the port is opened by (a device path on Linux).
    QString location;
};

struct SerialWriteResult
{
    bool opened = false;
    qint64 written = 0;
    QString error; // the port's error text when it could not be opened or written
};

class SerialPortLayer
{
public:
    virtual ~SerialPortLayer() = default;
    virtual QVector<SerialPortEntry> ports() = 0;
    // Opens the port read-write with the default line settings, writes the
    // bytes, flushes and closes it.
    virtual SerialWriteResult writeTo(const QString& location, const QByteArray& bytes) = 0;
};

SerialPortLayer& serialPorts();
// Replaces the layer (null restores the real one).
void setSerialPortLayer(std::shared_ptr<SerialPortLayer> layer);

// The real layer's port list and writer, for tests that drive a pseudo-terminal.
SerialWriteResult writeToSerialPort(const QString& location, const QByteArray& bytes);

} // namespace zh::platform
