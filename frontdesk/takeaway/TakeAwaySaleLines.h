#pragma once

// The statements of the screen's line query (qkcmx) and the start-up's repair of the set-meal content lines.
// Both statements bind the bill number and list the lines by zj.

#include "Result.h"

#include <QString>

// At show: the open lines of the bill but those of online orders.
QString TakeAwayShownLinesSql();
// After every change: every open line of the bill.
QString TakeAwayOpenLinesSql();

// The bill's open set-meal content lines (PriceMode "套餐", name ending in "(套)") carry no money: price,
// money, paid-in and offers 0, rate 100.
Result ZeroTakeAwaySetMealContents(const QString& oddNumbers);
