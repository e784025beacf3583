// The anti-checkout's local writes on a settled bill of 30 lines (stock back, table occupied, payments and
// card-log rows gone, lines reopened, one log row, all in one transaction), on both engines, beside the
// storage floor of the same writes as plain statements in one transaction. PostgreSQL runs when
// PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one, without fsync: see StorageFloor.h).
#include "AntiCheckout.h"
#include "BenchEngines.h"
#include "DbConnection.h"
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QSqlQuery>

namespace {

// The amounts below follow from this count: 30 lines paid at 22.5 make 675, which reset splits
// into two payments of 337.5.
const int Lines = 30;
const QString Desk = QStringLiteral("0001");
const QString Bill = QStringLiteral("000112");

// A fresh database with one settled bill, plus the request that reopens it. fill builds all of
// this once, and reset brings the settled state back after each iteration. ok turns true only when
// the database opened and every step of fill succeeded, so a benchmark must check it first.
struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        // Process-wide values; storageFloor writes the cashier's number and name into its log row.
        GstrCashierNo = QStringLiteral("0001");
        GstrCashierName = QStringLiteral("张三");
        GintIsWarehouses = 0;
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        if (!InsertRecord(
                QStringLiteral("zzgl"),
                {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"), QStringLiteral("Flag"),
                 QStringLiteral("Status"), QStringLiteral("OddNumbers"), QStringLiteral("WaterNo")},
                {Desk, QStringLiteral("大厅一号"), DeskState::Settled, QStringLiteral("结账"), Bill, 12}))
            return false;
        QList<SqlParams> lines;
        for (int n = 0; n < Lines; ++n) {
            const QString product = QString::number(1000 + n);
            // Each line has a product of its own, numbered 1000 to 1029, so putting the stock back
            // touches 30 separate rows.
            if (!InsertRecord(QStringLiteral("sp"), {QStringLiteral("ProductNo"), QStringLiteral("Stock")},
                              {product, 100}))
                return false;
            // The values follow the column list given to InsertRecords below. Two portions at 12.5
            // make 25, and the rate of 90 brings the paid amount to 22.5.
            lines.append({Desk, Bill, 12, product, QStringLiteral("宫保鸡丁%1").arg(n),
                          QStringLiteral("12.5"), 2, QStringLiteral("25"), 90, QStringLiteral("22.5"), 1,
                          QStringLiteral("2024-03-02 11:30:00"), QStringLiteral("008"),
                          QStringLiteral("李四"), 4});
        }
        if (!InsertRecords(
                QStringLiteral("xsmx"),
                {QStringLiteral("SerialNumber"), QStringLiteral("OddNumbers"), QStringLiteral("WaterNo"),
                 QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Price"),
                 QStringLiteral("Number"), QStringLiteral("Money"), QStringLiteral("DiscountRate"),
                 QStringLiteral("PaidIn"), QStringLiteral("Checkout"), QStringLiteral("StartTime"),
                 QStringLiteral("ServicerNo"), QStringLiteral("ServicerName"), QStringLiteral("GuestNumber")},
                lines))
            return false;
        // reset runs only after the commit, and it adds the payments and the card-log row that a
        // settled bill has.
        if (!guard.value().commit().ok() || !reset())
            return false;
        // Both are read after reset, while the bill stands as settled. The request built from them
        // is used for every iteration, which works because reset returns the bill to that state.
        auto read = ReadAntiCheckoutBill(Desk, Bill);
        auto totals = SettledBillTotals(Desk, Bill);
        if (!read || !totals)
            return false;
        request.deskName = QStringLiteral("大厅一号");
        request.oddNumbers = Bill;
        request.bill = read.value();
        request.shown = totals.value();
        request.admin = {QStringLiteral("admin"), QStringLiteral("王经理")};
        return true;
    }

    // The bill settled again, with its two payments and a card-log row.
    bool reset()
    {
        // Payments and logs are cleared before they are inserted again, so the outcome is the same
        // after fill, after a reopening or after the floor's statements. Without this the log in
        // qxfjzjl would gain a row with each iteration. The statements need no bill number, since
        // this database holds a single bill.
        if (!ExecSql(QStringLiteral("delete from fkd")) || !ExecSql(QStringLiteral("delete from czjl")) ||
            !ExecSql(QStringLiteral("delete from qxfjzjl")) ||
            !ExecSql(QStringLiteral("update xsmx set Checkout = 1, ReturnPut = '1', PaidIn = 22.5")) ||
            !ExecSql(QStringLiteral("update zzgl set Flag = ?, Status = ?"),
                     {DeskState::Settled, QStringLiteral("结账")}))
            return false;
        // Two payments of 337.5 equal the 675 the lines were paid with. Checkout is 1 because the
        // floor's delete looks only for such rows.
        for (const char* method : {"现金", "微信"})
            if (!InsertRecord(QStringLiteral("fkd"),
                              {QStringLiteral("DeskNo"), QStringLiteral("OddNumbers"),
                               QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"),
                               QStringLiteral("Checkout")},
                              {Desk, Bill, QString::fromUtf8(method), QStringLiteral("337.5"), 1}))
                return false;
        // The operation is one of the two that the floor's last delete matches, so that delete has
        // a row to remove.
        return InsertRecord(QStringLiteral("czjl"), {QStringLiteral("OddNumbers"), QStringLiteral("Operate")},
                            {Bill, QStringLiteral("消费")});
    }

    FreshShopDb db;
    TLstvData desk;
    TAntiCheckoutRequest request;
    bool ok = false;
};

void reopenSettledBill(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    for (auto _ : state) {
        // Set anew each time, so the call does not depend on what the previous iteration left in
        // the record.
        shop.desk.strSerialNumber = Desk;
        if (Result reopened = ReopenSettledBill(shop.desk, shop.request); !reopened) {
            state.SkipWithError(reopened.message().toUtf8().constData());
            break;
        }
        // Settling the bill again is preparation for the next iteration and stays off the clock.
        state.PauseTiming();
        if (!shop.reset())
            state.SkipWithError("reset failed");
        state.ResumeTiming();
    }
    state.counters["lines"] = Lines;
    LabelEngine(state);
}

// The same writes as plain statements: per line the stock, then the table, the payments, the lines, the
// gifts, the log row and the card log.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    QSqlDatabase db = DbConnection::forThisThread();
    for (auto _ : state) {
        if (!db.transaction()) {
            state.SkipWithError("no transaction");
            break;
        }
        // Prepared inside the loop, so preparing the statements counts towards the floor as well.
        QSqlQuery stock(db);
        stock.prepare(QStringLiteral("update sp set Stock = Stock + ? where ProductNo = ?"));
        bool ok = true;
        // 2.0 is the quantity on each line. After a first failure the && chain skips the remaining
        // statements, and the test before the commit rolls everything back. reset leaves sp alone,
        // so Stock climbs by 2 per product with each iteration.
        for (int n = 0; n < Lines; ++n)
            ok = ok && ExecBound(stock, {2.0, QString::number(1000 + n)});
        // The one query object serves the remaining statements in turn. Each prepare replaces the
        // statement before it, whose result ExecBound has already released.
        QSqlQuery q(db);
        q.prepare(QStringLiteral(
            "update zzgl set OddNumbers = ?, Flag = 1, Status = ?, StartTime = ?, ServicerNo = ?, "
            "ServicerName = ?, GuestNumber = ? where SerialNumber = ?"));
        // The start time, the servicer and the four guests are the values fill gave the lines.
        ok = ok && ExecBound(q, {Bill, QStringLiteral("占用"), QStringLiteral("2024-03-02 11:30:00"),
                           QStringLiteral("008"), QStringLiteral("李四"), 4, Desk});
        q.prepare(QStringLiteral("delete from fkd where DeskNo = ? and OddNumbers = ? and Checkout = 1"));
        ok = ok && ExecBound(q, {Desk, Bill});
        // The discount is undone from the line's own columns: PaidIn goes from 22.5 back to the 25
        // held in Money. The condition Checkout = 1 finds the lines again next time only because
        // reset sets it.
        q.prepare(QStringLiteral(
            "update xsmx set ReturnPut = '0', Checkout = 0, CheckoutTime = '', DiscountRate = 100, "
            "DiscountMoney = 0, DiscountYHMoney = 0, AfterDiscountPrice = Price, PaidIn = Money, "
            "MethodPayment = '' where SerialNumber = ? and OddNumbers = ? and Checkout = 1"));
        ok = ok && ExecBound(q, {Desk, Bill});
        // This must follow the update above, which gives every reopened line its full Money as
        // PaidIn, gifts included. None of the names here contains the gift mark, so the statement
        // costs its search and changes no row, which still counts as success.
        q.prepare(QStringLiteral("update xsmx set PaidIn = 0 where SerialNumber = ? and OddNumbers = ? and "
                                 "ProductName like ?"));
        ok = ok && ExecBound(q, {Desk, Bill, QStringLiteral("%(赠)%")});
        q.prepare(QStringLiteral(
            "insert into qxfjzjl (DateTime, Operation, DeskAccountNo, DeskAccountName, OddNumbers, "
            "OrderNumber, OrderMoney, CashierNo, CashierName, OperatorNo, OperatorName, Remarks) "
            "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
        // The order number is 30 lines of 2 portions, 60, and the money is 30 * 22.5 = 675.
        ok = ok && ExecBound(q, {QStringLiteral("2024-03-02 12:30:00"), QStringLiteral("整桌反结账"), Desk,
                           QStringLiteral("大厅一号"), Bill, 60.0, QStringLiteral("675"), GstrCashierNo,
                           GstrCashierName, QStringLiteral("admin"), QStringLiteral("王经理"), QString()});
        q.prepare(QStringLiteral(
            "delete from czjl where OddNumbers = ? and (Operate = '积分抵现' or Operate = '消费')"));
        ok = ok && ExecBound(q, {Bill});
        // The commit is tried only when every statement succeeded. A failure of either kind rolls
        // back, so the connection is not left inside a transaction.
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

PELLAGO_BENCH_ON_BOTH_ENGINES(reopenSettledBill);
// The macro refers to storageFloor by that plain name, so the function above must keep its name
// and its (state, engine) parameters.
PELLAGO_FLOOR_ON_BOTH_ENGINES(reopenSettledBill);

} // namespace
