// The send-out of a counter sale of 30 lines (no kitchen tickets, no delivery ticket) on both engines, beside
// the storage floor of the same writes: the lines stamped, the sc row, the stock of every dish and the
// delivery mark, raw through Qt SQL in one transaction. And the delivery list over 500 unpaid deliveries of
// three lines each (target: under 20 ms on SQLite). PostgreSQL runs when PELLAGO_TEST_PG_* name a server.
#include "BenchBill.h"
#include "BenchEngines.h"
#include "DbConnection.h"
#include "DeliveryRecords.h"
#include "DeliverySendOut.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QSqlQuery>

namespace {

// Times two separate things: sending out one prepared counter sale, next to a raw transaction with
// the same kind of writes, and listing many deliveries. The first two benchmarks share Shop, which
// inserts the sale once; its reset() undoes a round's marks while the clock is stopped, so the
// same lines are sent out again and again. The list benchmark fills its own database and needs no
// reset, because it only reads.
const int Lines = 30;
const int Deliveries = 500;
// Ties the pieces together: the lines are inserted under this number, and the send-out request and
// the floor's updates find them by it.
const QString Bill = QStringLiteral("00000011");

struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        UseBenchBill();
        // Set explicitly, so the run does not depend on values these globals held before.
        GintIsKitchenPrint = 0;
        GintReceiptNumber = 0;
        GintIsWarehouses = 0;
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        for (int n = 0; n < Lines; ++n) {
            const TDishRow dish = BenchDish(n);
            // The starting stock of 100 must match the value reset() writes back.
            if (!InsertRecord(
                    QStringLiteral("sp"),
                    {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Stock")},
                    {dish.ProductNo, dish.ProductName, 100}))
                return false;
            // Each line sells 2 of its dish, the amount the floor takes from stock.
            TDeskAccountData line = NewDishLine(dish, 2, QStringLiteral("正常"));
            line.strOddNumbers = Bill;
            line.intWaterNo = 1;
            line.strRemarks = QStringLiteral("快餐外卖");
            // The floor's first update filters on the machine number as well as the bill; lines
            // without it would be missed.
            line.strMachineNo = GstrMachineNo;
            line.strbz9 = QStringLiteral("00001");
            auto key = AppendDeskAccountLine(line);
            if (!key)
                return false;
        }
        return guard.value().commit().ok();
    }

    // The sale open again on the counter.
    bool reset()
    {
        return ExecSql(QStringLiteral("delete from sc")) &&
               ExecSql(QStringLiteral(
                   "update xsmx set bs3 = '', GuestInfo = '', ServicerNo = '', ServicerName = ''")) &&
               ExecSql(QStringLiteral("update sp set Stock = 100"));
    }

    // The floor repeats these values as literals, so a change here needs the same change there to
    // keep the two rows alike.
    TCounterSendOut sale() const
    {
        TCounterSendOut s;
        s.oddNumbers = Bill;
        s.customer = QStringLiteral("李四");
        s.tel = QStringLiteral("0571-88886666");
        s.mobile = QStringLiteral("13800000000");
        s.address = QStringLiteral("人民路88号");
        s.courierNo = QStringLiteral("0201");
        s.courierName = QStringLiteral("小刘");
        s.shownMoney = QStringLiteral("1000");
        s.shownPaidIn = QStringLiteral("1000");
        return s;
    }

    FreshShopDb db;
    bool ok = false;
};

void sendOutCounterSale(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    // Built once before the loop; it can serve every round because reset() puts the sale back.
    const TCounterSendOut sale = shop.sale();
    for (auto _ : state) {
        auto done = SendOutCounterSale(sale);
        if (!done) {
            state.SkipWithError(done.message().toUtf8().constData());
            break;
        }
        // The clock stops only after the send-out has returned, so its whole cost is counted and
        // the clean-up is not.
        state.PauseTiming();
        if (!shop.reset())
            state.SkipWithError("reset failed");
        state.ResumeTiming();
    }
    state.counters["lines"] = Lines;
    LabelEngine(state);
}

// The send-out's writes as plain statements.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    QSqlDatabase db = DbConnection::forThisThread();
    // The order matters: the 14 values bound to the insert below follow it one by one. A column
    // added here needs a value at the same place there.
    const QStringList columns = {
        QStringLiteral("DateTime"),    QStringLiteral("OddNumbers"),  QStringLiteral("MachineNo"),
        QStringLiteral("Money"),       QStringLiteral("PaidIn"),      QStringLiteral("PaymentStatus"),
        QStringLiteral("CashierNo"),   QStringLiteral("CashierName"), QStringLiteral("ServiceNo"),
        QStringLiteral("ServiceName"), QStringLiteral("Customer"),    QStringLiteral("Tel"),
        QStringLiteral("phone"),       QStringLiteral("Address")};
    // The placeholders are counted from the column list, so the statement itself cannot disagree
    // with it.
    const QString insert = QStringLiteral("insert into sc (") + columns.join(u',') +
                           QStringLiteral(") values (") + SqlPlaceholders(columns.size()) + u')';
    const QString now = QStringLiteral("2024-05-01 12:00:00");
    for (auto _ : state) {
        // A round runs 33 statements in this transaction: the stamp, the sc row, 30 stock updates
        // and the mark.
        if (!db.transaction()) {
            state.SkipWithError("no transaction");
            break;
        }
        QSqlQuery stamp(db);
        // One statement stamps all 30 lines, since they share the bill and the machine.
        stamp.prepare(
            QStringLiteral("update xsmx set GuestInfo = ?, ServicerNo = ?, ServicerName = ?, StartTime = ? "
                           "where OddNumbers = ? and MachineNo = ?"));
        bool ok = ExecBound(stamp, {QStringLiteral("李四"), QStringLiteral("0201"), QStringLiteral("小刘"),
                                    now, Bill, GstrMachineNo});
        QSqlQuery record(db);
        record.prepare(insert);
        // Because of the ok in front, nothing more is sent to the database once a statement has
        // failed.
        ok = ok && ExecBound(record,
                             {now, Bill, GstrMachineNo, QStringLiteral("1000"), QStringLiteral("1000"),
                              QStringLiteral("未收"), GstrCashierNo, GstrCashierName, QStringLiteral("0201"),
                              QStringLiteral("小刘"), QStringLiteral("李四"), QStringLiteral("0571-88886666"),
                              QStringLiteral("13800000000"), QStringLiteral("人民路88号")});
        QSqlQuery stock(db);
        stock.prepare(QStringLiteral("update sp set Stock = Stock - ? where ProductNo = ?"));
        // The same dish numbers as in fill(), with one prepared statement bound 30 times. Each
        // stock goes from 100 to 98.
        for (int n = 0; n < Lines; ++n)
            ok = ok && ExecBound(stock, {2.0, BenchDish(n).ProductNo});
        QSqlQuery mark(db);
        // A second update of the same 30 lines, limited to unsettled ones; they all qualify, as
        // nothing in this loop settles them.
        mark.prepare(QStringLiteral("update xsmx set bs3 = ? where OddNumbers = ? and Checkout = 0"));
        ok = ok && ExecBound(mark, {QStringLiteral("送餐"), Bill});
        // A failed statement skips the commit, and either failure is rolled back before the loop
        // is left.
        if (!ok || !db.commit()) {
            db.rollback();
            state.SkipWithError("floor statement failed");
            break;
        }
        state.PauseTiming();
        if (!shop.reset())
            state.SkipWithError("reset failed");
        state.ResumeTiming();
    }
    LabelEngine(state);
}

void deliveryList(benchmark::State& state, DbEngine engine)
{
    // Opened directly instead of through Shop, whose 30-line sale would be an extra bill in the
    // table.
    FreshShopDb db;
    if (!db.open(engine).ok()) {
        state.SkipWithError("engine not available");
        return;
    }
    UseBenchBill();
    QList<SqlParams> rows;
    // Three lines for each delivery make 1500 rows. Delivery d starts d minutes after 08:00, so
    // the last one, at 499, starts at 16:19 and stays within the day. Its bz9 is d + 1 padded to
    // five digits: 41 gives "00042".
    for (int d = 0; d < Deliveries; ++d)
        for (int n = 0; n < 3; ++n)
            rows.append(SqlParams{QString(QStringLiteral("0000001") + QString::number(d + 1)), d + 1,
                                  QString(QStringLiteral("2024-05-01 ") +
                                          QTime(8, 0).addSecs(d * 60).toString(QStringLiteral("hh:mm:ss"))),
                                  BenchDish(n).ProductName, 2.0, QStringLiteral("25"), QStringLiteral("25"),
                                  GstrMachineNo, QStringLiteral("送餐"), 0,
                                  QStringLiteral("李四 13800000000"), QStringLiteral("小刘"),
                                  QStringLiteral("%1").arg(d + 1, 5, 10, QLatin1Char('0'))});
    // Settled sales of the day beside them, which the list leaves out.
    for (int s = 0; s < Deliveries * 3; ++s)
        rows.append(SqlParams{QString(QStringLiteral("0000001S") + QString::number(s)), s,
                              QStringLiteral("2024-05-01 09:00:00"), BenchDish(0).ProductName, 1.0,
                              QStringLiteral("10"), QStringLiteral("10"), GstrMachineNo, QString(), 1,
                              QString(), QString(), QStringLiteral("00001")});
    // The column order must follow the 13 values of both row groups above. All 3000 rows go in
    // through one call.
    if (!InsertRecords(QStringLiteral("xsmx"),
                       {QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"), QStringLiteral("StartTime"),
                        QStringLiteral("ProductName"), QStringLiteral("Number"), QStringLiteral("Money"),
                        QStringLiteral("PaidIn"), QStringLiteral("MachineNo"), QStringLiteral("bs3"),
                        QStringLiteral("Checkout"), QStringLiteral("GuestInfo"),
                        QStringLiteral("ServicerName"), QStringLiteral("bz9")},
                       rows)) {
        state.SkipWithError("fill failed");
        return;
    }
    // Kept outside the loop, so each round opens the list again on the same query object.
    TQuery list;
    for (auto _ : state) {
        OpenDeliveryList(list, GstrMachineNo);
        // The list must hold one record for each delivery. A count of 1500 would mean one for each
        // delivery line, and 2000 would mean that the settled sales had slipped in.
        if (list.recordCount() != Deliveries) {
            state.SkipWithError("wrong list");
            break;
        }
    }
    state.counters["deliveries"] = Deliveries;
    LabelEngine(state);
}

PELLAGO_BENCH_ON_BOTH_ENGINES(sendOutCounterSale);
PELLAGO_FLOOR_ON_BOTH_ENGINES(sendOutCounterSale);
PELLAGO_BENCH_ON_BOTH_ENGINES(deliveryList);

} // namespace
