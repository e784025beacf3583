/*
 * Resolves a configured printer name to an installed one and sends a laid-out page to it as a PDF,
 * without queueing a print task. Failures come back as text that names the printout or the
 * printer, ready to show.
 */
#include "DirectPrint.h"

#include "PrintTask.h"
#include "PrinterLayer.h"

#include <QFile>
#include <QTemporaryDir>

ResultOf<QString> InstalledAccountPrinter(const QString& printer, const QString& what)
{
    const QString name = PrinterName(printer);
    if (name.isEmpty())
        return Result::failure(QStringLiteral("本机没有设置结账打印机，%1没有打印").arg(what));
    if (!Printers().isInstalled(name))
        return Result::failure(QStringLiteral("结账打印机“%1”没有安装，%2没有打印").arg(name, what));
    return name;
}

Result PrintPageNow(const LaidOutPage& page, const QString& printer, const QString& title)
{
    const QString queue = ResolvePrinterQueue(PrinterName(printer), Printers().queues());
    if (queue.isEmpty())
        return Result::failure(QStringLiteral("打印机“%1”没有安装，%2没有打印").arg(printer, title));
    // The directory and whatever is left in it are deleted on every way out of this function.
    QTemporaryDir spool;
    if (!spool.isValid())
        return Result::failure(QStringLiteral("无法生成打印文件，%1没有打印").arg(title));
    const QString pdf = spool.filePath(QStringLiteral("page.pdf"));
    if (const Result written = WritePdf(page, pdf); !written)
        return written;
    auto job = Printers().submitPdf(queue, pdf, title, QSizeF(page.width, page.height));
    // Removed whether or not the job was accepted, so submitPdf must be finished with the file by
    // the time it returns.
    QFile::remove(pdf);
    if (!job)
        return Result::failure(QStringLiteral("打印机“%1”没有接受%2: %3").arg(printer, title, job.message()));
    return Result::success();
}
