#pragma once

// Adding a dish or a set meal to the counter's open sale: one transaction each, which takes the sale's daily
// number with its first line (serialised against the other tills), refuses a dish sold out today unless it
// is a return, and merges a repeated plain dish into its line.

#include "BillScreen.h"
#include "DeskAccountData.h"
#include "Result.h"

#include <QString>

// The entry mode of the screen (txtxs): ordering or returning.
enum class TEntryMode
{
    Order,
    Return
};
// "点菜" or "退菜", the lines' Flag.
QString EntryModeText(TEntryMode mode);
TEntryMode EntryModeOf(const QString& text);

// The sale new lines go to: the bill and water number of the counter, the table carried by every line
// (labzh, labzm; normally empty).
struct TTakeAwaySale
{
    QString OddNumbers;
    int WaterNo = 0;
    QString SerialNumber;
    QString DeskName;
};
// The counter's current sale (GstrFastFoodOddNumbers, GintFastFoodWaterNo) at the given table.
TTakeAwaySale CurrentTakeAwaySale(const QString& serialNumber = {}, const QString& deskName = {});

struct TTakeAwayAdded
{
    qint64 LineKey = 0;  // the line written or merged into; 0 when nothing was added
    QString DailyNumber; // the number the sale's lines carry now (txtrls)
    bool Merged = false;
    QString StartTime; // the sale's start time
};

// The sale's start time: the one its lines carry, else empty.
ResultOf<QString> TakeAwayStartTime(const QString& oddNumbers);

// Adds quantity portions (the screen adds one) of the dish, negative in return mode. A dish without a name
// adds nothing. Refused with BillScreenText::SoldOut when the dish is sold out today and the mode is not a
// return. A line of the sale with the same dish, name and price, no flavour, rate 100 and "点菜" takes the
// quantity (never in return mode); otherwise a new line. A failure writes nothing.
ResultOf<TTakeAwayAdded> AddTakeAwayDish(const TTakeAwaySale& sale, const TDishRow& dish, TEntryMode mode,
                                         double quantity = 1);

// Adds the set meal's head line and one zero-priced "(套)" line per default content (SelectedFlag "1"),
// linked by "套" + the time; a content dish missing from the dishes gives a line with its columns empty.
// Neither merged nor checked against the sold-out list. A failure writes nothing.
ResultOf<TTakeAwayAdded> AddTakeAwaySetMeal(const TTakeAwaySale& sale, const TSetMealRow& set,
                                            TEntryMode mode, double quantity = 1);
