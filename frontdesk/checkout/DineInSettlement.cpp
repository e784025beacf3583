/*
 * Settles a dine-in bill, a counter sale or a delivery. The three entry points fill a Variant and
 * share settle, which runs in fixed phases: checks and the typed payment, a plan of completion
 * rows that writes nothing itself, the member card charges, one transaction for payments, stock,
 * lines and orders, then the change text, the ticket and the next counter bill. The due read at
 * the start travels in the plan and is compared with the lines read again inside the transaction,
 * so a sale altered in between is refused. A declined question or plan approval ends the run
 * without an error.
 */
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
#include "CounterNumbers.h"
#include "ShopSchema.h"
#include "untDataBase.h"
#include "wnCommonRoutines.h"

#include <optional>

namespace {

const Currency Tolerance = Currency::fromUnits(90); // 0.009
const QString SelfServiceOrder = QStringLiteral("自助订单");
// The lines of an online take-away order sent out for delivery.
const QString OnlineTakeAwayOrder = QStringLiteral("外卖订单");
const QString CounterRemarks = QStringLiteral("快餐外卖");
// The print service's table of a counter sale.
const QString CounterDishCheckDesk = QStringLiteral("快餐");

Result updateFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// A row the plan adds to the payments before they are settled.
struct PlannedRow
{
    QString method;
    // Signed: money given back is booked as a negative amount, as in the change rows of makePlan.
    Currency amount;
    QString flag;
    QString customer;
};

// What a counter sale does differently, fixed at the start of the run.
struct Variant
{
    // True for a delivery as well, so code meant for the plain counter sale has to test delivery
    // too.
    bool counter = false;
    bool delivery = false; // the delivery collection: a counter run on this workstation's rows
    TCheckOutBill bill;
    QString mark; // the invoice mark of the counter's rows and lines
    bool stepLog = true;
};

struct Plan
{
    Variant variant;
    // The amount agreed at the start; writeSettlement refuses when the open lines no longer come
    // to it.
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
        // Rows of 现金, 现金 and 欠款 leave methods as "现金;欠款;", while the three other strings grow by
        // the value of each row.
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
        // The global flag is dropped before asking and then set from the answer, so an approval
        // given for an earlier bill does not carry over. A request without the callback counts as
        // refused. False is the quiet refusal that makePlan turns into an empty plan; a failure
        // carries a message for the user.
        GboolAdminAuthorised = false;
        const bool authorised = request.admin && request.admin();
        GboolAdminAuthorised = authorised;
        return authorised;
    }
    if (method == FkdText::Credit) {
        // Credit needs both the signing right and a customer, because customerOf writes that name
        // into the payment row.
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

// The warehouse column of this workstation (the login's switch, or for the counter the shop's); refused when
// the stock table has none of that name. An empty warehouse becomes "01" and is kept.
ResultOf<QString> stockColumn(bool counter)
{
    const int several = counter ? GintIsWarehouses : GSystenInfo.int_g_dkf;
    QString& warehouse = counter ? GstrOutboundWarehouse : GSystenInfo.str_g_chkf;
    if (several != 1)
        return QString();
    if (warehouse.trimmed().isEmpty())
        warehouse = QStringLiteral("01");
    // The column name is later spliced into the SQL text, where it cannot be bound as a value, so
    // it is taken from the schema lookup and not from the setting itself. An empty return further
    // up means that only Stock is moved.
    const QString column = ShopSchema::warehouseStockColumn(warehouse.trimmed());
    if (column.isEmpty())
        return Result::failure(QStringLiteral("商品表没有仓库") + warehouse.trimmed() +
                               QStringLiteral("的库存，无法结账！"));
    return column;
}

// Writes a numbered trace point, for dine-in runs only, since the two other entry points switch
// stepLog off. A number missing from the trace shows a branch not taken: 05 appears only when the
// payment list was empty.
void step(const Plan& plan, const QString& number)
{
    if (plan.variant.stepLog)
        WriteSettlementStep(plan.variant.bill.oddNumbers, number);
}

// The open payment rows of a counter sale or of a delivery, by zj: its payment list.
ResultOf<QList<TPaymentRow>> openPaymentRows(const TCheckOutBill& bill)
{
    // Only open rows are listed, so an empty list does not prove that nothing was paid on a
    // delivery; makePlan counts the settled rows separately.
    TQuery rows(QStringLiteral("select * from fkd where ") + BillRowsWhere(bill, true) +
                    QStringLiteral(" and Checkout = 0 order by zj"),
                BillRowsParams(bill, true));
    if (Result opened = rows.open(); !opened)
        return opened;
    QList<TPaymentRow> list;
    for (rows.first(); !rows.eof(); rows.next())
        list.append(PaymentRowFromQuery(rows));
    return list;
}

// The completion rows and every refusal; writes nothing. An empty value: the administrator refused, silently.
ResultOf<std::optional<Plan>> makePlan(const TSettlementRequest& request, Plan plan)
{
    const bool counter = plan.variant.counter;
    const bool delivery = plan.variant.delivery;
    // With 1 the cashier has to enter the payments; with another value the missing amount is
    // booked by the chosen method.
    const int inputCheck = counter ? GintCheckInputAmount : GSystenInfo.int_g_jzsrje;
    const QString& bill = plan.variant.bill.oddNumbers;
    auto list = counter ? openPaymentRows(plan.variant.bill) : PaymentList(plan.variant.bill.deskNo, bill);
    if (!list)
        return list.result();
    plan.payments = list.value();
    // A delivery's list holds this workstation's settled rows too (an online order's prepayment).
    bool listEmpty = plan.payments.isEmpty();
    // A prepaid online order has a settled row but no open one. Treating its list as filled keeps
    // the whole due from being booked a second time; the sums further down then add only what is
    // missing.
    if (delivery && listEmpty) {
        auto settledRows = GetFieldInteger(QStringLiteral("select count(*) as n from fkd where OddNumbers = ? and "
                                                          "MachineNo = ?"),
                                           BillRowsParams(plan.variant.bill), QStringLiteral("n"));
        if (!settledRows)
            return settledRows.result();
        listEmpty = settledRows.value() == 0;
    }

    step(plan, QStringLiteral("04"));
    // Nothing is paid yet, so one row of the chosen method takes the whole due. With a due of 80
    // and cash, a planned row of 80 brings paid to 80 and neither change nor shortfall follows.
    if (listEmpty) {
        // The dine-in dialog asks the administrator first; the counter checks the input first.
        const auto freeOrderApproved = [&]() -> ResultOf<bool> {
            if (plan.method != FkdText::FreeOrder)
                return true;
            return mayBookBy(request, plan.method);
        };
        if (!counter) {
            auto may = freeOrderApproved();
            if (!may)
                return may.result();
            if (!may.value())
                return std::optional<Plan>();
        }
        step(plan, QStringLiteral("05"));
        // With input required, a delivery without a payment row is refused even when nothing is
        // due; the other two are refused only for a due above zero.
        if (inputCheck == 1 && delivery)
            return Result::failure(SettlementText::NotEnough);
        if (inputCheck == 1 && plan.due > Currency())
            return Result::failure(SettlementText::EnterAmount);
        if (counter) {
            auto may = freeOrderApproved();
            if (!may)
                return may.result();
            if (!may.value())
                return std::optional<Plan>();
        }
        // For credit the answer is either a failure or true, so no quiet refusal has to be handled
        // here.
        if (plan.method == FkdText::Credit) {
            auto may = mayBookBy(request, plan.method);
            if (!may)
                return may.result();
        }
        // A counter sale of nothing due writes no payment row.
        if (!counter || !plan.due.isZero())
            plan.rows.append({plan.method, plan.due, FkdText::Payment, customerOf(request, plan.method)});
    }
    step(plan, QStringLiteral("06"));

    step(plan, QStringLiteral("07"));
    // Every row of the bill but single-item settlements (the counter: every row), whatever its Checkout; and
    // the vouchers among all rows.
    // A delivery: every row of this workstation.
    TQuery sums(QStringLiteral("select sum(case when Flag <> ? or ? = 1 then PaymentMoney end) as a, sum(case "
                               "when PaymentMethod = ? then PaymentMoney end) as v from fkd where OddNumbers = ? "
                               "and (? = '*' or MachineNo = ?)"),
                {FkdText::SingleItem, counter ? 1 : 0, FkdText::Voucher, bill, AnyMachine(plan.variant.bill.machineNo),
                 plan.variant.bill.machineNo});
    if (Result opened = sums.open(); !opened)
        return opened;
    Currency paid = sums.fieldMoney(QStringLiteral("a"));
    Currency vouchers = sums.fieldMoney(QStringLiteral("v"));
    // The completion rows are not in fkd yet, so they are added to the sums just read from it.
    for (const PlannedRow& row : plan.rows) {
        paid += row.amount;
        if (row.method == FkdText::Voucher)
            vouchers += row.amount;
    }
    // Paid is brought to two decimals before it is compared with the due; if the text could not be
    // parsed, the unrounded sum stays.
    paid = Currency::parse(paid.toString(2)).value_or(paid);

    step(plan, QStringLiteral("08"));
    if (paid - plan.due > Tolerance) {
        step(plan, QStringLiteral("10"));
        // Vouchers beyond the due are taken back as voucher, the rest by the chosen method. Due
        // 100, voucher 120 and cash 50: paid is 170, over 70 and excess -20, so a voucher row of
        // -20 is added, over falls to 50 and a second row of -50 follows. With cash 150 alone
        // excess is 100, and the one change row is -50.
        Currency over = paid - plan.due;
        const Currency excess = plan.due - vouchers;
        if (excess < Currency()) {
            plan.rows.append({FkdText::Voucher, excess, FkdText::Change, {}});
            over += excess;
        }
        if (!over.isZero())
            plan.rows.append({plan.method, -over, FkdText::Change, {}});
    }
    step(plan, QStringLiteral("11"));
    // Due 100 with 60 paid books another 40 by the chosen method, and a free order or credit needs
    // the same approval for this part as for a whole bill. The change rows above do not alter
    // paid, so this branch and the one for change exclude each other.
    if (plan.due - paid > Tolerance) {
        step(plan, QStringLiteral("12"));
        if (inputCheck == 1 && (delivery || plan.due > Currency()))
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

// The kitchen ticket and the dish-check list of a counter sale: in the settlement's transaction, before its
// lines are settled (they read its unsent, open lines).
Result queueCounterKitchen(const QString& bill)
{
    if (GintIsKitchenPrint == 1) {
        // BusinessModeTag here and GstrPrintOrPreview below are globals, set before their routine
        // is queued and not restored afterwards.
        BusinessModeTag = QStringLiteral("kc");
        PrintServiceInput kitchen;
        kitchen.eddh = bill;
        kitchen.edkd = GstrKitchenPayWidth;
        if (auto queued = RunPrintRoutine(QStringLiteral("bcf"), kitchen); !queued)
            return queued.result();
    }
    PrintServiceInput dishCheck;
    dishCheck.eddh = bill;
    dishCheck.edzh = CounterDishCheckDesk;
    dishCheck.edkd = GstrAccountWidth;
    GstrPrintOrPreview = QStringLiteral("dy");
    // A job that cannot be queued fails the settlement too, because this runs before the commit.
    if (auto queued = RunPrintRoutine(QStringLiteral("bdc"), dishCheck); !queued)
        return queued.result();
    return Result::success();
}

// Phase D: the whole settlement in one transaction.
Result writeSettlement(const TSettlementRequest& request, const Plan& plan, const MemberChargesDone& charges,
                       const TfkdData& rowTemplate, int state)
{
    const bool counter = plan.variant.counter;
    const bool delivery = plan.variant.delivery;
    const TCheckOutBill& checkOutBill = plan.variant.bill;
    const QString& bill = checkOutBill.oddNumbers;
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    // The desk row is held before the lines are read. Counter sales and deliveries skip this and
    // rely on the row counts compared further down.
    if (!counter) {
        if (auto held = HoldDeskRow(checkOutBill.deskNo); !held)
            return held.result();
    }

    step(plan, QStringLiteral("13"));
    step(plan, QStringLiteral("14"));
    step(plan, QStringLiteral("15"));
    step(plan, QStringLiteral("16"));
    // The value '*' switches the workstation filter off; otherwise only the lines of that
    // workstation are read. The lines found here are the measure for the rest of the transaction:
    // the due, the stock moved and the number of lines that must be settled.
    TQuery lines(QStringLiteral("select zj, SerialNumber, Number, ProductNo, PaidIn, PriceMode, bz8 from xsmx where "
                                "OddNumbers = ? and (? = '*' or MachineNo = ?) and Checkout = 0 order by zj"),
                 {bill, AnyMachine(checkOutBill.machineNo), checkOutBill.machineNo});
    if (Result opened = lines.open(); !opened)
        return opened;
    QList<OpenLine> open;
    Currency paidIn;
    // A delivery's online order: the first line's mode and order number.
    const QString firstMode = lines.isEmpty() ? QString() : lines.fieldString(QStringLiteral("PriceMode")).trimmed();
    const QString firstOrder = lines.isEmpty() ? QString() : lines.fieldString(QStringLiteral("bz8")).trimmed();
    for (lines.first(); !lines.eof(); lines.next()) {
        open.append({lines.value(QStringLiteral("zj")).toLongLong(), lines.fieldDouble(QStringLiteral("Number")),
                     lines.fieldString(QStringLiteral("ProductNo"))});
        // Dine-in counts only the lines under this desk's number towards the due, yet open holds
        // each line read. A line of the same bill under another number therefore still moves stock
        // and is expected among the settled lines.
        if (counter || lines.fieldString(QStringLiteral("SerialNumber")) == checkOutBill.deskNo)
            paidIn += lines.fieldMoney(QStringLiteral("PaidIn"));
    }
    // Another till settled, held or changed the sale meanwhile.
    if (BillDue(checkOutBill, paidIn) != plan.due || (counter && open.isEmpty()))
        return Result::failure(SettlementText::BillChanged);

    // The listed payments go in first and the completion rows after them, so the methods written
    // on the lines follow the order of the payment rows.
    PaymentLists lists;
    for (const TPaymentRow& row : plan.payments)
        lists.add(row.PaymentMethod, row.MemberNo, row.MemberCardNo, row.Customer);
    for (const PlannedRow& planned : plan.rows) {
        // The template brings the desk, bill, times, cashier and workstation; only the four values
        // of the plan differ from row to row.
        TfkdData row = rowTemplate;
        row.strPaymentMethod = planned.method;
        row.douPaymentMoney = planned.amount;
        row.strFlag = planned.flag;
        row.strCustomer = planned.customer;
        // The row has to be appended open: the update of fkd below settles it together with the
        // others, and openRows counts it.
        auto key = AppendFkdRow(row);
        if (!key)
            return key.result();
        lists.add(row.strPaymentMethod, row.strMemberNo, row.strMemberCardNo, row.strCustomer);
    }
    // The cards were charged before this transaction began; what is written here is the record of
    // those charges, kept or dropped with the settlement.
    if (Result ledger = WriteMemberLedger(charges, bill); !ledger)
        return ledger;
    // The counter's rows take the invoice mark, and a part payment becomes a payment.
    // A delivery settles this workstation's open rows and marks them as counter rows.
    const QString settleRows =
        delivery ? QStringLiteral("update fkd set Checkout = 1, PaymentTime = ?, StartTime = ?, Flag = case when "
                                  "Flag = ? then ? else COALESCE(Flag, '') || COALESCE(?, '') end, Remarks = ? where "
                                  "OddNumbers = ? and MachineNo = ? and Checkout = 0 returning zj")
        : counter ? QStringLiteral("update fkd set Checkout = 1, PaymentTime = ?, StartTime = ?, Flag = case when "
                                 "Flag = ? then ? else COALESCE(Flag, '') || COALESCE(?, '') end where OddNumbers = ? and "
                                 "Checkout = 0 returning zj")
                : QStringLiteral("update fkd set Checkout = 1, PaymentTime = ?, StartTime = ? where OddNumbers = ? "
                                 "and Checkout = 0 returning zj");
    // The update is opened like a query because its returning clause yields one row for each
    // payment changed, which allows the count below. The values must follow the marks of the
    // chosen statement in order. For the counter and a delivery a part payment flag is replaced by
    // the payment flag plus mark, while other flags get the mark appended, change rows included.
    TQuery settledRows(settleRows,
                       delivery ? SqlParams{plan.payTime, plan.startTime, FkdText::PartPayment,
                                            QString(FkdText::Payment + plan.variant.mark), plan.variant.mark,
                                            CounterRemarks, bill, checkOutBill.machineNo}
                       : counter ? SqlParams{plan.payTime, plan.startTime, FkdText::PartPayment,
                                                       QString(FkdText::Payment + plan.variant.mark), plan.variant.mark, bill}
                                           : SqlParams{plan.payTime, plan.startTime, bill});
    if (Result settled = settledRows.open(); !settled)
        return settled;
    // The counter's list is every open row of the sale: a row settled by another till meanwhile is missing.
    qsizetype openRows = plan.rows.size();
    // Two open payments and one planned change row make 3. If the update returns only 2, a payment
    // was settled elsewhere, and the run ends without a commit.
    for (const TPaymentRow& row : plan.payments)
        openRows += row.Checkout == 0 ? 1 : 0;
    if (counter && settledRows.recordCount() != openRows)
        return Result::failure(SettlementText::BillChanged);

    if (counter && !delivery) {
        if (Result kitchen = queueCounterKitchen(bill); !kitchen)
            return kitchen;
    }

    step(plan, QStringLiteral("17"));
    // The counter moves both stock columns in one statement.
    QString stock = QStringLiteral("update sp set Stock = Stock - ?");
    QString warehouse;
    // With the column kc01 the counter's statement reads Stock = Stock - ?, kc01 = kc01 - ? and
    // takes the quantity twice. Dine-in leaves the first statement as it is and runs a second one
    // for kc01. Without a column only Stock is moved.
    if (!plan.stockColumn.isEmpty()) {
        const QString moved = plan.stockColumn + QStringLiteral(" = ") + plan.stockColumn + QStringLiteral(" - ?");
        if (counter)
            stock += QStringLiteral(", ") + moved;
        else
            warehouse = QStringLiteral("update sp set ") + moved + QStringLiteral(" where ProductNo = ?");
    }
    stock += QStringLiteral(" where ProductNo = ?");
    for (const OpenLine& line : open) {
        const SqlParams stockParams = counter && !plan.stockColumn.isEmpty()
                                          ? SqlParams{line.number, line.number, line.productNo}
                                          : SqlParams{line.number, line.productNo};
        // A delivery moves no stock at all: this test skips Stock, and warehouse is empty because
        // settle asks for no column in that case.
        if (!delivery && !ExecSql(stock, stockParams))
            return updateFailure();
        if (!warehouse.isEmpty() && !ExecSql(warehouse, {line.number, line.productNo}))
            return updateFailure();
    }
    // Every open line read above, in one statement; a line settled or added by another till meanwhile makes the
    // count differ.
    // A delivery's lines take no member columns.
    const QString settle =
        delivery ? QStringLiteral("update xsmx set Checkout = 1, IsOrder = 1, CheckoutTime = ?, MethodPayment = ?, "
                                  "GuestNumber = 1 where OddNumbers = ? and MachineNo = ? and Checkout = 0 returning zj")
        : counter ? QStringLiteral("update xsmx set Flag = COALESCE(Flag, '') || COALESCE(?, ''), Checkout = 1, "
                                 "IsOrder = 1, StartTime = ?, CheckoutTime = ?, MethodPayment = ?, MemberNo = ?, "
                                 "MemberCardCode = ?, GuestNumber = 1, GuestInfo = COALESCE(GuestInfo, '') || ?, "
                                 "PriceMode = case when Money > PaidIn then COALESCE(PriceMode, '') || ? else "
                                 "PriceMode end where OddNumbers = ? and Checkout = 0 returning zj")
                : QStringLiteral("update xsmx set Checkout = 1, CheckoutTime = ?, MethodPayment = ?, MemberNo = ?, "
                                 "MemberCardCode = ?, GuestInfo = COALESCE(GuestInfo, '') || ?, bz5 = '' where "
                                 "OddNumbers = ? and Checkout = 0 returning zj");
    // The values follow the marks of the chosen statement in order. The counter binds payTime
    // twice, since StartTime and CheckoutTime of its lines get the same moment. A counter line
    // whose PaidIn is below its Money, such as 8 against 10, gets DiscountedMark appended to
    // PriceMode.
    TQuery settledLines(settle, delivery ? SqlParams{plan.payTime, lists.methods, bill, checkOutBill.machineNo}
                                : counter ? SqlParams{plan.variant.mark, plan.payTime, plan.payTime, lists.methods,
                                                    lists.memberNos, lists.cardNos, lists.customers,
                                                    SettlementText::DiscountedMark, bill}
                                        : SqlParams{plan.payTime, lists.methods, lists.memberNos, lists.cardNos,
                                                    lists.customers, bill});
    if (Result ran = settledLines.open(); !ran)
        return ran;
    // Stock was moved for exactly the lines in open, so the same number must have been settled.
    // With 5 lines read and 6 returned, one was added meanwhile, and the stock moves must not be
    // committed.
    if (settledLines.recordCount() != open.size())
        return Result::failure(SettlementText::BillChanged);

    step(plan, QStringLiteral("18"));
    // The desk row changes in the same transaction as its bill. request.desk can be read in this
    // branch because SettleDineInBill has already refused a request without one.
    if (!counter) {
        if (!ExecSql(QStringLiteral("update zzgl set Flag = ?, Status = ?, CheckoutTime = ?, CurDiscounted = 1, "
                                    "CurDiscountYHed = 0, Conflict = 0 where SerialNumber = ?"),
                     {state, DeskState::statusText(state), Clock::nowText(), checkOutBill.deskNo}))
            return updateFailure();
        // Both log lines below are written before the commit, so on their own they do not prove
        // that the bill was settled.
        const QString logTime = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz"));
        WriteCheckOutLog(QStringLiteral("CheckOut---:") + bill + QStringLiteral("--") + logTime +
                         QStringLiteral("------19error"));
        WriteCheckOutLog(QStringLiteral("CheckOut---:") + bill + QStringLiteral("--") + logTime +
                         QStringLiteral(",FOnum:") + bill + QStringLiteral(",Fwater:") +
                         QString::number(request.desk->intWaterNo) + QStringLiteral("------19"));
    }
    // A credit row of the sale, marked or not, settles its outside orders on credit.
    auto credit = GetFieldInteger(QStringLiteral("select count(*) as n from fkd where OddNumbers = ? and "
                                                 "PaymentMethod = ? and (? = '*' or MachineNo = ?)"),
                                  {bill, FkdText::Credit, AnyMachine(checkOutBill.machineNo), checkOutBill.machineNo},
                                  QStringLiteral("n"));
    if (!credit)
        return credit.result();
    // One credit row on the bill is enough: cash 60 with credit 40 gives 7, cash 100 alone gives
    // 5. The rows are counted in fkd, so one settled earlier on the same bill counts as well.
    const QString status = credit.value() > 0 ? QStringLiteral("7") : QStringLiteral("5");
    // A delivery finishes here with its own commit. It reports at most one order, that of its
    // first line, so the loop over the orders below serves only dine-in and the counter.
    if (delivery) {
        if (!ExecSql(QStringLiteral("update sc set PaymentStatus = ? where OddNumbers = ? and MachineNo = ?"),
                     {QStringLiteral("已收"), bill, checkOutBill.machineNo}))
            return updateFailure();
        // Only an online take-away order reports its settlement.
        if (firstMode == OnlineTakeAwayOrder && !firstOrder.isEmpty() &&
            !AppendOrderStatus({firstOrder, status, QString(), QStringLiteral("dd"), QStringLiteral("0")}))
            return updateFailure();
        return tx.value().commit();
    }

    step(plan, QStringLiteral("20"));
    // The counter's outside orders are those of its own lines.
    TQuery orders(counter ? QStringLiteral("select bz8, PriceMode from xsmx where Checkout = 1 and OddNumbers = ? "
                                           "and MachineNo = ? order by zj")
                          : QStringLiteral("select bz8, PriceMode from xsmx where Checkout = 1 and OddNumbers = ? "
                                           "order by zj"),
                  counter ? SqlParams{bill, GstrMachineNo} : SqlParams{bill});
    if (Result opened = orders.open(); !opened)
        return opened;
    // Several lines can carry the same order number, and each number is queued once: lines with A,
    // A and B append two states. The first line of an order by zj decides its flag.
    QStringList queued;
    for (orders.first(); !orders.eof(); orders.next()) {
        const QString order = orders.fieldString(QStringLiteral("bz8")).trimmed();
        if (order.isEmpty() || queued.contains(order))
            continue;
        queued.append(order);
        // Only the beginning is compared, because the counter's update above may have appended
        // DiscountedMark to PriceMode.
        const QString flag = orders.fieldString(QStringLiteral("PriceMode")).trimmed().startsWith(SelfServiceOrder)
                                 ? QStringLiteral("zz")
                                 : QStringLiteral("dd");
        if (!AppendOrderStatus({order, status, QString(), flag, QStringLiteral("0")}))
            return updateFailure();
    }
    // The earlier returns of this function leave the transaction uncommitted, so payments, stock,
    // lines, desk and queued orders take effect together at this point.
    return tx.value().commit();
}

} // namespace

// Builds one line from the prefix, the bill number, the time to the millisecond and the step, so
// step 04 ends in "------04". It does not look at stepLog; only the local helper step does.
void WriteSettlementStep(const QString& oddNumbers, const QString& step)
{
    WriteCheckOutLog(QStringLiteral("CheckOut---:") + oddNumbers + QStringLiteral("--") +
                     Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) + QStringLiteral("------") +
                     step);
}

namespace {

// The phases of both settlements; variant says which.
ResultOf<TSettlementOutcome> settle(const TSettlementRequest& request, const Variant& variant)
{
    const bool counter = variant.counter;
    const bool delivery = variant.delivery;
    const TCheckOutBill& bill = variant.bill;
    const QString& odd = bill.oddNumbers;
    // Returned as it stands when the question or the administrator says no. The caller gets no
    // error then and has to look at settled before treating the bill as paid.
    TSettlementOutcome outcome;
    Plan plan;
    plan.variant = variant;

    // A. The limit, the typed amount (the counter's rules), the question.
    auto shown = OpenLineSums(bill);
    if (!shown)
        return shown.result();
    // A due equal to the limit still passes, while a typed amount equal to CounterPaymentLimit is
    // already refused. A delivery is held to neither limit.
    if (!delivery && shown.value().Due > (counter ? MaxCounterDue : MaxCheckOutDue))
        return Result::failure(SettlementText::DueTooLarge);
    const QString typed = counter && !delivery ? CounterTypedText(request.typedAmount) : request.typedAmount;
    if (counter && !delivery && TypedAmount(typed) >= CounterPaymentLimit)
        return Result::failure(SettlementText::TypedTooLarge);
    // A free order skips this question, and so does a request without the callback. Leaving here
    // needs no undoing, as no payment has been added yet.
    if (!request.freeOrder && request.confirm && !request.confirm())
        return outcome;

    // The totals of the limit stand for the recompute of step 01: the transaction reads the lines again.
    step(plan, QStringLiteral("01"));
    plan.due = shown.value().Due;

    step(plan, QStringLiteral("02"));
    plan.payTime = Clock::nowText();
    // Counter sales and deliveries start and end at the same moment. A desk's start comes from its
    // zzgl row, the one with the lowest zj if several share the number.
    if (counter) {
        plan.startTime = plan.payTime;
    } else {
        auto start = GetFieldString(
            QStringLiteral("select StartTime from zzgl where SerialNumber = ? order by zj limit 1"), {bill.deskNo},
            QStringLiteral("StartTime"));
        if (!start)
            return start.result();
        plan.startTime = start.value();
    }
    if (!delivery) {
        auto column = stockColumn(counter);
        if (!column)
            return column.result();
        plan.stockColumn = column.value();
    }

    step(plan, QStringLiteral("03"));
    plan.method = request.method.trimmed();
    if (plan.method.isEmpty())
        return Result::failure(CheckOutText::NoMethod);
    // The typed payment is stored before the plan is made, because makePlan reads the payment list
    // from the database and has to find it there. It lies outside the transaction of
    // writeSettlement, so a later refusal does not take it back. For a free order the typed amount
    // is ignored.
    if (TypedAmount(typed) > Currency() && plan.method != FkdText::FreeOrder) {
        const TPaymentDefaults defaults = counter ? CounterPaymentDefaults() : DineInPaymentDefaults(*request.desk);
        auto added = AddPayment(bill, defaults, plan.method, typed, request.admin);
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
    // The server is needed only when a listed payment belongs to a member, so a bill paid in cash
    // settles without a connection. The planned completion rows are not looked at.
    if (memberRows) {
        if (!request.rio)
            return Result::failure(QStringLiteral("服务器连接失败！"));
        // A delivery charges this workstation's rows only.
        auto charged = ChargeMemberPayments(*request.rio, odd.trimmed(),
                                            counter ? CounterUpgradeNotice() : UpgradeNoticeText{}, bill.machineNo);
        // A refused charge ends the run before the transaction starts, so the bill's lines stay
        // open.
        if (!charged)
            return charged.result();
        charges = charged.value();
        outcome.notices = charges.notices;
    }

    // D. One transaction.
    TfkdData row;
    row.strDeskNo = bill.deskNo;
    row.strOddNumbers = odd;
    row.strPaymentTime = settled.payTime;
    row.strStartTime = settled.startTime;
    // For a delivery this gives GstrMachineNo, the number its bill was built with. The two must
    // agree: the update of fkd filters by MachineNo and would otherwise miss the completion rows,
    // and its count would no longer fit.
    const TPaymentDefaults defaults = counter ? CounterPaymentDefaults() : DineInPaymentDefaults(*request.desk);
    row.strCashierNo = defaults.cashierNo;
    row.strCashierName = defaults.cashierName;
    row.strMachineNo = defaults.machineNo;
    // The same state goes into zzgl inside the transaction and into the desk object after the
    // commit, which keeps the two in step. Counter runs do not use it.
    const int state = GSystenInfo.int_g_sfzjqt == 1 ? DeskState::Free : DeskState::Settled;
    if (Result written = writeSettlement(request, settled, charges, row, state); !written) {
        // This message goes back without the prefix, so a caller can still recognise it by
        // comparing the text.
        if (written.message() == SettlementText::BillChanged)
            return written;
        return Result::failure(SettlementText::FailedPrefix + written.message());
    }

    // E. After the commit.
    outcome.settled = true;
    // The desk in memory is changed and unlocked only after the commit; a failed settlement leaves
    // it as it was.
    if (!counter) {
        request.desk->intFlag = state;
        request.desk->strStatus = DeskState::statusText(state);
        (void)UnlockDesk(request.desk);
    }

    step(settled, QStringLiteral("21"));
    // The change flag may now end with the invoice mark, so it is matched by its beginning, with %
    // after it.
    TQuery sums(QStringLiteral("select sum(case when PaymentMoney > 0 then PaymentMoney end) as a, sum(case when "
                               "PaymentMethod <> ? and PaymentMoney <= 0 then PaymentMoney end) as b, sum(case when "
                               "Flag not like ? then PaymentMoney end) as p from fkd where OddNumbers = ? and "
                               "(? = '*' or MachineNo = ?)"),
                {FkdText::Voucher, QString(FkdText::Change + u'%'), odd, AnyMachine(bill.machineNo), bill.machineNo});
    (void)sums.open(); // the settlement stands; a failed read shows zeros
    // The counter's paid sum: the rows this run settled that are no change.
    Currency settledSum;
    // These flags were read or planned before the mark was appended, so plain equality finds the
    // change rows. A payment of 100 with a change row of -20 gives a paid sum of 100.
    for (const TPaymentRow& row : settled.payments)
        settledSum += row.Flag == FkdText::Change ? Currency() : row.PaymentMoney;
    for (const PlannedRow& row : settled.rows)
        settledSum += row.flag == FkdText::Change ? Currency() : row.amount;
    // A delivery's paid sum: every row of this workstation that is no change (its prepayment too).
    const Currency paidSum = delivery  ? sums.fieldMoney(QStringLiteral("p"))
                             : counter ? settledSum
                                       : sums.fieldMoney(QStringLiteral("a"));
    // Voucher rows are left out, because an unused voucher remainder is not handed back as money:
    // with -20 on the voucher and -50 in cash the sum is -50, and 50 is shown as change.
    const Currency changeSum = sums.fieldMoney(QStringLiteral("b"));
    outcome.change = -changeSum;
    outcome.lastSaleText = (counter ? QStringLiteral("上笔 付款:")
                                    : QStringLiteral("上笔[") + bill.deskNo + QStringLiteral("号桌] 付款:")) +
                           ShownMoney(paidSum) + QStringLiteral(" 找零:") + ShownMoney(outcome.change);
    outcome.poleAmount = outcome.change.toString(2);

    step(settled, QStringLiteral("22"));
    step(settled, QStringLiteral("23"));
    step(settled, QStringLiteral("24"));
    if (request.printTicket) {
        step(settled, QStringLiteral("25"));
        PrintServiceInput input;
        input.eddh = odd;
        input.edzh = counter ? CounterDishCheckDesk : bill.deskNo;
        input.edkd = GstrAccountWidth;
        // A receipt count of 0 prints nothing at the counter; a desk gets one ticket.
        const int copies = counter ? GintReceiptNumber : 1;
        for (int n = 0; n < copies; ++n) {
            if (counter)
                GstrPrintOrPreview = QStringLiteral("dy");
            auto queued = RunPrintRoutine(counter ? QStringLiteral("bkcjzd") : QStringLiteral("bfkd"), input);
            step(settled, QStringLiteral("26"));
            // The first failure stops the remaining copies and is passed on in ticket. It does not
            // become an error of the run, since the settlement is already committed.
            if (!queued) {
                step(settled, QStringLiteral("27"));
                outcome.ticket = queued.result();
                break;
            }
            // Several copies can bring the same notice, which is listed once.
            if (!queued.value().notice.isEmpty() && !outcome.notices.contains(queued.value().notice))
                outcome.notices.append(queued.value().notice);
        }
    }
    // The order matters: the daily number is asked for the bill number that the advance has just
    // returned. A delivery leaves the counter's current bill alone.
    if (counter && !delivery) {
        // The counter moves on to its next sale.
        auto next = AdvanceCounterBill();
        if (!next)
            return next.result();
        outcome.nextOddNumbers = next.value().OddNumbers;
        auto daily = CounterDailyNumber(outcome.nextOddNumbers);
        if (!daily)
            return daily.result();
        outcome.nextDailyNumber = daily.value();
    }
    return outcome;
}

} // namespace

// The cashier and workstation are read from the globals at each call. settle uses them both for
// the typed payment and for the template of the completion rows, so the two agree.
TPaymentDefaults CounterPaymentDefaults()
{
    TPaymentDefaults defaults;
    defaults.cashierNo = GstrCashierNo;
    defaults.cashierName = GstrCashierName;
    defaults.machineNo = GstrMachineNo;
    return defaults;
}

// Longer text is cut and shorter text stays whole: "12345" becomes "1234" and "7" stays "7".
QString CounterDeskNo(const QString& deskText)
{
    return deskText.left(4);
}

// This is the one test for a missing desk; settle and writeSettlement dereference request.desk in
// runs without counter and rely on it.
ResultOf<TSettlementOutcome> SettleDineInBill(const TSettlementRequest& request)
{
    if (!request.desk)
        return Result::failure(SettlementText::FailedPrefix + QStringLiteral("没有桌台"));
    Variant variant;
    variant.bill = DineInBill(*request.desk);
    return settle(request, variant);
}

// Runs as a kind of counter sale, so no desk is needed. Building the bill with GstrMachineNo
// limits the payments and lines it reads and settles to this workstation.
ResultOf<TSettlementOutcome> SettleDeliveryBill(const TSettlementRequest& request)
{
    Variant variant;
    variant.counter = true;
    variant.delivery = true;
    variant.stepLog = false;
    variant.bill = DeliveryBill(request.counter.oddNumbers, GstrMachineNo);
    variant.mark = request.counter.invoiceIssued ? SettlementText::InvoiceMark : QString();
    return settle(request, variant);
}

// With delivery left false, the run applies the typed amount limit, moves stock, queues the
// kitchen and draws the next bill number. Without an issued invoice the mark is empty and the
// flags gain nothing.
ResultOf<TSettlementOutcome> SettleCounterSale(const TSettlementRequest& request)
{
    Variant variant;
    variant.counter = true;
    variant.stepLog = false;
    variant.bill = CounterBill(request.counter.oddNumbers, CounterDeskNo(request.counter.deskText));
    variant.mark = request.counter.invoiceIssued ? SettlementText::InvoiceMark : QString();
    return settle(request, variant);
}
