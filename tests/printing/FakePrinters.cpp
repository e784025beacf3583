#include "FakePrinters.h"

#include <QFile>

FakePrinters::FakePrinters() { SetPrinters(this); }
FakePrinters::~FakePrinters() { SetPrinters(nullptr); }

void FakePrinters::addQueue(const QString& queue, const QString& description, bool accepting)
{
    m_queues.append({queue, description, accepting});
}

void FakePrinters::setAccepting(const QString& queue, bool accepting)
{
    for (PrinterQueue& q : m_queues) {
        if (q.queue == queue)
            q.accepting = accepting;
    }
}

ResultOf<int> FakePrinters::submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm)
{
    if (onSubmit)
        onSubmit();
    if (m_refusals.contains(queue))
        return Result::failure(m_refusals.value(queue));
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("no file"));
    jobs.append({queue, title, file.readAll(), pageMm});
    return int(jobs.size());
}
