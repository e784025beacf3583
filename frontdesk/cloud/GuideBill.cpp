/*
 * Keeps a practice bill in the sales table itself, so the guide reads back what it has really
 * stored. A dish becomes a full line through guideLine, is set as the current line and then
 * appended; the totals and list rows are fresh queries on the bill number. Checking out stores one
 * payment and marks the bill's lines in the same transaction. At a table, openTable has to come
 * before the first dish, because lines and payment copy the start time held at that moment. The
 * upload pass runs apart from all this on its own thread.
 */
#include "GuideBill.h"

#include "Clock.h"
#include "DeskAccountData.h"
#include "FkdData.h"
#include "GetCodeThread.h"
#include "GlobalVal.h"
#include "SalesUpload.h"
#include "TemporaryDish.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <QCoreApplication>

namespace {

TGuideDish dish(const char16_t* no, const char16_t* name, const char16_t* ename, const char16_t* unit,
                int price, const char16_t* largeClass)
{
    return {QString::fromUtf16(no),   QString::fromUtf16(name),  QString::fromUtf16(ename),
            QString::fromUtf16(unit), Currency::fromYuan(price), QString::fromUtf16(largeClass)};
}

bool atCounter(const TGuideBill& bill)
{
    return bill.mode() == TGuideMode::FastFood;
}

// The line's values as the guide fills them; the columns it does not name stay empty.
TDeskAccountData guideLine(const TGuideBill& bill, const TGuideDish& d)
{
    // Price and quantity are filled before LineMoney is called, since it works from the line
    // itself. With quantity 1 and a discount rate of 100, which means no reduction, the discounted
    // price is simply the list price.
    TDeskAccountData line;
    line.strOddNumbers = bill.oddNumbers();
    line.intWaterNo = bill.waterNo();
    line.strStartTime = bill.startTime();
    if (!atCounter(bill)) {
        line.strSerialNumber = GuideText::DeskNo;
        line.strDeskName = GuideText::DeskName;
    }
    line.strProductNo = d.ProductNo;
    line.strProductName = d.ProductName;
    line.strename = d.ename;
    line.strUnit = d.Unit;
    line.douPrice = d.Price;
    line.strLargeClass = d.LargeClass;
    line.douNumber = 1;
    line.douMoney = LineMoney(line);
    line.douPaidIn = line.douMoney;
    line.douDiscountRate = 100;
    line.douAfterDiscountPrice = d.Price;
    line.doubf3 = d.Price;
    line.strServiceMark = LineText::ServeNow;
    line.strPriceMode = LineText::ListPrice;
    line.strIsDiscount = QStringLiteral("是");
    line.strCashierNo = GstrCashierNo;
    line.strCashierName = GstrCashierName;
    line.douCostPrice = Currency::fromYuan(17);
    line.strMachineNo = GstrMachineNo;
    line.strFlag = LineText::Ordered;
    line.douGuestNumber = 1;
    line.strMethodPayment = GuideText::Cash;
    line.strIsCommission = QStringLiteral("否");
    line.douIntegralMulti = 1;
    line.strOrderMachine = GstrMachineNo + LineText::FrontDesk;
    line.strOrderName = GstrCashierNo + u'|' + GstrCashierName;
    line.intOrderTimes = GintOrderTimes;
    line.strOrderTime = GstrOrderTime;
    // At the counter this is the padded water number, so it moves on with the bill; a table's line
    // carries the fixed 00001.
    line.strbz9 = atCounter(bill) ? bill.dailyNumber() : QStringLiteral("00001");
    if (atCounter(bill))
        line.strRemarks = TemporaryDishText::TakeAwayRemark;
    line.strReturnPut = QStringLiteral("0");
    return line;
}

// The upload's batch as the guide runs it: the cashier values as stored, nobody waits, no status shown.
class TGuideUploadThread : public TCloudThread
{
public:
    CloudThreadResult Execute(TTransferInfoService& rio) override
    {
        // The context was copied when the thread object was made, on the starter's thread, so
        // later changes to the settings do not reach this pass.
        const SalesUploadBatch batch = UploadSalesBatch(rio, context, {SalesUploadBatchBills, false});
        // There is no waiting starter to run an apply step, so the outcome is queued to the
        // application object's thread. The call is captured by copy because this function may have
        // returned by the time it is handled.
        if (batch.outcome == SalesUploadBatch::Outcome::Sent)
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [call = batch.call] { ApplySalesUploadCall(call); },
                Qt::QueuedConnection);
        CloudThreadResult result;
        result.ok = batch.outcome == SalesUploadBatch::Outcome::Sent && batch.call.ok;
        return result;
    }
    // Both overrides are empty so that this pass leaves the shared done and success flags alone; a
    // cashier's operation may be waiting on them at the same time.
    void publish(const CloudThreadResult&) override {}
    void resetDone() override {}
};

} // namespace

// The array is built on the first call and lives until the program ends, so a pointer to an entry
// may be kept. Identify a dish by its position, as the product numbers are not unique.
const std::array<TGuideDish, 10>& GuideDishes()
{
    static const std::array<TGuideDish, 10> dishes = {
        dish(u"00001", u"鱼香肉丝", u"yxrs", u"盘", 17, u"热菜"),
        dish(u"00002", u"宫保鸡丁", u"gbjd", u"盘", 12, u"热菜"),
        dish(u"00003", u"糖醋排骨", u"tcpg", u"盘", 10, u"热菜"),
        dish(u"00003", u"北京烤鸭", u"bjky", u"只", 198, u"热菜"),
        dish(u"00005", u"凉拌金针菇", u"lbjzg", u"盘", 18, u"凉菜"),
        dish(u"00009", u"米饭", u"mf", u"碗", 2, u"主食"),
        dish(u"00006", u"柠檬红茶", u"nmhc", u"杯", 39, u"饮料"),
        dish(u"00010", u"大拌菜", u"dbc", u"盘", 25, u"凉菜"),
        dish(u"00007", u"雪碧", u"xb", u"瓶", 5, u"饮料"),
        dish(u"00008", u"炸酱面", u"zjm", u"碗", 10, u"主食"),
    };
    return dishes;
}

QString GuideBillNumber(TGuideMode mode, int waterNo)
{
    // The water number is appended without padding, so the length grows with it: 12 gives 000112
    // at a table and 000000112 at the counter.
    return (mode == TGuideMode::FastFood ? GuideText::CounterPrefix : GuideText::DeskNo) +
           QString::number(waterNo);
}

QString GuideDailyNumber(int waterNo)
{
    return ZeroPadSerial(QString::number(waterNo), 5, false);
}

TGuideBill::TGuideBill(TGuideMode mode) : m_mode(mode)
{
    start();
}

void TGuideBill::start()
{
    // Number and time both derive from the mode and water number, which must be set before this
    // runs. A table's time is cleared so that the previous bill's start cannot carry over.
    m_oddNumbers = GuideBillNumber(m_mode, m_waterNo);
    if (m_mode == TGuideMode::FastFood)
        m_startTime = Clock::nowText();
    else
        m_startTime.clear();
}

QString TGuideBill::dailyNumber() const
{
    return m_mode == TGuideMode::FastFood ? GuideDailyNumber(m_waterNo) : QString();
}

void TGuideBill::openTable()
{
    m_startTime = Clock::nowText();
}

Result TGuideBill::addDish(const TGuideDish& d)
{
    // Choosing the same dish twice stores two lines of quantity 1; quantities are not merged. The
    // new key is dropped and just success or the error is passed on.
    TDeskAccountData line = guideLine(*this, d);
    SetGxsmx(line);
    auto key = AppendDeskAccountLine(line);
    return key ? Result::success() : key.result();
}

ResultOf<TGuideTotals> TGuideBill::totals() const
{
    // A sum without grouping yields one row even for a bill without lines, with both sums null, so
    // no end-of-data check is needed.
    TQuery sums(QStringLiteral("select sum(Number) as a, sum(Money) as b from xsmx where OddNumbers = ?"),
                {m_oddNumbers});
    if (Result opened = sums.open(); !opened)
        return opened;
    TGuideTotals t;
    t.count = sums.fieldDouble(QStringLiteral("a"));
    t.amount = sums.fieldMoney(QStringLiteral("b"));
    return t;
}

ResultOf<QList<TGuideListRow>> TGuideBill::listRows() const
{
    TQuery lines;
    SetGuideBillQuery(lines, m_oddNumbers);
    if (Result opened = lines.open(); !opened)
        return opened;
    QList<TGuideListRow> rows;
    for (lines.first(); !lines.eof(); lines.next()) {
        TGuideListRow row;
        row.name = lines.fieldString(QStringLiteral("ProductName"));
        row.number = lines.fieldDouble(QStringLiteral("Number"));
        // The row's money is worked out here from price and quantity, while totals adds up the
        // stored Money column.
        row.money = lines.fieldMoney(QStringLiteral("Price")).times(row.number);
        rows.append(row);
    }
    return rows;
}

Result TGuideBill::checkOut(Currency amount)
{
    // The time is read once so that the payment and the checked-out lines carry the same moment.
    const QString now = Clock::nowText();
    TfkdData payment;
    if (!atCounter(*this))
        payment.strDeskNo = GuideText::DeskNo;
    payment.strOddNumbers = m_oddNumbers;
    payment.strPaymentMethod = GuideText::Cash;
    payment.douPaymentMoney = amount;
    payment.strPaymentTime = now;
    payment.strFlag = FkdText::Payment;
    payment.intCheckout = 1;
    payment.douMemberDiscount = 1;
    payment.strStartTime = m_startTime;
    payment.strCashierNo = GstrCashierNo;
    payment.strCashierName = GstrCashierName;
    payment.strMachineNo = GstrMachineNo;
    if (atCounter(*this))
        payment.strRemarks = TemporaryDishText::TakeAwayRemark;
    payment.strReturnPut = QStringLiteral("0");

    // Each return before the commit leaves the payment uncommitted, so a payment does not stand
    // without its marked lines. The amount is stored as given and not compared with the sum of the
    // lines.
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    if (auto key = AppendFkdRow(payment); !key)
        return key.result();
    TQuery marks(
        QStringLiteral("update xsmx set IsOrder = 1, Checkout = 1, CheckoutTime = ? where OddNumbers = ?"),
        {now, m_oddNumbers});
    if (Result marked = marks.execute(); !marked)
        return marked;
    return tx.value().commit();
}

void TGuideBill::startNext()
{
    // The water number goes up first because start builds the bill number from it: 00011 is
    // followed by 00012. The earlier bill's rows stay stored.
    ++m_waterNo;
    start();
}

void SetGuideBillQuery(TQuery& query, const QString& oddNumbers)
{
    // The grid and the order lists share this query, so they show the lines in the same sequence.
    query.setSql(QStringLiteral("select * from xsmx where OddNumbers = ? order by zj"), {oddNumbers});
}

void StartGuideUploadPass()
{
    // The operation runs on and frees itself; the guide does not wait for it.
    (void)CloudOperation::start(std::make_unique<TGuideUploadThread>());
}
