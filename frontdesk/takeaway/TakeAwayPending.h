/*
 * Declares the counter sale's operations as free functions and small value types. Statement
 * openers fill a TQuery passed in by the caller, while line operations find their rows by bill
 * number. Work that can fail answers with Result or ResultOf, so a caller tests the outcome before
 * it takes a value.
 */
#pragma once
// temporary declarations until the logic library lands
#include "Currency.h"
#include "Result.h"
#include "WebOrderWatch.h"
#include <QSqlRecord>
#include <QString>
#include <optional>
class TQuery;
extern int GintFastFoodWaterNo;
extern QString GstrFastFoodOddNumbers;
Result OpenTakeAwayCategories(TQuery&);
Result OpenTakeAwayDishes(TQuery&, const QString&);
Result OpenTakeAwaySetMeals(TQuery&, const QString&);
Result SearchTakeAwaySetMeals(TQuery&, const QString&);
Result SearchTakeAwayDishes(TQuery&, const QString&, const QString&);
// Overloads the TDeskAccountData form in TakeAwayLines.h; the parameter lists keep the calls
// apart.
bool IsCounterSelfServiceLine(const QString&, const QString&);
Result ClearOpenSale(const QString&);
// Repeats the signature in TakeAwaySaleLines.h, so both headers can be included together only
// while the return types agree.
QString TakeAwayOpenLinesSql();
QString TakeAwayShownLinesSql();
Result ClearSaleTicks(const QString&);
bool IsSetMealContentLine(const QSqlRecord&);
struct TTickOutcome { Result result = Result::success(); qint64 returnTo = 0; };
TTickOutcome TickSaleLine(const QString&, qint64);
Result TickWholeSale(const QString&, bool);
ResultOf<int> CountTickedLines(const QString&);
Result DeleteTickedLines(const QString&);
ResultOf<double> SetMealCountOfLine(const QString&, const QString&);
ResultOf<QString> CounterBillNumber(const QString&);
Result NormaliseSetMealContents(const QString&);
ResultOf<QString> SaleDailyNumberShown(const QString&);
struct TTakeAwaySaleId { QString OddNumbers; int WaterNo = 0; QString StartTime, DailyNumber, SerialNumber, DeskName; };
// Left at its defaults, an add means a quantity of one outside return mode.
struct TTakeAwayAdd { TTakeAwaySaleId sale; bool returnMode = false; double quantity = 1; };
struct TTakeAwayAdded { qint64 zj = 0; QString dailyNumber; };
ResultOf<TTakeAwayAdded> AddSetMealToSale(const TTakeAwayAdd&, const QString&);
ResultOf<TTakeAwayAdded> AddDishToSale(const TTakeAwayAdd&, const QString&);
enum class TakeAwayRounding { General, Login };
struct TTakeAwayTotals { Currency money, paidIn; double number = 0; };
ResultOf<TTakeAwayTotals> SaleTotals(const QString&, TakeAwayRounding);
ResultOf<bool> ClockSetBack();
ResultOf<WebOrderCounts> CountCounterWebOrders(const QString&, int);
