#pragma once

#include "PrintConsumer.h"
#include "PrinterLayer.h"

#include <QByteArray>
#include <QHash>

#include <functional>

// A scripted printer layer: the queues a test declares, their job counts, and every job handed over.
class FakePrinters : public PrinterLayer
{
public:
    FakePrinters();
    ~FakePrinters() override;

    struct Job
    {
        QString queue;
        QString title;
        QByteArray pdf;
        QSizeF pageMm;
    };

    void addQueue(const QString& queue, const QString& description = {}, bool accepting = true);
    void setAccepting(const QString& queue, bool accepting);
    void setActiveJobs(const QString& queue, int jobs) { m_jobs[queue] = jobs; }
    // The next submissions to this queue are refused with the text.
    void refuse(const QString& queue, const QString& reason) { m_refusals[queue] = reason; }
    void accept(const QString& queue) { m_refusals.remove(queue); }
    // A job handed over is pending until a test says otherwise; other numbers are unknown jobs.
    void setJobState(int jobId, PrintJobState state) { m_states[jobId] = state; }
    void failJobQueries(const QString& reason) { m_stateFailure = reason; }

    QList<Job> jobs;
    int attempts = 0; // submissions, refused ones included
    std::function<void()> onSubmit;

    QList<PrinterQueue> queues() override { return m_queues; }
    int activeJobs(const QString& queue) override { return m_jobs.value(queue); }
    ResultOf<int> submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm) override;
    ResultOf<PrintJobState> jobState(int jobId) override;

private:
    QList<PrinterQueue> m_queues;
    QHash<QString, int> m_jobs;
    QHash<QString, QString> m_refusals;
    QHash<int, PrintJobState> m_states;
    QString m_stateFailure;
};

// A tick as one line for failure messages: its kind and each row's kind, key and message.
std::string Describe(const PrintTick& tick);
