/*
 * Answers the table board's questions about bills and clears a table. The line checks share one
 * counting query on xsmx, and ClearDesk uses the open-line check before it frees an occupied
 * table. Failures of the database travel back through the result types, so a caller must tell a
 * failed check from a plain no. ClearDesk changes the table row first and touches the caller's
 * record and the water number file only after the commit.
 */
#include "BoardOperations.h"

#include "Clock.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "OpenAccount.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "wnCommon.h"

#include <qnamespace.h>

namespace {

// The condition is joined into the SQL as text, so callers pass fixed literals, while the bill
// number is bound. An empty bill number answers false without a query, as a table without a bill
// has no lines.
ResultOf<bool> billHasLines(const QString& oddNumbers, const QString& condition)
{
    if (oddNumbers.isEmpty())
        return false;
    auto count = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM xsmx WHERE OddNumbers = ? AND ") +
                                     condition,
                                 {oddNumbers}, QStringLiteral("n"));
    if (!count)
        return count.result();
    return count.value() > 0;
}

} // namespace

QString BoardMessages::NoCheckoutRight(const QString& cashierNo, const QString& cashierName)
{
    return cashierNo + QStringLiteral(" - ") + cashierName + QStringLiteral("没有结账权限！");
}

// Looks at the key code alone, so modifiers make no difference here; an unmapped key gives None.
TBoardKey BoardKeyFor(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_O:
        return TBoardKey::SpeedButtonOA;
    case Qt::Key_H:
        return TBoardKey::SpeedButtonCA;
    case Qt::Key_B:
        return TBoardKey::SpeedButtonMA;
    case Qt::Key_Q:
        return TBoardKey::SpeedButtonClearA;
    case Qt::Key_D:
        return TBoardKey::SpeedButtonSA;
    case Qt::Key_Y:
        return TBoardKey::SpeedButtonPreCheck;
    case Qt::Key_C:
        return TBoardKey::SpeedButtonHCD;
    case Qt::Key_F:
        return TBoardKey::SpeedButtonBackMoney;
    case Qt::Key_Z:
        return TBoardKey::sbtnCheckOut;
    case Qt::Key_Escape:
        return TBoardKey::SpeedButtonClose;
    default:
        return TBoardKey::None;
    }
}

// DeskHolderLives is asked only when the run mode is not "s" and the conflict value points to
// another holder; otherwise the answer is false at once.
ResultOf<bool> DeskHeldByOtherTill(const QString& serialNumber, int conflict)
{
    if (GstrRunMode == u"s" || !DeskHeldByOther(conflict))
        return false;
    return DeskHolderLives(serialNumber);
}

ResultOf<bool> BillHasOpenLines(const QString& oddNumbers)
{
    return billHasLines(oddNumbers, QStringLiteral("Checkout = 0"));
}

ResultOf<bool> BillHasUnsentLines(const QString& oddNumbers)
{
    return billHasLines(oddNumbers, QStringLiteral("IsOrder = 0"));
}

// Finds the settled bill with the highest water number at the table: with settled numbers 1, 2 and
// 3 it reads number 3. An empty optional means there is none, which is not a failure.
ResultOf<std::optional<TSettledBill>> LastSettledBill(const QString& serialNumber)
{
    auto settled = GetFieldInteger(
        QStringLiteral("SELECT count(WaterNo) AS n FROM xsmx WHERE SerialNumber = ? AND Checkout = 1"),
        {serialNumber}, QStringLiteral("n"));
    if (!settled)
        return settled.result();
    if (settled.value() == 0)
        return std::optional<TSettledBill>();
    // Several lines share the bill, so the one with the lowest zj supplies the price mode and
    // ReturnPut.
    auto bill = OpenQuery(
        QStringLiteral(
            "SELECT OddNumbers, PriceMode, ReturnPut FROM xsmx WHERE SerialNumber = ? AND Checkout = 1 "
            "AND WaterNo = (SELECT max(WaterNo) FROM xsmx WHERE SerialNumber = ? AND Checkout = 1) "
            "ORDER BY zj LIMIT 1"),
        {serialNumber, serialNumber});
    if (!bill)
        return bill.result();
    const TQuery& row = *bill.value();
    if (row.isEmpty())
        return std::optional<TSettledBill>();
    return std::optional<TSettledBill>(TSettledBill{row.fieldString(QStringLiteral("OddNumbers")).trimmed(),
                                                    row.fieldString(QStringLiteral("PriceMode")).trimmed(),
                                                    row.fieldString(QStringLiteral("ReturnPut")).trimmed()});
}

// Compares the whole text, so surrounding blanks would prevent a match; LastSettledBill already
// trims the price mode it returns.
bool IsOnlineOrderPriceMode(const QString& priceMode)
{
    return priceMode == u"预订订单" || priceMode == u"外卖订单" || priceMode == u"自助订单";
}

Result ClearDesk(TLstvData& desk)
{
    const QString serial = desk.strSerialNumber;
    // The number steps back by one, but stays in a local until the commit, so a refused clearing
    // leaves the record as it was.
    const int waterNo = desk.intWaterNo - 1;
    const bool keepsFile = WaterFileApplies();
    int fileWater = waterNo;
    if (keepsFile) {
        auto value = ReadTableWaterNo(serial, QStringLiteral("清台"));
        if (!value)
            return value.result();
        // The larger number wins: with 8 in the record and 10 in the file, the file gets 9 and the
        // record 7; with 3 in the file, both get 7.
        fileWater = std::max(value.value() - 1, waterNo);
    }

    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // The checks below rely on this row, read inside the transaction, because the caller's record
    // may be out of date.
    auto row = HoldDeskRow(serial);
    if (!row)
        return row.result();
    // Another till cleared the table, or cleared and opened it again, since the record was read.
    if (row.value().Flag == DeskState::Free || row.value().OddNumbers != desk.strOddNumbers)
        return Result::failure(DeskHeldMessage());
    if (row.value().Flag == DeskState::Occupied) {
        auto open = BillHasOpenLines(desk.strOddNumbers);
        if (!open)
            return open.result();
        if (open.value())
            return Result::failure(BoardMessages::SettleFirst);
    }

    // Built while the record still holds the guest and bill values that are reset further down. A
    // failed log entry stops the clearing before the commit.
    const TDeskOperationLog log = DeskOperationLogOf(DeskOperation::Clear, serial, desk);
    if (auto logged = AppendDeskOperationLog(log); !logged)
        return logged.result();
    // OddNumbers is not reset, so a cleared row still carries its last bill number; that is why
    // the check above tests the Free state as well as the number.
    if (!ExecSql(QStringLiteral("UPDATE zzgl SET Flag = ?, Status = ?, GuestNumber = 0, ServicerNo = '', "
                                "GuestInfo = '', ScheduledTime = '', Conflict = 0 WHERE SerialNumber = ?"),
                 {DeskState::Free, DeskState::statusText(DeskState::Free), serial}))
        return Result::failure(QStringLiteral("更新桌帐失败"));
    Result committed = guard.value().commit();
    if (!committed)
        return committed;

    // Mirrors the committed row in the record; doing this earlier would show a free table after a
    // failed commit.
    desk.intWaterNo = waterNo;
    desk.intFlag = DeskState::Free;
    desk.strStatus = DeskState::statusText(DeskState::Free);
    desk.intGuestNumber = 0;
    desk.strServicerNo.clear();
    desk.strGuestInfo.clear();
    desk.strScheduledTime.clear();
    // The table is already cleared in the database at this point, so a failed file write is only
    // logged and the call still succeeds.
    if (keepsFile && !WriteTableWaterNo(serial, fileWater))
        AppendDebugLog(QStringLiteral("water.txt"), serial + QStringLiteral(" 流水号文件写入失败"));
    return Result::success();
}
