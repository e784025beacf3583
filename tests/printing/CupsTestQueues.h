#pragma once

// Queues of the private CUPS scheduler that the test command starts (scripts/cups-test-server.sh). Each test
// adds queues of its own under a prefix of its process and name, so that tests may run side by side; they are
// removed again when the object goes.

#include <QString>
#include <QStringList>

class CupsTestQueues
{
public:
    CupsTestQueues() = default;
    CupsTestQueues(const CupsTestQueues&) = delete;
    CupsTestQueues& operator=(const CupsTestQueues&) = delete;
    ~CupsTestQueues();

    // Points libcups at the scheduler. Without one the test is skipped, or fails under CI; callers check
    // IsSkipped() and HasFatalFailure() after it.
    void start();

    // Runs an administration program (lpadmin, cupsenable ...) on the scheduler; a failure fails the test.
    bool admin(const QString& program, const QStringList& arguments);
    // A queue that prints into its own PDF file; the back office knows it by the description.
    QString addQueue(const QString& name, const QString& description);

    // Tells queue names and descriptions of this test apart from other tests' on the one server.
    const QString& prefix() const { return m_prefix; }

    static QString outFile(const QString& queue);
    static int completedJobs(const QString& queue);
    // The text of the PDF the queue printed last.
    static QString printedText(const QString& queue);
    // The page of the PDF the queue printed last, in points, and its rotation.
    static QString printedPage(const QString& queue);
    // Waits until the queue has completed that many jobs.
    static bool waitForCompleted(const QString& queue, int jobs);

private:
    QString m_server;
    QByteArray m_serverBytes;
    QString m_prefix;
    QStringList m_queues;
};
