// The settlement of a counter sale of 30 lines paid by two methods (WeChat entered, the rest typed in cash),
// on both engines, beside the storage floor of the same writes: the statements the settlement runs, raw
// through Qt SQL in one transaction, without its reads and checks. PostgreSQL runs when PELLAGO_TEST_PG_*
// name a server (scripts/test.sh --bench starts one, without fsync: see StorageFloor.h).
#include "BenchBill.h"
#include "BenchEngines.h"
#include "CheckOutTotals.h"
#include "DbConnection.h"
#include "DineInSettlement.h"
#include "FkdData.h"
#include "FreshShopDb.h"
#include "StorageFloor.h"
#include "untDataBase.h"

#include <QSqlQuery>

namespace {

const int Lines = 30;
const QString Sale = QStringLiteral("000000112");

struct Counter
{
    explicit Counter(DbEngine engine) { ok = db.open(engine).ok() && fill(); }

    bool fill()
    {
        UseBenchBill();
        GstrOddNumbers = Sale;
        GstrSerialNumber.clear();
        GstrDeskName.clear();
        GintAccurate = 0;
        GintIsKitchenPrint = 0; // the kitchen tickets have their own benchmark
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        for (int n = 0; n < Lines; ++n) {
            const TDishRow dish = BenchDish(n);
            if (!InsertRecord(
                    QStringLiteral("sp"),
                    {QStringLiteral("ProductNo"), QStringLiteral("ProductName"), QStringLiteral("Stock")},
                    {dish.ProductNo, dish.ProductName, 100}))
                return false;
            TDeskAccountData line = NewDishLine(dish, 2, QStringLiteral("正常"));
            line.strRemarks = QStringLiteral("快餐外卖");
            auto key = AppendDeskAccountLine(line);
            if (!key)
                return false;
            lines.append({key.value(), dish.ProductNo});
        }
        if (!guard.value().commit())
            return false;
        auto sums = OpenLineSums(CounterBill(Sale));
        if (!sums)
            return false;
        cash = sums.value().Due - Currency::fromYuan(1000);
        return reset();
    }

    // The sale open again with its two entered payments.
    bool reset()
    {
        if (!ExecSql(QStringLiteral("delete from fkd")) ||
            !ExecSql(QStringLiteral(
                "update xsmx set Checkout = 0, IsOrder = 0, MethodPayment = '', GuestInfo = ''")))
            return false;
        for (const auto& [method, amount] : {std::pair{QStringLiteral("微信"), Currency::fromYuan(1000)},
                                             std::pair{QStringLiteral("现金"), cash}}) {
            TfkdData row;
            row.strOddNumbers = Sale;
            row.strPaymentMethod = method;
            row.douPaymentMoney = amount;
            if (!AppendFkdRow(row))
                return false;
        }
        return true;
    }

    TSettlementRequest request() const
    {
        TSettlementRequest r;
        r.counter.oddNumbers = Sale;
        r.method = QStringLiteral("现金");
        r.printTicket = false; // the bill ticket has its own benchmark
        r.confirm = [] { return true; };
        return r;
    }

    FreshShopDb db;
    QList<std::pair<qint64, QString>> lines;
    Currency cash;
    bool ok = false;
};

void settleCounter(benchmark::State& state, DbEngine engine)
{
    Counter shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    const TSettlementRequest request = shop.request();
    for (auto _ : state) {
        auto settled = SettleCounterSale(request);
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

// The settlement's writes as plain statements: the payments settled, per line the stock, the sale's lines
// settled.
void storageFloor(benchmark::State& state, DbEngine engine)
{
    Counter shop(engine);
    if (!shop.ok) {
        state.SkipWithError("engine not available");
        return;
    }
    QSqlDatabase db = DbConnection::forThisThread();
    const QString now = QStringLiteral("2024-03-02 12:30:00");
    for (auto _ : state) {
        if (!db.transaction()) {
            state.SkipWithError("no transaction");
            break;
        }
        QSqlQuery settle(db);
        settle.prepare(QStringLiteral("update fkd set Checkout = 1, PaymentTime = ?, StartTime = ? where "
                                      "OddNumbers = ? and Checkout = 0"));
        bool ok = ExecBound(settle, {now, now, Sale});
        QSqlQuery stock(db);
        stock.prepare(QStringLiteral("update sp set Stock = Stock - ? where ProductNo = ?"));
        for (const auto& [zj, productNo] : shop.lines)
            ok = ok && ExecBound(stock, {2.0, productNo});
        // The sale's lines in one statement, as the settlement marks them.
        QSqlQuery lines(db);
        lines.prepare(
            QStringLiteral("update xsmx set Checkout = 1, IsOrder = 1, StartTime = ?, CheckoutTime = ?, "
                           "MethodPayment = ?, GuestNumber = 1 where OddNumbers = ? and Checkout = 0"));
        ok = ok && ExecBound(lines, {now, now, QStringLiteral("微信;现金;"), Sale});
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

PELLAGO_BENCH_ON_BOTH_ENGINES(settleCounter);
PELLAGO_FLOOR_ON_BOTH_ENGINES(settleCounter);

} // namespace
