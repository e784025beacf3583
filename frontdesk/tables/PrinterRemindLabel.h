#pragma once

// What the printer reminder says and which printers it still names.

#include <QString>
#include <QStringList>

class PrinterNameList;

// The label's text for the printers, with its line breaks as stored.
QString PrinterRemindLabelText(const QStringList& printers);
// Keeps in the list only the printers that still cannot be opened and gives them.
QStringList RecheckPrinterRemindList(PrinterNameList& list);
