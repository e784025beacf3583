#pragma once

// The demo bill of the first-run guides: ten demo dishes, lines written as the bill screen or the counter
// writes them, one cash payment that settles the bill, and the upload pass the guide's last page starts. Full
// service: table 0001 "1号桌", bill "0001" + water number. Fast food: no table, bill "0000001" + water
// number, the water number's daily number, lines and payment marked as counter sales.

#include "Currency.h"
#include "Result.h"

#include <QList>
#include <QString>

#include <array>

class TQuery;

struct TGuideDish
{
    QString ProductNo;
    QString ProductName;
    QString ename;
    QString Unit;
    Currency Price;
    QString LargeClass;
};

// In the order of the pictures Image9, Image10, Image12 ... Image19; two dishes share "00003".
const std::array<TGuideDish, 10>& GuideDishes();

enum class TGuideMode
{
    FullService,
    FastFood
};

namespace GuideText {
inline const QString DeskNo = QStringLiteral("0001");
inline const QString DeskName = QStringLiteral("1号桌");
inline const QString CounterPrefix = QStringLiteral("0000001");
inline const QString Cash = QStringLiteral("现金");
} // namespace GuideText

// "0001" + water number (00011 for the first bill), or "0000001" + water number (00000011) at the counter.
QString GuideBillNumber(TGuideMode mode, int waterNo);
// The counter's daily number of a water number: 00001 for the first order.
QString GuideDailyNumber(int waterNo);

// What the bill holds: the sum of its quantities and of its money.
struct TGuideTotals
{
    double count = 0;
    Currency amount;
};

// One row of the order lists: name, quantity and price x quantity.
struct TGuideListRow
{
    QString name;
    double number = 0;
    Currency money;
};

// The bill being walked through. Each step writes what the real screen would; the form only shows it.
class TGuideBill
{
public:
    // Water number 1 and its bill number; a table's bill starts at "开台", a counter order now.
    explicit TGuideBill(TGuideMode mode = TGuideMode::FullService);

    TGuideMode mode() const { return m_mode; }
    int waterNo() const { return m_waterNo; }
    const QString& oddNumbers() const { return m_oddNumbers; }
    const QString& startTime() const { return m_startTime; }
    // The counter order's daily number; a table's bill has none.
    QString dailyNumber() const;

    // "开台": the bill's start time is now.
    void openTable();
    // One line of quantity 1 of the dish, built in the current-line values and appended with ReturnPut '0',
    // so the upload takes the demo bill like any other.
    [[nodiscard]] Result addDish(const TGuideDish& dish);
    [[nodiscard]] ResultOf<TGuideTotals> totals() const;
    [[nodiscard]] ResultOf<QList<TGuideListRow>> listRows() const;
    // The cash payment of amount, and every line of the bill ordered and checked out now, in one transaction.
    [[nodiscard]] Result checkOut(Currency amount);
    // The next demo bill: water number + 1, its bill number; no start time yet, or now at the counter.
    void startNext();

private:
    void start();

    TGuideMode m_mode = TGuideMode::FullService;
    int m_waterNo = 1;
    QString m_oddNumbers;
    QString m_startTime;
};

// The grid's query: every line of the bill.
void SetGuideBillQuery(TQuery& query, const QString& oddNumbers);

// One pass of the sales upload as the guide starts it: one batch, not waited for, no status shown.
void StartGuideUploadPass();
