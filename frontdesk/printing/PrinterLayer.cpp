/*
 * Finds the print queue behind a printer name and talks to CUPS to list queues, count active jobs,
 * submit a PDF and ask what became of a job. Name lookups work on a queue list, passed in or
 * fetched anew through queues(). The id that submitPdf() returns is what jobState() asks about,
 * and JobTaken() sorts the answer into taken or not. Callers get the layer from Printers(), which
 * is the CUPS one unless SetPrinters() has put another in its place.
 */
#include "PrinterLayer.h"

#include <cups/cups.h>

#include <atomic>

QString ResolvePrinterQueue(const QString& name, const QList<PrinterQueue>& queues)
{
    // Without this an empty name would match the first queue that has no description.
    if (name.isEmpty())
        return {};
    // Descriptions are tried across the whole list before queue names. For "Bar", a queue Q1
    // described as "Bar" wins over a queue named "Bar", even when that one is listed first.
    for (const PrinterQueue& q : queues) {
        if (q.description == name)
            return q.queue;
    }
    for (const PrinterQueue& q : queues) {
        if (q.queue == name)
            return q.queue;
    }
    return {};
}

// Lists both names under which ResolvePrinterQueue() finds a queue, and a name only once when
// description and queue are equal.
QStringList PrinterLayer::installedNames()
{
    QStringList names;
    for (const PrinterQueue& q : queues()) {
        names.append(q.queue);
        if (!q.description.isEmpty() && q.description != q.queue)
            names.append(q.description);
    }
    return names;
}

bool PrinterLayer::isInstalled(const QString& name) { return !ResolvePrinterQueue(name, queues()).isEmpty(); }

bool QueueOpens(const QString& name, const QList<PrinterQueue>& queues)
{
    // An unknown name resolves to an empty queue name, which matches no named queue below, so the
    // answer is false.
    const QString queue = ResolvePrinterQueue(name, queues);
    for (const PrinterQueue& q : queues) {
        if (q.queue == queue)
            return q.accepting;
    }
    return false;
}

bool JobTaken(PrintJobState state)
{
    // Held and stopped jobs count as taken because the spooler still has them. There is no default
    // branch: a state added without a case ends in false.
    switch (state) {
    case PrintJobState::Pending:
    case PrintJobState::Held:
    case PrintJobState::Processing:
    case PrintJobState::Stopped:
    case PrintJobState::Completed:
        return true;
    case PrintJobState::Cancelled:
    case PrintJobState::Aborted:
    case PrintJobState::Unknown:
        break;
    }
    return false;
}

bool PrinterLayer::openPrinter(const QString& name) { return QueueOpens(name, queues()); }

QList<PrinterQueue> CupsPrinterLayer::queues()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QList<PrinterQueue> out;
    for (int i = 0; i < count; ++i) {
        // An instance is a saved set of options for a queue, not another printer; keeping it would
        // list the queue twice.
        if (dests[i].instance)
            continue;
        PrinterQueue q;
        q.queue = QString::fromUtf8(dests[i].name);
        if (const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options))
            q.description = QString::fromUtf8(info);
        // Only the text "false" closes a queue; without the option, accepting keeps its default.
        if (const char* accepting
            = cupsGetOption("printer-is-accepting-jobs", dests[i].num_options, dests[i].options))
            q.accepting = qstrcmp(accepting, "false") != 0;
        out.append(q);
    }
    cupsFreeDests(count, dests);
    return out;
}

int CupsPrinterLayer::activeJobs(const QString& queue)
{
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    // The 0 asks for the jobs of all users, not just those of the current one.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (count > 0)
        cupsFreeJobs(count, jobs);
    // cupsGetJobs2 returns -1 on an error, which comes out as 0 active jobs.
    return std::max(count, 0);
}

ResultOf<int> CupsPrinterLayer::submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm)
{
    // These arrays own the bytes that constData() points to, so they must live until
    // cupsPrintFile2 has returned. The path uses the local file encoding, the other texts UTF-8.
    const QByteArray name = queue.toUtf8();
    const QByteArray file = pdfPath.toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t* options = nullptr;
    // cupsAddOption may move the array and returns the new number of options, so each call is
    // given the latest count and the address of options.
    int count = cupsAddOption("document-format", "application/pdf", 0, &options);
    // The page is already the receipt's size: the printer takes it as its paper, neither scaled nor turned.
    const QByteArray media = QStringLiteral("Custom.%1x%2mm")
                                 .arg(QString::number(pageMm.width(), 'f', 1), QString::number(pageMm.height(), 'f', 1))
                                 .toLatin1();
    // A page of 80 by 200 mm is requested as Custom.80.0x200.0mm.
    count = cupsAddOption("media", media.constData(), count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("nopdfAutoRotate", "true", count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), jobTitle.constData(), count,
                                   options);
    cupsFreeOptions(count, options);
    // CUPS job ids start at 1; 0 means that the file was not accepted.
    if (job <= 0)
        return Result::failure(QStringLiteral("打印机 %1 不接受打印任务: %2")
                                   .arg(queue, QString::fromUtf8(cupsLastErrorString())));
    return job;
}

ResultOf<PrintJobState> CupsPrinterLayer::jobState(int jobId)
{
    ipp_t* request = ippNewRequest(IPP_OP_GET_JOB_ATTRIBUTES);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, "ipp://localhost/");
    ippAddInteger(request, IPP_TAG_OPERATION, IPP_TAG_INTEGER, "job-id", jobId);
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
    ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr, "job-state");
    // cupsDoRequest frees the request itself, so only the response is deleted here.
    ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/jobs/");
    const ipp_status_t status = cupsLastError();
    ipp_attribute_t* attribute = response ? ippFindAttribute(response, "job-state", IPP_TAG_ENUM) : nullptr;
    // 0 is no IPP job state; it merely fills in for a missing attribute, which is reported as a
    // failure below.
    const int state = attribute ? ippGetInteger(attribute, 0) : 0;
    ippDelete(response);
    // A job the spooler no longer knows is an answer, not a failed query: the caller gets Unknown,
    // which JobTaken() counts as not taken.
    if (status == IPP_STATUS_ERROR_NOT_FOUND)
        return PrintJobState::Unknown;
    // Status codes up to OK_CONFLICTING are successes in IPP, but a reply without a job state is
    // still of no use.
    if (status > IPP_STATUS_OK_CONFLICTING || !attribute)
        return Result::failure(QStringLiteral("无法查询打印作业 %1 的状态: %2")
                                   .arg(QString::number(jobId), QString::fromUtf8(cupsLastErrorString())));
    switch (state) {
    case IPP_JSTATE_PENDING:
        return PrintJobState::Pending;
    case IPP_JSTATE_HELD:
        return PrintJobState::Held;
    case IPP_JSTATE_PROCESSING:
        return PrintJobState::Processing;
    case IPP_JSTATE_STOPPED:
        return PrintJobState::Stopped;
    case IPP_JSTATE_CANCELED:
        return PrintJobState::Cancelled;
    case IPP_JSTATE_ABORTED:
        return PrintJobState::Aborted;
    case IPP_JSTATE_COMPLETED:
        return PrintJobState::Completed;
    default:
        return PrintJobState::Unknown;
    }
}

namespace {
// Atomic because one thread may set the layer while the print worker's thread reads it.
std::atomic<PrinterLayer*> g_layer{nullptr};
}

PrinterLayer& Printers()
{
    static CupsPrinterLayer cups;
    // Loaded once, so that the test and the dereference see the same pointer even if SetPrinters()
    // runs in between.
    PrinterLayer* layer = g_layer.load();
    return layer ? *layer : cups;
}

// A null pointer brings the CUPS layer back. The layer is not owned: it must outlive every use of
// the reference that Printers() hands out.
void SetPrinters(PrinterLayer* layer) { g_layer = layer; }
