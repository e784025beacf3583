/*
 * Manages test queues on a separate CUPS scheduler and reads back what they printed. start() must
 * come first: it takes the server from the environment and builds the prefix that addQueue() puts
 * before its names. The administration programs run as child processes, while job queries go
 * through libcups in this process, so both have to be pointed at the server. Results are read from
 * one PDF file per queue, whose path follows from the queue name alone.
 */
#include "CupsTestQueues.h"

#include "PdfText.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

#include <cups/cups.h>
#include <gtest/gtest.h>

CupsTestQueues::~CupsTestQueues()
{
    // m_queues is filled by addQueue() only, so nothing is removed that this object did not add.
    for (const QString& queue : std::as_const(m_queues))
        admin(QStringLiteral("lpadmin"), {QStringLiteral("-x"), queue});
    if (!m_server.isEmpty())
        cupsSetServer(nullptr);
}

void CupsTestQueues::start()
{
    m_server = qEnvironmentVariable("PELLAGO_TEST_CUPS_SERVER");
    if (m_server.isEmpty()) {
        // Under CI a missing server is a failure, since a skip would let the run pass with these
        // tests left out.
        if (qEnvironmentVariableIsSet("CI"))
            FAIL() << "no CUPS test server (PELLAGO_TEST_CUPS_SERVER is not set)";
        GTEST_SKIP() << "no CUPS test server";
    }
    m_serverBytes = m_server.toUtf8();
    cupsSetServer(m_serverBytes.constData());
    // There is a current test only while one runs, so start() has to be called from SetUp() or a
    // test body.
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // Parameterized test names contain a slash, which CUPS does not allow in queue names: process
    // 4711 and test Name/0 give t4711-Name-0-.
    m_prefix = QStringLiteral("t%1-%2-")
                   .arg(QCoreApplication::applicationPid())
                   .arg(QString::fromLatin1(test->name()))
                   .replace(u'/', u'-');
}

bool CupsTestQueues::admin(const QString& program, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // cupsSetServer() does not reach child processes; they learn the server from this variable.
    env.insert(QStringLiteral("CUPS_SERVER"), m_server);
    p.setProcessEnvironment(env);
    p.start(program, arguments);
    const bool ok = p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    EXPECT_TRUE(ok) << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return ok;
}

QString CupsTestQueues::addQueue(const QString& name, const QString& description)
{
    const QString queue = m_prefix + name;
    // The -E after -p enables the queue and lets it accept jobs; placed before -p it would ask for
    // encryption instead.
    EXPECT_TRUE(admin(QStringLiteral("lpadmin"),
                      {QStringLiteral("-p"), queue, QStringLiteral("-D"), description, QStringLiteral("-v"),
                       QStringLiteral("file://") + outFile(queue), QStringLiteral("-P"),
                       qEnvironmentVariable("PELLAGO_TEST_CUPS_PPD"), QStringLiteral("-E")}));
    m_queues << queue;
    return queue;
}

QString CupsTestQueues::outFile(const QString& queue)
{
    return qEnvironmentVariable("PELLAGO_TEST_CUPS_OUT") + u'/' + queue + QStringLiteral(".pdf");
}

int CupsTestQueues::completedJobs(const QString& queue)
{
    cups_job_t* jobs = nullptr;
    const QByteArray name = queue.toUtf8();
    // The 0 asks for the jobs of all users. On an error the count is -1, so the loop does not run
    // and the result is 0.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, name.constData(), 0, CUPS_WHICHJOBS_COMPLETED);
    int done = 0;
    // CUPS also lists cancelled and aborted jobs as completed ones, so the state of each job
    // decides.
    for (int i = 0; i < count; ++i)
        done += jobs[i].state == IPP_JSTATE_COMPLETED ? 1 : 0;
    if (count > 0)
        cupsFreeJobs(count, jobs);
    return done;
}

QString CupsTestQueues::printedText(const QString& queue)
{
    return PdfTextLines(outFile(queue)).join(u'\n');
}

QString CupsTestQueues::printedPage(const QString& queue)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {outFile(queue)});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("pdfinfo failed");
    QStringList page;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(QStringLiteral("Page size:")) || line.startsWith(QStringLiteral("Page rot:")))
            page.append(line.simplified());
    return page.join(u';');
}

bool CupsTestQueues::waitForCompleted(const QString& queue, int jobs)
{
    // The count must match exactly: with more jobs than asked for, this waits out the 20 seconds
    // and returns false.
    return QTest::qWaitFor([&] { return completedJobs(queue) == jobs; }, 20000);
}
