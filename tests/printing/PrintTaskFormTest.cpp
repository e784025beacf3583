#include "FakePrinters.h"
#include "PrintFixture.h"
#include "wnDetails.h"
#include "wnPrinter.h"

#include "GlobalVal.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"

#include <QCoreApplication>

namespace {

class PrintTaskFormTest : public PrintFixture
{
protected:
    void SetUp() override
    {
        PrintFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        printers.addQueue(QStringLiteral("k1"), QStringLiteral("厨房 打印机"));
        printers.addQueue(QStringLiteral("bar"));
        CreateForm(frmPrinter);
    }
    void TearDown() override
    {
        delete frmPrinter;
        frmPrinter = nullptr;
        PrintFixture::TearDown();
    }

    // The summary grid as "printer:waiting" lines.
    QStringList summary() const
    {
        QStringList rows;
        for (int r = 0; r < frmPrinter->grdPrinters->rowCount(); ++r)
            rows << frmPrinter->grdPrinters->item(r, 0)->text() + u':' + frmPrinter->grdPrinters->item(r, 1)->text();
        return rows;
    }
    // Shows the form as the settings hub does; action runs while it is shown.
    void showModal(ScriptedResponder& script, const std::function<void()>& action)
    {
        script.expectModal(QStringLiteral("frmPrinter"), [&](TForm& form) {
            action();
            form.Close();
            return form.ModalResult;
        });
        frmPrinter->ShowModal();
    }

    FakePrinters printers;
};

TEST_P(PrintTaskFormTest, TheTimersPrintFromTheStartEachItsOwnTypes)
{
    EXPECT_TRUE(frmPrinter->Timefs->isActive());
    EXPECT_TRUE(frmPrinter->timefs2->isActive());
    EXPECT_EQ(frmPrinter->Timefs->interval(), 1800);
    EXPECT_EQ(frmPrinter->timefs2->interval(), 2200);
    EXPECT_FALSE(frmPrinter->Timedyj->isActive());
    const qint64 bill = queue(QStringLiteral("bar"), PrintType::PreBill);
    const qint64 kitchen = queue(QStringLiteral("厨房 打印机"));

    const PrintTick first = frmPrinter->TimefsTimer();
    EXPECT_EQ(first.kind, PrintTick::Kind::Printed) << first.message.toStdString();
    EXPECT_EQ(first.zj, kitchen);
    EXPECT_EQ(frmPrinter->TimefsTimer().kind, PrintTick::Kind::Idle);
    EXPECT_EQ(frmPrinter->timefs2Timer().zj, bill);
    EXPECT_EQ(printMark(bill), 1);
    EXPECT_EQ(printMark(kitchen), 1);
    ASSERT_EQ(printers.jobs.size(), 2);
    EXPECT_EQ(printers.jobs[0].queue, QStringLiteral("k1"));
}

TEST_P(PrintTaskFormTest, TheQueueViewListsWaitingRowsPerPrinter)
{
    queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("bar"), PrintType::PreBill);
    GOfflinePrinterList = {QStringLiteral("bar"), QStringLiteral("gone")};
    ScriptedResponder script;
    showModal(script, [&] {
        EXPECT_TRUE(frmPrinter->Timedyj->isActive());
        EXPECT_EQ(summary(), (QStringList{QStringLiteral("bar:1"), QStringLiteral("厨房 打印机:2")}));
        // Printers that open again leave the offline list when the form is shown.
        EXPECT_EQ(GOfflinePrinterList, QStringList{QStringLiteral("gone")});
        frmPrinter->grdPrinters->setCurrentCell(1, 0);
        EXPECT_EQ(frmPrinter->labdyj->text(), QStringLiteral("厨房 打印机"));
        EXPECT_EQ(frmPrinter->labzt->text(), QStringLiteral("正常"));
        ASSERT_EQ(frmPrinter->TimefsTimer().kind, PrintTick::Kind::Printed);
        frmPrinter->TimedyjTimer();
        EXPECT_EQ(summary(), (QStringList{QStringLiteral("bar:1"), QStringLiteral("厨房 打印机:1")}));
        EXPECT_EQ(frmPrinter->labzzdy->text(), QStringLiteral("厨房 打印机"));
    });
    EXPECT_FALSE(frmPrinter->Timedyj->isActive());

    // Nothing waiting: refreshing empties the offline list.
    ASSERT_TRUE(ExecSql(QStringLiteral("UPDATE dyrw SET PrintMark = 1")));
    frmPrinter->btnRefreshClick();
    EXPECT_TRUE(summary().isEmpty());
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
}

TEST_P(PrintTaskFormTest, ClearingAllAsksTwiceAndKeepsOtherMachinesRows)
{
    const qint64 mine = queue(QStringLiteral("bar"));
    GstrMachineNo = QStringLiteral("07");
    const qint64 theirs = queue(QStringLiteral("bar"));
    GstrMachineNo = QStringLiteral("02");
    for (const bool secondAnswer : {false, true}) {
        ScriptedResponder script;
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("清除打印任务将导致未完成打印的单据无法打印"))
            .expect(Dialogs::Kind::Confirm, QStringLiteral("清除打印任务属于危险命令"), secondAnswer);
        if (secondAnswer)
            script.expect(Dialogs::Kind::Information, QStringLiteral("清除完成!"));
        GOfflinePrinterList = {QStringLiteral("bar")};
        frmPrinter->btnClearClick();
        EXPECT_EQ(printMark(mine), secondAnswer ? -1 : 0);
        EXPECT_EQ(GOfflinePrinterList.isEmpty(), secondAnswer);
        EXPECT_EQ(script.shownCaptions.value(0), QStringLiteral("系统信息"));
    }
    EXPECT_EQ(printMark(theirs), 0);
}

TEST_P(PrintTaskFormTest, TheDetailFormShowsWhyARowWaitsAndDeletesOneRow)
{
    printers.refuse(QStringLiteral("k1"), QStringLiteral("纸用完了"));
    const qint64 refused = queue(QStringLiteral("厨房 打印机"));
    const qint64 other = queue(QStringLiteral("厨房 打印机"));
    queue(QStringLiteral("bar"));
    ASSERT_EQ(frmPrinter->TimefsTimer().kind, PrintTick::Kind::Failed);
    printers.accept(QStringLiteral("k1"));

    ScriptedResponder script;
    showModal(script, [&] {
        frmPrinter->grdPrinters->setCurrentCell(1, 0);
        script.expectModal(QStringLiteral("frmDetails"), [&](TForm& form) {
            auto* grid = form.findChild<QTableWidget*>(QStringLiteral("grdTasks"));
            EXPECT_EQ(grid->rowCount(), 2);
            EXPECT_EQ(grid->item(0, 0)->text(), QStringLiteral("厨房 打印机"));
            EXPECT_EQ(grid->item(0, 1)->text(), QStringLiteral("厨打一菜一单"));
            EXPECT_EQ(grid->item(0, 2)->text(), QStringLiteral("A1"));
            EXPECT_EQ(grid->item(0, 3)->text(), QString::number(refused));
            EXPECT_TRUE(grid->item(0, 4)->text().contains(QStringLiteral("纸用完了")));
            grid->setCurrentCell(1, 0);
            form.findChild<QPushButton*>(QStringLiteral("btnClear"))->click();
            EXPECT_EQ(grid->rowCount(), 1);
            form.findChild<QPushButton*>(QStringLiteral("btnReturn"))->click();
            return form.ModalResult;
        });
        script.expect(Dialogs::Kind::Confirm, QStringLiteral("清除当前点击的打印任务"))
            .expect(Dialogs::Kind::Information, QStringLiteral("清除完成!"));
        frmPrinter->grdPrintersDblClick();
    });
    EXPECT_EQ(printMark(refused), 0);
    EXPECT_EQ(printMark(other), -1);
}

TEST_P(PrintTaskFormTest, ALostQueueSummaryIsShownBeforeTheProgramEnds)
{
    ScriptedResponder script;
    showModal(script, [&] {
        ASSERT_TRUE(ExecSql(QStringLiteral("DROP TABLE dyrw")));
        script.expect(Dialogs::Kind::Error, QString());
        frmPrinter->TimedyjTimer();
        EXPECT_FALSE(frmPrinter->Timedyj->isActive());
    });
}

PELLAGO_ON_BOTH_ENGINES(PrintTaskFormTest);

} // namespace
