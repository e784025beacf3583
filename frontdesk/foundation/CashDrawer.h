#pragma once

// The cash drawer hangs on a receipt printer's port; opening it is one pulse command written to that port.

#include <QByteArray>
#include <QString>

// ESC p 0 60 255: a pulse on pin 0, 60 on and 255 off.
inline const QByteArray CashDrawerPulse = QByteArray::fromHex("1b70003cff");

// The device for a drawer port name such as "COM1" or "LPT1": sn.ini [Install] CashDrawerDevice, with "%1"
// standing for the port name; without the setting COMn is /dev/ttyS(n-1), LPTn /dev/lp(n-1), any other name
// /dev/<name>. Empty for an empty port name.
QString CashDrawerDevice(const QString& port);

// Writes the pulse to the port's device; false when the port is empty or the device cannot be written, which
// goes to the debug log.
bool OpenCashDrawer(const QString& port);
