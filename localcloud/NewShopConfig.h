#pragma once

// The configuration a newly registered store starts with, of its own: its name in the system parameters and
// on the receipt, one cashier "001" with the initial cashier password, one table class with a few tables. No
// dishes, and nothing of the demo shop; every other download answers no rows.

#include "DemoShop.h"

#include <QString>

namespace NewShop {

inline const QString CashierNo = QStringLiteral("001");
inline const QString CashierName = QStringLiteral("收款员");
inline const QString TableClass = QStringLiteral("大厅");
inline constexpr int Tables = 4;

StoreConfig config(const QString& shopName, const QString& initialCashierPassword);

} // namespace NewShop
