/*
 * Keeps one write-only serial port for the process and blocks in com_send until the bytes are out
 * or a wait fails. com_init must succeed before com_send can work, and com_rest returns to the
 * closed state. The device pattern is read when a port number is resolved, so changing it leaves
 * an open port as it is.
 */
#include "PoleDisplayPort.h"

#include <QSerialPort>

#include <memory>

namespace {

// Long enough for a line at 2400 baud; a port that takes longer is given up on, never waited for.
constexpr int WriteTimeoutMs = 1000;

QString& devicePattern()
{
    static QString pattern = QStringLiteral("/dev/ttyS%1");
    return pattern;
}

// A null pointer means that no port is open; the entry points test only this.
std::unique_ptr<QSerialPort>& openPort()
{
    static std::unique_ptr<QSerialPort> port;
    return port;
}

} // namespace

namespace PoleDisplayPort {

void setDevicePattern(const QString& pattern)
{
    devicePattern() = pattern;
}

QString deviceFor(int port)
{
    if (port < 1)
        return {};
    const QString& pattern = devicePattern();
    // QString::arg needs a placeholder to fill, so a fixed device name is returned before it.
    if (!pattern.contains(QStringLiteral("%1")))
        return pattern;
    return pattern.arg(port - 1);
}

} // namespace PoleDisplayPort

int com_init(int port, int baud)
{
    // Runs before the arguments are checked, so a failed call leaves no port open, not the
    // previous one.
    com_rest();
    const QString device = PoleDisplayPort::deviceFor(port);
    if (device.isEmpty() || baud <= 0)
        return 0;
    auto serial = std::make_unique<QSerialPort>();
    serial->setPortName(device);
    if (!serial->open(QIODevice::WriteOnly))
        return 0;
    // 8 data bits, no parity, one stop bit, no handshake.
    const bool configured = serial->setBaudRate(baud) && serial->setDataBits(QSerialPort::Data8) &&
                            serial->setParity(QSerialPort::NoParity) &&
                            serial->setStopBits(QSerialPort::OneStop) &&
                            serial->setFlowControl(QSerialPort::NoFlowControl);
    if (!configured)
        return 0;
    // Stored only when fully configured; on the earlier returns the local object closes the device
    // as it is destroyed.
    openPort() = std::move(serial);
    return 1;
}

int com_send(const char* buffer, int length)
{
    QSerialPort* serial = openPort().get();
    if (!serial || !buffer || length <= 0)
        return 0;
    if (serial->write(buffer, length) != length)
        return 0;
    while (serial->bytesToWrite() > 0) {
        // The timeout covers each wait, not the whole buffer.
        if (!serial->waitForBytesWritten(WriteTimeoutMs)) {
            // Drops the unsent rest so it can't come out in front of the next text.
            serial->clear(QSerialPort::Output);
            return 0;
        }
    }
    return 1;
}

int com_rest()
{
    std::unique_ptr<QSerialPort>& serial = openPort();
    if (!serial)
        return 0;
    serial->close();
    serial.reset();
    return 1;
}
