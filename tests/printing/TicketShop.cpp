/*
 * Puts a shop's rows into the test database and reads back what the ticket producers queued. Bill
 * lines go to xsmx and printers to dyj and zzdyj; a producer then runs, and tasks() opens its
 * queue dyrw in zj order. The summaries and the kept rows are both read through tasks(), which
 * queries again on each call, so a test sees the queue as it stands at that moment.
 */
#include "TicketShop.h"

#include "Clock.h"
#include "GlobalVal.h"
#include "untDataBase.h"

#include <QFileInfo>

void TicketShopTest::SetUp()
{
    // A skip or fatal failure in the base SetUp merely returns from that function, so it has to be
    // asked for here before going on.
    PrintFixture::SetUp();
    if (IsSkipped() || HasFatalFailure())
        return;
    // Ticket stamps carry milliseconds.
    Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(12, 30, 5, 250)));
}

qint64 TicketShopTest::addLine(const TestLine& l)
{
    // Literals for discounts, guests and printing times sit between the question marks, so a new
    // column must keep its place in the column list, the VALUES list and the bound values alike.
    auto key = InsertReturningKey(
        QStringLiteral(
            "INSERT INTO xsmx (OddNumbers, DeskName, ProductNo, ProductName, Unit, Price, Number, Money, "
            "PaidIn, Flavor, DiscountMoney, DiscountYHMoney, DiscountRate, ServiceMark, LargeClass, "
            "SmallClass, "
            "CashierName, Flag, GuestNumber, Checkout, KitchenPrinting, KitchenPrintingTimes, OrderName, "
            "IsOrder, "
            "bs1, bs2, bf1, StartTime) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 100, ?, ?, ?, ?, ?, 4, ?, "
            "?, 0, "
            "?, ?, ?, ?, ?, ?) RETURNING zj"),
        {l.odd,
         l.desk,
         l.productNo,
         l.name,
         QStringLiteral("份"),
         l.price,
         l.number,
         l.money,
         l.paidIn.isEmpty() ? l.money : l.paidIn,
         l.flavor,
         l.serviceMark,
         l.largeClass,
         l.smallClass,
         QStringLiteral("收银员甲"),
         l.number < 0 ? QStringLiteral("退菜") : QStringLiteral("点菜"),
         l.checkout,
         l.printer,
         QStringLiteral("小王"),
         l.isOrder,
         l.bs1,
         l.bs2,
         l.bf1,
         QStringLiteral("2024-05-01 12:00:00")});
    // EXPECT, because ASSERT cannot be used in a function that returns a value; a failed insert
    // yields key 0.
    EXPECT_TRUE(key.ok()) << key.message().toStdString();
    return key.valueOr(0);
}

void TicketShopTest::addPrinter(const QString& printer, const QString& width)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("dyj"), {QStringLiteral("Printer"), QStringLiteral("width")},
                             {printer, width}));
}

void TicketShopTest::addBillPrinter(const QString& desk, const QString& bill, const QString& printer,
                                    const QString& width)
{
    ASSERT_TRUE(InsertRecord(QStringLiteral("zzdyj"),
                             {QStringLiteral("DeskNo"), QStringLiteral("Bill"), QStringLiteral("Printer"),
                              QStringLiteral("Width")},
                             {desk, bill, printer, width}));
}

std::unique_ptr<TQuery> TicketShopTest::tasks()
{
    auto q = OpenQuery(QStringLiteral("SELECT * FROM dyrw ORDER BY zj"));
    EXPECT_TRUE(q.ok()) << q.message().toStdString();
    // Callers dereference the pointer at once, so a failed query still hands out an object.
    return q.ok() ? std::move(q.value()) : std::make_unique<TQuery>();
}

QStringList TicketShopTest::taskSummaries()
{
    QStringList out;
    for (auto q = tasks(); !q->eof(); q->next()) {
        const QString file = q->fieldString(QStringLiteral("ReportFile"));
        // The program folder is checked here and then cut off, so the summaries can be compared
        // with fixed strings.
        EXPECT_TRUE(file.startsWith(folder.path() + QStringLiteral("report/"))) << file.toStdString();
        out.append(q->fieldString(QStringLiteral("PrintType")) + u'|' + QFileInfo(file).fileName() + u'|' +
                   q->fieldString(QStringLiteral("Printer")));
    }
    return out;
}

QStringList TicketShopTest::kept(int task, int slot, const QString& field)
{
    auto q = tasks();
    // The task is a position in the zj order, not a zj value.
    q->moveTo(task);
    auto statement = PrintStatement::decode(q->fieldString(QStringLiteral("Search") + QString::number(slot)));
    EXPECT_TRUE(statement.ok()) << statement.message().toStdString();
    if (!statement.ok() || !statement.value())
        return {QStringLiteral("<none>")};
    // The rows are kept with the task, not read again at print time.
    EXPECT_TRUE(statement.value()->rows.has_value());
    auto rows = statement.value()->run();
    EXPECT_TRUE(rows.ok());
    QStringList out;
    const int index = rows.value().fieldIndex(field);
    EXPECT_GE(index, 0) << field.toStdString();
    for (int r = 0; r < rows.value().rowCount(); ++r)
        out.append(rows.value().value(r, index).toString());
    return out;
}

QString TicketShopTest::lineField(qint64 zj, const QString& field)
{
    return GetFieldString(QStringLiteral("SELECT * FROM xsmx WHERE zj = ?"), {zj}, field)
        .valueOr(QStringLiteral("?"));
}
