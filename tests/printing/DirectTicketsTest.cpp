/*
 * Checks the tickets that the form cfdyfom prints at once: member-card tickets from czjl log rows
 * and the delivery ticket from the xsmx lines and sc record of an order. A test seeds the rows,
 * puts a key or order number into the form's edits, calls a click handler and looks at its Result.
 * Successful tickets are read back as text from the PDF of the bill queue; for refused ones the
 * message is checked and the queue must have stayed empty. The global settings for printer,
 * kitchen printing and print or preview steer the handlers, so they are set before the call.
 */
#include "DirectTickets.h"
#include "BillPrinterFixture.h"
#include "CupsTestQueues.h"
#include "PrinterLayer.h"
#include "ReportPreview.h"
#include "ScriptedResponder.h"
#include "cfdyfrm.h"

#include "GlobalVal.h"
#include "untDataBase.h"

#include <QFile>

namespace {

// The delivery and member-card tickets, printed at once on the bill printer, a queue of the private CUPS
// scheduler, and read back from the PDF it printed.
class DirectTicketsTest : public BillPrinterFixture
{
protected:
    // Writes one member-card log row and returns its key, the number that the card handlers read
    // from edzj. If the insert fails, the test is marked as failed and 0 comes back. Name, card
    // type, points and date are the same in each row, so rows can be told apart on a ticket only
    // by operation, amount and balances.
    qint64 addCardLog(const QString& operate, const QString& deposit, const QString& before,
                      const QString& after)
    {
        auto key = InsertRecordReturningKey(
            QStringLiteral("czjl"),
            {QStringLiteral("SerialNumber"), QStringLiteral("UName"), QStringLiteral("CardType"),
             QStringLiteral("Operate"), QStringLiteral("DepositMoney"), QStringLiteral("Integral"),
             QStringLiteral("PreviousBalance"), QStringLiteral("PostBalance"), QStringLiteral("DateTime"),
             QStringLiteral("Time"), QStringLiteral("MachineNo")},
            {QStringLiteral("8001"), QStringLiteral("张三"), QStringLiteral("金卡"), operate, deposit, 20,
             before, after, QStringLiteral("2024-05-01"), QStringLiteral("12:30:05"), GstrMachineNo});
        EXPECT_TRUE(key.ok()) << key.message().toStdString();
        return key.valueOr(0);
    }

    // Adds one line to the same fixed bill. The number is 1 and there is no discount, so the one
    // amount serves as price, money and paid sum. isOrder and machine are the two values by which
    // the delivery ticket picks its lines. It uses ASSERT, which ends only this function, so a
    // caller goes on after a failure.
    void addDeliveryLine(const QString& dish, const QString& money, int isOrder, const QString& machine)
    {
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("xsmx"),
            {QStringLiteral("OddNumbers"), QStringLiteral("ProductName"), QStringLiteral("Number"),
             QStringLiteral("Price"), QStringLiteral("Money"), QStringLiteral("PaidIn"),
             QStringLiteral("DiscountMoney"), QStringLiteral("DiscountYHMoney"), QStringLiteral("StartTime"),
             QStringLiteral("IsOrder"), QStringLiteral("Checkout"), QStringLiteral("MachineNo"),
             QStringLiteral("Remarks"), QStringLiteral("OrderRemarks")},
            {QStringLiteral("2024050100017"), dish, 1, money, money, money, 0, 0,
             QStringLiteral("2024-05-01 12:10:00"), isOrder, 1, machine, QStringLiteral("快餐外卖"),
             QStringLiteral("少辣")}));
    }
    // Seeds one order with four lines, of which two belong on the ticket when kitchen printing is
    // 1: 68 + 32.5 = 100.50. Each of the other two misses a single condition, one not yet sent
    // (IsOrder 0), one of machine 05, so a missing filter shows up as one certain dish.
    void seedDelivery()
    {
        addDeliveryLine(QStringLiteral("剁椒鱼头"), QStringLiteral("68"), 1, GstrMachineNo);
        addDeliveryLine(QStringLiteral("农家小炒肉"), QStringLiteral("32.5"), 1, GstrMachineNo);
        addDeliveryLine(QStringLiteral("未下单的汤"), QStringLiteral("12"), 0, GstrMachineNo);
        addDeliveryLine(QStringLiteral("别台的饭"), QStringLiteral("3"), 1, QStringLiteral("05"));
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("sc"),
            {QStringLiteral("OddNumbers"), QStringLiteral("MachineNo"), QStringLiteral("Customer"),
             QStringLiteral("Tel"), QStringLiteral("Address"), QStringLiteral("ServiceName")},
            {QStringLiteral("2024050100017"), GstrMachineNo, QStringLiteral("李四"),
             QStringLiteral("13800000000"), QStringLiteral("人民路八号"), QStringLiteral("小刘")}));
        // The handler takes no arguments and gets the order number from this edit, so the form
        // must exist before the seeding.
        cfdyfom->eddh->setText(QStringLiteral("2024050100017"));
    }
};

TEST_P(DirectTicketsTest, CardTicketsPrintTheLogRowsOfTheirKeys)
{
    // The four rows form one running balance: 0 to 500, plus 200 is 700, plus 30.5 is 730.5, minus
    // 100 is 630.5. No two rows share an amount, so an amount on a ticket shows which row it came
    // from.
    const qint64 issue =
        addCardLog(QStringLiteral("办卡"), QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("500"));
    const qint64 topUp = addCardLog(QStringLiteral("充值"), QStringLiteral("200"), QStringLiteral("500"),
                                    QStringLiteral("700"));
    const qint64 donated = addCardLog(QStringLiteral("赠送"), QStringLiteral("30.5"), QStringLiteral("700"),
                                      QStringLiteral("730.5"));
    const qint64 refund = addCardLog(QStringLiteral("退款"), QStringLiteral("100"), QStringLiteral("730.5"),
                                     QStringLiteral("630.5"));
    // Each case names a handler, the text for the key edit, and the parts that must and must not
    // be on the ticket. Amounts are seeded as 500 or 30.5 but expected with two decimals. The case
    // with two keys puts blanks around the numbers, which the reading of the keys has to accept,
    // and both rows must land on one ticket.
    const struct
    {
        const char* name;
        Result (Tcfdyfom::*handler)();
        QString keys;
        QStringList shown;
        QStringList notShown;
    } cases[] = {
        {"one key",
         &Tcfdyfom::bbkClick,
         QString::number(issue),
         {QStringLiteral("会员办卡单"), QStringLiteral("会员姓名:张三"), QStringLiteral("存款金额:500.00"),
          QStringLiteral("赠送积分:20"), QStringLiteral("湘味小馆")},
         {QStringLiteral("200.00")}},
        {"two keys",
         &Tcfdyfom::bczClick,
         QStringLiteral(" %1 , %2").arg(topUp).arg(donated),
         {QStringLiteral("会员存款单"), QStringLiteral("存款金额:200.00"), QStringLiteral("存款金额:30.50"),
          QStringLiteral("存后余额:730.50"), QStringLiteral("操作:赠送")},
         {QStringLiteral("操作:办卡"), QStringLiteral("操作:退款")}},
        {"refund",
         &Tcfdyfom::btkClick,
         QString::number(refund),
         {QStringLiteral("会员退款单"), QStringLiteral("退款金额:100.00"), QStringLiteral("退后余额:630.50")},
         {QStringLiteral("会员存款单")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one queue, so the count grows from case to case, 0, 1, 2, and the wait
        // has to be relative to it. Waiting for a fixed 1 would never succeed from the second case
        // on.
        const int before = CupsTestQueues::completedJobs(queue);
        cfdyfom->edzj->setText(c.keys);
        const Result printed = (cfdyfom->*c.handler)();
        ASSERT_TRUE(printed.ok()) << printed.message().toStdString();
        // The output file belongs to the queue, not to the job; read before the new job is
        // completed, it could still hold the ticket of the case before.
        ASSERT_TRUE(CupsTestQueues::waitForCompleted(queue, before + 1));
        const QString text = CupsTestQueues::printedText(queue);
        for (const QString& part : c.shown)
            EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
        // These parts come from rows or headings of other cases; finding one would mean that more
        // than the asked keys was printed, or the wrong template used.
        for (const QString& part : c.notShown)
            EXPECT_FALSE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    }
}

// The keys are read as whole numbers and bound; anything else never reaches a statement or the printer.
TEST_P(DirectTicketsTest, ACardTicketIsRefusedForKeysThatAreNoWholeNumbers)
{
    // The row really exists, so a refusal below is due to the form of the text and not to a key
    // without a row.
    const qint64 key =
        addCardLog(QStringLiteral("充值"), QStringLiteral("200"), QStringLiteral("0"), QStringLiteral("200"));
    const QString k = QString::number(key);
    // With key 7 these are: letters, 7) OR (1=1, 7;2, an empty text, 7,,7 with an empty item, -7,
    // 7.5, Chinese characters, and 7 7 without a comma. Several begin with a valid key, so reading
    // only the leading digits would let them through.
    const QStringList refused{QStringLiteral("abc"),        k + QStringLiteral(") OR (1=1"),
                              k + QStringLiteral(";2"),     QString(),
                              k + QStringLiteral(",,") + k, QStringLiteral("-") + k,
                              k + QStringLiteral(".5"),     QStringLiteral("主键"),
                              k + QStringLiteral(" ") + k};
    for (const QString& keys : refused) {
        SCOPED_TRACE(keys.toStdString());
        cfdyfom->edzj->setText(keys);
        const Result r = cfdyfom->bczClick();
        ASSERT_FALSE(r.ok());
        // The message must be the one about whole numbers; a failure for another reason, such as a
        // database error, would not do.
        EXPECT_TRUE(r.message().contains(QStringLiteral("不是整数"))) << r.message().toStdString();
    }
    // The same key twice with a proper comma is accepted, so the refusal of 7,,7 is about the
    // empty item and not the repetition.
    EXPECT_TRUE(CardLogKeys(k + QStringLiteral(",") + k).ok());
    expectNothingPrinted();
}

// Each failure names its reason and nothing is printed: the bill printer not installed, no log row of the
// key, the template file missing (named, never a blank ticket).
TEST_P(DirectTicketsTest, ACardTicketThatCannotPrintSaysWhy)
{
    // Key and row are valid from the start, so the first two failures can come from the printer
    // setting alone.
    const qint64 key =
        addCardLog(QStringLiteral("办卡"), QStringLiteral("500"), QStringLiteral("0"), QStringLiteral("500"));
    cfdyfom->edzj->setText(QString::number(key));

    GstrAccountPrinter = QStringLiteral("前台没有的打印机");
    Result r = cfdyfom->bbkClick();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(QStringLiteral("前台没有的打印机"))) << r.message().toStdString();
    // An empty setting is a case apart from an unknown printer: there is no name to report, so the
    // message says that no bill printer is set.
    GstrAccountPrinter.clear();
    r = cfdyfom->btkClick();
    EXPECT_TRUE(r.message().contains(QStringLiteral("没有设置结账打印机"))) << r.message().toStdString();
    // The printer must be valid again, or the next checks would stop at it and not get as far as
    // the rows and templates.
    GstrAccountPrinter = billPrinter;

    // Only one row was added, so a key 100 higher has none; the message must repeat the key that
    // was looked for.
    cfdyfom->edzj->setText(QString::number(key + 100));
    r = cfdyfom->bbkClick();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(QString::number(key + 100))) << r.message().toStdString();

    // The valid key goes back in first, so that the missing file is the only reason left. The file
    // stays away for the rest of the test, which the button click at the end relies on.
    cfdyfom->edzj->setText(QString::number(key));
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("report/bk.fr3"))));
    r = cfdyfom->bbkClick();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(QStringLiteral("bk.fr3"))) << r.message().toStdString();
    // A template of another report program is refused by name as well.
    folder.write(QStringLiteral("report/tk.fr3"), "<?xml version=\"1.0\"?><TfrxReport Version=\"4.0\"/>");
    r = cfdyfom->btkClick();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(QStringLiteral("tk.fr3"))) << r.message().toStdString();
    expectNothingPrinted();

    // A person pressing the button is shown the reason.
    ScriptedResponder script;
    // The calls above gave their reason back as a Result; a click on the button has no caller to
    // take it, so the same reason must appear in an error box.
    script.expect(Dialogs::Kind::Error, QStringLiteral("bk.fr3"));
    cfdyfom->bbk->click();
}

TEST_P(DirectTicketsTest, TheDeliveryTicketPrintsTheOrdersLinesOfThisMachineWithItsCourier)
{
    // With 1 the ticket leaves out lines that were not sent to the kitchen, which the check on
    // 未下单的汤 depends on.
    GintIsKitchenPrint = 1;
    seedDelivery();
    ScriptedResponder script; // nothing is shown
    const Result printed = cfdyfom->bwmscdClick();
    ASSERT_TRUE(printed.ok()) << printed.message().toStdString();
    // A delivery ticket can succeed and still leave a notice, so ok() alone does not prove that it
    // was printed without trouble.
    EXPECT_TRUE(cfdyfom->FstrNotice.isEmpty());
    // Waits for one completed job, which suits a queue that was new at SetUp and has been given a
    // single ticket.
    const QString text = printedText();
    for (const QString& part :
         {QStringLiteral("外卖送餐单"), QStringLiteral("湘味小馆"), QStringLiteral("顾客:李四"),
          QStringLiteral("电话:13800000000"), QStringLiteral("地址:人民路八号"),
          QStringLiteral("送餐员:小刘"), QStringLiteral("剁椒鱼头"), QStringLiteral("农家小炒肉"),
          QStringLiteral("合计:100.50")})
        EXPECT_TRUE(text.contains(part)) << part.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("未下单的汤"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("别台的饭"))) << text.toStdString();
}

// Only kitchen tickets mark lines sent: without kitchen printing the ticket lists every line of the bill on this
// machine. An online order's second delivery record (written after its tickets) does not reach the ticket.
TEST_P(DirectTicketsTest, TheDeliveryTicketListsTheDishesWithKitchenPrintingOffAndItsFirstRecord)
{
    seedDelivery();
    // Same order and machine as the seeded record but another customer, so only the order of the
    // records can decide which one the ticket takes.
    ASSERT_TRUE(InsertRecord(QStringLiteral("sc"),
                             {QStringLiteral("OddNumbers"), QStringLiteral("MachineNo"), QStringLiteral("Customer")},
                             {QStringLiteral("2024050100017"), GstrMachineNo, QStringLiteral("王五")}));
    // Only the value 1 hides the unsent line; 0 and 2 both list it, so the filter must test for 1
    // and not merely for a value other than 0.
    const struct
    {
        int kitchenPrint;
        bool unsentListed;
    } cases[] = {{1, false}, {0, true}, {2, true}};
    for (const auto& c : cases) {
        GintIsKitchenPrint = c.kitchenPrint;
        // Asks for the ticket's data without printing. The data depends on the global set just
        // before, so it is fetched anew for each case.
        auto data = DeliveryTicketData(QStringLiteral("2024050100017"), GstrMachineNo);
        ASSERT_TRUE(data.ok()) << data.message().toStdString();
        const ReportDataset* lines = data.value().find(QStringLiteral("frxDBmx"));
        ASSERT_NE(lines, nullptr);
        QStringList dishes;
        for (int row = 0; row < lines->rowCount(); ++row)
            dishes.append(lines->value(row, lines->fieldIndex(QStringLiteral("ProductName"))).toString());
        // Only this dish changes with the setting. The sent dish stays in and the one of the other
        // machine stays out in each case, so the machine filter does not hang on kitchen printing.
        EXPECT_EQ(dishes.contains(QStringLiteral("未下单的汤")), c.unsentListed) << c.kitchenPrint;
        EXPECT_TRUE(dishes.contains(QStringLiteral("剁椒鱼头"))) << c.kitchenPrint;
        EXPECT_FALSE(dishes.contains(QStringLiteral("别台的饭"))) << c.kitchenPrint;
        const ReportDataset* records = data.value().find(QStringLiteral("frxDBsc"));
        ASSERT_NE(records, nullptr);
        // Two records match the order, but the ticket's data may hold one, and it has to be the
        // first, with 李四 and not 王五.
        ASSERT_EQ(records->rowCount(), 1);
        EXPECT_EQ(records->value(0, records->fieldIndex(QStringLiteral("Customer"))).toString(), QStringLiteral("李四"));
    }
    // The setting is global and outlives the test, so it goes back to 0.
    GintIsKitchenPrint = 0;
}

// "yl" opens the preview on the same ticket and prints nothing.
TEST_P(DirectTicketsTest, TheDeliveryTicketIsPreviewedForYl)
{
    seedDelivery();
    // SetUp chose dy, which prints; the mode is read when the handler runs, so changing it here is
    // enough.
    GstrPrintOrPreview = QStringLiteral("yl");
    QStringList lines;
    QString caption;
    ScriptedResponder script;
    // The preview is open only while this lambda runs, so its text and caption are copied out for
    // the checks below. The cast relies on the expected form name, frmReportPreview, belonging to
    // that class.
    script.expectModal(QStringLiteral("frmReportPreview"), [&](TForm& form) {
        auto& preview = static_cast<TReportPreviewForm&>(form);
        lines = preview.page().textLines();
        caption = preview.windowTitle();
        return int(mrOk);
    });
    ASSERT_TRUE(cfdyfom->bwmscdClick().ok());
    EXPECT_EQ(caption, QStringLiteral("外卖送餐单"));
    const QString text = lines.join(u'\n');
    EXPECT_TRUE(text.contains(QStringLiteral("顾客:李四"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("剁椒鱼头"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("别台的饭"))) << text.toStdString();
    // Checks the active jobs, the completed jobs and the output file, so a ticket that was merely
    // queued would be noticed as well.
    expectNothingPrinted();
}

// A bill printer that is not installed gets no delivery ticket, printed or previewed, and no box; the caller
// finds the printer named in the notice. A missing template is a failure naming the file.
TEST_P(DirectTicketsTest, TheDeliveryTicketNeedsTheBillPrinterAndItsTemplate)
{
    seedDelivery();
    ScriptedResponder script;
    GstrAccountPrinter = QStringLiteral("前台没有的打印机");
    // The handler returns ok() although nothing is printed: unlike the card tickets, the delivery
    // ticket reports a missing printer through FstrNotice. The preview mode is tried too, since it
    // needs the printer just as much.
    for (const QString& mode : {QStringLiteral("dy"), QStringLiteral("yl")}) {
        GstrPrintOrPreview = mode;
        ASSERT_TRUE(cfdyfom->bwmscdClick().ok()) << mode.toStdString();
        EXPECT_TRUE(cfdyfom->FstrNotice.contains(QStringLiteral("前台没有的打印机"))) << mode.toStdString();
    }
    // The responder would have recorded the text of a box, so an empty list shows that neither
    // mode opened one.
    EXPECT_TRUE(script.shownTexts.isEmpty());

    // With the printer valid again, the removed template is the only obstacle, and this one does
    // come back as a failed Result.
    GstrAccountPrinter = billPrinter;
    GstrPrintOrPreview = QStringLiteral("dy");
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("report/sc80.fr3"))));
    const Result r = cfdyfom->bwmscdClick();
    EXPECT_FALSE(r.ok());
    EXPECT_TRUE(r.message().contains(QStringLiteral("sc80.fr3"))) << r.message().toStdString();
    // Covers the whole test: the two calls without a printer and the one without a template must
    // all have left the queue untouched.
    expectNothingPrinted();
}

PELLAGO_ON_BOTH_ENGINES(DirectTicketsTest);

} // namespace
