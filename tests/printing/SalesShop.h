#pragma once

// A small shop of settled sales for the sales reports, all on 2024-05-01 unless said otherwise:
//   A0  2024-04-30 23:00  table 0001 (大厅)   cashier 003 欧'阳  宫保鸡丁 10, cash 10, 1 guest
//   A1  2024-05-01 12:30  table 0001 (大厅)   cashier 003 欧'阳  宫保鸡丁 2 x 28 with 4 discount and 2 off
//                                                                (paid 50), 凉拌木耳 given (12), one 宫保鸡丁
//                                                                returned (-28); cash 22, 4 guests
//   A2  2024-05-01 18:00  table 0002 (包'厢)  cashier 001 张三    啤酒 3 x 8; member card 24, 2 guests
//   B3  open on the occupied table 0003 (大厅), 米饭 30, opened by 001
// Classes (dl, in SerialNumber order): 热菜 01 (宫保鸡丁), 凉'菜 02 (凉拌木耳), 饮料 03 (啤酒).
// Card log (czjl): 办卡 100 at 05-01 12:10 by 欧'阳 and 充值 50 at 05-01 19:00 by 张三 on machine 02;
// 充值 20 at 04-30 23:30 by 欧'阳 on 02; 充值 200 on machine 01; a 消费 row on 02.

#include <QString>

namespace SalesShop {
inline const QString ThisCashierNo = QStringLiteral("003");
inline const QString ThisCashierName = QStringLiteral("欧'阳");
inline const QString MachineNo = QStringLiteral("02");
} // namespace SalesShop

// Writes the rows above into the open shop database; false when a row could not be written.
[[nodiscard]] bool SeedSalesShop();
