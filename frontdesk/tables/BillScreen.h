#pragma once

// The bill screen's work without widgets: loading and re-keying a bill, the catalogue statements, adding
// dishes and set meals, the totals and the closing checks.

#include "Currency.h"
#include "DeskAccountData.h"
#include "LstvData.h"
#include "Result.h"

#include <QString>

#include <functional>
#include <optional>

// How the bill screen is opened: to order, or straight to its checkout from the board's checkout button (shown at
// zero size, it runs the checkout and closes itself).
enum class TBillScreenMode
{
    Ordering,
    CheckoutFromBoard,
};

class TQuery;

// Messages of the bill screen.
namespace BillScreenText {
inline const QString DeskHeldForOrdering = QStringLiteral("此桌帐正在被其他前台操作,现在不能点菜!");
inline const QString SoldOut = QStringLiteral("此菜品已经估清，不能再销售！");
inline const QString NoSuchSetMeal = QStringLiteral("无此套餐!");
inline const QString NoQuantity = QStringLiteral("请输入数量！");
inline const QString UnsentLinesQuestion = QStringLiteral("此单有未下单菜品，要下单吗？");
} // namespace BillScreenText

// The screen's height for the main window's table list: 72 more, at least 544.
int BillScreenHeight(int deskListHeight);

// Settled lines under the table's bill number move the open bill to a new water number (the highest settled
// one of the table plus one): its open lines and the table row are re-keyed in one transaction; the record
// follows only after it committed. Nothing happens without settled lines.
Result RekeySettledBill(TLstvData& desk);

// Set-meal components of the bill carry no money.
Result ZeroSetMealComponents(const QString& oddNumbers);

// The bill's highest ordering sequence plus one; 1 for a bill without lines.
ResultOf<int> NextOrderTimes(const QString& oddNumbers);
// The daily number the bill's lines carry; empty when it has none yet.
ResultOf<QString> BillDailyNumber(const QString& oddNumbers);
// True when any line of the bill is ticked in the grid.
ResultOf<bool> BillHasTickedLines(const QString& oddNumbers);

// The statements of the screen's queries.
void SetOpenLinesAtDesk(TQuery& query, const QString& serialNumber, const QString& oddNumbers);
void SetOpenLines(TQuery& query, const QString& oddNumbers);
void SetBillPayments(TQuery& query, const QString& oddNumbers);
void SetDishClasses(TQuery& query);
void SetSetMeals(TQuery& query);
// The dishes of a class; "全部" gives every dish.
void SetDishesOfClass(TQuery& query, const QString& largeClass);
// The LIKE pattern (with ESCAPE '\') of a search box: the trimmed text anywhere, its wildcards matched literally.
QString ContainsPattern(const QString& text);
// Dishes or set meals containing the text in one of their search columns, without case; the text is matched
// literally, its wildcards included.
// With a machine number, only the dishes offered there: bs1 empty or holding the number followed by ";".
void SetDishSearch(TQuery& query, const QString& text, const QString& machineNo = {});
// With mnemonic, set meals whose Mnemonic contains the text match too.
void SetSetMealSearch(TQuery& query, const QString& text, bool mnemonic = false);

// The bill's totals as the screen shows them: money and paid-in rounded by the shop's rule, the reduction as
// their difference, the quantity unrounded.
struct TBillTotals
{
    Currency Money;
    Currency PaidIn; // also what the pole display shows
    Currency YHMoney;
    Currency DishesNum;
};
// The open lines of the bill at this table.
ResultOf<TBillTotals> BillTotalsAtDesk(const QString& oddNumbers, const QString& serialNumber);
// How the totals of all open lines are rounded: by default the reduction is the shop's rounding of the
// unrounded difference; it may be the difference of the two shown numbers instead, and the paid-in may follow
// the rounding of the login.
struct TTotalsRule
{
    bool ReductionOfShown = false;
    bool PaidInByLogin = false;
};
// All open lines of the bill.
ResultOf<TBillTotals> BillTotals(const QString& oddNumbers, TTotalsRule rule = {});

// The bill new lines go to, taken from the table row and the screen's record; it also becomes the
// current-order context. Refused with DeskHeldForOrdering when another till holds the table.
struct TBillContext
{
    QString OddNumbers;
    int WaterNo = 0;
    QString StartTime;
    QString SerialNumber;
    QString DeskName;
};
ResultOf<TBillContext> PrepareBillContext(const TLstvData& desk);

// A set meal of the catalogue.
struct TSetMealRow
{
    QString PackageNo;
    QString PackageName;
    QString EnglishName;
    Currency PackagePrice;
    QString IsDiscount;
    double IntegralMulti = 0;
};
TSetMealRow SetMealFromQuery(const TQuery& tcRow);

struct TAddedLines
{
    qint64 LastKey = 0;
    QString DailyNumber;
    bool NewDailyNumber = false; // the bill had none before: the screen shows the new one
    bool Merged = false;         // the dish went into a line the bill had
};
// What a sale other than the bill screen's gives its new lines: its own columns over the bill screen's, and
// whether the sold-out check runs and a repeated plain dish goes into its line.
struct TLineAdditions
{
    // Called on every new line after the bill screen's values; content is the dish of a set meal's content
    // line (its columns empty when the dish is missing), nullptr on other lines.
    std::function<void(TDeskAccountData& line, const TDishRow* content)> Shape;
    bool CheckSoldOut = true;
    // A line of the bill with the same dish, name and price, no flavour, rate 100 and the new line's Flag
    // "点菜" takes the quantity, its money and paid-in growing by price times quantity.
    bool MergeRepeats = false;
};
// Quantity as typed: a positive number, else nothing.
std::optional<double> OrderQuantity(const QString& text);
// The start of an addition inside the caller's transaction: the bill's daily number (the numbering lock first),
// then the refusal of a bill settled meanwhile with DeskHeldForOrdering.
ResultOf<TAddedLines> BeginBillAddition(const QString& oddNumbers);
// Appends a dish line, refused when the dish is sold out today. One transaction with the bill's daily number;
// refused with DeskHeldForOrdering when lines of the bill were settled meanwhile, so no line joins a settled
// bill.
ResultOf<TAddedLines> AddDishToBill(const TBillContext& bill, const TDishRow& dish, double quantity,
                                    const QString& serviceMark, const TLineAdditions& additions = {});
// Appends the head line and one line per fixed component, all linked by one new link, in one transaction.
ResultOf<TAddedLines> AddSetMealToBill(const TBillContext& bill, const TSetMealRow& set, double quantity,
                                       const QString& serviceMark, const TLineAdditions& additions = {});

// Closing: unsettled payments (rows whose card charge is recorded stay), and a settled table that has open lines again (the unsent lines are asked with
// BillHasUnsentLines of the board operations).
Result DropUnsettledPayments(const QString& oddNumbers);
// A settled table (state 4) whose bill has open lines at it is occupied again; the record follows the row.
Result ReoccupySettledDesk(TLstvData& desk);
