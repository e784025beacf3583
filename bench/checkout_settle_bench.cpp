// The settlement of a dine-in bill of 30 lines paid by vouchers, WeChat and cash over the due (so a change row as
// well), on both engines, beside the storage floor of the same writes: the statements the settlement runs, raw
// through Qt SQL in one transaction, without its reads and checks. PostgreSQL runs when PELLAGO_TEST_PG_* name a
// server (scripts/test.sh --bench starts one, without fsync: see StorageFloor.h).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "DbConnection.h"
#include "DineInSettlement.h"
#include "FkdData.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QSqlQuery>

namespace {

// Times the settlement of one prepared bill against a hand-written transaction with comparable
// writes. Shop fills the database once, and its reset() brings the bill back to open with two
// payments entered, first at the end of fill() and then after every successful round with the
// clock stopped. Both benchmarks therefore start each round from an open bill, and the time they
// report includes the commit but not the reset.
const int Lines = 30;

struct Shop
{
    explicit Shop(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    // Inserts the dishes and their bill lines in one transaction, and keeps each line's key with
    // its dish number, because the floor addresses lines and stock one by one.
    bool fill()
    {
        UseBenchBill();
        // Copied after UseBenchBill(), so these fields agree with the globals as that call leaves
        // them.
        GSystenInfo.strCashierNo = GstrCashierNo;
        GSystenInfo.strCashierName = GstrCashierName;
        GSystenInfo.strgcode = GstrMachineNo;
        GintAccurate = 0;
        GSystenInfo.int_g_jqd = 0;
        auto guard = TransactionGuard::begin();
        if (!guard || !OccupyBenchDesk(desk))
            return false;
        for (int n = 0; n < Lines; ++n) {
            const TDishRow dish = BenchDish(n);
            if (!InsertRecord(QStringLiteral("sp"),
                              {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Stock")},
                              {dish.ProductNo, dish.ProductName, 100}))
                return false;
            TDeskAccountData line = NewDishLine(dish, 2, QStringLiteral("正常"));
            line.intIsOrder = 1;
            auto key = AppendDeskAccountLine(line);
            if (!key)
                return false;
            lines.append({key.value(), dish.ProductNo});
        }
        // The entered payments are added by reset() after the commit, outside the fill's
        // transaction.
        return guard.value().commit().ok() && reset();
    }

    // The bill open again with its two entered payments.
    bool reset()
    {
        // Clearing the whole table removes the rows a round added as well as the entered ones.
        // Without this, payments would pile up from round to round.
        if (!ExecSql(QStringLiteral("delete from fkd")) ||
            !ExecSql(QStringLiteral("update xsmx set Checkout = 0, MethodPayment = '', GuestInfo = ''")) ||
            !ExecSql(QStringLiteral("update zzgl set Flag = 1")))
            return false;
        // Both pairs deduce to const char* and int, since the literals decay to pointers. The list
        // needs this one common type, whatever the length of the names.
        for (const auto& [method, amount] : {std::pair{"代金券", 100}, std::pair{"微信", 1000}}) {
            TfkdData row;
            row.strDeskNo = desk.strSerialNumber;
            row.strOddNumbers = desk.strOddNumbers;
            row.strPaymentMethod = QString::fromUtf8(method);
            row.douPaymentMoney = Currency::fromYuan(amount);
            if (!AppendFkdRow(row))
                return false;
        }
        return true;
    }

    // The request points at this Shop's desk, so it must not outlive the Shop.
    TSettlementRequest request()
    {
        TSettlementRequest r;
        r.desk = &desk;
        r.method = QStringLiteral("现金");
        // With the 1100 already entered this makes 1700. The floor books a change of 80 against
        // it, leaving 1620.
        r.typedAmount = QStringLiteral("600");
        r.printTicket = false; // the ticket has its own benchmark and transaction
        // Answers yes at once, so that the loop never waits for a person.
        r.confirm = [] { return true; };
        return r;
    }

    FreshShopDb db;
    TLstvData desk;
    QList<std::pair<qint64, QString>> lines;
    bool ok = false;
};

void settleDineIn(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    const TSettlementRequest request = shop.request();
    for (auto _ : state) {
        auto settled = SettleDineInBill(request);
        // Two outcomes end the run: the call failed, or it returned without having settled the
        // bill. Timing the second would measure a settlement that did not happen.
        if (!settled || !settled.value().settled) {
            state.SkipWithError(settled.message().toUtf8().constData());
            break;
        }
        state.PauseTiming();
        if (!shop.reset())
            state.SkipWithError("reset failed");
        state.ResumeTiming();
    }
    state.counters["lines"] = Lines;
    LabelEngine(state);
}

// The settlement's writes as plain statements: the typed payment and the change row, the payments settled, per
// line the stock and the settle columns, the table.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Shop shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    QSqlDatabase db = DbConnection::forThisThread();
    // The column list and the number of placeholders both come from FkdColumns(), so they stay in
    // step with each other.
    const QString insert = QStringLiteral("insert into fkd (") + FkdColumns().join(u',') +
                           QStringLiteral(") values (") + SqlPlaceholders(FkdColumns().size()) +
                           QStringLiteral(") returning zj");
    TfkdData typed;
    typed.strDeskNo = shop.desk.strSerialNumber;
    typed.strOddNumbers = shop.desk.strOddNumbers;
    typed.strPaymentMethod = QStringLiteral("现金");
    typed.douPaymentMoney = Currency::fromYuan(600);
    // The change row is the typed payment with a negative amount and its own flag. The bill's four
    // rows add up to 100 + 1000 + 600 - 80 = 1620.
    TfkdData change = typed;
    change.douPaymentMoney = -Currency::fromYuan(80);
    change.strFlag = QStringLiteral("找零");
    const QString now = QStringLiteral("2024-03-02 12:30:00");
    for (auto _ : state) {
        if (!db.transaction()) {
            state.SkipWithError("no transaction");
            break;
        }
        // The queries are prepared anew in each round, so the floor includes the cost of preparing
        // them. A round runs 64 statements: two inserts, the payments, two for each of 30 lines,
        // and the table.
        QSqlQuery rows(db);
        rows.prepare(insert);
        // From here on each step runs only while ok holds, so the first failure skips the
        // remaining statements and leads to the rollback.
        bool ok = ExecBound(rows, FkdValues(typed)) && ExecBound(rows, FkdValues(change));
        QSqlQuery settle(db);
        // Comes after the inserts, so that the new rows are within its reach along with the two
        // entered before.
        settle.prepare(QStringLiteral("update fkd set Checkout = 1, PaymentTime = ?, StartTime = ? where "
                                      "OddNumbers = ? and Checkout = 0"));
        ok = ok && ExecBound(settle, {now, shop.desk.strStartTime, shop.desk.strOddNumbers});
        QSqlQuery stock(db);
        stock.prepare(QStringLiteral("update sp set Stock = Stock - ? where ProductNo = ?"));
        QSqlQuery line(db);
        // In SQL a null joined to text gives null; COALESCE keeps the appended text when GuestInfo
        // was null.
        line.prepare(QStringLiteral("update xsmx set Checkout = 1, CheckoutTime = ?, MethodPayment = ?, "
                                    "MemberNo = ?, MemberCardCode = ?, GuestInfo = COALESCE(GuestInfo, '') || ?, "
                                    "bz5 = '' where zj = ?"));
        // The 2.0 is the quantity fill() gave each line. The values follow the order of the
        // placeholders, so the key comes last.
        for (const auto& [zj, productNo] : shop.lines)
            ok = ok && ExecBound(stock, {2.0, productNo}) &&
                 ExecBound(line, {now, QStringLiteral("代金券;微信;现金;"), QString(), QString(), QString(), zj});
        QSqlQuery table(db);
        table.prepare(QStringLiteral("update zzgl set Flag = ?, Status = ?, CheckoutTime = ?, CurDiscounted = 1, "
                                     "CurDiscountYHed = 0, Conflict = 0 where SerialNumber = ?"));
        ok = ok && ExecBound(table, {4, QStringLiteral("结账"), now, shop.desk.strSerialNumber});
        // The commit is tried only when all statements succeeded. The rollback covers a failed
        // statement and a failed commit alike, so the transaction is not left open.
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

PELLAGO_BENCH_ON_BOTH_ENGINES(settleDineIn);
PELLAGO_FLOOR_ON_BOTH_ENGINES(settleDineIn);

} // namespace
