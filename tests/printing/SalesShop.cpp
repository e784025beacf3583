/*
 * Fills the database with one small shop whose totals can be worked out by hand. SeedSalesShop
 * writes the dish classes, the tables, three settled bills, one open bill and five card entries
 * through the add helpers, each of which inserts one row into one table. The rows are linked by
 * bill number and table number alone, so these must agree between a bill's lines, its payment and
 * its table. The first insert that fails ends the seeding, and the result is false.
 */
#include "SalesShop.h"

#include "untDataBase.h"

#include <QStringList>
#include <QVariant>

namespace {

// One row of xsmx. It is filled by position and most fields are strings, so two swapped values
// would still compile; keep the order of the fields when adding one.
struct Line
{
    QString odd, desk, productNo, name, largeClass;
    // Negative for a returned dish, as are money and paidIn, so plain sums give the net figures.
    double number;
    QString money, paidIn, discount, off, flag, cashierNo, cashierName, checkoutTime;
    // Every line of a bill repeats the bill's guests: A1 has 4 on each of three lines and the
    // reports expect 4, not 12.
    int guests = 0;
    // 1 for a settled bill, which most lines are; the open bill sets 0.
    int checkout = 1;
};

// The names and values are paired by position, so both lists must change together. The table
// number goes into SerialNumber here, but into DeskNo in fkd.
bool addLine(const Line& l)
{
    return InsertRecord(
        QStringLiteral("xsmx"),
        {QStringLiteral("OddNumbers"), QStringLiteral("SerialNumber"), QStringLiteral("ProductNo"),
         QStringLiteral("ProductName"), QStringLiteral("LargeClass"), QStringLiteral("Number"),
         QStringLiteral("Money"), QStringLiteral("PaidIn"), QStringLiteral("DiscountMoney"),
         QStringLiteral("DiscountYHMoney"), QStringLiteral("Flag"), QStringLiteral("CashierNo"),
         QStringLiteral("CashierName"), QStringLiteral("CheckoutTime"), QStringLiteral("GuestNumber"),
         QStringLiteral("Checkout"), QStringLiteral("MachineNo")},
        {l.odd, l.desk, l.productNo, l.name, l.largeClass, l.number, l.money, l.paidIn, l.discount, l.off,
         l.flag, l.cashierNo, l.cashierName, l.checkoutTime, l.guests, l.checkout, SalesShop::MachineNo});
}

// Payments are stored as settled, so this suits only bills whose lines have checkout 1.
bool addPayment(const QString& odd, const QString& desk, const QString& method, const QString& money,
                const QString& cashierNo, const QString& cashierName, const QString& time)
{
    return InsertRecord(
        QStringLiteral("fkd"),
        {QStringLiteral("OddNumbers"), QStringLiteral("DeskNo"), QStringLiteral("PaymentMethod"),
         QStringLiteral("PaymentMoney"), QStringLiteral("PaymentTime"), QStringLiteral("Checkout"),
         QStringLiteral("CashierNo"), QStringLiteral("CashierName"), QStringLiteral("MachineNo")},
        {odd, desk, method, money, time, 1, cashierNo, cashierName, SalesShop::MachineNo});
}

// The operator is stored by name and not by number, unlike the bills, which carry both. The
// machine is a parameter so that an entry of another desk can be seeded.
bool addCard(const QString& operate, const QString& money, const QString& date, const QString& time,
             const QString& who, const QString& machine)
{
    return InsertRecord(
        QStringLiteral("czjl"),
        {QStringLiteral("SerialNumber"), QStringLiteral("UName"), QStringLiteral("Operate"),
         QStringLiteral("DepositMoney"), QStringLiteral("DateTime"), QStringLiteral("Time"),
         QStringLiteral("Operator"), QStringLiteral("MachineNo")},
        {QStringLiteral("8001"), QStringLiteral("李四"), operate, money, date, time, who, machine});
}

// An occupied table has flag 1 and the number of its open bill; a free one has flag 0 and no bill.
bool addTable(const QString& no, const QString& name, const QString& cls, int flag, const QString& odd)
{
    return InsertRecord(QStringLiteral("zzgl"),
                        {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Class"),
                         QStringLiteral("Flag"), QStringLiteral("OddNumbers")},
                        {no, name, cls, flag, odd});
}

} // namespace

bool SeedSalesShop()
{
    using namespace SalesShop;
    // The apostrophes in a table class and a dish class are deliberate test data: a query that
    // pasted these names into its text would break on them.
    const QString hall = QStringLiteral("大厅"), room = QStringLiteral("包'厢");
    const QString hot = QStringLiteral("热菜"), cold = QStringLiteral("凉'菜"),
                  drinks = QStringLiteral("饮料");
    const QString zhang = QStringLiteral("张三");
    // a0 lies on the evening before the reported day, so only a period that crosses midnight
    // includes it.
    const QString a0 = QStringLiteral("2024-04-30 23:00:00"), a1 = QStringLiteral("2024-05-01 12:30:00"),
                  a2 = QStringLiteral("2024-05-01 18:00:00");
    bool ok = true;
    const auto classes = {std::pair{QStringLiteral("01"), hot}, std::pair{QStringLiteral("02"), cold},
                          std::pair{QStringLiteral("03"), drinks}};
    // Once ok is false, the && skips the remaining inserts, here and in the steps below.
    for (const auto& [serial, name] : classes)
        ok = ok &&
             InsertRecord(QStringLiteral("dl"),
                          {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")}, {serial, name});
    ok = ok && addTable(QStringLiteral("0001"), QStringLiteral("大厅1号"), hall, 0, QString()) &&
         addTable(QStringLiteral("0002"), QStringLiteral("包厢2号"), room, 0, QString()) &&
         addTable(QStringLiteral("0003"), QStringLiteral("大厅3号"), hall, 1, QStringLiteral("B3"));
    const QString cash = QStringLiteral("现金");
    // A0 is one dish for 10 with one guest, paid in cash by the current cashier.
    ok = ok &&
         addLine({QStringLiteral("A0"), QStringLiteral("0001"), QStringLiteral("P01"),
                  QStringLiteral("宫保鸡丁"), hot, 1, QStringLiteral("10"), QStringLiteral("10"),
                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("点菜"), ThisCashierNo,
                  ThisCashierName, a0, 1}) &&
         addPayment(QStringLiteral("A0"), QStringLiteral("0001"), cash, QStringLiteral("10"), ThisCashierNo,
                    ThisCashierName, a0);
    // A1 has a discounted dish, a gift and a return. The dish pays 56 - 4 - 2 = 50, the gift of 12
    // pays 0 and the return takes back 28, so the payment must be 50 + 0 - 28 = 22.
    ok = ok &&
         addLine({QStringLiteral("A1"), QStringLiteral("0001"), QStringLiteral("P01"),
                  QStringLiteral("宫保鸡丁"), hot, 2, QStringLiteral("56"), QStringLiteral("50"),
                  QStringLiteral("4"), QStringLiteral("2"), QStringLiteral("点菜"), ThisCashierNo,
                  ThisCashierName, a1, 4}) &&
         addLine({QStringLiteral("A1"), QStringLiteral("0001"), QStringLiteral("P02"),
                  QStringLiteral("凉拌木耳"), cold, 1, QStringLiteral("12"), QStringLiteral("0"),
                  QStringLiteral("0"), QStringLiteral("12"), QStringLiteral("赠送"), ThisCashierNo,
                  ThisCashierName, a1, 4}) &&
         addLine({QStringLiteral("A1"), QStringLiteral("0001"), QStringLiteral("P01"),
                  QStringLiteral("宫保鸡丁"), hot, -1, QStringLiteral("-28"), QStringLiteral("-28"),
                  QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("退菜"), ThisCashierNo,
                  ThisCashierName, a1, 4}) &&
         addPayment(QStringLiteral("A1"), QStringLiteral("0001"), cash, QStringLiteral("22"), ThisCashierNo,
                    ThisCashierName, a1);
    // A2 differs from A1 in cashier, table class, dish class and payment method, so that each way
    // of narrowing a report separates the two.
    ok = ok &&
         addLine({QStringLiteral("A2"), QStringLiteral("0002"), QStringLiteral("P03"), QStringLiteral("啤酒"),
                  drinks, 3, QStringLiteral("24"), QStringLiteral("24"), QStringLiteral("0"),
                  QStringLiteral("0"), QStringLiteral("点菜"), QStringLiteral("001"), zhang, a2, 2}) &&
         addPayment(QStringLiteral("A2"), QStringLiteral("0002"), QStringLiteral("会员卡"),
                    QStringLiteral("24"), QStringLiteral("001"), zhang, a2);
    // B3 is still open: no checkout time, checkout 0 and no payment. Its number must match the one
    // stored with table 0003.
    ok = ok && addLine({QStringLiteral("B3"), QStringLiteral("0003"), QStringLiteral("P04"),
                        QStringLiteral("米饭"), hot, 10, QStringLiteral("30"), QStringLiteral("30"),
                        QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("点菜"),
                        QStringLiteral("001"), zhang, QString(), 3, 0});
    // For 2024-05-01 this desk has deposits of 100 and 50. The other three entries each test one
    // exclusion: the day before, another desk, and spending in place of a deposit.
    ok = ok &&
         addCard(QStringLiteral("办卡"), QStringLiteral("100"), QStringLiteral("2024-05-01"),
                 QStringLiteral("12:10:00"), ThisCashierName, MachineNo) &&
         addCard(QStringLiteral("充值"), QStringLiteral("50"), QStringLiteral("2024-05-01"),
                 QStringLiteral("19:00:00"), zhang, MachineNo) &&
         addCard(QStringLiteral("充值"), QStringLiteral("20"), QStringLiteral("2024-04-30"),
                 QStringLiteral("23:30:00"), ThisCashierName, MachineNo) &&
         addCard(QStringLiteral("充值"), QStringLiteral("200"), QStringLiteral("2024-05-01"),
                 QStringLiteral("11:00:00"), zhang, QStringLiteral("01")) &&
         addCard(QStringLiteral("消费"), QStringLiteral("-22"), QStringLiteral("2024-05-01"),
                 QStringLiteral("12:30:00"), ThisCashierName, MachineNo);
    return ok;
}
