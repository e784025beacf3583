#include "DineInSettlement.h"

#include "Clock.h"
#include "DeskLock.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "LstvData.h"
#include "MemberCharges.h"
#include "OpenAccount.h"
#include "OrderOutbox.h"
#include "PrintService.h"
#include "ShopSchema.h"
#include "untDataBase.h"
#include "wnCommonRoutines.h"

#include <optional>

namespace {

const Currency Tolerance = Currency::fromUnits(90); // 0.009
const QString SelfServiceOrder = QStringLiteral("自助订单");

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// A row the plan adds to the payments before they are settled.
struct PlannedRow
{
    QString method;
    Currency amount;
    QString flag;
    QString customer;
};

struct Plan
{
    Currency due;
    QString payTime;
    QString startTime;
    QString method;
    QList<TPaymentRow> payments; // the payment list as the plan found it, by zj
    QList<PlannedRow> rows;      // the completion rows, in writing order
    QString stockColumn;         // "kc{wh}" when several warehouses are in use
};

// The lists every settled line carries: the methods (each once, followed by ";"), and the member numbers, card
// numbers and customers of the payments joined without separator.
struct PaymentLists
{
    QString methods;
    QString memberNos;
    QString cardNos;
    QString customers;

    void add(const QString& method, const QString& memberNo, const QString& cardNo, const QString& customer)
    {
        const QString name = method.trimmed();
        if (!methods.contains(name))
            methods += name + u';';
        memberNos += memberNo;
        cardNos += cardNo;
        customers += customer;
    }
};

// What a "免单" or "欠款" row of the whole amount or the shortfall needs, as the buttons of those methods do.
ResultOf<bool> mayBookBy(const TSettlementRequest& request, const QString& method)
{
    if (method == FkdText::FreeOrder) {
        GboolAdminAuthorised = false;
        const bool authorised = request.admin && request.admin();
        GboolAdminAuthorised = authorised;
        return authorised;
    }
    if (method == FkdText::Credit) {
        if (GintSigning == 0)
            return Result::failure(SettlementText::NoSigningRight);
        if (request.creditCustomer.trimmed().isEmpty())
            return Result::failure(SettlementText::NoCreditCustomer);
    }
    return true;
}

QString customerOf(const TSettlementRequest& request, const QString& method)
{
    return method == FkdText::Credit ? request.creditCustomer.trimmed() : QString();
}

// The warehouse column of this workstation; refused when the stock table has none of that name.
ResultOf<QString> stockColumn()
{
    if (GSystenInfo.int_g_dkf != 1)
        return QString();
    if (GSystenInfo.str_g_chkf.trimmed().isEmpty())
        GSystenInfo.str_g_chkf = QStringLiteral("01");
    const QString column = ShopSchema::warehouseStockColumn(GSystenInfo.str_g_chkf.trimmed());
    if (column.isEmpty())
        return Result::failure(QStringLiteral("商品表没有仓库") + GSystenInfo.str_g_chkf.trimmed() +
                               QStringLiteral("的库存，无法结账！"));
    return column;
}

// The completion rows and every refusal; writes nothing. An empty value: the administrator refused, silently.
ResultOf<std::optional<Plan>> makePlan(const TSettlementRequest& request, Plan plan)
{
    const QString& bill = request.desk->strOddNumbers;
    auto list = PaymentList(request.desk->strSerialNumber, bill);
    if (!list)
        return list.result();
    plan.payments = list.value();

    WriteSettlementStep(bill, QStringLiteral("04"));
    if (plan.payments.isEmpty()) {
        if (plan.method == FkdText::FreeOrder) {
            auto may = mayBookBy(request, plan.method);
            if (!may)
                return may.result();
            if (!may.value())
                return std::optional<Plan>();
        }
        WriteSettlementStep(bill, QStringLiteral("05"));
        if (GSystenInfo.int_g_jzsrje == 1 && plan.due > Currency())
            return Result::failure(SettlementText::EnterAmount);
        if (plan.method == FkdText::Credit) {
            auto may = mayBookBy(request, plan.method);
            if (!may)
                return may.result();
        }
        plan.rows.append({plan.method, plan.due, FkdText::Payment, customerOf(request, plan.method)});
    }
    WriteSettlementStep(bill, QStringLiteral("06"));

    WriteSettlementStep(bill, QStringLiteral("07"));
    // Every row of the bill but single-item settlements, whatever its Checkout; and the vouchers among all rows.
    TQuery sums(QStringLiteral("select sum(case when Flag <> ? then PaymentMoney end) as a, sum(case when "
                               "PaymentMethod = ? then PaymentMoney end) as v from fkd where OddNumbers = ?"),
                {FkdText::SingleItem, FkdText::Voucher, bill});
    if (Result opened = sums.open(); !opened)
        return opened;
    Currency paid = sums.fieldMoney(QStringLiteral("a"));
    Currency vouchers = sums.fieldMoney(QStringLiteral("v"));
    for (const PlannedRow& row : plan.rows) {
        paid += row.amount;
        if (row.method == FkdText::Voucher)
            vouchers += row.amount;
    }
    paid = Currency::parse(paid.toString(2)).value_or(paid);

    WriteSettlementStep(bill, QStringLiteral("08"));
    if (paid - plan.due > Tolerance) {
        WriteSettlementStep(bill, QStringLiteral("10"));
        Currency over = paid - plan.due;
        const Currency excess = plan.due - vouchers;
        if (excess < Currency()) {
            plan.rows.append({FkdText::Voucher, excess, FkdText::Change, {}});
            over += excess;
        }
        if (!over.isZero())
            plan.rows.append({plan.method, -over, FkdText::Change, {}});
    }
    WriteSettlementStep(bill, QStringLiteral("11"));
    if (plan.due - paid > Tolerance) {
        WriteSettlementStep(bill, QStringLiteral("12"));
        if (GSystenInfo.int_g_jzsrje == 1 && plan.due > Currency())
            return Result::failure(SettlementText::NotEnough);
        auto may = mayBookBy(request, plan.method);
        if (!may)
            return may.result();
        if (!may.value())
            return std::optional<Plan>();
        plan.rows.append({plan.method, plan.due - paid, FkdText::Payment, customerOf(request, plan.method)});
    }
    return std::optional<Plan>(std::move(plan));
}

struct OpenLine
{
    qint64 zj = 0;
    double number = 0;
    QString productNo;
};

// Phase D: the whole settlement in one transaction.
Result writeSettlement(const TSettlementRequest& request, const Plan& plan, const MemberChargesDone& charges,
                       const TfkdData& rowTemplate, int state)
{
    const TLstvData& desk = *request.desk;
    const QString& bill = desk.strOddNumbers;
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (auto held = HoldDeskRow(desk.strSerialNumber); !held)
        return held.result();

    WriteSettlementStep(bill, QStringLiteral("13"));
    WriteSettlementStep(bill, QStringLiteral("14"));
    WriteSettlementStep(bill, QStringLiteral("15"));
    WriteSettlementStep(bill, QStringLiteral("16"));
    TQuery lines(QStringLiteral("select zj, SerialNumber, Number, ProductNo, PaidIn from xsmx where OddNumbers = ? "
                                "and Checkout = 0 order by zj"),
                 {bill});
    if (Result opened = lines.open(); !opened)
        return opened;
    QList<OpenLine> open;
    Currency paidIn;
    for (lines.first(); !lines.eof(); lines.next()) {
        open.append({lines.value(QStringLiteral("zj")).toLongLong(), lines.fieldDouble(QStringLiteral("Number")),
                     lines.fieldString(QStringLiteral("ProductNo"))});
        if (lines.fieldString(QStringLiteral("SerialNumber")) == desk.strSerialNumber)
            paidIn += lines.fieldMoney(QStringLiteral("PaidIn"));
    }
    if (RecordRounding(paidIn) != plan.due)
        return Result::failure(SettlementText::BillChanged);

    PaymentLists lists;
    for (const TPaymentRow& row : plan.payments)
        lists.add(row.PaymentMethod, row.MemberNo, row.MemberCardNo, row.Customer);
    for (const PlannedRow& planned : plan.rows) {
        TfkdData row = rowTemplate;
        row.strPaymentMethod = planned.method;
        row.douPaymentMoney = planned.amount;
        row.strFlag = planned.flag;
        row.strCustomer = planned.customer;
        auto key = AppendFkdRow(row);
        if (!key)
            return key.result();
        lists.add(row.strPaymentMethod, row.strMemberNo, row.strMemberCardNo, row.strCustomer);
    }
    if (Result ledger = WriteMemberLedger(charges, bill); !ledger)
        return ledger;
    if (!ExecSql(QStringLiteral("update fkd set Checkout = 1, PaymentTime = ?, StartTime = ? where OddNumbers = ? "
                                "and Checkout = 0"),
                 {plan.payTime, plan.startTime, bill}))
        return updateFailure();

    WriteSettlementStep(bill, QStringLiteral("17"));
    const QString stock = QStringLiteral("update sp set Stock = Stock - ? where ProductNo = ?");
    const QString warehouse = plan.stockColumn.isEmpty()
                                  ? QString()
                                  : QStringLiteral("update sp set ") + plan.stockColumn + QStringLiteral(" = ") +
                                        plan.stockColumn + QStringLiteral(" - ? where ProductNo = ?");
    const QString settle = QStringLiteral("update xsmx set Checkout = 1, CheckoutTime = ?, MethodPayment = ?, "
                                          "MemberNo = ?, MemberCardCode = ?, GuestInfo = COALESCE(GuestInfo, '') "
                                          "|| ?, bz5 = '' where zj = ?");
    for (const OpenLine& line : open) {
        if (!ExecSql(stock, {line.number, line.productNo}))
            return updateFailure();
        if (!warehouse.isEmpty() && !ExecSql(warehouse, {line.number, line.productNo}))
            return updateFailure();
        if (!ExecSql(settle, {plan.payTime, lists.methods, lists.memberNos, lists.cardNos, lists.customers, line.zj}))
            return updateFailure();
    }

    WriteSettlementStep(bill, QStringLiteral("18"));
    if (!ExecSql(QStringLiteral("update zzgl set Flag = ?, Status = ?, CheckoutTime = ?, CurDiscounted = 1, "
                                "CurDiscountYHed = 0, Conflict = 0 where SerialNumber = ?"),
                 {state, DeskState::statusText(state), Clock::nowText(), desk.strSerialNumber}))
        return updateFailure();

    const QString logTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
    WriteCheckOutLog(QStringLiteral("CheckOut---:") + bill + QStringLiteral("--") + logTime +
                     QStringLiteral("------19error"));
    WriteCheckOutLog(QStringLiteral("CheckOut---:") + bill + QStringLiteral("--") + logTime +
                     QStringLiteral(",FOnum:") + bill + QStringLiteral(",Fwater:") +
                     QString::number(desk.intWaterNo) + QStringLiteral("------19"));
    auto credit = GetFieldInteger(QStringLiteral("select count(*) as n from fkd where OddNumbers = ? and "
                                                 "PaymentMethod = ?"),
                                  {bill, FkdText::Credit}, QStringLiteral("n"));
    if (!credit)
        return credit.result();
    const QString status = credit.value() > 0 ? QStringLiteral("7") : QStringLiteral("5");

    WriteSettlementStep(bill, QStringLiteral("20"));
    TQuery orders(QStringLiteral("select bz8, PriceMode from xsmx where Checkout = 1 and OddNumbers = ? order by zj"),
                  {bill});
    if (Result opened = orders.open(); !opened)
        return opened;
    QStringList queued;
    for (orders.first(); !orders.eof(); orders.next()) {
        const QString order = orders.fieldString(QStringLiteral("bz8")).trimmed();
        if (order.isEmpty() || queued.contains(order))
            continue;
        queued.append(order);
        const QString flag = orders.fieldString(QStringLiteral("PriceMode")).trimmed() == SelfServiceOrder
                                 ? QStringLiteral("zz")
                                 : QStringLiteral("dd");
        if (!AppendOrderStatus({order, status, QString(), flag, QStringLiteral("0")}))
            return updateFailure();
    }
    return tx.value().commit();
}

} // namespace

void WriteSettlementStep(const QString& oddNumbers, const QString& step)
{
    WriteCheckOutLog(QStringLiteral("CheckOut---:") + oddNumbers + QStringLiteral("--") +
                     Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) + QStringLiteral("------") +
                     step);
}

ResultOf<TSettlementOutcome> SettleDineInBill(const TSettlementRequest& request)
{
    if (!request.desk)
        return Result::failure(SettlementText::FailedPrefix + QStringLiteral("没有桌台"));
    TLstvData& desk = *request.desk;
    const TCheckOutBill bill = DineInBill(desk);
    const QString& odd = bill.oddNumbers;
    TSettlementOutcome outcome;

    // A. The limit, the question, the totals, the typed amount.
    auto shown = OpenLineSums(bill);
    if (!shown)
        return shown.result();
    if (shown.value().Due > MaxCheckOutDue)
        return Result::failure(SettlementText::DueTooLarge);
    if (!request.freeOrder && request.confirm && !request.confirm())
        return outcome;

    // The totals of the limit stand for the recompute of step 01: the transaction reads the lines again.
    WriteSettlementStep(odd, QStringLiteral("01"));
    Plan plan;
    plan.due = shown.value().Due;

    WriteSettlementStep(odd, QStringLiteral("02"));
    plan.payTime = Clock::nowText();
    auto start = GetFieldString(QStringLiteral("select StartTime from zzgl where SerialNumber = ? order by zj limit 1"),
                                {desk.strSerialNumber}, QStringLiteral("StartTime"));
    if (!start)
        return start.result();
    plan.startTime = start.value();
    auto column = stockColumn();
    if (!column)
        return column.result();
    plan.stockColumn = column.value();

    WriteSettlementStep(odd, QStringLiteral("03"));
    plan.method = request.method.trimmed();
    if (plan.method.isEmpty())
        return Result::failure(CheckOutText::NoMethod);
    if (TypedAmount(request.typedAmount) > Currency() && plan.method != FkdText::FreeOrder) {
        auto added = AddPayment(bill, DineInPaymentDefaults(desk), plan.method, request.typedAmount, request.admin);
        if (!added)
            return added.result();
    }

    // B. The plan.
    auto planned = makePlan(request, std::move(plan));
    if (!planned)
        return planned.result();
    if (!planned.value())
        return outcome;
    const Plan& settled = *planned.value();

    // C. The card charges, outside any transaction.
    MemberChargesDone charges;
    bool memberRows = false;
    for (const TPaymentRow& row : settled.payments)
        memberRows = memberRows || IsMemberPaymentRow(row.PaymentMethod, row.MemberNo);
    if (memberRows) {
        if (!request.rio)
            return Result::failure(QStringLiteral("服务器连接失败！"));
        auto charged = ChargeMemberPayments(*request.rio, odd);
        if (!charged)
            return charged.result();
        charges = charged.value();
        outcome.notices = charges.notices;
    }

    // D. One transaction.
    TfkdData row;
    row.strDeskNo = desk.strSerialNumber;
    row.strOddNumbers = odd;
    row.strPaymentTime = settled.payTime;
    row.strStartTime = settled.startTime;
    row.strCashierNo = GSystenInfo.strCashierNo;
    row.strCashierName = GSystenInfo.strCashierName;
    row.strMachineNo = GSystenInfo.strgcode;
    const int state = GSystenInfo.int_g_sfzjqt == 1 ? DeskState::Free : DeskState::Settled;
    if (Result written = writeSettlement(request, settled, charges, row, state); !written) {
        if (written.message() == SettlementText::BillChanged)
            return written;
        return Result::failure(SettlementText::FailedPrefix + written.message());
    }

    // E. After the commit.
    desk.intFlag = state;
    desk.strStatus = DeskState::statusText(state);
    outcome.settled = true;
    (void)UnlockDesk(&desk);

    WriteSettlementStep(odd, QStringLiteral("21"));
    TQuery sums(QStringLiteral("select sum(case when PaymentMoney > 0 then PaymentMoney end) as a, sum(case when "
                               "PaymentMethod <> ? and PaymentMoney <= 0 then PaymentMoney end) as b from fkd where "
                               "OddNumbers = ?"),
                {FkdText::Voucher, odd});
    (void)sums.open(); // the settlement stands; a failed read shows zeros
    const Currency paidSum = sums.fieldMoney(QStringLiteral("a"));
    const Currency changeSum = sums.fieldMoney(QStringLiteral("b"));
    outcome.change = -changeSum;
    outcome.lastSaleText = QStringLiteral("上笔[") + desk.strSerialNumber + QStringLiteral("号桌] 付款:") +
                           ShownMoney(paidSum) + QStringLiteral(" 找零:") + ShownMoney(outcome.change);
    outcome.poleAmount = outcome.change.toString(2);

    WriteSettlementStep(odd, QStringLiteral("22"));
    WriteSettlementStep(odd, QStringLiteral("23"));
    WriteSettlementStep(odd, QStringLiteral("24"));
    if (request.printTicket) {
        WriteSettlementStep(odd, QStringLiteral("25"));
        PrintServiceInput input;
        input.eddh = odd;
        input.edzh = desk.strSerialNumber;
        input.edkd = GstrAccountWidth;
        auto queued = RunPrintRoutine(QStringLiteral("bfkd"), input);
        WriteSettlementStep(odd, QStringLiteral("26"));
        if (!queued) {
            WriteSettlementStep(odd, QStringLiteral("27"));
            outcome.ticket = queued.result();
        } else if (!queued.value().notice.isEmpty()) {
            outcome.notices.append(queued.value().notice);
        }
    }
    return outcome;
}
