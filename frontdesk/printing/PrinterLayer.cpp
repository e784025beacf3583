#include "PrinterLayer.h"

#include <cups/cups.h>

QString ResolvePrinterQueue(const QString& name, const QList<PrinterQueue>& queues)
{
    if (name.isEmpty())
        return {};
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

bool PrinterLayer::openPrinter(const QString& name)
{
    const QList<PrinterQueue> all = queues();
    const QString queue = ResolvePrinterQueue(name, all);
    for (const PrinterQueue& q : all) {
        if (q.queue == queue)
            return q.accepting;
    }
    return false;
}

QList<PrinterQueue> CupsPrinterLayer::queues()
{
    cups_dest_t* dests = nullptr;
    const int count = cupsGetDests2(CUPS_HTTP_DEFAULT, &dests);
    QList<PrinterQueue> out;
    for (int i = 0; i < count; ++i) {
        if (dests[i].instance)
            continue;
        PrinterQueue q;
        q.queue = QString::fromUtf8(dests[i].name);
        if (const char* info = cupsGetOption("printer-info", dests[i].num_options, dests[i].options))
            q.description = QString::fromUtf8(info);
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
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_ACTIVE);
    if (count > 0)
        cupsFreeJobs(count, jobs);
    return std::max(count, 0);
}

ResultOf<int> CupsPrinterLayer::submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm)
{
    const QByteArray name = queue.toUtf8();
    const QByteArray file = pdfPath.toLocal8Bit();
    const QByteArray jobTitle = title.toUtf8();
    cups_option_t* options = nullptr;
    int count = cupsAddOption("document-format", "application/pdf", 0, &options);
    // The page is already the receipt's size: the printer takes it as its paper, neither scaled nor turned.
    const QByteArray media = QStringLiteral("Custom.%1x%2mm")
                                 .arg(QString::number(pageMm.width(), 'f', 1), QString::number(pageMm.height(), 'f', 1))
                                 .toLatin1();
    count = cupsAddOption("media", media.constData(), count, &options);
    count = cupsAddOption("print-scaling", "none", count, &options);
    count = cupsAddOption("nopdfAutoRotate", "true", count, &options);
    const int job = cupsPrintFile2(CUPS_HTTP_DEFAULT, name.constData(), file.constData(), jobTitle.constData(), count,
                                   options);
    cupsFreeOptions(count, options);
    if (job <= 0)
        return Result::failure(QStringLiteral("打印机 %1 不接受打印任务: %2")
                                   .arg(queue, QString::fromUtf8(cupsLastErrorString())));
    return job;
}

namespace {
PrinterLayer* g_layer = nullptr;
}

PrinterLayer& Printers()
{
    static CupsPrinterLayer cups;
    return g_layer ? *g_layer : cups;
}

void SetPrinters(PrinterLayer* layer) { g_layer = layer; }
