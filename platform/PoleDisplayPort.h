#pragma once

#include <QString>

// The pole display's serial layer: one port for the whole process, opened by number, written as raw bytes.
// Each entry point answers 1 on success and 0 on failure; callers may ignore both.

// Opens port number `port` (1 = the first serial port) at `baud`; a port that is already open is closed
// first.
int com_init(int port, int baud);
// Writes `length` bytes; nothing happens while no port is open.
int com_send(const char* buffer, int length);
// Releases the port.
int com_rest();

namespace PoleDisplayPort {

// How a port number becomes a device: "%1" stands for the number minus one (port 1 is /dev/ttyS0 under the
// default "/dev/ttyS%1"); a pattern without "%1" names one device for every port from 1 on.
void setDevicePattern(const QString& pattern);
// The device that port number `port` opens under the current pattern; empty below 1.
QString deviceFor(int port);

} // namespace PoleDisplayPort
