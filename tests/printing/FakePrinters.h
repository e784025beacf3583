#pragma once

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

    QList<Job> jobs;
    std::function<void()> onSubmit;

    QList<PrinterQueue> queues() override { return m_queues; }
    int activeJobs(const QString& queue) override { return m_jobs.value(queue); }
    ResultOf<int> submitPdf(const QString& queue, const QString& pdfPath, const QString& title, QSizeF pageMm) override;

private:
    QList<PrinterQueue> m_queues;
    QHash<QString, int> m_jobs;
    QHash<QString, QString> m_refusals;
};
