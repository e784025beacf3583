#include "ReceiptReprint.h"
#include "BillPrinterFixture.h"
#include "ScriptedResponder.h"
#include "bpdyfrm.h"
#include "cfdyfrm.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QApplication>
#include <QTest>

namespace {

// "补票打印" over settled bills around today (2024-05-01 in the fixture), reprinted on the bill printer of
// the private CUPS scheduler.
class ReceiptReprintTest : public BillPrinterFixture
{
protected:
    void SetUp() override
    {
        BillPrinterFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const QDate today = Clock::today();
        const QString now = today.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 11:00:00");
        // Counter sales: today, the window's first second, one second before it, and one still open.
        addLine(QStringLiteral("2024050100003"), QStringLiteral("0000"), QStringLiteral("A01"),
                QStringLiteral("鱼香肉丝"), QStringLiteral("1"), QStringLiteral("22"), now, CounterSale);
        addLine(QStringLiteral("2024050100003"), QStringLiteral("0000"), QStringLiteral("B02"),
                QStringLiteral("米饭"), QStringLiteral("2.5"), QStringLiteral("5.25"), now, CounterSale);
        addLine(QStringLiteral("2024040100001"), QStringLiteral("0000"), QStringLiteral("A02"),
                QStringLiteral("回锅肉"), QStringLiteral("1"), QStringLiteral("30"),
                QStringLiteral("2024-04-01 00:00:00"), CounterSale);
        addLine(QStringLiteral("2024033100009"), QStringLiteral("0007"), QStringLiteral("A03"),
                QStringLiteral("老旧的鸭"), QStringLiteral("1"), QStringLiteral("48"),
                QStringLiteral("2024-03-31 23:59:59"), CounterSale);
        addLine(QStringLiteral("2024050100004"), QStringLiteral("0000"), QStringLiteral("A01"),
                QStringLiteral("没结账的菜"), QStringLiteral("1"), QStringLiteral("22"), QString(),
                CounterSale, 0);
        // A dine-in bill of table 0007 today.
        addLine(QStringLiteral("2024050100002"), QStringLiteral("0007"), QStringLiteral("C1_0"),
                QStringLiteral("堂食鸡"), QStringLiteral("1"), QStringLiteral("58"), now, QString());
        addLine(QStringLiteral("2024050100005"), QStringLiteral("0008"), QStringLiteral("C100"),
                QStringLiteral("别桌鸡"), QStringLiteral("1"), QStringLiteral("58"), now, QString());
        CreateForm(bpdyfom);
    }
    void TearDown() override
    {
        delete bpdyfom;
        bpdyfom = nullptr;
        BillPrinterFixture::TearDown();
    }

    void addLine(const QString& bill, const QString& table, const QString& dish, const QString& name,
                 const QString& number, const QString& paidIn, const QString& checkoutTime,
                 const QString& remarks, int checkout = 1)
    {
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xsmx"),
            {QStringLiteral("OddNumbers"), QStringLiteral("SerialNumber"), QStringLiteral("DeskName"),
             QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Unit"),
             QStringLiteral("Price"), QStringLiteral("Number"), QStringLiteral("Money"),
             QStringLiteral("PaidIn"), QStringLiteral("StartTime"), QStringLiteral("CheckoutTime"),
             QStringLiteral("Checkout"), QStringLiteral("IsOrder"), QStringLiteral("Remarks"),
             QStringLiteral("MachineNo")},
            {bill, table,
             table == QStringLiteral("0000") ? QStringLiteral("快餐") : QStringLiteral("大厅") + table, dish,
             name, QStringLiteral("份"), paidIn, number, paidIn, paidIn,
             QStringLiteral("2024-03-01 10:00:00"), checkoutTime, checkout, 1, remarks, GstrMachineNo}));
    }

    // The grid's bill numbers and dish names, one "bill dish" per row.
    QStringList listed() const
    {
        QStringList rows;
        for (int r = 0; r < bpdyfom->DBGridEh1->rowCount(); ++r)
            rows << bpdyfom->DBGridEh1->item(r, 0)->text() + u' ' + bpdyfom->DBGridEh1->item(r, 3)->text();
        return rows;
    }
    QString footer(int column) const
    {
        const QTableWidgetItem* item = bpdyfom->DBGridEh1Footer->item(0, column);
        return item ? item->text() : QString();
    }
    int queuedTasks() const
    {
        return GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM dyrw"), {}, QStringLiteral("n"))
            .valueOr(-1);
    }

    // The form as the board shows it; action runs while it is open, and the information box whose text
    // contains told, when given, is answered.
    void showAndDo(std::function<void()> action, const QString& told = {})
    {
        script.expectModal(QStringLiteral("bpdyfom"), [action](TForm& form) {
            action();
            return form.ModalResult == mrNone ? int(mrCancel) : form.ModalResult;
        });
        if (!told.isEmpty())
            script.expect(Dialogs::Kind::Information, told);
        ShowReprintForm();
    }

    const QString CounterSale = QStringLiteral("快餐外卖");
    ScriptedResponder script;
};

TEST_P(ReceiptReprintTest, TheFirstListHoldsTheSettledCounterSalesOfThirtyDays)
{
    showAndDo([this] {
        EXPECT_EQ(listed(), (QStringList{QStringLiteral("2024040100001 回锅肉"),
                                         QStringLiteral("2024050100003 鱼香肉丝"),
                                         QStringLiteral("2024050100003 米饭")}));
        EXPECT_EQ(bpdyfom->DBGridEh1->columnCount(), 11);
        EXPECT_EQ(bpdyfom->DBGridEh1->horizontalHeaderItem(10)->text(), QStringLiteral("结账时间"));
        EXPECT_EQ(bpdyfom->DBGridEh1->item(2, 6)->text(), QStringLiteral("2.5"));
        EXPECT_EQ(footer(5), QStringLiteral("合计"));
        EXPECT_EQ(footer(6), QStringLiteral("4.5"));
        EXPECT_EQ(footer(7), QStringLiteral("57.25"));
        // The first row fills both boxes, and the bill number has the focus.
        EXPECT_EQ(bpdyfom->Edzh->text(), QStringLiteral("0000"));
        EXPECT_EQ(bpdyfom->eddh->text(), QStringLiteral("2024040100001"));
        EXPECT_TRUE(bpdyfom->eddh->hasFocus());
        // Moving in the grid takes the row's table and bill.
        bpdyfom->DBGridEh1->setCurrentCell(1, 3);
        EXPECT_EQ(bpdyfom->eddh->text(), QStringLiteral("2024050100003"));
    });
    EXPECT_EQ(bpdyfom->windowTitle(), QStringLiteral("补票打印"));
}

TEST_P(ReceiptReprintTest, TheSearchesNarrowTheListByTableOrDishNumber)
{
    showAndDo([this] {
        // 7 is table 0007: its dine-in bill of the window, not its counter sale of 31 days ago.
        bpdyfom->Edzh->setText(QStringLiteral(" 7 "));
        bpdyfom->bzhcz->click();
        EXPECT_EQ(bpdyfom->Edzh->text(), QStringLiteral("0007"));
        EXPECT_EQ(listed(), QStringList{QStringLiteral("2024050100002 堂食鸡")});
        EXPECT_TRUE(bpdyfom->Edzh->hasFocus());
        EXPECT_EQ(bpdyfom->Edzh->selectedText(), QStringLiteral("0007"));
        // Enter in the box searches the same way.
        bpdyfom->Edzh->setText(QStringLiteral("12345"));
        QTest::keyClick(bpdyfom->Edzh, Qt::Key_Return);
        EXPECT_EQ(bpdyfom->Edzh->text(), QStringLiteral("2345"));
        EXPECT_TRUE(listed().isEmpty());

        const struct
        {
            const char* text;
            QStringList rows;
        } dishes[] = {
            {"A0", {QStringLiteral("2024040100001 回锅肉"), QStringLiteral("2024050100003 鱼香肉丝")}},
            // The text is matched literally: "_" is no wildcard.
            {"1_", {QStringLiteral("2024050100002 堂食鸡")}},
            {"B0", {QStringLiteral("2024050100003 米饭")}},
        };
        for (const auto& d : dishes) {
            SCOPED_TRACE(d.text);
            bpdyfom->Edzh->setText(QString::fromLatin1(d.text));
            bpdyfom->bchcz->click();
            EXPECT_EQ(listed(), d.rows);
            EXPECT_EQ(bpdyfom->Edzh->selectedText(), QString::fromLatin1(d.text));
        }
        // An empty box leaves the list as it was.
        bpdyfom->Edzh->setText(QStringLiteral("A0"));
        bpdyfom->bchcz->click();
        bpdyfom->Edzh->setText(QStringLiteral("  "));
        bpdyfom->bchcz->click();
        EXPECT_EQ(listed().size(), 2);
    });
}

// A bill of 31 days ago is not listed but reprinted by its number: its fast-food bill is queued for the bill
// printer at the workstation's width and the form closes.
TEST_P(ReceiptReprintTest, ATypedBillIsReprintedThroughTheFastFoodBill)
{
    showAndDo([this] {
        bpdyfom->eddh->clear();
        bpdyfom->eddh->setFocus();
        // The keypad types into the bill number; letters never get in.
        for (const char* key : {"bkey2", "bkey0", "bkey2", "bkey4", "bkey0", "bkey3", "bkey3"})
            bpdyfom->findChild<QPushButton*>(QString::fromLatin1(key))->click();
        QCoreApplication::processEvents();
        QTest::keyClicks(bpdyfom->eddh, QStringLiteral("1a0b0c0x09"));
        bpdyfom->findChild<QPushButton*>(QStringLiteral("bkeyBack"))->click();
        QCoreApplication::processEvents();
        EXPECT_EQ(bpdyfom->eddh->text(), QStringLiteral("202403310000"));
        QTest::keyClicks(bpdyfom->eddh, QStringLiteral("9"));
        QTest::keyClick(bpdyfom->eddh, Qt::Key_Return);
        EXPECT_FALSE(bpdyfom->isVisible());
    });
    EXPECT_EQ(queuedTasks(), 1);
    EXPECT_EQ(cfdyfom->eddh->text(), QStringLiteral("2024033100009"));
    EXPECT_EQ(cfdyfom->edkd->currentText(), QStringLiteral("80"));
    EXPECT_EQ(GstrPrintOrPreview, QStringLiteral("dy"));
    PrintConsumer consumer;
    ASSERT_EQ(consumer.tick(PrintTimer::Bill).printed().size(), 1);
    const QString text = printedText();
    EXPECT_TRUE(text.contains(QStringLiteral("老旧的鸭"))) << text.toStdString();
}

// A number without settled lines, or a bill printer that is not installed, is told and the form stays open
// with nothing queued.
TEST_P(ReceiptReprintTest, AReprintThatCannotBeQueuedIsToldAndTheFormStaysOpen)
{
    const struct
    {
        const char* bill;
        QString printer;
        QString told;
    } cases[] = {
        {"99999", {}, QStringLiteral("无此销售单号！")},
        {"2024050100004", {}, QStringLiteral("无此销售单号！")}, // its lines are all open
        {"2024050100003", QStringLiteral("前台没有的打印机"), QStringLiteral("前台没有的打印机")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bill);
        GstrAccountPrinter = c.printer.isEmpty() ? billPrinter : c.printer;
        const QString bill = QString::fromLatin1(c.bill);
        showAndDo(
            [this, bill] {
                bpdyfom->eddh->setText(bill);
                bpdyfom->bdy->click();
                EXPECT_TRUE(bpdyfom->isVisible());
                EXPECT_TRUE(bpdyfom->eddh->hasFocus());
                EXPECT_EQ(bpdyfom->eddh->selectedText(), bill);
            },
            c.told);
        EXPECT_EQ(script.shownCaptions.last(), QStringLiteral("系统信息"));
    }
    // An empty number does nothing at all.
    showAndDo([this] {
        bpdyfom->eddh->clear();
        bpdyfom->bdy->click();
        EXPECT_TRUE(bpdyfom->isVisible());
    });
    EXPECT_EQ(script.shownTexts.size(), 3);
    EXPECT_EQ(queuedTasks(), 0);
    expectNothingPrinted();
}

PELLAGO_ON_BOTH_ENGINES(ReceiptReprintTest);

} // namespace
