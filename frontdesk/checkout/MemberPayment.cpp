/*
 * Checks whether a swiped member card may be used and books its effect on an open bill in the
 * local database; no money or points leave the card here. SwipeMember finds and judges the member,
 * CheckCardPassword follows where the card asks for it, and CheckMemberConfirm returns the points
 * that ConfirmMemberPayment then takes. The swipe leaves its findings in GVipMember,
 * GstrSwipedCardNo and GstrSwipedVipNo, and the payment rows booked later carry the last two. The
 * booking works in one transaction and in a fixed order: member prices, fixed discount, points as
 * cash, card money, points earned.
 */
#include "MemberPayment.h"

#include "CheckOutPayments.h"
#include "CheckOutTotals.h"
#include "Clock.h"
#include "CloudWrappers.h"
#include "FkdData.h"
#include "GlobalVal.h"
#include "LstvData.h"
#include "transferInfoService.h"
#include "untDataBase.h"
#include "untPublicConst.h"
#include "wnCommonRoutines.h"

#include <QJsonArray>

#include <cmath>

namespace {

const QString GiftFlag = QStringLiteral("赠送");
const QString ReturnFlag = QStringLiteral("退菜");
const QString TemporaryDish = QStringLiteral("临时菜");

// Covers the updates made here; a failed query or append passes on its own result instead.
Result writeFailure()
{
    return Result::failure(QStringLiteral("数据库更新失败"));
}

// The condition on xsmx or fkd rows of the site's workstation ('*': every one), with its two values.
QString onMachine()
{
    // Holds two placeholders and is filled by withMachine, so the two are used as a pair.
    return QStringLiteral(" and (? = '*' or MachineNo = ?)");
}

SqlParams withMachine(const TMemberConfirmSite& site, SqlParams params)
{
    // The two values go to the end of the list. In the query no other placeholder may follow the
    // onMachine text, or the values would shift.
    params << AnyMachine(site.machineNo) << site.machineNo;
    return params;
}

// "Card---:--{time}------{step}" in the checkout log.
void logStep(const TMemberConfirmSite& site, const char* step)
{
    if (site.stepLog)
        WriteCheckOutLog(QStringLiteral("Card---:--") +
                         Clock::now().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss:zzz")) +
                         QStringLiteral("------") + QString::fromLatin1(step));
}

// A rate kept to six decimals, as the money arithmetic takes it.
double rateOf(double value)
{
    // Keeps products of rates tidy before they are stored: 79.20000000001 becomes 79.2.
    return std::round(value * 1e6) / 1e6;
}

// Money to whole cents, half away from zero.
Currency cents(Currency value)
{
    // Goes through the two-decimal text and back; should that text not parse, the value is kept as
    // it was.
    return Currency::parse(value.toString(2)).value_or(value);
}

// The whole points money earns at rate money per point; none for no rate or no money.
Currency pointsEarned(Currency money, double rate)
{
    if (rate <= 0 || money <= Currency())
        return Currency();
    // Points are cut, not rounded: 100 at rate 3 earns 33. The small addition catches quotients
    // that binary arithmetic leaves just under a whole number: 0.3 / 0.1 comes out slightly below
    // 3 and would otherwise earn 2.
    const double points = std::trunc(double(money.units()) / double(Currency::Scale) / rate + 1e-9);
    return Currency::fromYuan(std::int64_t(points));
}

// The bill's open lines: sum of PaidIn.
ResultOf<Currency> openPaidIn(const TMemberConfirmSite& site)
{
    // Read from the database at each call, so within the booking it already sees the price and
    // discount changes made before it.
    TQuery q(QStringLiteral("select sum(PaidIn) as a from xsmx where OddNumbers = ? and Checkout = 0") +
                 onMachine(),
             withMachine(site, {site.oddNumbers}));
    if (Result opened = q.open(); !opened)
        return opened;
    return q.fieldMoney(QStringLiteral("a"));
}

// What the payment list counts as paid (edtyfje): open rows and rows flagged as payments; for a delivery
// every row of this workstation.
ResultOf<Currency> paidSoFar(const TMemberConfirmSite& site)
{
    // An empty workstation number selects the whole bill. With a number set neither Flag nor
    // Checkout is tested and all payment rows of that workstation count, so the two queries also
    // take different values.
    const bool allRows = site.machineNo.isEmpty();
    TQuery q(allRows ? QStringLiteral("select sum(PaymentMoney) as a from fkd where OddNumbers = ? and "
                                      "(Flag = ? or Flag = ? or Checkout = 0)")
                     : QStringLiteral(
                           "select sum(PaymentMoney) as a from fkd where OddNumbers = ? and MachineNo = ?"),
             allRows ? SqlParams{site.oddNumbers, FkdText::Payment, FkdText::PartPayment}
                     : SqlParams{site.oddNumbers, site.machineNo});
    if (Result opened = q.open(); !opened)
        return opened;
    return q.fieldMoney(QStringLiteral("a"));
}

// Counts payment rows that carry a member number. The condition is joined on after the workstation
// text and must bring no placeholders of its own.
ResultOf<int> memberRowCount(const TMemberConfirmSite& site, const QString& condition)
{
    // The condition is one of this file's two fixed texts.
    return GetFieldInteger(QStringLiteral("select count(*) as n from fkd where OddNumbers = ? and "
                                          "coalesce(MemberNo, '') <> ''") +
                               onMachine() + QStringLiteral(" and ") + condition,
                           withMachine(site, {site.oddNumbers}), QStringLiteral("n"));
}

Result appendMemberRow(const TMemberConfirmSite& site, const QString& method, Currency money, double factor,
                       Currency integral)
{
    TPaymentDefaults cashier;
    cashier.cashierNo = GstrCashierNo;
    cashier.cashierName = GstrCashierName;
    cashier.machineNo = GstrMachineNo;
    TfkdData row = NewPaymentRow({site.rowDeskNo, site.oddNumbers}, cashier, method, money);
    // Number and card come from the last swipe, not from the site. A member found by mobile number
    // has no swiped card number, so that field is then empty on the row.
    row.strMemberNo = GstrSwipedVipNo;
    row.strMemberCardNo = GstrSwipedCardNo;
    // The factor stored here is what a later confirm looks for: a row with 0.9 counts as a
    // discount already given, a row with 1 does not.
    row.douMemberDiscount = factor;
    row.douMemberIntegral = integral;
    auto key = AppendFkdRow(row);
    return key ? Result::success() : key.result();
}

// Member prices on the priced lines of the bill: the line's own rate and reduction kept, its money by the
// line's rules.
Result applyMemberPrices(const TMemberConfirmSite& site)
{
    TQuery lines(
        QStringLiteral("select zj, ProductNo, Number, Price, bf2, DiscountRate, DiscountYHMoney, bz8 "
                       "from xsmx where OddNumbers = ? and Checkout = 0 and "
                       "coalesce(SmallClass, '') <> ? and bf1 = 0 and coalesce(Flag, '') not in (?, ?) "
                       "and PaidIn <> 0 and coalesce(bs1, '') = ''") +
            onMachine() + QStringLiteral(" order by zj"),
        withMachine(site, {site.oddNumbers, TemporaryDish, GiftFlag, ReturnFlag}));
    if (Result opened = lines.open(); !opened)
        return opened;
    for (lines.first(); !lines.eof(); lines.next()) {
        if (!lines.fieldString(QStringLiteral("bz8")).trimmed().isEmpty())
            continue; // a line of an outside order keeps its price
        TQuery dish(QStringLiteral("select MemberPrice from sp where ProductNo = ? order by zj limit 1"),
                    {lines.fieldString(QStringLiteral("ProductNo"))});
        if (Result opened = dish.open(); !opened)
            return opened;
        // A dish that is not found, or has no member price, keeps the line's present price; its
        // amounts are still worked out anew.
        const bool priced = !dish.isEmpty() && !dish.value(QStringLiteral("MemberPrice")).isNull();
        const Currency price = priced ? dish.fieldMoney(QStringLiteral("MemberPrice"))
                                      : lines.fieldMoney(QStringLiteral("Price"));
        const double rate = lines.fieldDouble(QStringLiteral("DiscountRate"));
        // With member price 20, bf2 2, number 3, rate 90 and a reduction of 1, money is 22 x 3 =
        // 66, the discount 6.6 and PaidIn 66 - 6.6 - 1 = 58.4. The price after discount is taken
        // from the member price alone, 20 x 0.9 = 18.
        const Currency money = (price + lines.fieldMoney(QStringLiteral("bf2")))
                                   .times(lines.fieldDouble(QStringLiteral("Number")));
        const Currency discount = money.times((100 - rate) / 100);
        const Currency paidIn = money - discount - lines.fieldMoney(QStringLiteral("DiscountYHMoney"));
        // DiscountRate is left as it is, so the fixed discount that may follow multiplies the
        // line's own rate.
        if (!ExecSql(QStringLiteral("update xsmx set Price = ?, Money = ?, DiscountMoney = ?, PaidIn = ?, "
                                    "AfterDiscountPrice = ?, PriceMode = ? where zj = ?"),
                     {price.toDbValue(), money.toDbValue(), discount.toDbValue(), paidIn.toDbValue(),
                      price.times(rate / 100).toDbValue(), MemberText::MemberPriceMode,
                      lines.value(QStringLiteral("zj"))}))
            return writeFailure();
        logStep(site, "02");
    }
    return Result::success();
}

// The card's fixed discount f on the discountable lines, from each line's values before it.
Result applyFixedDiscount(const TMemberConfirmSite& site, double factor)
{
    // Optional condition with two placeholders. Its values are added under the same test and stand
    // between the fixed values and the workstation's.
    const QString lineSet = site.fixedDiscountOnAllLines
                                ? QString()
                                : QStringLiteral(" and bf1 = 0 and coalesce(Flag, '') not in (?, ?)");
    SqlParams params{site.oddNumbers, MemberText::Yes};
    if (!site.fixedDiscountOnAllLines)
        params << GiftFlag << ReturnFlag;
    TQuery lines(QStringLiteral("select zj, Money, Price, DiscountRate, DiscountYHMoney from xsmx where "
                                "OddNumbers = ? and Checkout = 0 and PaidIn <> 0 and IsDiscount = ?") +
                     lineSet + onMachine() + QStringLiteral(" order by zj"),
                 withMachine(site, params));
    if (Result opened = lines.open(); !opened)
        return opened;
    for (lines.first(); !lines.eof(); lines.next()) {
        logStep(site, "05");
        const Currency money = lines.fieldMoney(QStringLiteral("Money"));
        // The card's factor multiplies the rate the line already has: 90 with factor 0.9 gives 81.
        // On money of 100 the discount becomes 19, and with a reduction of 1 PaidIn becomes 80.
        // Since the new rate is stored, a second run would discount again and give 72.9; the
        // caller prevents this by looking for a discount on the member rows already booked.
        const double rate = rateOf(lines.fieldDouble(QStringLiteral("DiscountRate")) * factor);
        const Currency discount = cents(money.times(1 - rate / 100));
        // PaidIn is worked out from Money rather than from the old PaidIn, so the line's earlier
        // discount is replaced, not taken off twice.
        const Currency paidIn =
            cents(money.times(rate / 100) - lines.fieldMoney(QStringLiteral("DiscountYHMoney")));
        if (!ExecSql(QStringLiteral("update xsmx set DiscountMoney = ?, PaidIn = ?, AfterDiscountPrice = ?, "
                                    "DiscountRate = ? where zj = ?"),
                     {discount.toDbValue(), paidIn.toDbValue(),
                      lines.fieldMoney(QStringLiteral("Price")).times(rate / 100).toDbValue(), rate,
                      lines.value(QStringLiteral("zj"))}))
            return writeFailure();
    }
    return Result::success();
}

// Nothing left to pay: what each line still charges becomes its reduction; the sum joins the table's
// whole-bill reduction.
ResultOf<Currency> bookNothingToPay(const TMemberConfirmSite& site)
{
    // The lines need not be zero one by one; the caller only knows that their sum is zero or less.
    TQuery lines(QStringLiteral("select zj, PaidIn, DiscountYHMoney from xsmx where OddNumbers = ? and "
                                "Checkout = 0 and bf1 = 0 and coalesce(Flag, '') not in (?, ?)") +
                     onMachine() + QStringLiteral(" order by zj"),
                 withMachine(site, {site.oddNumbers, GiftFlag, ReturnFlag}));
    if (Result opened = lines.open(); !opened)
        return opened;
    Currency booked;
    for (lines.first(); !lines.eof(); lines.next()) {
        logStep(site, "07");
        // A negative rest lowers the reduction: PaidIn -3 with a reduction of 5 ends as PaidIn 0
        // and a reduction of 2.
        const Currency rest = lines.fieldMoney(QStringLiteral("PaidIn"));
        if (rest.isZero())
            continue;
        booked += rest;
        if (!ExecSql(QStringLiteral("update xsmx set DiscountYHMoney = ?, PaidIn = ? where zj = ?"),
                     {(lines.fieldMoney(QStringLiteral("DiscountYHMoney")) + rest).toDbValue(),
                      Currency().toDbValue(), lines.value(QStringLiteral("zj"))}))
            return writeFailure();
    }
    // Without a table there is no stored total, and the amount booked here is the result. With
    // one, the result is the table's new total, which the caller copies to the desk once the
    // commit has succeeded.
    if (!site.desk)
        return booked;
    TQuery table(QStringLiteral("select CurDiscountYHed from zzgl where SerialNumber = ?"),
                 {site.desk->strSerialNumber});
    if (Result opened = table.open(); !opened)
        return opened;
    const Currency total = table.fieldMoney(QStringLiteral("CurDiscountYHed")) + booked;
    if (!ExecSql(QStringLiteral("update zzgl set CurDiscountYHed = ? where SerialNumber = ?"),
                 {total.toDbValue(), site.desk->strSerialNumber}))
        return writeFailure();
    return total;
}

} // namespace

QString MemberText::NotUsable(const QString& state)
{
    return QStringLiteral("此卡已经") + state + QStringLiteral(" 不能再使用！");
}

QString MemberText::PointsCut(Currency points)
{
    return QStringLiteral("即将扣除") + points.toText() + QStringLiteral("积分进行抵现！");
}

QString MemberText::CardMethod(const QString& cardType)
{
    // The bracket after the prefix is what IsMemberPaymentRow tests, so changing this text would
    // keep card rows from being charged.
    return QStringLiteral("会员卡(") + cardType + u')';
}

bool SwipeKeyAccepted(QChar key)
{
    const char16_t c = key.unicode();
    return c == u'\b' || c == u'\r' || c == 27 || (c >= u'0' && c <= u'9') || (c >= 65 && c <= 122);
}

bool PointsKeyAccepted(QChar key)
{
    // Neither a decimal point nor a minus sign gets through, so points typed this way are whole
    // and not negative.
    const char16_t c = key.unicode();
    return c == u'\b' || c == u'\r' || c == 27 || (c >= u'0' && c <= u'9');
}

Result CheckSwipeRight()
{
    return GintBrushCard == 0 ? Result::failure(MemberText::NoSwipeRight) : Result::success();
}

Result CheckFingerprint()
{
    // The fingerprint setting is tested first, and its message wins when both rights are missing.
    if (GintFingerprintEnabled == 0)
        return Result::failure(MemberText::NoFingerprint);
    return CheckSwipeRight();
}

// The tests run in order and the first that fails decides the text. Used-up and expired cards are
// also marked with their state in the cloud, while disabled cards and cards in another state are
// merely refused. A card that passes is accepted at once or, with intPasswordLimit 1, sent on to
// the password step.
TSwipeOutcome CheckSwipedCard(TTransferInfoService& rio, const TVipMemberData& member, const QString& today)
{
    TSwipeOutcome out;
    out.step = TSwipeStep::Refused;
    auto markAndRefuse = [&](const QString& state, const QString& text) {
        // A failed update adds its own message in front but does not lift the refusal.
        if (!SetVipMemberState(rio, QString(), member.strCardNo, state, GstrStoreCode))
            out.messages << MemberText::StateUpdateFailed;
        out.messages << text;
        return out;
    };
    if (member.strUsetimeCard == MemberText::Yes && member.intUseTime >= member.intLimitTime)
        return markAndRefuse(MemberText::UsedUpState, MemberText::UsedUp);
    // Both are texts, and year-month-day order makes the text comparison a date comparison. The
    // last valid day is still accepted: "2024-05-31" is not greater than itself.
    if (today > member.strValidUntil)
        return markAndRefuse(MemberText::ExpiredState, MemberText::Expired);
    if (member.intValid == 0) {
        out.messages << MemberText::Disabled;
        return out;
    }
    if (member.strState != MemberText::UsableState) {
        out.messages << MemberText::NotUsable(member.strState);
        return out;
    }
    out.step = member.intPasswordLimit == 1 ? TSwipeStep::Password : TSwipeStep::Accepted;
    return out;
}

TSwipeOutcome SwipeMember(TTransferInfoService& rio, const TMemberSwipe& swipe)
{
    TSwipeOutcome out;
    if (swipe.byMobile && GintNoMemberCardConsump != 1) {
        out.messages << MemberText::NoMobileLookUp;
        return out;
    }
    const QString card = swipe.cardEntry.trimmed();
    const QString mobile = swipe.mobileEntry.trimmed();
    // An empty entry ends quietly, without a message and before the globals are touched.
    if (swipe.byMobile ? mobile.isEmpty() : card.isEmpty())
        return out;
    // Set before the look-up, so it holds the entry even when the card is refused afterwards. For
    // a mobile look-up it is emptied, or the card of an earlier swipe would end up on the payment
    // rows.
    GstrSwipedCardNo = swipe.byMobile ? QString() : card;
    const QString today = Clock::today().toString(QStringLiteral("yyyy-MM-dd"));
    ClearVipMember();

    auto refuse = [&out](const QString& text) {
        out.step = TSwipeStep::Refused;
        out.messages << text;
        return out;
    };
    QString reply;
    const bool called =
        QueryOneVipMember(rio, GstrSwipedCardNo, QString(), swipe.byMobile ? mobile : QString(), reply);
    // The reply is shown here because in this case it carries an error text or nothing at all.
    if (!called || reply.isEmpty())
        return refuse(card + MemberText::LookUpFailed + reply); // the failure's reason
    // A reply that cannot be read is not shown: it may hold a member's password.
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return refuse(card + MemberText::LookUpFailed + CloudBadDataText());
    if (!parsed->succeeded())
        return refuse(parsed->message);
    // Several members of one mobile number: the last is the one kept.
    const QJsonArray found = parsed->data.toArray();
    TVipMemberData member;
    ClearVipMember(member);
    // One unreadable element refuses the whole reply, even if others could be read. The result is
    // built in a local member, so GVipMember does not receive a half-filled one.
    for (const QJsonValue& element : found)
        if (!ParseVipMember(element, member))
            return refuse(CloudBadDataText());
    if (found.isEmpty())
        return refuse(CloudBadDataText());
    // From here on the member is known to the rest of the program, even if the card check below
    // refuses it.
    GVipMember = member;
    GstrVipOk = QStringLiteral("ok");

    out = CheckSwipedCard(rio, GVipMember, today);
    // The number is taken over for a card waiting for its password too; the password itself is
    // checked in a separate call.
    if (out.step != TSwipeStep::Refused)
        GstrSwipedVipNo = GVipMember.strVipNo;
    return out;
}

Result CheckCardPassword(const QString& typed, bool trimmed)
{
    // Trimming applies to the typed text alone, and the stored password is compared as it is. The
    // comparison uses GVipMember, so a swipe must have filled it first.
    const QString entry = trimmed ? typed.trimmed() : typed;
    if (entry.isEmpty())
        return Result::failure(MemberText::EmptyPassword);
    if (entry != GVipMember.strPassword)
        return Result::failure(MemberText::WrongPassword);
    return Result::success();
}

ResultOf<Currency> CheckMemberConfirm(const TMemberConfirmSite& site, const TMemberTabState& tab,
                                      const TVipMemberData& member)
{
    // The tests go from what the cashier has to do first to what needs the database, and nothing
    // is written. The returned points are meant for ConfirmMemberPayment.
    if (tab.shownVipNo.trimmed().isEmpty())
        return Result::failure(MemberText::SwipeFirst);
    // The two texts tell a password not typed yet from one typed but not confirmed.
    if (tab.passwordOutstanding)
        return Result::failure(tab.typedPassword.trimmed().isEmpty() ? MemberText::EnterPassword
                                                                     : MemberText::PasswordThenEnter);
    if (member.strUsetimeCard == MemberText::Yes && member.intUseTime >= member.intLimitTime)
        return Result::failure(MemberText::UsesSpent);
    const QString entry = tab.pointsEntry.trimmed();
    // An empty entry and one that cannot be read both count as zero points, so the confirm goes on
    // without points.
    const Currency points = entry.isEmpty() ? Currency() : Currency::parse(entry).value_or(Currency());
    if (GintIntegralToMoney == 1 && points > Currency()) {
        if (member.douSurplusCredists < points)
            return Result::failure(MemberText::PointsAboveCard);
        auto open = openPaidIn(site);
        if (!open)
            return open.result();
        auto paid = paidSoFar(site);
        if (!paid)
            return paid.result();
        // With 100 open and 30 paid, at most 70 points pass. The sums are those before member
        // prices and discount, so points accepted here can still exceed what is left later; the
        // booking then cuts them.
        if (open.value() - paid.value() < points)
            return Result::failure(MemberText::PointsAboveDue);
    }
    return points;
}

ResultOf<TMemberConfirmed> ConfirmMemberPayment(const TMemberConfirmSite& site, const TVipMemberData& member,
                                                Currency points)
{
    TMemberConfirmed done;
    const double rate = member.douCreditsRate;
    const QString cardMethod = MemberText::CardMethod(member.strTypeName);

    // The returns on failure below leave without a commit, so price changes and payment rows stand
    // or fall together.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto hadPoints = memberRowCount(site, QStringLiteral("MemberIntegral > 0"));
    if (!hadPoints)
        return hadPoints.result();
    // Counted before this run adds its own rows, so it tells of earlier confirms only.
    auto hadDiscount = memberRowCount(site, QStringLiteral("MemberDiscount <> 1"));
    if (!hadDiscount)
        return hadDiscount.result();
    logStep(site, "01");

    // Member prices come before the fixed discount because the discount is worked out from the
    // Money they store.
    if (member.strVipPrice == MemberText::Yes)
        if (Result priced = applyMemberPrices(site); !priced)
            return priced;
    logStep(site, "03");

    // A member row already stored with a factor other than 1 blocks this step, so a discount of
    // 0.9 is not multiplied in a second time.
    if (hadDiscount.value() < 1 && member.strDiscountCard == MemberText::FixedDiscount) {
        logStep(site, "04");
        done.factor = rateOf(member.douDiscountRate);
        if (Result discounted = applyFixedDiscount(site, done.factor); !discounted)
            return discounted;
    }

    auto open = openPaidIn(site);
    if (!open)
        return open.result();
    logStep(site, "06");
    Currency reductionTotal;
    // Tested on the exact sum, before rounding, so a small amount that rounds to zero does not
    // count as nothing to pay.
    const bool nothingToPay = open.value() <= Currency();
    if (nothingToPay) {
        auto booked = bookNothingToPay(site);
        if (!booked)
            return booked.result();
        reductionTotal = booked.value();
        // The lines have just been changed, so the earlier sum no longer holds.
        open = openPaidIn(site);
        if (!open)
            return open.result();
    }
    const Currency due = GeneralRounding(open.value());
    Currency x = points; // the points entered, or those booked once they are cut

    // Points as cash, never more than is still open after the other payments, so none come back as change.
    if (hadPoints.value() < 1 && member.strCreditsCard == MemberText::Yes && GintIntegralToMoney == 1 &&
        points > Currency()) {
        auto paid = paidSoFar(site);
        if (!paid)
            return paid.result();
        // With 100 due and 30 paid the rest is 70, so 80 points are cut to 70 and the cashier is
        // told. When the payments already exceed the amount due the rest is zero, and then neither
        // a row nor a notice is made.
        const Currency rest = std::max(due - paid.value(), Currency());
        done.points = points;
        if (points > rest) {
            done.points = rest;
            x = rest;
            done.covered = true;
            if (rest > Currency())
                done.notices << MemberText::PointsCut(rest);
        }
        // The same amount is stored as a payment and, negative, as points: 70 gives PaymentMoney
        // 70 and MemberIntegral -70, which is what the later charge takes from the card. Factor 1
        // keeps the row from counting as a discount.
        if (done.points > Currency())
            if (Result added =
                    appendMemberRow(site, MemberText::PointsAsCashMethod, done.points, 1, -done.points);
                !added)
                return added;
    }
    const bool covered = site.coveredRule && done.covered;

    if (member.strValueCard == MemberText::Yes) {
        // Read again because a points row may have been added just now; its amount must not be
        // asked of the card as well.
        auto paid = paidSoFar(site);
        if (!paid)
            return paid.result();
        const Currency rest = due - paid.value();
        // The card pays the rest or its whole balance, whichever is less: a rest of 60 with 50 on
        // the card takes 50. Zero is the floor, so neither an overpaid bill nor a negative balance
        // books a negative payment.
        done.cardMoney = std::max(member.douSurplusMoney >= rest ? rest : member.douSurplusMoney, Currency());
        if (!covered && !done.cardMoney.isZero())
            if (Result added = appendMemberRow(site, cardMethod, done.cardMoney, done.factor,
                                               pointsEarned(done.cardMoney - x, rate));
                !added)
                return added;
    }
    // Money that neither the card nor the points pay still earns points. With 100 due, 60 from the
    // card, no points and rate 1, 40 is left and earns 40. The row made for it pays nothing, and
    // its charge later sends money "0" with those points.
    const Currency uncarded = due - done.cardMoney - x;
    if (member.strCreditsCard == MemberText::Yes && uncarded > Currency() && !covered)
        if (Result added =
                appendMemberRow(site, cardMethod, Currency(), done.factor, pointsEarned(uncarded, rate));
            !added)
            return added;

    TQuery lineSums(
        QStringLiteral("select sum(Money) as a, sum(PaidIn) as b from xsmx where OddNumbers = ? and "
                       "Checkout = 0") +
            onMachine(),
        withMachine(site, {site.oddNumbers}));
    if (Result opened = lineSums.open(); !opened)
        return opened;
    // The totals handed back are read from the stored lines and rows, still inside the
    // transaction, so they include the changes made above.
    done.money = GeneralRounding(lineSums.fieldMoney(QStringLiteral("a")));
    done.paidIn = GeneralRounding(lineSums.fieldMoney(QStringLiteral("b")));
    TQuery openRows(
        QStringLiteral("select sum(PaymentMoney) as a from fkd where OddNumbers = ? and Checkout = 0") +
            onMachine(),
        withMachine(site, {site.oddNumbers}));
    if (Result opened = openRows.open(); !opened)
        return opened;
    done.paid = GeneralRounding(openRows.fieldMoney(QStringLiteral("a")));
    logStep(site, "08");
    if (Result committed = tx.value().commit(); !committed)
        return committed;
    // The desk object is changed after the commit, so a failed booking leaves it in step with the
    // database.
    if (nothingToPay && site.desk)
        site.desk->douCurDiscountYHed = reductionTotal;
    return done;
}
