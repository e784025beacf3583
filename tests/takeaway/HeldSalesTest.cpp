#include "kcgzfrm.h"

#include "CounterNumbers.h"
#include "DeliveryFixture.h"
#include "GlobalVal.h"
#include "HeldSales.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"

#include <QPushButton>
#include <QTableWidget>
#include <QThread>

#include <latch>

namespace {

using Kind = Dialogs::Kind;

class HeldSalesTest : public DeliveryTest
{
protected:
    // A sale of the counter on this machine, held or current.
    void sale(const QString& odd, int waterNo, const QString& daily, int lines, const QString& bs3)
    {
        for (int n = 0; n < lines; ++n) {
            CounterLine line;
            line.odd = odd;
            line.waterNo = waterNo;
            line.daily = daily;
            line.bs3 = bs3;
            addLine(line);
        }
    }
};

// Holding moves the counter on past the machine's highest water number; the new sale's daily number starts
// at "00001" again after "99999"; the held lines leave the current sale.
TEST_P(HeldSalesTest, HoldingMovesTheCounterOn)
{
    sale(QStringLiteral("000000141"), 41, QStringLiteral("99998"), 1, CounterText::SentOut);
    sale(QStringLiteral("000000142"), 42, QStringLiteral("99999"), 2, QString());
    auto next = HoldCounterSale(QStringLiteral("000000142"));
    ASSERT_TRUE(next.ok()) << next.message().toStdString();
    EXPECT_EQ(next.value().OddNumbers, QStringLiteral("000000143"));
    EXPECT_EQ(GstrFastFoodOddNumbers, QStringLiteral("000000143"));
    EXPECT_EQ(GintFastFoodWaterNo, 43);
    EXPECT_EQ(next.value().DailyNumber, QStringLiteral("00001"));
    EXPECT_EQ(next.value().Money, Currency());
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("OddNumbers = '000000142' and bs3 = '挂账'")), 2);

    auto held = HeldSales();
    ASSERT_TRUE(held.ok());
    ASSERT_EQ(held.value().size(), 1);
    EXPECT_EQ(held.value()[0].OddNumbers, QStringLiteral("000000142"));
    EXPECT_EQ(held.value()[0].Money, Currency::fromYuan(20));
    EXPECT_EQ(held.value()[0].DailyNumber, QStringLiteral("99999"));
}

// Two held sales and an empty current one: the first is taken up with its bill, daily number, table and
// totals, the other stays held; taking it up again changes nothing and says so.
TEST_P(HeldSalesTest, ATakenUpSaleIsTakenOnlyOnce)
{
    sale(QStringLiteral("00000015"), 5, QStringLiteral("00003"), 2, CounterText::Held);
    sale(QStringLiteral("00000016"), 6, QStringLiteral("00004"), 1, CounterText::Held);
    ASSERT_TRUE(
        ExecSql(QStringLiteral("update xsmx set SerialNumber = '0008', DeskName = '8号桌' where OddNumbers = "
                               "'00000015'")));
    GstrFastFoodOddNumbers = QStringLiteral("00000017");

    auto taken = TakeUpHeldSale(QStringLiteral("00000015"));
    ASSERT_TRUE(taken.ok()) << taken.message().toStdString();
    EXPECT_EQ(taken.value().OddNumbers, QStringLiteral("00000015"));
    EXPECT_EQ(taken.value().DailyNumber, QStringLiteral("00003"));
    EXPECT_EQ(taken.value().TableNumber, QStringLiteral("0008"));
    EXPECT_EQ(taken.value().TableName, QStringLiteral("8号桌"));
    EXPECT_EQ(taken.value().PaidIn, Currency::fromYuan(20));
    EXPECT_EQ(taken.value().DishesNum, 2);
    EXPECT_EQ(GstrFastFoodOddNumbers, QStringLiteral("00000017"));
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("bs3 = '挂账'")), 1);

    auto again = TakeUpHeldSale(QStringLiteral("00000015"));
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.message(), HeldSaleText::AlreadyTakenUp);
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("bs3 = '挂账'")), 1);
}

// Two tills take up the same held sale at once, each on its own connection: one gets it, the other is told.
TEST_P(HeldSalesTest, TwoTillsTakingUpOneSale)
{
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        sale(QStringLiteral("00000015"), 5, QStringLiteral("00003"), 3, CounterText::Held);
        std::latch start(2);
        ResultOf<TCounterSaleShown> taken[2] = {Result::failure({}), Result::failure({})};
        QThread* tills[2];
        for (int i = 0; i < 2; ++i)
            tills[i] = QThread::create([&, i] {
                start.arrive_and_wait();
                taken[i] = TakeUpHeldSale(QStringLiteral("00000015"));
            });
        for (QThread* till : tills)
            till->start();
        for (QThread* till : tills) {
            ASSERT_TRUE(till->wait(30000));
            delete till;
        }
        EXPECT_NE(taken[0].ok(), taken[1].ok())
            << taken[0].message().toStdString() << taken[1].message().toStdString();
        for (const auto& result : taken) {
            if (!result.ok()) {
                EXPECT_EQ(result.message(), HeldSaleText::AlreadyTakenUp);
            }
        }
        EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("bs3 = '挂账'")), 0);
    }
}

// The dialog refuses to take up while the current sale has a line, and closes; nothing is taken up.
TEST_P(HeldSalesTest, TheDialogWaitsForAnEmptyCurrentSale)
{
    sale(QStringLiteral("00000015"), 5, QStringLiteral("00003"), 1, CounterText::Held);
    sale(QStringLiteral("00000016"), 6, QStringLiteral("00004"), 1, QString());
    TQuery current(QStringLiteral("select * from xsmx where Checkout = 0 and OddNumbers = ?"),
                   {QStringLiteral("00000016")});
    ASSERT_TRUE(current.open().ok());

    Tkcgzfom dialog;
    dialog.FqkcmxForKcgzfom = &current;
    ScriptedResponder responder;
    responder.expectModal(QStringLiteral("kcgzfom"), [](TForm& form) {
        auto& held = static_cast<Tkcgzfom&>(form);
        EXPECT_EQ(held.DBGridEh1->rowCount(), 1);
        EXPECT_EQ(held.DBGridEh1->item(0, 0)->text(), QStringLiteral("00000015"));
        held.btg->click();
        return int(mrOk);
    });
    responder.expect(Kind::Information, HeldSaleText::SaleNotEnded);
    dialog.ShowModal();
    EXPECT_EQ(count(QStringLiteral("xsmx"), QStringLiteral("bs3 = '挂账'")), 1);
}

PELLAGO_ON_BOTH_ENGINES(HeldSalesTest);

} // namespace
