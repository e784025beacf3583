/*
 * Charges the member payment rows of a bill to their cards through the cloud, writes the local
 * cache and log rows for those charges, and gives charges back on request. The CardCharge column
 * of a row works as a small state machine: none, sent, charged, reversing. The state is stored
 * before a cloud call together with the card's balance and points at that moment, so a call that
 * got no answer can be settled later by comparing the card with the record. WriteMemberLedger
 * takes the result of ChargeMemberPayments and so comes after it. The globals GVipMember and
 * GstrVipOk are overwritten on the way.
 */
#include "MemberCharges.h"

#include "CheckOutTotals.h"

#include "CardChargeRecord.h"
#include "Clock.h"
#include "CloudWrappers.h"
#include "GlobalVal.h"
#include "untDataBase.h"
#include "untPublicConst.h"

namespace {

// Compared with the trimmed payment method of a row. A points row stored under any other text
// fails IsMemberPaymentRow unless it starts like a card row, and its points then stay on the card.
const QString PointsAsCashMethod = QStringLiteral("会员积分抵现");
const QString PointsAsCash = QStringLiteral("积分抵现"); // the operation, and the card log's word

// The message goes in front of the fixed sentence; an empty message leaves the sentence alone, as
// for a row with a negative payment.
QString chargeFailedText(const QString& message)
{
    return message + QStringLiteral("会员卡消费失败请稍后再试！");
}

Result writeFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// A member payment row of the bill's payment list.
struct MemberRow
{
    // Key of the fkd row; the record writes and the delete find their row by it.
    int zj = 0;
    QString memberNo;
    QString cardNo;
    QString paymentMethod;
    Currency paymentMoney;
    Currency memberIntegral;
    // Taken from Checkout = 0. Rows that are not open are read too, but charging and giving back
    // both pass over them.
    bool open = false;
    // State of the last cloud call for this row, with the balance and points the card had before
    // that call.
    CardChargeRecord record;
};

// What the charge of a row sends, and what it moves on the card.
struct ChargeValues
{
    // An empty text and "0" are different here: empty means this side is not part of the call, and
    // negated keeps it empty.
    QString money;
    QString points;
    QString operation;
    // Signed change expected on the card, so a charge of 80 is -80. askCard adds it to the
    // recorded balance, and the ledger subtracts it to get back to the balance before.
    Currency moneyMoved;
    Currency pointsMoved;
};

// Chooses one of three calls. A points-as-cash row sends its points alone: MemberIntegral -50
// gives points "-50" and empty money. A card row of 80 sends money "-80" and empty points. A row
// that pays nothing sends money "0" with its points, for example "40" earned on money paid by
// other means. The result depends on the row alone, so a later run computes the same values and
// can compare them with the card.
ChargeValues chargeValues(const MemberRow& row)
{
    if (row.paymentMethod.trimmed() == PointsAsCashMethod)
        return {QString(), row.memberIntegral.toText(), PointsAsCash, Currency(), row.memberIntegral};
    // A card row leaves the points text empty, so the points kept in its MemberIntegral are not
    // part of this call.
    if (row.paymentMoney > Currency())
        return {(-row.paymentMoney).toText(), QString(), QStringLiteral("消费"), -row.paymentMoney,
                Currency()};
    return {QStringLiteral("0"), row.memberIntegral.toText(), QStringLiteral("现金消费"), Currency(),
            row.memberIntegral};
}

// The same charge given back.
ChargeValues negated(const ChargeValues& v)
{
    // A charge of money "-80" becomes "80" with 80 moved, and points "-50" become "50". The signs
    // come from the moved amounts, the texts only tell which sides take part.
    return {v.money.isEmpty() ? QString() : (-v.moneyMoved).toText(),
            v.points.isEmpty() ? QString() : (-v.pointsMoved).toText(), v.operation, -v.moneyMoved,
            -v.pointsMoved};
}

// The member payment rows of the bill's payment list (open rows, and rows flagged as payments), in zj order;
// of every workstation, or of machineNo alone.
ResultOf<QList<MemberRow>> memberRows(const QString& oddNumbers, const QString& machineNo = {})
{
    // Settled payment rows come along through their Flag; the open field keeps them apart
    // afterwards. The two workstation values stand last because their placeholders do, and a first
    // value of '*' switches the MachineNo test off.
    TQuery q(QStringLiteral("select zj, MemberNo, MemberCardNo, PaymentMethod, PaymentMoney, MemberIntegral, "
                            "Checkout, CardCharge from fkd where OddNumbers = ? and "
                            "(Checkout = 0 or Flag = ? or Flag = ?) and (? = '*' or MachineNo = ?) order by zj"),
             {oddNumbers, QStringLiteral("付款"), QStringLiteral("部分付款"), AnyMachine(machineNo), machineNo});
    if (Result opened = q.open(); !opened)
        return opened;
    QList<MemberRow> rows;
    for (q.first(); !q.eof(); q.next()) {
        // The method and number rules are applied here rather than in the query, so this list and
        // outside callers of IsMemberPaymentRow agree on what a member row is.
        if (!IsMemberPaymentRow(q.fieldString(QStringLiteral("PaymentMethod")),
                                q.fieldString(QStringLiteral("MemberNo"))))
            continue;
        rows.append(
            {q.fieldInteger(QStringLiteral("zj")), q.fieldString(QStringLiteral("MemberNo")).trimmed(),
             q.fieldString(QStringLiteral("MemberCardNo")).trimmed(),
             q.fieldString(QStringLiteral("PaymentMethod")), q.fieldMoney(QStringLiteral("PaymentMoney")),
             q.fieldMoney(QStringLiteral("MemberIntegral")), q.fieldInteger(QStringLiteral("Checkout")) == 0,
             CardChargeRecord::parse(q.value(QStringLiteral("CardCharge")))});
    }
    return rows;
}

// One short write of its own, committed before any cloud call that depends on it.
Result writeRecord(int zj, const CardChargeRecord& record)
{
    // A record without text is stored as NULL, not as an empty string. Inside a wider transaction
    // a rollback would take the record away while the card stays charged, so the charging has to
    // run outside the settlement's transaction.
    const QString text = record.toText();
    return ExecSql(QStringLiteral("update fkd set CardCharge = ? where zj = ?"),
                   {text.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(text), zj})
               ? Result::success()
               : writeFailure();
}

// Copies balance and points from the look-up made just before the call; they are the reference
// point askCard measures from. Type and name go along for memberFromRecord.
CardChargeRecord recordOf(CardChargeRecord::State state, const TVipMemberData& member)
{
    return {state,
            member.douSurplusMoney,
            member.douSurplusCredists,
            member.strCardNo,
            member.strTypeName,
            member.strVipName};
}

// The member as a record kept it, for when the cloud cannot be asked again.
TVipMemberData memberFromRecord(const MemberRow& row)
{
    // Cleared first because the record fills six fields only; the rest keep the cleared values and
    // reach the cache row like that.
    TVipMemberData m;
    ClearVipMember(m);
    m.strVipNo = row.memberNo;
    // The card number the cloud gave at the look-up goes before the one stored on the payment row.
    m.strCardNo = row.record.cardNo.isEmpty() ? row.cardNo : row.record.cardNo;
    m.strTypeName = row.record.cardType;
    m.strVipName = row.record.memberName;
    m.douSurplusMoney = row.record.balance;
    m.douSurplusCredists = row.record.points;
    return m;
}

ResultOf<TVipMemberData> lookUp(TTransferInfoService& rio, const QString& memberNo)
{
    // The first text is left empty so that the member number alone selects the member.
    return LookUpVipMember(rio, QString(), memberNo);
}

// A call without a readable answer may or may not have reached the card.
bool outcomeUnknown(const QString& message)
{
    // Any other message counts as a reply that refused the call, which means the card did not
    // move.
    return message == CloudConnectFailedText() || message == CloudBadDataText();
}

// How the card stands against a record written before a call whose answer never came.
enum class Moved
{
    ByTheCall,
    Unchanged,
    Otherwise
};

// Compares the card as it is now with the record and with the record moved by the call. With 200
// recorded and a charge of -80, a balance of 120 means the call went through, 200 means it did
// not, and 150 means something else touched the card as well. Points have to agree in the same
// way. The row's record must be the one written before this very call; a failed look-up is
// returned as a failure and changes nothing.
ResultOf<Moved> askCard(TTransferInfoService& rio, const MemberRow& row, const ChargeValues& call)
{
    auto now = lookUp(rio, row.memberNo);
    if (!now)
        return now.result();
    const Currency balance = now.value().douSurplusMoney;
    const Currency points = now.value().douSurplusCredists;
    // Tested first on purpose: a call that moves neither money nor points matches both tests and
    // counts as done, so it is not repeated.
    if (balance == row.record.balance + call.moneyMoved && points == row.record.points + call.pointsMoved)
        return Moved::ByTheCall;
    if (balance == row.record.balance && points == row.record.points)
        return Moved::Unchanged;
    return Moved::Otherwise;
}

// The charged record of a row whose giving back was recorded: the card before the charge.
CardChargeRecord chargedBefore(const CardChargeRecord& reversing, const ChargeValues& values)
{
    // A reversing record holds the card after the charge. Taking the charge off again restores the
    // earlier figures: 120 less -80 gives 200. Charged records thus keep the balance before the
    // charge, which the ledger fallback relies on.
    CardChargeRecord charged = reversing;
    charged.state = CardChargeRecord::State::Charged;
    charged.balance -= values.moneyMoved;
    charged.points -= values.pointsMoved;
    return charged;
}

const QString UnknownChargeText = QStringLiteral("会员卡扣款结果未知，请核对会员卡余额后再结账！");

// A row recorded "sent" whose reply never came: the card tells whether the charge was taken.
Result settleSentRow(TTransferInfoService& rio, MemberRow& row, const ChargeValues& values)
{
    auto moved = askCard(rio, row, values);
    if (!moved)
        return moved.result();
    if (moved.value() == Moved::ByTheCall) {
        // The figures in the record already are those before the charge, so only the state
        // changes.
        row.record.state = CardChargeRecord::State::Charged;
        return writeRecord(row.zj, row.record);
    }
    if (moved.value() == Moved::Unchanged) {
        // The charge was not taken. The record is cleared and the attempt still fails, so the
        // cashier sees it and the next run meets a plain row and charges it.
        row.record = {};
        if (Result cleared = writeRecord(row.zj, row.record); !cleared)
            return cleared;
        return Result::failure(chargeFailedText(CloudConnectFailedText()));
    }
    // The record stays "sent", so a later run asks the card again instead of charging a second
    // time.
    return Result::failure(UnknownChargeText);
}

// A row whose giving back got no answer, met by a settlement: given back, it is a row to charge again;
// untouched, it is still charged.
Result settleReversingRow(TTransferInfoService& rio, MemberRow& row, const ChargeValues& values)
{
    // The record was written before the giving back, so the card is compared with the negated
    // values: 120 recorded and 200 now means the money is back.
    auto moved = askCard(rio, row, negated(values));
    if (!moved)
        return moved.result();
    if (moved.value() == Moved::Otherwise)
        return Result::failure(UnknownChargeText);
    // An empty record sends the row on to chargeRow within the same run; a charged one lets the
    // caller go straight to the member look-up.
    row.record = moved.value() == Moved::ByTheCall ? CardChargeRecord{} : chargedBefore(row.record, values);
    return writeRecord(row.zj, row.record);
}

// Charges a row not recorded yet; the record is "sent" across the call.
Result chargeRow(TTransferInfoService& rio, const QString& oddNumbers, MemberRow& row,
                 const ChargeValues& values, const UpgradeNoticeText& upgrade, QStringList& notices)
{
    // The look-up has to come before the record, as it supplies the balance and points an
    // unanswered call is judged by.
    auto before = lookUp(rio, row.memberNo);
    if (!before)
        return before.result();
    // If this write fails the cloud is not called, so no charge can exist without a trace on its
    // row.
    row.record = recordOf(CardChargeRecord::State::Sent, before.value());
    if (Result sent = writeRecord(row.zj, row.record); !sent)
        return sent;
    // Cleared before the call and set to "ok" after it, so a failed charge does not leave the "ok"
    // of an earlier one standing.
    GstrVipOk.clear();
    QString data;
    QString message;
    if (!VipConsume(rio, row.memberNo, row.cardNo, values.money, values.points, values.operation,
                    GstrLoginUser, GstrStoreCode, oddNumbers, data, message)) {
        // Without a readable answer the card may have been charged: the record stays "sent" for the next run.
        if (message != CloudConnectFailedText() && message != CloudBadDataText()) {
            // The reply refused the charge, so the row becomes plain again and the next run may
            // charge it without asking the card first.
            row.record = {};
            if (Result cleared = writeRecord(row.zj, row.record); !cleared)
                return cleared;
        }
        return Result::failure(chargeFailedText(message));
    }
    GstrVipOk = QStringLiteral("ok");
    // Reply data after a successful charge is taken as the name of the card type the member may
    // move up to.
    if (!data.isEmpty())
        notices.append(upgrade.before + row.memberNo + upgrade.between + data);
    // Should this write fail, the row remains "sent" in the database although the card was
    // charged; the next run finds the balance moved and settles it without a second charge.
    row.record.state = CardChargeRecord::State::Charged;
    return writeRecord(row.zj, row.record);
}

} // namespace

bool IsMemberPaymentRow(const QString& paymentMethod, const QString& memberNo)
{
    // The member number has to be present whatever the method. The card prefix ends with the
    // opening bracket, matching the texts CardMethod builds, so "会员卡(" followed by any card type
    // passes and a bare "会员卡" does not.
    const QString method = paymentMethod.trimmed();
    return !memberNo.trimmed().isEmpty() &&
           (method == PointsAsCashMethod || method.startsWith(QStringLiteral("会员卡(")));
}

UpgradeNoticeText CounterUpgradeNotice()
{
    return {QStringLiteral("会员卡编号"), QStringLiteral("可以升级为")};
}

ResultOf<MemberChargesDone> ChargeMemberPayments(TTransferInfoService& rio, const QString& oddNumbers,
                                                 const UpgradeNoticeText& upgrade, const QString& machineNo)
{
    // Rows come in zj order and are charged one by one. The first failure ends the run, and the
    // rows charged before it keep their records, so calling again continues where it stopped.
    auto rows = memberRows(oddNumbers, machineNo);
    if (!rows)
        return rows.result();
    MemberChargesDone done;
    for (MemberRow& row : rows.value()) {
        // A settled row was charged by its own settlement.
        if (!row.open)
            continue;
        // Checked before any call for this row; chargeValues would otherwise treat a negative
        // payment like a row that pays nothing.
        if (row.paymentMoney < Currency())
            return ResultOf<MemberChargesDone>::failure(chargeFailedText(QString()));
        const ChargeValues values = chargeValues(row);
        Result charged = Result::success();
        // Comes before the other two states because it may leave the row as none, to be charged
        // below, or as charged, where neither branch below applies.
        if (row.record.state == CardChargeRecord::State::Reversing)
            charged = settleReversingRow(rio, row, values);
        if (!charged)
            return charged;
        // A row that is already charged takes neither branch but still gets its entry in the
        // result, so a repeated run gives the ledger the full list.
        if (row.record.state == CardChargeRecord::State::Sent)
            charged = settleSentRow(rio, row, values);
        else if (row.record.state == CardChargeRecord::State::None)
            charged = chargeRow(rio, oddNumbers, row, values, upgrade, done.notices);
        if (!charged)
            return charged;

        // The member again, for the cache and log rows; without an answer, the member before the charge
        // moved by it.
        auto after = lookUp(rio, row.memberNo);
        TVipMemberData member;
        if (after) {
            member = after.value();
        } else {
            // The record holds the card before the charge, so 200 with -80 moved gives 120. A
            // failed look-up does not fail the run, since the charge is already on the card.
            member = memberFromRecord(row);
            member.douSurplusMoney += values.moneyMoved;
            member.douSurplusCredists += values.pointsMoved;
        }
        // With several member rows the global ends up holding the member of the last one.
        GVipMember = member;
        MemberPaymentCharge charge;
        charge.zj = row.zj;
        charge.memberNo = row.memberNo;
        // An empty number in the reply falls back to the one stored on the payment row.
        charge.cardNo = member.strCardNo.isEmpty() ? row.cardNo : member.strCardNo;
        charge.memberName = member.strVipName;
        charge.cardType = member.strTypeName;
        charge.paymentMethod = row.paymentMethod;
        charge.paymentMoney = row.paymentMoney;
        charge.memberIntegral = row.memberIntegral;
        charge.balanceAfter = member.douSurplusMoney;
        // Worked out backwards from the balance after: 120 less -80 gives 200. For a points row no
        // money moved and both balances are equal.
        charge.balanceBefore = member.douSurplusMoney - values.moneyMoved;
        charge.pointsAfter = member.douSurplusCredists;
        charge.member = member;
        done.charges.append(charge);
    }
    return done;
}

Result WriteMemberLedger(const MemberChargesDone& done, const QString& oddNumbers)
{
    // Columns and values are matched by position. A column added or moved here needs the same
    // change in the cache values below.
    static const QStringList cacheColumns = {QStringLiteral("SerialNumber"),
                                             QStringLiteral("CardNo"),
                                             QStringLiteral("User"),
                                             QStringLiteral("Sex"),
                                             QStringLiteral("Money"),
                                             QStringLiteral("Integral"),
                                             QStringLiteral("LimitTime"),
                                             QStringLiteral("secret"),
                                             QStringLiteral("Pwd"),
                                             QStringLiteral("CardType"),
                                             QStringLiteral("IsRecharge"),
                                             QStringLiteral("Discount"),
                                             QStringLiteral("DiscountRate"),
                                             QStringLiteral("IsIntegral"),
                                             QStringLiteral("Score"),
                                             QStringLiteral("IsTimes"),
                                             QStringLiteral("Times"),
                                             QStringLiteral("Effective"),
                                             QStringLiteral("state"),
                                             QStringLiteral("PeriodValidity"),
                                             QStringLiteral("IdentityD"),
                                             QStringLiteral("address"),
                                             QStringLiteral("Tel"),
                                             QStringLiteral("MobileTel"),
                                             QStringLiteral("Birthday"),
                                             QStringLiteral("Hobbies"),
                                             QStringLiteral("Operator"),
                                             QStringLiteral("Remarks"),
                                             QStringLiteral("IsEnjoyMemberPrice"),
                                             QStringLiteral("SaleNo"),
                                             QStringLiteral("SaleName"),
                                             QStringLiteral("BirthdayRemind"),
                                             QStringLiteral("BuyCardTime")};
    static const QStringList logColumns = {
        QStringLiteral("CardNo"),         QStringLiteral("SerialNumber"), QStringLiteral("UName"),
        QStringLiteral("Operate"),        QStringLiteral("DepositMoney"), QStringLiteral("DateTime"),
        QStringLiteral("Time"),           QStringLiteral("NewCard"),      QStringLiteral("OldDateTime"),
        QStringLiteral("NewDateTime"),    QStringLiteral("Operator"),     QStringLiteral("CardType"),
        QStringLiteral("AmountConsumpt"), QStringLiteral("Integral"),     QStringLiteral("PreviousBalance"),
        QStringLiteral("PostBalance"),    QStringLiteral("SalesmanNo"),   QStringLiteral("SalesmanName"),
        QStringLiteral("MachineNo"),      QStringLiteral("OddNumbers")};
    // Taken once, so the log rows of one settlement carry the same date and time.
    const QDateTime now = Clock::now();
    for (const MemberPaymentCharge& c : done.charges) {
        const TVipMemberData& m = c.member;
        // The tills of the network edition share the cache: only this member's row is replaced.
        if (!ExecSql(QStringLiteral("delete from hy where SerialNumber = ?"), {c.memberNo.trimmed()}))
            return writeFailure();
        // When one member has several charges, each pass deletes the row of the pass before, and
        // the cache ends with the figures of the last charge. Delete and insert depend on the
        // caller's transaction: a failure between them must roll back, or the member would be
        // missing from the cache.
        const SqlParams cache = {c.memberNo.trimmed(),
                                 c.cardNo,
                                 m.strVipName,
                                 m.strSex,
                                 c.balanceAfter.toDbValue(),
                                 c.pointsAfter.toDbValue(),
                                 m.intLimitTime,
                                 m.intPasswordLimit,
                                 QString(),
                                 m.strTypeName,
                                 m.strValueCard,
                                 m.strDiscountCard,
                                 m.douDiscountRate,
                                 m.strCreditsCard,
                                 m.douCreditsRate,
                                 m.strUsetimeCard,
                                 m.intUseTime,
                                 m.intValid,
                                 m.strState,
                                 m.strValidUntil,
                                 m.strIdentityNo,
                                 m.strAddress,
                                 m.strPhone,
                                 m.strMobile,
                                 m.strBirthday,
                                 m.strHobby,
                                 m.strOperatePerson,
                                 m.strRemark,
                                 m.strVipPrice,
                                 m.strSalesmanNo,
                                 m.strSalesmanName,
                                 m.strBirthDate,
                                 m.strOpenTime};
        if (!InsertRecord(QStringLiteral("hy"), cacheColumns, cache))
            return writeFailure();
        const bool pointsAsCash = c.paymentMethod.trimmed() == PointsAsCashMethod;
        // The log keeps points as cash with a plus sign and card money with a minus: a points row
        // of 50 logs 50, a card row of 80 logs -80, and a row that pays nothing logs zero.
        const Currency consumed = pointsAsCash                  ? c.paymentMoney
                                  : c.paymentMoney > Currency() ? -c.paymentMoney
                                                                : Currency();
        // Same positional rule as for the cache, against logColumns. One log row is written per
        // charge, also when several belong to one member.
        const SqlParams log = {c.cardNo,
                               c.memberNo.trimmed(),
                               c.memberName,
                               pointsAsCash ? PointsAsCash : QStringLiteral("消费"),
                               Currency().toDbValue(),
                               now.toString(QStringLiteral("yyyy-MM-dd")),
                               now.toString(QStringLiteral("hh:mm:ss")),
                               QString(),
                               QString(),
                               QString(),
                               GstrLoginUser,
                               c.cardType,
                               consumed.toDbValue(),
                               c.memberIntegral.toDbValue(),
                               c.balanceBefore.toDbValue(),
                               c.balanceAfter.toDbValue(),
                               QString(),
                               QString(),
                               GstrMachineNo,
                               oddNumbers};
        if (!InsertRecord(QStringLiteral("czjl"), logColumns, log))
            return writeFailure();
    }
    return Result::success();
}

namespace {

const QString ReversalFailedPrefix = QStringLiteral("会员卡已扣款，撤销失败：");

// Given back: the record goes first, so a row left by a failed delete is a plain one, dropped later.
Result dropGivenBack(const MemberRow& row)
{
    // A failed record write skips the delete, so the row stays with its reversing record and the
    // card can still be asked about it.
    if (!writeRecord(row.zj, {}) || !ExecSql(QStringLiteral("delete from fkd where zj = ?"), {row.zj}))
        return writeFailure();
    return Result::success();
}

// Gives a charged row back; the record says "reversing" across the call, with the card as it is now. A row
// kept loses its record and stays a plain row; else it is dropped.
Result giveBack(TTransferInfoService& rio, const QString& oddNumbers, MemberRow& row,
                const ChargeValues& values, bool keepRow = false)
{
    // Kept aside for a refusal, when the charged record has to be put back with the balance before
    // the charge. A row already reversing has overwritten those figures, so they are worked out
    // again.
    const CardChargeRecord charged = row.record.state == CardChargeRecord::State::Reversing
                                         ? chargedBefore(row.record, values)
                                         : row.record;
    // A row that is already reversing skips this: the caller has just found the card unchanged
    // since that record, so its figures still hold for the repeated call.
    if (row.record.state == CardChargeRecord::State::Charged) {
        auto now = lookUp(rio, row.memberNo);
        if (!now)
            return Result::failure(ReversalFailedPrefix + now.message());
        // The balance is read anew because the card may have been used since the charge; the
        // figures of the charged record would not do for judging the giving back.
        row.record = recordOf(CardChargeRecord::State::Reversing, now.value());
        if (Result recorded = writeRecord(row.zj, row.record); !recorded)
            return recorded;
    }
    const ChargeValues back = negated(values);
    QString data;
    QString message;
    if (!VipConsume(rio, row.memberNo, row.cardNo, back.money, back.points, back.operation, GstrLoginUser,
                    GstrStoreCode, oddNumbers, data, message)) {
        // Refused in a reply: still charged. Without one the record stays for the next attempt to ask the
        // card.
        if (!outcomeUnknown(message))
            if (Result restored = writeRecord(row.zj, charged); !restored)
                return restored;
        return Result::failure(ReversalFailedPrefix + message);
    }
    // If this last write fails the record stays "reversing", and the next attempt learns from the
    // card that the giving back went through.
    return keepRow ? writeRecord(row.zj, {}) : dropGivenBack(row);
}

} // namespace

Result ReverseChargedOpenRows(TTransferInfoService& rio, const QString& oddNumbers, const QString& machineNo)
{
    auto rows = memberRows(oddNumbers, machineNo);
    if (!rows)
        return rows.result();
    // Failures are collected instead of returned at once, so one card that cannot be reached does
    // not keep the other rows from being given back.
    QStringList failures;
    for (MemberRow& row : rows.value()) {
        const bool reversing = row.record.state == CardChargeRecord::State::Reversing;
        if (!row.open || (row.record.state != CardChargeRecord::State::Charged && !reversing))
            continue;
        const ChargeValues values = chargeValues(row);
        if (reversing) {
            // An earlier giving back got no answer: the card tells whether it went through.
            auto moved = askCard(rio, row, negated(values));
            if (!moved) {
                failures.append(ReversalFailedPrefix + moved.message());
                continue;
            }
            if (moved.value() == Moved::Otherwise) {
                failures.append(ReversalFailedPrefix + QStringLiteral("撤销结果未知，请核对会员卡余额！"));
                continue;
            }
            if (moved.value() == Moved::ByTheCall) {
                // The card already has its money or points back, so the row is removed without
                // another call.
                if (Result dropped = dropGivenBack(row); !dropped)
                    failures.append(dropped.message());
                continue;
            }
        }
        // Reached by charged rows and by reversing rows the card shows as untouched.
        if (Result given = giveBack(rio, oddNumbers, row, values); !given)
            failures.append(given.message());
    }
    return failures.isEmpty() ? Result::success() : Result::failure(failures.join(u'\n'));
}

Result ReverseChargedRow(TTransferInfoService& rio, const QString& oddNumbers, int zj)
{
    // Reads the rows of all workstations, since zj alone picks the row.
    auto rows = memberRows(oddNumbers);
    if (!rows)
        return rows.result();
    for (MemberRow& row : rows.value()) {
        if (row.zj != zj || !row.open || row.record.state == CardChargeRecord::State::None)
            continue;
        const ChargeValues values = chargeValues(row);
        if (row.record.state == CardChargeRecord::State::Sent) {
            // A charge whose answer never came: the card tells whether it was taken.
            auto moved = askCard(rio, row, values);
            if (!moved)
                return Result::failure(ReversalFailedPrefix + moved.message());
            if (moved.value() == Moved::Otherwise)
                return Result::failure(UnknownChargeText);
            // The card was not charged, so there is nothing to give back; clearing the record
            // makes it a plain row.
            if (moved.value() == Moved::Unchanged)
                return writeRecord(row.zj, {});
            // Changed in memory only. giveBack then looks the card up and stores "reversing"; if
            // that look-up fails, the database still says "sent" and the question is asked again
            // next time.
            row.record.state = CardChargeRecord::State::Charged;
        } else if (row.record.state == CardChargeRecord::State::Reversing) {
            // An earlier giving back got no answer.
            auto moved = askCard(rio, row, negated(values));
            if (!moved)
                return Result::failure(ReversalFailedPrefix + moved.message());
            if (moved.value() == Moved::Otherwise)
                return Result::failure(ReversalFailedPrefix + QStringLiteral("撤销结果未知，请核对会员卡余额！"));
            // Already given back; the row stays and loses its record, as it would after a giving
            // back made now.
            if (moved.value() == Moved::ByTheCall)
                return writeRecord(row.zj, {});
        }
        return giveBack(rio, oddNumbers, row, values, true);
    }
    // A zj that is missing, settled or without a record ends here as a success.
    return Result::success();
}
