/*
 * Makes itself the printer layer while it lives and answers from what the test has set. A
 * submission is counted, runs the hook, then meets the refusals, and only after that is the PDF
 * read and kept as a job, whose state jobState reports.
 */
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
    ++attempts;
    if (onSubmit)
        onSubmit();
    if (m_refusals.contains(queue))
        return Result::failure(m_refusals.value(queue));
    QFile file(pdfPath);
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("no file"));
    jobs.append({queue, title, file.readAll(), pageMm});
    // The size after the append is the job number, so the first job is 1 and 0 is never given out.
    m_states.insert(int(jobs.size()), PrintJobState::Pending);
    return int(jobs.size());
}

ResultOf<PrintJobState> FakePrinters::jobState(int jobId)
{
    if (!m_stateFailure.isEmpty())
        return Result::failure(m_stateFailure);
    return m_states.value(jobId, PrintJobState::Unknown);
}

std::string Describe(const PrintTick& tick)
{
    // Both tables are indexed by the enums' values, so their order must follow the enums.
    static const char* const ticks[] = {"reentered", "idle", "worked", "failed"};
    static const char* const rows[] = {"waiting", "printed", "failed"};
    QString text = QString::fromLatin1(ticks[int(tick.kind)]) + u' ' + tick.message;
    for (const TickRow& row : tick.rows)
        text += QStringLiteral(" | %1 %2 %3 %4").arg(QString::fromLatin1(rows[int(row.kind)])).arg(row.zj).arg(row.printer, row.message);
    return text.toStdString();
}
