#pragma once

// Opening a table: the water number and bill number rule, the table-operation log zzczjl with its operation
// words, and the opening itself as one transaction.

#include "Currency.h"
#include "LstvData.h"
#include "Result.h"

#include <QString>

#include <optional>

// The operation words of zzczjl.
namespace DeskOperation {
inline const QString Open = QStringLiteral("开台");
inline const QString Change = QStringLiteral("换台");
inline const QString Merge = QStringLiteral("并台");
inline const QString Clear = QStringLiteral("清台");
inline const QString SeatSelfService = QStringLiteral("自助订单就餐");
inline const QString SeatOnline = QStringLiteral("网络订单就餐");
inline const QString EditHeader = QStringLiteral("修改台头");
} // namespace DeskOperation

// One zzczjl row; the key is given by the database.
struct TDeskOperationLog
{
    QString Operation;
    QString DateTime;
    QString OlddeskNo;
    QString OldDeskName;
    QString OldOddNumbers;
    int GuestNumber = 0;
    QString ServicerName; // waiter number "|" waiter name
    QString GuestInfo;
    QString NewDeskNo;
    QString NewDeskName;
    QString NewOddNum;
    QString DishNo;
    QString DishName;
    double DishNumber = 0;
    Currency DishMoney;
    QString MachineNo;
    QString Remarks;
};
// Appends the row; gives its key.
ResultOf<qint64> AppendDeskOperationLog(const TDeskOperationLog& row);
// The row of an operation on one table, now, on this machine, with the table's bill, guests and waiter.
TDeskOperationLog DeskOperationLogOf(const QString& operation, const QString& serialNumber, const TLstvData& desk);

// water.ini is kept by the single-machine front desk and, in the network edition, by the workstation loaded
// at login only.
bool WaterFileApplies();
// One more than the highest water number of the table's settled lines; nothing when it has none.
ResultOf<std::optional<int>> SettledWaterNo(const QString& serialNumber);
// The file's value for the table plus one (an absent key counts as 0); a failure when it is not a whole
// number.
ResultOf<int> WaterFileNext(const QString& serialNumber);
// The new water number: the database's (1 for a table without settled lines), or the file's when larger.
int NewWaterNo(std::optional<int> settledNext, std::optional<int> fileNext);
// The table number followed by the water number in plain decimal: 0001 and 12 give 000112.
QString BillNumberOf(const QString& serialNumber, int waterNo);

// The table's row at the start of a numbering transaction.
struct TDeskRowState
{
    int Flag = 0;
    QString OddNumbers;
    int WaterNo = 0;
    int Conflict = 0; // the lock (DeskLock.h)
};
// Inside the caller's transaction: holds the table's row, so no other till gives the table a water number
// until the transaction ends. A failure when the table has no row.
ResultOf<TDeskRowState> HoldDeskRow(const QString& serialNumber);

// The guest count as typed: only digits (an empty text passes).
bool GuestNumberIsDigits(const QString& text);
// More than three characters and above 999 (a text that is no number counts as 1).
bool GuestNumberOverLimit(const QString& text);
// "人数最大数量为999"
QString GuestNumberLimitMessage();

struct TOpenAccountInput
{
    QString guestNumber; // as typed
    QString servicerNo;  // as typed
    QString guestInfo;
    QString startTime; // the opening time shown
    bool reserved = false;
    QString scheduledTime; // the reservation shown, when reserved
    QString retentionTime;
};

// Opens the table: water and bill number, the table row (waiter name included), the reservation's arrival and
// the log row, in one transaction; the record and water.ini follow only after it committed. Refused when the
// guest count is not all digits (the text followed by "不是数字") or over the limit, when the water file
// holds no whole number, and when another till opened the table meanwhile; nothing is written then.
Result OpenDeskAccount(TLstvData& desk, const TOpenAccountInput& input);
