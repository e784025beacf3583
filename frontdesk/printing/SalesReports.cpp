/*
 * Builds the four sales reports from the database and prints or previews them. PrintSalesReport
 * drives the whole path: SalesReportData runs the queries of one report and fills a ReportData
 * with datasets and variables, the printer's paper width picks the template, and the rendered page
 * goes to the printer or back to the caller as a preview. Queries are put together from Condition
 * pieces in a Statement, which keeps the SQL and its bound values in step. A Reader runs them and
 * remembers the first failure, so a report can issue several reads and check the status once
 * before it uses the figures.
 */
#include "SalesReports.h"

#include "Clock.h"
#include "DirectPrint.h"
#include "PrintTask.h"
#include "PrinterLayer.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <memory>
#include <optional>

namespace {

// A piece of a WHERE clause with the values it binds.
struct Condition
{
    // Either empty or a piece starting with " AND ", so it can follow a WHERE that already has a
    // condition. The params stand in the order of the ? marks in sql.
    QString sql;
    SqlParams params;
};

// Collects SQL text and its values side by side. Values bind by position, so the order of the add
// calls must match the order of the ? marks in the finished text.
class Statement
{
public:
    explicit Statement(QString head) : m_sql(std::move(head)) {}
    Statement& add(const Condition& condition)
    {
        // An empty condition changes nothing, so optional filters can be added without a test. One
        // with empty sql but a value serves a ? already present in the head, and must then be
        // added before other conditions that bind values.
        m_sql += condition.sql;
        m_params += condition.params;
        return *this;
    }
    // For text that brings no values of its own, such as a join or a GROUP BY.
    Statement& add(const QString& sql)
    {
        m_sql += sql;
        return *this;
    }
    const QString& sql() const { return m_sql; }
    const SqlParams& params() const { return m_params; }

private:
    QString m_sql;
    SqlParams m_params;
};

// Both ends are inclusive, so a row stamped exactly at the start or the end time counts.
Condition period(const QString& column, const SalesReportRequest& r)
{
    return {QStringLiteral(" AND ") + column + QStringLiteral(" >= ? AND ") + column +
                QStringLiteral(" <= ?"),
            {r.startTime, r.endTime}};
}

bool currentCashier(const SalesReportRequest& r)
{
    return r.kind == QLatin1String("dq");
}

// The current cashier's rows by number and name for "dq"; every cashier's otherwise.
Condition cashier(const SalesReportRequest& r, const QString& prefix)
{
    if (!currentCashier(r))
        return {};
    return {QStringLiteral(" AND ") + prefix + QStringLiteral("CashierNo = ? AND ") + prefix +
                QStringLiteral("CashierName = ?"),
            {r.cashierNo, r.cashierName}};
}

// An empty value stands for "all" and gives no condition, rather than a search for rows with an
// empty column.
Condition equalTo(const QString& column, const QString& value)
{
    if (value.isEmpty())
        return {};
    return {QStringLiteral(" AND ") + column + QStringLiteral(" = ?"), {value}};
}

// The card log's date and time columns against the period: one day between its two times, or several days
// from the first day's time to the last day's. An empty time is no bound on its day.
Condition cardPeriod(const ReportCardPeriod& p)
{
    // Without dates the times are ignored as well, and the whole log matches.
    if (p.startDate.isEmpty() && p.endDate.isEmpty())
        return {};
    const auto from = [](const QString& time) -> Condition {
        return time.isEmpty() ? Condition{} : Condition{QStringLiteral(" AND Time >= ?"), {time}};
    };
    const auto upTo = [](const QString& time) -> Condition {
        return time.isEmpty() ? Condition{} : Condition{QStringLiteral(" AND Time <= ?"), {time}};
    };
    // A single day needs its own form: the split used for several days joins its first and last
    // day with OR, so on one day a row would pass by meeting either time bound instead of both.
    if (p.startDate == p.endDate) {
        const Condition f = from(p.startTime), u = upTo(p.endTime);
        return {QStringLiteral(" AND DateTime = ?") + f.sql + u.sql,
                SqlParams{p.startDate} + f.params + u.params};
    }
    // Date and time are separate columns, so a time bound may apply only on its own edge day. From
    // Monday 18:00:00 to Wednesday 09:00:00 this takes all of Tuesday, Monday from 18:00:00 and
    // Wednesday up to 09:00:00. The values below follow the ? marks: both dates for the days
    // between, then the first day with its time, then the last day with its time.
    const Condition f = from(p.startTime), u = upTo(p.endTime);
    return {QStringLiteral(" AND ((DateTime > ? AND DateTime < ?) OR (DateTime = ?") + f.sql +
                QStringLiteral(") OR (DateTime = ?") + u.sql + QStringLiteral("))"),
            SqlParams{p.startDate, p.endDate, p.startDate} + f.params + SqlParams{p.endDate} + u.params};
}

// Runs the statements of one report; the first failure stops the rest and is kept.
class Reader
{
public:
    Currency money(const Statement& s, const QString& field) { return money(s, QStringList{field}).value(0); }
    // The fields of the statement's one row; zero for NULL.
    QList<Currency> money(const Statement& s, const QStringList& fields)
    {
        // The list has one entry per requested field whatever happens, so callers may index it
        // even after a failure or an empty result.
        QList<Currency> values(fields.size());
        // A null q means this read or an earlier one failed. The values returned then are no
        // figures at all, which is why callers must look at status() before using them.
        const TQuery* q = open(s);
        for (int i = 0; q && !q->isEmpty() && i < fields.size(); ++i)
            values[i] = q->fieldMoney(fields[i]);
        return values;
    }
    ReportDataset dataset(const Statement& s)
    {
        // After a failure this is an empty dataset, which looks the same as a query without rows
        // until status() is checked.
        const TQuery* q = open(s);
        return q ? ReportDataset::fromQuery(*q) : ReportDataset();
    }
    // The first failure, or success.
    const Result& status() const { return m_failure; }

private:
    const TQuery* open(const Statement& s)
    {
        // Once a read has failed, later ones do not reach the database, so the reason kept is that
        // of the first failure.
        if (!m_failure)
            return nullptr;
        auto q = OpenQuery(s.sql(), s.params());
        if (!q) {
            m_failure = q.result();
            return nullptr;
        }
        // The reader owns the open query, and replacing it here destroys the previous one. The
        // returned pointer therefore holds only until the next call to open.
        m_last = std::move(q.value());
        return m_last.get();
    }

    Result m_failure = Result::success();
    std::unique_ptr<TQuery> m_last;
};

// The number of bills and the sum of their guests, over a dataset of one row per bill.
struct Bills
{
    int count = 0;
    qint64 guests = 0;
};
// Expects the guest number to be grouped per bill already. A bill of five lines for four guests
// must arrive as one row and add 4; its raw lines would add 20.
Bills billsOf(const ReportDataset& perBill)
{
    Bills b;
    b.count = perBill.rowCount();
    const int guest = perBill.fieldIndex(QStringLiteral("GuestNumber"));
    for (int row = 0; row < perBill.rowCount(); ++row)
        b.guests += perBill.value(row, guest).toLongLong();
    return b;
}

// Guards the division: 300 over 4 gives 75, but with a count of 0 the total comes back undivided.
Currency perHead(Currency total, qint64 count)
{
    return count > 0 ? total.dividedBy(count) : total;
}

// Sets the variables that all four reports share. A kind other than the three tested leaves the
// heading empty, and TextVariable still turns that into a valid pair of quotes.
void setCommonVariables(ReportData& data, const SalesReportRequest& r)
{
    QString heading;
    if (r.kind == QLatin1String("dq"))
        heading = QStringLiteral("(当前收款员报表)");
    else if (r.kind == QLatin1String("qb"))
        heading = QStringLiteral("(全部收款员报表)");
    else if (r.kind == QLatin1String("jb"))
        heading = QStringLiteral("(收款员交班报表)");
    data.setVariable(QStringLiteral("bbgs"), TextVariable(heading));
    data.setVariable(QStringLiteral("sky"), TextVariable(r.cashierNo + u'|' + r.cashierName));
    data.setVariable(QStringLiteral("ksrq"), TextVariable(r.startTime));
    data.setVariable(QStringLiteral("jsrq"), TextVariable(r.endTime));
}

// Starts at FROM, so that different SELECT lists can be put in front of it. The cash report's
// unsettled sum and its list of open bills both use it and thus cover the same rows. A line must
// match the table in both its serial number and its bill number.
const QString OpenBillsJoin =
    QStringLiteral(" FROM zzgl, xsmx WHERE zzgl.Flag = 1 AND xsmx.Checkout <> 1 AND "
                   "zzgl.SerialNumber = xsmx.SerialNumber AND "
                   "zzgl.OddNumbers = xsmx.OddNumbers");

// Gathers payments, settled lines, open bills and card movements into one report. Payments come
// from fkd and are dated by PaymentTime, the settled lines come from xsmx and are dated by
// CheckoutTime, so the two periods are built separately although their bounds are equal.
Result cashReport(const SalesReportRequest& r, ReportData& data)
{
    Reader read;
    const Condition c = cashier(r, QString());
    const Condition paid = period(QStringLiteral("PaymentTime"), r);
    const Condition settled = period(QStringLiteral("CheckoutTime"), r);

    const Currency pay = read.money(
        Statement(QStringLiteral("SELECT sum(PaymentMoney) AS PaymentMoney FROM fkd WHERE Checkout = 1"))
            .add(paid)
            .add(c),
        QStringLiteral("PaymentMoney"));
    const Currency gift =
        read.money(Statement(QStringLiteral("SELECT sum(Money) AS gift FROM xsmx WHERE Checkout = 1 "
                                            "AND Flag = '赠送'"))
                       .add(settled)
                       .add(c),
                   QStringLiteral("gift"));
    // Gift lines are excluded here because their value is reported by the gift figure above.
    const Currency discount =
        read.money(Statement(QStringLiteral("SELECT sum(DiscountMoney + DiscountYHMoney) AS "
                                            "discount FROM xsmx WHERE Checkout = 1 AND "
                                            "Flag <> '赠送'"))
                       .add(settled)
                       .add(c),
                   QStringLiteral("discount"));
    // One query yields both the amount and the quantity of the returns, so the two always describe
    // the same lines. Storing the statement by value matters: add returns a reference to the
    // temporary, and this copies it before the temporary ends.
    const Statement returns =
        Statement(QStringLiteral("SELECT sum(PaidIn) AS returned, sum(Number) AS quantity FROM "
                                 "xsmx WHERE Checkout = 1 AND Flag = '退菜'"))
            .add(settled)
            .add(c);
    const QList<Currency> returnFigures =
        read.money(returns, {QStringLiteral("returned"), QStringLiteral("quantity")});
    const Currency returned = returnFigures.value(0);
    const Currency returnedQuantity = returnFigures.value(1);
    const Currency settledTotal =
        read.money(Statement(QStringLiteral("SELECT sum(PaidIn) AS settled FROM xsmx WHERE Checkout = 1"))
                       .add(settled)
                       .add(c),
                   QStringLiteral("settled"));
    // The open bills of occupied tables, whoever serves them and whenever they were opened.
    const Currency open =
        read.money(Statement(QStringLiteral("SELECT sum(xsmx.PaidIn) AS unsettled") + OpenBillsJoin),
                   QStringLiteral("unsettled"));

    // xsmx holds one row per line of a bill, so grouping by bill number and taking
    // max(GuestNumber) makes each bill's guests count once.
    const ReportDataset perBill = read.dataset(
        Statement(
            QStringLiteral("SELECT max(OddNumbers) AS OddNumbers, max(GuestNumber) AS GuestNumber FROM xsmx "
                           "WHERE Checkout = 1"))
            .add(settled)
            .add(c)
            .add(QStringLiteral(" GROUP BY OddNumbers ORDER BY OddNumbers")));
    const ReportDataset methods = read.dataset(
        Statement(QStringLiteral(
                      "SELECT max(PaymentMethod) AS PaymentMethod, sum(PaymentMoney) AS PaymentMoney, "
                      "max(PaymentTime) AS PaymentTime, max(CashierNo) AS CashierNo, max(CashierName) AS "
                      "CashierName FROM fkd WHERE Checkout = 1"))
            .add(paid)
            .add(c)
            .add(QStringLiteral(" GROUP BY PaymentMethod ORDER BY PaymentMethod")));
    // This test has to come before the one for missing business: a failed read yields empty
    // datasets, which would otherwise be reported as a day without sales.
    if (!read.status())
        return read.status();
    const Bills bills = billsOf(perBill);
    // Either a settled bill or a payment is enough to go on. Open bills and card deposits do not
    // count, and are read only after this point.
    if (bills.count == 0 && methods.rowCount() == 0)
        return Result::failure(NoBusinessDataText);

    const ReportDataset openBills = read.dataset(
        Statement(QStringLiteral("SELECT max(xsmx.OddNumbers) AS OddNumbers, sum(xsmx.PaidIn) AS \"实收\"") +
                  OpenBillsJoin + QStringLiteral(" GROUP BY xsmx.OddNumbers ORDER BY xsmx.OddNumbers")));
    // Card issues and top-ups of this front desk.
    const ReportDataset deposits = read.dataset(
        Statement(QStringLiteral(
                      "SELECT * FROM czjl WHERE (Operate = '办卡' OR Operate = '充值') AND MachineNo = ?"))
            .add(Condition{QString(), {r.machineNo}})
            .add(currentCashier(r) ? Condition{QStringLiteral(" AND Operator = ?"), {r.cashierName}}
                                   : Condition{})
            .add(cardPeriod(r.cardPeriod))
            .add(QStringLiteral(" ORDER BY zj")));
    if (!read.status())
        return read.status();

    data.set(QStringLiteral("frxDBfkd"), methods);
    data.set(QStringLiteral("frxDBmx"), perBill);
    data.set(QStringLiteral("frxDBhy"), openBills);
    data.set(QStringLiteral("frxDBDhyck"), deposits);
    setCommonVariables(data, r);
    // The figures travel as quoted text, already formatted by toString(2), and not as numbers. The
    // returned quantity is held as a Currency too and takes the same form.
    const auto figure = [&data](const char* name, Currency value) {
        data.setVariable(QString::fromLatin1(name), TextVariable(value.toString(2)));
    };
    figure("rjxf", perHead(pay, bills.guests));
    figure("tjxf", perHead(pay, bills.count));
    figure("zsje", gift);
    figure("yhje", discount);
    figure("tcje", returned);
    figure("tcsl", returnedQuantity);
    // Adds what is settled to what is still open. Only the first part follows the period and the
    // cashier: 1200 settled by this cashier plus 300 open on all tables gives 1500.
    figure("zjje", settledTotal + open);
    return Result::success();
}

// The query groups by product number and name, so every other column has to be an aggregate. For
// the two group columns max() simply returns the group's value; for ename and Flag it picks one,
// so a dish sold under several flags shows just the greatest. The quoted aliases become the column
// names of the dataset.
const QString DishFigures = QStringLiteral(
    "SELECT max(xsmx.ProductNo) AS \"商品号\", max(xsmx.ProductName) AS \"品名\", max(xsmx.ename) AS enames, "
    "sum(xsmx.Number) AS \"数量\", sum(xsmx.Money) AS \"金额\", sum(xsmx.PaidIn) AS \"实收\", "
    "sum(xsmx.DiscountMoney) AS \"折扣金额\", sum(xsmx.DiscountYHMoney) AS \"优惠金额\", max(xsmx.Flag) AS "
    "\"标志\"");

Result dishReport(const SalesReportRequest& r, ReportData& data)
{
    Reader read;
    // zzgl is joined only when a table class is chosen. Without the join, lines whose table has no
    // zzgl row still count. The same empty test in equalTo keeps zzgl.Class out of the WHERE
    // clause then, so the two must stay in agreement.
    const bool byDesk = !r.dishDeskClass.isEmpty();
    Statement s(byDesk ? DishFigures +
                             QStringLiteral(", max(zzgl.Class) AS \"桌帐分类\" FROM xsmx, zzgl WHERE "
                                            "xsmx.SerialNumber = zzgl.SerialNumber AND xsmx.Checkout = 1")
                       : DishFigures + QStringLiteral(" FROM xsmx WHERE xsmx.Checkout = 1"));
    // Best sellers come first. Product number and name settle ties, so dishes with equal
    // quantities print in a steady order.
    s.add(period(QStringLiteral("xsmx.CheckoutTime"), r))
        .add(cashier(r, QStringLiteral("xsmx.")))
        .add(equalTo(QStringLiteral("xsmx.LargeClass"), r.dishClass))
        .add(equalTo(QStringLiteral("zzgl.Class"), r.dishDeskClass))
        .add(QStringLiteral(" GROUP BY xsmx.ProductNo, xsmx.ProductName ORDER BY sum(xsmx.Number) DESC, "
                            "xsmx.ProductNo, xsmx.ProductName"));
    const ReportDataset dishes = read.dataset(s);
    if (!read.status())
        return read.status();
    data.set(QStringLiteral("frxDBmx"), dishes);
    setCommonVariables(data, r);
    // This is the caption of the chosen table class; the filter itself may be empty while the
    // caption reads "全部桌帐".
    data.setVariable(QStringLiteral("zzfl"), TextVariable(r.dishDeskName));
    return Result::success();
}

Result classReport(const SalesReportRequest& r, ReportData& data)
{
    Reader read;
    // dl is joined for its SerialNumber, which sets the order of the classes on the ticket. As an
    // inner join it also leaves out lines whose class has no row in dl.
    const ReportDataset classes = read.dataset(
        Statement(QStringLiteral(
                      "SELECT max(xsmx.LargeClass) AS \"大类\", sum(xsmx.Number) AS \"数量\", "
                      "sum(xsmx.Money) AS \"金额\", sum(xsmx.PaidIn) AS \"实收\", sum(xsmx.DiscountMoney) "
                      "AS \"折扣金额\", sum(xsmx.DiscountYHMoney) AS \"优惠金额\", max(dl.SerialNumber) AS "
                      "\"编号\" FROM xsmx, dl WHERE xsmx.Checkout = 1"))
            .add(period(QStringLiteral("xsmx.CheckoutTime"), r))
            .add(cashier(r, QStringLiteral("xsmx.")))
            .add(QStringLiteral(" AND xsmx.LargeClass = dl.LargeClass"))
            .add(equalTo(QStringLiteral("xsmx.LargeClass"), r.dishClass))
            .add(QStringLiteral(" GROUP BY xsmx.LargeClass ORDER BY max(dl.SerialNumber), xsmx.LargeClass")));
    if (!read.status())
        return read.status();
    data.set(QStringLiteral("frxDBmx"), classes);
    setCommonVariables(data, r);
    return Result::success();
}

// Limits payments and bill lines to tables of one class, or takes all classes when the filter is
// empty. Both sources reach zzgl through a join, by different columns: payments by DeskNo, lines
// by SerialNumber. Cashier and period conditions likewise exist once for each source.
Result deskClassReport(const SalesReportRequest& r, ReportData& data)
{
    Reader read;
    const Condition d = equalTo(QStringLiteral("zzgl.Class"), r.deskClass);
    const Condition paid = period(QStringLiteral("fkd.PaymentTime"), r);
    const Condition settled = period(QStringLiteral("xsmx.CheckoutTime"), r);
    const Condition byPayment = cashier(r, QStringLiteral("fkd."));
    const Condition byLine = cashier(r, QStringLiteral("xsmx."));
    const QString paymentDesk = QStringLiteral(" AND fkd.DeskNo = zzgl.SerialNumber");
    const QString lineDesk = QStringLiteral(" AND xsmx.SerialNumber = zzgl.SerialNumber");
    // Gives the line queries below one common filter, so their figures cover the same set of lines
    // apart from the flags in their heads. It returns a statement by value, to which a caller may
    // still add; a GROUP BY has to come last, after these conditions.
    const auto lines = [&](const QString& head) {
        Statement s(head);
        s.add(settled).add(byLine).add(lineDesk).add(d);
        return s;
    };

    const Currency pay =
        read.money(Statement(QStringLiteral("SELECT sum(fkd.PaymentMoney) AS paid FROM fkd, zzgl "
                                            "WHERE fkd.Checkout = 1"))
                       .add(paid)
                       .add(byPayment)
                       .add(paymentDesk)
                       .add(d),
                   QStringLiteral("paid"));
    const Currency gift =
        read.money(lines(QStringLiteral("SELECT sum(xsmx.Money) AS gift FROM xsmx, zzgl WHERE "
                                        "xsmx.Checkout = 1 AND xsmx.Flag = '赠送'")),
                   QStringLiteral("gift"));
    const Currency discount =
        read.money(lines(QStringLiteral("SELECT sum(xsmx.DiscountMoney + xsmx.DiscountYHMoney) "
                                        "AS discount FROM xsmx, zzgl WHERE xsmx.Checkout = 1 AND "
                                        "xsmx.Flag <> '赠送'")),
                   QStringLiteral("discount"));
    const Currency returned =
        read.money(lines(QStringLiteral("SELECT sum(xsmx.PaidIn) AS returned FROM xsmx, zzgl "
                                        "WHERE xsmx.Checkout = 1 AND xsmx.Flag = '退菜'")),
                   QStringLiteral("returned"));
    // One row per bill again, so that billsOf counts a bill and its guests once however many lines
    // it has.
    const ReportDataset perBill = read.dataset(
        lines(QStringLiteral(
                  "SELECT max(xsmx.OddNumbers) AS OddNumbers, max(xsmx.GuestNumber) AS GuestNumber FROM "
                  "xsmx, zzgl WHERE xsmx.Checkout = 1"))
            .add(QStringLiteral(" GROUP BY xsmx.OddNumbers ORDER BY xsmx.OddNumbers")));
    const ReportDataset classes = read.dataset(
        lines(QStringLiteral(
                  "SELECT max(zzgl.Class) AS \"大类\", sum(xsmx.Number) AS \"数量\", sum(xsmx.Money) AS "
                  "\"金额\", sum(xsmx.PaidIn) AS \"实收\", sum(xsmx.DiscountMoney) AS \"折扣金额\", "
                  "sum(xsmx.DiscountYHMoney) AS \"优惠金额\" FROM xsmx, zzgl WHERE xsmx.Checkout = 1"))
            .add(QStringLiteral(" GROUP BY zzgl.Class ORDER BY zzgl.Class")));
    // Payments grouped by method, under the same conditions as the pay total above, so the rows
    // add up to that total.
    const ReportDataset methods = read.dataset(
        Statement(QStringLiteral(
                      "SELECT max(fkd.PaymentMethod) AS \"付款方式\", sum(fkd.PaymentMoney) AS \"付款金额\", "
                      "max(fkd.PaymentTime) AS \"付款时间\", max(fkd.CashierNo) AS \"收款员编号\", "
                      "max(fkd.CashierName) AS \"收款员姓名\" FROM fkd, zzgl WHERE fkd.Checkout = 1"))
            .add(paid)
            .add(byPayment)
            .add(paymentDesk)
            .add(d)
            .add(QStringLiteral(" GROUP BY fkd.PaymentMethod ORDER BY fkd.PaymentMethod")));
    if (!read.status())
        return read.status();

    // An empty period is not refused here, unlike in the cash report. The counts are then 0 and
    // perHead hands back the totals undivided.
    const Bills bills = billsOf(perBill);
    data.set(QStringLiteral("frxDBfkd"), methods);
    data.set(QStringLiteral("frxDBmx"), classes);
    setCommonVariables(data, r);
    data.setVariable(QStringLiteral("zzfl"), TextVariable(r.deskClassName));
    // Rounded by the shop's rule, one place coarser than its precision, in the shortest form.
    const auto figure = [&data, &r](const char* name, Currency value) {
        // With accurate 2, for example, RoundMoney is called with 1.
        data.setVariable(QString::fromLatin1(name),
                         TextVariable(RoundMoney(r.accurate - 1, r.calculationMethod, value).toText()));
    };
    // The bill and guest counts are turned into Currency merely to pass through the same rounding
    // and formatting as the amounts.
    figure("yybs", Currency::fromYuan(bills.count));
    figure("krzs", Currency::fromYuan(bills.guests));
    figure("rjxf", perHead(pay, bills.guests));
    figure("tjxf", perHead(pay, bills.count));
    figure("zsje", gift);
    figure("yhje", discount);
    figure("tcje", returned);
    return Result::success();
}

// A paper width from dyj names a file of the report folder: only digits are taken.
bool isWidth(const QString& width)
{
    // isDigit() also accepts digits of other scripts, so the second test narrows it to 0 to 9. An
    // empty width passes, as the loop finds nothing to reject.
    for (const QChar ch : width)
        if (!ch.isDigit() || ch.unicode() > 127)
            return false;
    return true;
}

} // namespace

// Makes a quoted string literal: it's becomes 'it''s'. Without the doubling, a quote in a
// cashier's or class name would end the literal early.
QString TextVariable(const QString& text)
{
    QString doubled = text;
    doubled.replace(u'\'', QStringLiteral("''"));
    return u'\'' + doubled + u'\'';
}

// The first part of the template's file name, which PrintSalesReport combines with the paper width
// through ReportFilePath.
QString SalesReportBase(SalesReportKind kind)
{
    switch (kind) {
    case SalesReportKind::Cash:
        return QStringLiteral("kccwbb");
    case SalesReportKind::Dish:
        return QStringLiteral("kcdpbb");
    case SalesReportKind::Class:
        return QStringLiteral("kcflbb");
    case SalesReportKind::DeskClass:
        return QStringLiteral("zzflbb");
    }
    // Reached only by a value outside the enumeration. With no default in the switch, compilers
    // can warn when a new kind is added without a case.
    return QString();
}

QString SalesReportTitle(SalesReportKind kind)
{
    switch (kind) {
    case SalesReportKind::Cash:
        return QStringLiteral("财务报表");
    case SalesReportKind::Dish:
        return QStringLiteral("单品报表");
    case SalesReportKind::Class:
        return QStringLiteral("分类报表");
    case SalesReportKind::DeskClass:
        return QStringLiteral("桌帐分类报表");
    }
    return QString();
}

ResultOf<ReportData> SalesReportData(SalesReportKind kind, const SalesReportRequest& request)
{
    ReportData data;
    Result built = Result::success();
    switch (kind) {
    case SalesReportKind::Cash:
        built = cashReport(request, data);
        break;
    case SalesReportKind::Dish:
        built = dishReport(request, data);
        break;
    case SalesReportKind::Class:
        built = classReport(request, data);
        break;
    case SalesReportKind::DeskClass:
        built = deskClassReport(request, data);
        break;
    }
    // Stops before the shared dataset is read, and drops whatever the report had already put into
    // data.
    if (!built)
        return built;
    // These rows are not tied to one report: all four kinds get them under the same dataset name,
    // unfiltered and in zj order.
    auto tw = OpenQuery(QStringLiteral("SELECT * FROM sjtw ORDER BY zj"));
    if (!tw)
        return tw.result();
    data.set(QStringLiteral("frxDBtw"), ReportDataset::fromQuery(*tw.value()));
    return data;
}

ResultOf<TicketsQueued> PrintSalesReport(SalesReportKind kind, const SalesReportRequest& request,
                                         const QString& printer, const QString& printOrPreview)
{
    // The data comes first, so a report without business or with a failed query is refused before
    // the printer or the template is looked at.
    auto data = SalesReportData(kind, request);
    if (!data)
        return data.result();
    // The width is needed even for a preview, because it selects the template. A failed lookup
    // therefore ends the call before the fallback to a preview below.
    auto width = PrinterWidth(printer);
    if (!width)
        return width.result();
    const QString w = width.value().trimmed();
    if (!isWidth(w))
        return Result::failure(QStringLiteral("打印机“%1”的纸张宽度“%2”不是数字").arg(printer, w));
    auto report = ReportTemplate::load(ReportFilePath(SalesReportBase(kind), w));
    if (!report)
        return report.result();
    auto page = RenderReport(report.value(), data.value(), Clock::now());
    if (!page)
        return page.result();

    TicketsQueued done;
    const QString title = SalesReportTitle(kind);
    // A preview is returned when it was asked for, and also when the printer is blank or not
    // installed, so the caller still gets the report. Any printOrPreview value other than "yl"
    // counts as a request to print.
    if (printOrPreview == QLatin1String("yl") || printer.trimmed().isEmpty() ||
        !Printers().isInstalled(printer)) {
        done.preview = page.value();
        done.previewCaption = title;
        return done;
    }
    if (const Result printed = PrintPageNow(page.value(), printer, title); !printed)
        return printed;
    // Set only after printing succeeded; preview and its caption stay unset, which lets the caller
    // tell the two outcomes apart.
    done.printed = 1;
    return done;
}
