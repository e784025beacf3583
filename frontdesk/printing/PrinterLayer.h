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
// The spooler's OpenPrinter over a list of queues: the name resolves to a queue that takes jobs.
bool QueueOpens(const QString& name, const QList<PrinterQueue>& queues);

// Where a job handed to the spooler stands. Unknown: the spooler has no such job (any more).
enum class PrintJobState { Pending, Held, Processing, Stopped, Completed, Cancelled, Aborted, Unknown };
// The spooler holds the job or has printed it, so it must not be handed over again.
bool JobTaken(PrintJobState state);

class PrinterLayer
{
public:
    virtual ~PrinterLayer() = default;

    virtual QList<PrinterQueue> queues() = 0;
    // Jobs still waiting or printing on the queue.
    virtual int activeJobs(const QString& queue) = 0;
    // The job id, or the spooler's reason for refusing the file.
    virtual ResultOf<int> submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm) = 0;
    // The state of a job this layer handed over; a failure when the spooler could not be asked.
    virtual ResultOf<PrintJobState> jobState(int jobId) = 0;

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
    ResultOf<PrintJobState> jobState(int jobId) override;
};

// The layer the program prints through; tests put a scripted one in its place before any thread prints.
// libcups keeps its server and connection per thread, so every thread that prints reaches the server that
// CUPS_SERVER names.
PrinterLayer& Printers();
void SetPrinters(PrinterLayer* layer);
