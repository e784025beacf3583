#include "DirectPrint.h"

#include "PrinterLayer.h"

#include <QSizeF>
#include <QTemporaryDir>

Result PrintPageDirectly(const LaidOutPage& page, const QString& printer, const QString& title)
{
    const QString queue = ResolvePrinterQueue(printer, Printers().queues());
    if (queue.isEmpty())
        return Result::failure(QStringLiteral("打印机“%1”没有安装").arg(printer));
    QTemporaryDir spool;
    if (!spool.isValid())
        return Result::failure(QStringLiteral("无法建立打印临时文件夹"));
    const QString pdf = spool.filePath(QStringLiteral("page.pdf"));
    if (const Result written = WritePdf(page, pdf); !written)
        return written;
    auto job = Printers().submitPdf(queue, pdf, title, QSizeF(page.width, page.height));
    if (!job)
        return job.result();
    return Result::success();
}
