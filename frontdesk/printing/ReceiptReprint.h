#pragma once

// The receipt reprint's data: the settled bill lines of the last 30 days (the counter sales, or those of a
// table or a dish), and whether a bill number can be reprinted. The reprint itself is the print service's
// fast-food bill.

#include "Currency.h"
#include "GlobalVal.h"
#include "Result.h"

#include <QDate>
#include <QList>
#include <QString>

struct ReprintLine
{
    QString oddNumbers;
    QString serialNumber;
    QString deskName;
    QString productName;
    QString unit;
    Currency price;
    Currency number; // quantities are kept with two decimals, exact as money
    Currency paidIn;
    QString flavor;
    QString startTime;
    QString checkoutTime;
};

struct ReprintList
{
    QList<ReprintLine> lines; // by bill number
    Currency numbers;         // the grid's footer sums
    Currency paidIns;
};

// From 00:00:00 of the day 30 days before today to 23:59:59 today, as stored dates compare.
struct ReprintWindow
{
    QString from;
    QString to;
};
ReprintWindow ReprintWindowOf(const QDate& today);

// The settled counter sales ("快餐外卖") of the window.
ResultOf<ReprintList> CounterSalesToReprint(const QDate& today);
// The settled lines of the window of one table, counter sales and table bills alike.
ResultOf<ReprintList> SettledLinesOfTable(const QString& serialNumber, const QDate& today);
// The settled lines of the window whose dish number contains the text.
ResultOf<ReprintList> SettledLinesOfDish(const QString& productNoPart, const QDate& today);

// The search box's table number as the tables are numbered: four digits, zero-padded from the left.
QString ReprintTableNumber(const QString& text);

inline const QString NoSuchSaleText = QStringLiteral("无此销售单号！");

// Whether the bill can be reprinted now, at any age: it has settled lines ("无此销售单号！" otherwise) and
// the bill printer is installed, so that the fast-food bill is queued rather than dropped.
Result CheckReprint(const QString& oddNumbers, const QString& printer = GstrAccountPrinter);
