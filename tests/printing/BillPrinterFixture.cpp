/*
 * Sets up and clears away what tests of the bill printer share: a print queue, its row in dyj, the
 * global printer settings and the form cfdyfom. SetUp builds them in that order on top of the base
 * fixture, and the two helpers then look at the queue and its output file.
 */
#include "BillPrinterFixture.h"

#include "GlobalVal.h"
#include "PrinterLayer.h"
#include "cfdyfrm.h"
#include "untDataBase.h"

#include <QFile>

void BillPrinterFixture::SetUp()
{
    PrintFixture::SetUp();
    // A skip or fatal failure inside a called function only leaves that function, so it has to be
    // asked for here.
    if (IsSkipped() || HasFatalFailure())
        return;
    m_cups.start();
    if (IsSkipped() || HasFatalFailure())
        return;
    billPrinter = QStringLiteral("收银 打印机 ") + m_cups.prefix();
    queue = m_cups.addQueue(QStringLiteral("bill"), billPrinter);
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {billPrinter, QStringLiteral("80")}));
    GstrAccountPrinter = billPrinter;
    GstrAccountWidth = QStringLiteral("80");
    GstrPrintOrPreview = QStringLiteral("dy");
    CreateForm(cfdyfom);
}

void BillPrinterFixture::TearDown()
{
    delete cfdyfom;
    cfdyfom = nullptr;
    GstrAccountPrinter.clear();
    GstrAccountWidth.clear();
    GstrPrintOrPreview.clear();
    PrintFixture::TearDown();
}

void BillPrinterFixture::expectNothingPrinted()
{
    EXPECT_EQ(Printers().activeJobs(queue), 0);
    EXPECT_EQ(CupsTestQueues::completedJobs(queue), 0);
    EXPECT_FALSE(QFile::exists(CupsTestQueues::outFile(queue)));
}

QString BillPrinterFixture::printedText(int jobs)
{
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT.
    EXPECT_TRUE(CupsTestQueues::waitForCompleted(queue, jobs)) << CupsTestQueues::completedJobs(queue);
    return CupsTestQueues::printedText(queue);
}
