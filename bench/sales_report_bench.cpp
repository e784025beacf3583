// The four sales reports over 30 days of 100 settled bills of 10 lines (30,000 lines, 4,500 payments, card
// log rows and ten open bills), for all cashiers: the statements that build each report's data, and the
// statements with the layout on the 80 mm template. Reads only: no storage floor. PostgreSQL runs when
// PELLAGO_TEST_PG_* name a server (scripts/test.sh --bench starts one).
#include "Clock.h"
#include "FreshShopDb.h"
#include "GlobalVal.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "SalesReports.h"
#include "untDataBase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// Fills a shop database with a month of made-up sales and times SalesReportData over it, with or
// without RenderReport on the result. shopFor() keeps one Shop alive and rebuilds it only when the
// engine changes; salesReport() takes its request and template from that shop and runs the loop.
// Shop also points the globals GstrAppDir and GstrMachineNo at its own folder and machine, so it
// must exist before a template path is built. The macro at the end registers each report twice per
// engine.
const int Days = 30;
const int BillsPerDay = 100;
const int LinesPerBill = 10;
// With 30 days the sales run from 2024-04-01 to 2024-04-30; request() derives its period from the
// same constants.
const QDate FirstDay(2024, 4, 1);
const QString ReportDir = QStringLiteral(PELLAGO_REPORT_DIR);

struct Shop
{
    explicit Shop(DbEngine engine) : engine(engine)
    {
        // The order matters: fill() needs the open database, and the first step that fails ends
        // the chain and leaves ok false.
        ok = db.open(engine).ok() && programFolder() && fill();
    }

    // Builds a program folder with a report subfolder in the temporary directory. GstrAppDir ends
    // in a slash because paths are appended to it directly.
    bool programFolder()
    {
        if (!dir.isValid() || !QDir(dir.path()).mkpath(QStringLiteral("report")))
            return false;
        GstrAppDir = dir.path() + u'/';
        // These names have to cover SalesReportBase(kind) + "80" for each kind registered below,
        // or loading the template fails and the benchmark is skipped. QFile::copy does not
        // overwrite, which is no matter in a new folder.
        for (const char* base : {"kccwbb80", "kcdpbb80", "kcflbb80", "zzflbb80"}) {
            const QString file = QString::fromLatin1(base) + QStringLiteral(".fr3");
            if (!QFile::copy(ReportDir + u'/' + file, GstrAppDir + QStringLiteral("report/") + file))
                return false;
        }
        return true;
    }

    // Writes all rows in one transaction, which spares a commit per statement. Each early return
    // leaves before the commit, and the shop then counts as not filled.
    bool fill()
    {
        // Set before the card rows are built, since they store it; request() asks for the same
        // machine 01.
        GstrMachineNo = QStringLiteral("01");
        auto guard = TransactionGuard::begin();
        if (!guard)
            return false;
        const QStringList classes{QStringLiteral("热菜"), QStringLiteral("凉菜"), QStringLiteral("汤类"),
                                  QStringLiteral("主食"), QStringLiteral("酒水")};
        for (int c = 0; c < classes.size(); ++c)
            if (!InsertRecord(QStringLiteral("dl"),
                              {QStringLiteral("SerialNumber"), QStringLiteral("LargeClass")},
                              {QStringLiteral("0%1").arg(c + 1), classes[c]}))
                return false;
        // Desks 0001 to 0020: the first 12 in the hall, the other 8 in private rooms. The first 10
        // carry Flag 1, and their numbers OPEN0 to OPEN9 are those of the open lines added further
        // down.
        QList<SqlParams> desks;
        for (int d = 0; d < 20; ++d)
            desks.append({QStringLiteral("%1").arg(d + 1, 4, 10, QLatin1Char('0')),
                          QStringLiteral("桌%1").arg(d + 1),
                          d < 12 ? QStringLiteral("大厅") : QStringLiteral("包厢"), d < 10 ? 1 : 0,
                          QStringLiteral("OPEN%1").arg(d)});
        if (!InsertRecords(QStringLiteral("zzgl"),
                           {QStringLiteral("SerialNumber"), QStringLiteral("DeskName"),
                            QStringLiteral("Class"), QStringLiteral("Flag"), QStringLiteral("OddNumbers")},
                           desks))
            return false;

        QList<SqlParams> lines, payments, cards;
        for (int day = 0; day < Days; ++day) {
            const QString date = FirstDay.addDays(day).toString(QStringLiteral("yyyy-MM-dd"));
            for (int b = 0; b < BillsPerDay; ++b) {
                // The date and a three-digit counter keep bill numbers unique: bill 7 of the first
                // day is 2024-04-01007.
                const QString bill = QStringLiteral("%1%2").arg(date).arg(b, 3, 10, QLatin1Char('0'));
                // Bills go round the 20 desks, five a day for each; bill 23 falls on desk 0004.
                const QString desk = QStringLiteral("%1").arg(b % 20 + 1, 4, 10, QLatin1Char('0'));
                // Ten bills an hour from 10 to 19 o'clock, so none passes midnight: bill 75 is
                // settled at 17:15:00.
                const QString time = date + QStringLiteral(" %1:%2:00")
                                                .arg(10 + b / 10, 2, 10, QLatin1Char('0'))
                                                .arg(b % 60, 2, 10, QLatin1Char('0'));
                // Number and name switch on the same test, so they stay a pair: odd bills belong
                // to 001, even ones to 002.
                const QString cashierNo = b % 2 ? QStringLiteral("001") : QStringLiteral("002");
                const QString cashierName = b % 2 ? QStringLiteral("张三") : QStringLiteral("李四");
                for (int l = 0; l < LinesPerBill; ++l) {
                    const int dish = (b * 7 + l * 3) % 50;
                    // One gift in each bill whose counter ends in 0 and one return in each ending
                    // in 1: 10 of both a day, 300 of both in the month.
                    const QString flag = l == 9 && b % 10 == 0   ? QStringLiteral("赠送")
                                         : l == 8 && b % 10 == 1 ? QStringLiteral("退菜")
                                                                 : QStringLiteral("点菜");
                    const bool back = flag == QLatin1String("退菜");
                    // An ordinary line is 2 portions for 36 with 1.5 off, so 34.5 paid; a gift
                    // keeps the 36 but has 0 paid; a return is -1 portion and -18. The cells
                    // follow the column list of the xsmx insert below, so both must change
                    // together.
                    lines.append({bill, desk, QStringLiteral("P%1").arg(dish),
                                  QStringLiteral("菜品%1").arg(dish), classes[dish % classes.size()],
                                  back ? -1 : 2, back ? QStringLiteral("-18") : QStringLiteral("36"),
                                  flag == QLatin1String("赠送") ? QStringLiteral("0")
                                  : back                        ? QStringLiteral("-18")
                                                                : QStringLiteral("34.5"),
                                  QStringLiteral("1.5"), QStringLiteral("0"), flag, cashierNo, cashierName,
                                  time, 4, 1});
                }
                payments.append({bill, desk, QStringLiteral("现金"), QStringLiteral("200"), time, 1,
                                 cashierNo, cashierName});
                // Even bills get a second payment method: 100 cash rows and 50 of these a day.
                if (b % 2 == 0)
                    payments.append({bill, desk, QStringLiteral("微信"), QStringLiteral("100.5"), time, 1,
                                     cashierNo, cashierName});
                // czjl keeps date and time in separate columns; mid(11) cuts the time out of the
                // full text, 10:00:00 from 2024-04-01 10:00:00. The same ten card numbers, 8000 to
                // 8090, return every day.
                if (b % 10 == 0)
                    cards.append({QStringLiteral("8%1").arg(b, 3, 10, QLatin1Char('0')),
                                  QStringLiteral("充值"), QStringLiteral("100"), date, time.mid(11),
                                  cashierName, GstrMachineNo});
            }
        }
        // One unsettled line for each of the ten desks with Flag 1: Checkout is 0 and the checkout
        // time is empty. Dish 1 keeps class index 1, as in the settled lines.
        for (int d = 0; d < 10; ++d)
            lines.append({QStringLiteral("OPEN%1").arg(d),
                          QStringLiteral("%1").arg(d + 1, 4, 10, QLatin1Char('0')), QStringLiteral("P1"),
                          QStringLiteral("菜品1"), classes[1], 1, QStringLiteral("36"), QStringLiteral("36"),
                          QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("点菜"),
                          QStringLiteral("001"), QStringLiteral("张三"), QString(), 2, 0});
        // The && chain stops at the first insert that fails, and the commit below is then not
        // reached.
        const bool written =
            InsertRecords(
                QStringLiteral("xsmx"),
                {QStringLiteral("OddNumbers"), QStringLiteral("SerialNumber"), QStringLiteral("ProductNo"),
                 QStringLiteral("ProductName"), QStringLiteral("LargeClass"), QStringLiteral("Number"),
                 QStringLiteral("Money"), QStringLiteral("PaidIn"), QStringLiteral("DiscountMoney"),
                 QStringLiteral("DiscountYHMoney"), QStringLiteral("Flag"), QStringLiteral("CashierNo"),
                 QStringLiteral("CashierName"), QStringLiteral("CheckoutTime"), QStringLiteral("GuestNumber"),
                 QStringLiteral("Checkout")},
                lines) &&
            InsertRecords(QStringLiteral("fkd"),
                          {QStringLiteral("OddNumbers"), QStringLiteral("DeskNo"),
                           QStringLiteral("PaymentMethod"), QStringLiteral("PaymentMoney"),
                           QStringLiteral("PaymentTime"), QStringLiteral("Checkout"),
                           QStringLiteral("CashierNo"), QStringLiteral("CashierName")},
                          payments) &&
            InsertRecords(QStringLiteral("czjl"),
                          {QStringLiteral("SerialNumber"), QStringLiteral("Operate"),
                           QStringLiteral("DepositMoney"), QStringLiteral("DateTime"), QStringLiteral("Time"),
                           QStringLiteral("Operator"), QStringLiteral("MachineNo")},
                          cards) &&
            InsertRecord(QStringLiteral("sjtw"), {QStringLiteral("UserName")}, {QStringLiteral("湘味小馆")});
        return written && guard.value().commit().ok();
    }

    SalesReportRequest request() const
    {
        SalesReportRequest r;
        r.kind = QStringLiteral("qb");
        r.startTime = FirstDay.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00");
        // Days - 1 because the last day is included up to 23:59:59: 29 days after April 1 is April
        // 30.
        r.endTime =
            FirstDay.addDays(Days - 1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
        // Date and time are given apart, in the form in which fill() stores the card rows.
        r.cardPeriod = {FirstDay.toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("00:00:00"),
                        FirstDay.addDays(Days - 1).toString(QStringLiteral("yyyy-MM-dd")),
                        QStringLiteral("23:59:59")};
        r.dishClass.clear();
        r.dishDeskClass.clear();
        r.dishDeskName = QStringLiteral("全部桌帐");
        r.deskClass.clear();
        r.deskClassName = QStringLiteral("全部桌帐");
        // A cashier and a machine that fill() really uses, so the request names values present in
        // the data.
        r.cashierNo = QStringLiteral("001");
        r.cashierName = QStringLiteral("张三");
        r.machineNo = QStringLiteral("01");
        r.accurate = 0;
        r.calculationMethod = 0;
        return r;
    }

    // Kept so that shopFor() can tell whether the living shop fits the engine asked for.
    DbEngine engine;
    FreshShopDb db;
    // Has to live as long as GstrAppDir is used, because its destructor deletes the folder with
    // the templates.
    QTemporaryDir dir;
    bool ok = false;
};

// One shop at a time holds the main connection; the benchmarks of one engine run one after the other.
Shop* shopFor(benchmark::State& state, DbEngine engine)
{
    // Static, so the costly fill is shared by the benchmarks of an engine. A shop that failed is
    // kept too: later benchmarks of that engine are skipped at once instead of trying again.
    static std::unique_ptr<Shop> shop;
    if (!shop || shop->engine != engine) {
        // The old shop must go first. Assigning alone would construct the new one while the old
        // one still held the connection.
        shop.reset();
        shop = std::make_unique<Shop>(engine);
    }
    if (!shop->ok) {
        state.SkipWithError("the shop database could not be filled (no PostgreSQL test server?)");
        return nullptr;
    }
    // The static pointer keeps ownership; the caller's pointer is valid until a call for another
    // engine.
    return shop.get();
}

void salesReport(benchmark::State& state, DbEngine engine, SalesReportKind kind, bool layout)
{
    Shop* shop = shopFor(state, engine);
    if (!shop)
        return;
    const SalesReportRequest request = shop->request();
    // Loaded once, outside the timing, and also when only the statements are measured, so a
    // missing template skips both variants.
    auto report = ReportTemplate::load(GstrAppDir + QStringLiteral("report/") + SalesReportBase(kind) +
                                       QStringLiteral("80.fr3"));
    if (!report) {
        state.SkipWithError(report.message().toStdString().c_str());
        return;
    }
    // The morning after the last day of sales, fixed so that each run lays out the same page.
    const QDateTime now(QDate(2024, 5, 1), QTime(8, 0));
    for (auto _ : state) {
        // The data is queried anew in each iteration, also with layout, so the difference between
        // the two variants is the cost of the layout.
        auto data = SalesReportData(kind, request);
        if (!data) {
            state.SkipWithError(data.message().toStdString().c_str());
            return;
        }
        if (layout) {
            auto page = RenderReport(report.value(), data.value(), now);
            if (!page) {
                state.SkipWithError(page.message().toStdString().c_str());
                return;
            }
            // Reading a size costs next to nothing and makes the result count as used.
            benchmark::DoNotOptimize(page.value().items.size());
        }
        benchmark::DoNotOptimize(data.value().names().size());
    }
}

} // namespace

// The engine argument serves both as enum value and as part of the name, as in
// cash_statements_SQLite. MeasureProcessCPUTime counts the CPU time of all threads of this
// process; work done in a PostgreSQL server appears only in the wall time. The last call has no
// semicolon, since the line using the macro supplies it.
#define PELLAGO_SALES_REPORT(name, engine, kind)                                                             \
    BENCHMARK_CAPTURE(salesReport, name##_statements_##engine, DbEngine::engine, SalesReportKind::kind,      \
                      false)                                                                                 \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime();                                                                           \
    BENCHMARK_CAPTURE(salesReport, name##_withLayout_##engine, DbEngine::engine, SalesReportKind::kind,      \
                      true)                                                                                  \
        ->Unit(benchmark::kMillisecond)                                                                      \
        ->MeasureProcessCPUTime()

// Grouped by engine on purpose of shopFor(): in this order the database is filled once per engine,
// while alternating engines would refill it at each change.
PELLAGO_SALES_REPORT(cash, SQLite, Cash);
PELLAGO_SALES_REPORT(dish, SQLite, Dish);
// The keyword class is allowed as a name here because the macro only pastes it into a longer one,
// class_statements_SQLite.
PELLAGO_SALES_REPORT(class, SQLite, Class);
PELLAGO_SALES_REPORT(tableClass, SQLite, DeskClass);
PELLAGO_SALES_REPORT(cash, PostgreSQL, Cash);
PELLAGO_SALES_REPORT(dish, PostgreSQL, Dish);
PELLAGO_SALES_REPORT(class, PostgreSQL, Class);
PELLAGO_SALES_REPORT(tableClass, PostgreSQL, DeskClass);
