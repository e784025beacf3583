#pragma once

// The printers, in place of the spooler: whether a printer can be opened, how many jobs it holds, the installed
// names, and handing a rendered PDF to it. The back office names printers by description; a name resolves to
// the queue whose description equals it, else to the queue of that name.

#include "Result.h"

#include <QList>
#include <QSizeF>
#include <QString>
#include <QStringList>

struct PrinterQueue
{
    QString queue;       // the CUPS queue name
    QString description; // printer-info, the name the back office shows
    bool accepting = true;
};

// The queue a back-office name means, or the empty text when none does. Names are compared as given.
QString ResolvePrinterQueue(const QString& name, const QList<PrinterQueue>& queues);

class PrinterLayer
{
public:
    virtual ~PrinterLayer() = default;

    virtual QList<PrinterQueue> queues() = 0;
    // Jobs still waiting or printing on the queue.
    virtual int activeJobs(const QString& queue) = 0;
    // The job id, or the spooler's reason for refusing the file.
    virtual ResultOf<int> submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm) = 0;

    // The names by which printers are known: every queue's name and description.
    QStringList installedNames();
    bool isInstalled(const QString& name);
    // The spooler's OpenPrinter: the printer exists and takes jobs.
    bool openPrinter(const QString& name);
};

// The layer over libcups, on the server the environment names (CUPS_SERVER), else the local one.
class CupsPrinterLayer : public PrinterLayer
{
public:
    QList<PrinterQueue> queues() override;
    int activeJobs(const QString& queue) override;
    ResultOf<int> submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm) override;
};

// The layer the program prints through; tests put a scripted one in its place.
PrinterLayer& Printers();
void SetPrinters(PrinterLayer* layer);
