#pragma once

// An off-menu dish added to an open order: the checks of what the cashier typed, its bill line, the bill's
// addition in one transaction, and the remembered dishes of lsc.

#include "BillScreen.h"
#include "Currency.h"
#include "DeskAccountData.h"
#include "Result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace TemporaryDishText {
inline const QString NoName = QStringLiteral("请输入或选择菜名！");
inline const QString NoUnit = QStringLiteral("请输入或选择单位！");
inline const QString NoPrice = QStringLiteral("请输入售价！");
inline const QString NoQuantity = QStringLiteral("请输入数量!");
inline const QString ZeroQuantity = QStringLiteral("数量不能为零！");
inline const QString AddQuestion = QStringLiteral("确定要添加临时菜吗?");
inline const QString PriceLimit = QStringLiteral("菜品单价最高为99999");
inline const QString QuantityLimit = QStringLiteral("菜品最大数量为999");
inline const QString ClassName = QStringLiteral("临时菜");
inline const QString TakeAwayRemark = QStringLiteral("快餐外卖");
} // namespace TemporaryDishText

// The units the dialog offers.
const QStringList& TemporaryDishUnits();

// Key filters: the name, unit and remark refuse % ' , [ ] { }; a price or quantity takes digits and one
// decimal point.
bool IsRefusedDishTextChar(QChar c);
bool AcceptsNumberChar(const QString& current, QChar c);
// Limits while typing: a price over 99999, a quantity over 999 (only texts longer than 5 and 3 characters).
bool PriceOverLimit(const QString& text);
bool QuantityOverLimit(const QString& text);

enum class TTemporaryDishField
{
    Name,
    Unit,
    Price,
    Quantity,
    Remark,
};

// The inputs as typed.
struct TTemporaryDishEntry
{
    QString Name;
    QString Unit;
    QString Price;
    QString Quantity;
    QString Remark;
};

// The dish the checks let through: texts trimmed, the quantity rounded to two decimals.
struct TTemporaryDish
{
    QString Name;
    QString Unit;
    Currency Price;
    double Number = 0;
    QString Remark;
};

// The checks in the dialog's order; a refusal names the input that takes the focus. A quantity that rounds
// to zero is refused as zero; a price or quantity that is no number is refused as empty.
struct TTemporaryDishCheck
{
    std::optional<TTemporaryDish> Dish;
    QString Refusal;
    TTemporaryDishField Field = TTemporaryDishField::Name;
};
TTemporaryDishCheck CheckTemporaryDish(const TTemporaryDishEntry& entry);

// The line of the current order (GstrOddNumbers ...): a table bill's carries the remark, a take-away's
// "快餐外卖" and no table.
TDeskAccountData TemporaryDishLine(const TTemporaryDish& dish, const QString& serviceMark, bool tableBill);

// A remembered dish: its unit and price, nothing when the trimmed name is not in lsc.
struct TRememberedDish
{
    QString Unit;
    Currency Price;
};
ResultOf<std::optional<TRememberedDish>> FindRememberedDish(const QString& name);
// The names of lsc, in stored order.
ResultOf<QStringList> RememberedDishNames();

// Appends the dish to the table's bill as a catalogue dish is appended (the bill's daily number in the same
// transaction, no line on a bill settled meanwhile), and remembers it in lsc when its name is new there.
struct TAddedTemporaryDish
{
    TAddedLines Added;
    TDeskAccountData Line; // as stored
};
ResultOf<TAddedTemporaryDish> AddTemporaryDishToBill(const TBillContext& bill, const TTemporaryDish& dish,
                                                     const QString& serviceMark);

// A take-away order as the counter hands it; its daily number is the counter's own.
struct TTakeAwayOrder
{
    QString OddNumbers;
    int WaterNo = 0;
    QString DailyNumber;
    QString StartTime;
};
// Appends the dish to the take-away order, without a table and with the counter's remark, and remembers it in
// lsc when its name is new there, in one transaction.
ResultOf<TAddedTemporaryDish> AddTemporaryDishToTakeAway(const TTakeAwayOrder& order,
                                                         const TTemporaryDish& dish,
                                                         const QString& serviceMark);
