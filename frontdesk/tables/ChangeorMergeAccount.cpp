/*
 * Moves the open bill of one table to a free table or into another table's open bill, and supplies
 * the captions, questions and refusal texts for both modes. MoveDeskAccount locks both table rows,
 * takes the bill and water numbers from them, prepares new records on copies, then saves both
 * rows, the bill's lines and a log row in one transaction. The caller's records and the water
 * number file change only after the commit. SaveDeskRow and MoveBillLines open no transaction
 * themselves, so they must run inside one.
 */
#include "ChangeorMergeAccount.h"

#include "BoardOperations.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "OpenAccount.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "wnCommon.h"
#include "wnCommonRoutines.h"

#include <algorithm>
#include <optional>

namespace {

QString traceTime()
{
    return Clock::now().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss-zzz"));
}

// Adds no time of its own; a caller that wants one puts traceTime() in front of its text.
void trace(const QString& text)
{
    WriteCheckOutLog(QStringLiteral("Change----") + text);
}

QString operationOf(TDeskMoveMode mode)
{
    return mode == TDeskMoveMode::Change ? DeskOperation::Change : DeskOperation::Merge;
}

struct OpenTotals
{
    double number = 0;
    Currency paidIn;
};

// Adds up quantities, not lines: two of one dish and one of another give 3. A sum without "group
// by" yields one row even when no line matches, and its sums are then NULL.
ResultOf<OpenTotals> openTotals(const QString& serialNumber, const QString& oddNumbers)
{
    auto sums = OpenQuery(QStringLiteral("select sum(Number) as Numbers, sum(PaidIn) as PaidIns from xsmx "
                                         "where SerialNumber = ? and OddNumbers = ? and Checkout = 0"),
                          {serialNumber, oddNumbers});
    if (!sums)
        return sums.result();
    OpenTotals totals;
    if (!sums.value()->isEmpty()) {
        totals.number = sums.value()->fieldDouble(QStringLiteral("Numbers"));
        totals.paidIn = sums.value()->fieldMoney(QStringLiteral("PaidIns"));
    }
    return totals;
}

} // namespace

QString DeskMoveFormCaption(TDeskMoveMode mode)
{
    return mode == TDeskMoveMode::Change ? QStringLiteral("桌账换台") : QStringLiteral("桌账并台");
}

QString DeskMoveButtonCaption(TDeskMoveMode mode)
{
    return operationOf(mode);
}

QString DeskMoveQuestion(TDeskMoveMode mode)
{
    return mode == TDeskMoveMode::Change ? DeskMoveMessages::ConfirmChange : DeskMoveMessages::ConfirmMerge;
}

// Trimming comes before the empty test, so blanks alone count as no input and are not padded into
// a table number; " 12 " becomes "0012".
QString DeskNumberOfText(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? QString() : ZeroPadCode(trimmed, 4);
}

// The first test that fails decides the text, the source before the target. The target's lock is
// asked last: merging into a table that is both free and held reports TargetNotOpen, not
// TargetHeld.
QString DeskMoveStateRefusal(TDeskMoveMode mode, int sourceFlag, bool sourceHeld, int targetFlag,
                             bool targetHeld)
{
    if (sourceHeld)
        return DeskMoveMessages::SourceHeld;
    if (sourceFlag != DeskState::Occupied)
        return DeskMoveMessages::SourceNotOpen;
    if (mode == TDeskMoveMode::Change && targetFlag != DeskState::Free)
        return DeskMoveMessages::TargetNotFree;
    if (mode == TDeskMoveMode::Merge && targetFlag != DeskState::Occupied)
        return DeskMoveMessages::TargetNotOpen;
    if (targetHeld)
        return DeskMoveMessages::TargetHeld;
    return {};
}

// The lock value is not among the columns written, so saving a row here neither takes nor releases
// the table.
Result SaveDeskRow(const TLstvData& desk)
{
    if (!ExecSql(QStringLiteral(
                     "update zzgl set Flag = ?, Status = ?, GuestNumber = ?, WaterNo = ?, OddNumbers = ?, "
                     "ServicerNo = ?, ServicerName = ?, GuestInfo = ?, StartTime = ?, ScheduledTime = ?, "
                     "RetentionTime = ? where SerialNumber = ?"),
                 {desk.intFlag, desk.strStatus, desk.intGuestNumber, desk.intWaterNo, desk.strOddNumbers,
                  desk.strServicerNo, desk.strServicerName, desk.strGuestInfo, desk.strStartTime,
                  desk.strScheduledTime, desk.strRetentionTime, desk.strSerialNumber}))
        return Result::failure(QStringLiteral("更新桌帐%1失败").arg(desk.strSerialNumber));
    return Result::success();
}

// Lines are found by bill number alone, so the caller must pass the number the bill had before the
// source record was renumbered.
Result MoveBillLines(const QString& oddNumbers, const TLstvData& target)
{
    if (!ExecSql(QStringLiteral("update xsmx set WaterNo = ?, OddNumbers = ?, SerialNumber = ?, DeskName = ? "
                                "where OddNumbers = ?"),
                 {target.intWaterNo, target.strOddNumbers, target.strSerialNumber, target.strDeskName,
                  oddNumbers}))
        return Result::failure(QStringLiteral("转移单号%1的点菜记录失败").arg(oddNumbers));
    return Result::success();
}

ResultOf<TDeskMoveDone> MoveDeskAccount(TDeskMoveMode mode, TLstvData& source, TLstvData& target)
{
    const QString sourceNo = source.strSerialNumber;
    const QString targetNo = target.strSerialNumber;
    // Compares text, so both numbers must be in the same padded form: "7" and "0007" would pass as
    // two tables.
    if (sourceNo == targetNo)
        return ResultOf<TDeskMoveDone>::failure(DeskMoveMessages::SameDesk);

    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // Two tills moving between the same two tables take the rows in the same order.
    const bool sourceFirst = sourceNo < targetNo;
    // For a move from 0012 to 0005 row 0005 is held first, and a till moving 0005 to 0012 also
    // starts with 0005. One waits for the other, and neither holds a row the other needs.
    auto first = HoldDeskRow(sourceFirst ? sourceNo : targetNo);
    if (!first)
        return first.result();
    auto second = HoldDeskRow(sourceFirst ? targetNo : sourceNo);
    if (!second)
        return second.result();
    // Turns the locking order back into source and target; everything below depends on this
    // mapping.
    const TDeskRowState& sourceRow = sourceFirst ? first.value() : second.value();
    const TDeskRowState& targetRow = sourceFirst ? second.value() : first.value();
    auto sourceHeld = DeskHeldByOtherTill(sourceNo, sourceRow.Conflict);
    if (!sourceHeld)
        return sourceHeld.result();
    auto targetHeld = DeskHeldByOtherTill(targetNo, targetRow.Conflict);
    if (!targetHeld)
        return targetHeld.result();
    if (const QString refusal = DeskMoveStateRefusal(mode, sourceRow.Flag, sourceHeld.value(), targetRow.Flag,
                                                     targetHeld.value());
        !refusal.isEmpty())
        return ResultOf<TDeskMoveDone>::failure(refusal);

    // All changes go to copies, so an early return leaves the caller's records untouched.
    TLstvData s = source;
    TLstvData t = target;
    // The held rows tell which bill is open on each table now.
    s.strOddNumbers = sourceRow.OddNumbers;
    s.intWaterNo = sourceRow.WaterNo;
    t.strOddNumbers = targetRow.OddNumbers;
    t.intWaterNo = targetRow.WaterNo;

    const bool keepsFile = WaterFileApplies();
    std::optional<int> targetFile;
    // A change opens a new bill on the target, with its own water and bill number. A merge keeps
    // the target's numbers and start time, because its bill is already open.
    if (mode == TDeskMoveMode::Change) {
        t.intFlag = DeskState::Occupied;
        t.strStatus = DeskState::statusText(DeskState::Occupied);
        auto settled = SettledWaterNo(targetNo);
        if (!settled)
            return settled.result();
        // Stays empty where this till keeps no water file, and NewWaterNo is then given only the
        // settled number.
        std::optional<int> fileNext;
        if (keepsFile) {
            auto next = WaterFileNext(targetNo);
            if (!next)
                return next.result();
            fileNext = next.value();
            trace(traceTime() + QStringLiteral("ONumorg:") + s.strOddNumbers + QStringLiteral(",water:") +
                  QString::number(s.intWaterNo) + QStringLiteral("----01"));
            trace(traceTime() + QStringLiteral("ONumorg:") + t.strOddNumbers + QStringLiteral(",water:") +
                  QString::number(settled.value().value_or(1)) + QStringLiteral("----02"));
            trace(QStringLiteral(",ChangeSnwater:") + QString::number(*fileNext) + QStringLiteral("----03"));
        }
        t.intWaterNo = NewWaterNo(settled.value(), fileNext);
        if (keepsFile)
            targetFile = t.intWaterNo;
        // Built from the water number just chosen, so it cannot move above that assignment.
        t.strOddNumbers = BillNumberOf(targetNo, t.intWaterNo);
        t.intGuestNumber = s.intGuestNumber;
        t.strStartTime = s.strStartTime;
    } else {
        // Both parties now sit at one bill: 4 guests merged with 2 give 6.
        t.intGuestNumber += s.intGuestNumber;
    }
    // In both modes the waiter and guest information of the moved bill replace those of the
    // target.
    t.strServicerNo = s.strServicerNo;
    t.strServicerName = s.strServicerName;
    t.strGuestInfo = s.strGuestInfo;

    // Must be read before MoveBillLines, which takes the lines away from this table and bill
    // number.
    auto totals = openTotals(sourceNo, s.strOddNumbers);
    if (!totals)
        return totals.result();
    // Filled while s still has the old bill number and t already has the new one; the source is
    // reset further down.
    TDeskOperationLog log = DeskOperationLogOf(operationOf(mode), sourceNo, t);
    log.OldDeskName = s.strDeskName;
    log.OldOddNumbers = s.strOddNumbers;
    log.NewDeskNo = targetNo;
    log.NewDeskName = t.strDeskName;
    log.NewOddNum = t.strOddNumbers;
    log.DishNumber = totals.value().number;
    log.DishMoney = totals.value().paidIn;

    // The bill that leaves gives its water number back.
    const QString movedFrom = s.strOddNumbers;
    s.intFlag = DeskState::Free;
    s.strStatus = DeskState::statusText(DeskState::Free);
    s.intWaterNo -= 1;
    std::optional<int> sourceFile;
    if (keepsFile) {
        auto file = ReadTableWaterNo(sourceNo, operationOf(mode));
        if (!file)
            return file.result();
        // The file steps back by one but never below the row's reduced number. With 12 in the row,
        // a file at 15 gives max(14, 11) = 14, and a file at 3 gives max(2, 11) = 11.
        sourceFile = std::max(file.value() - 1, s.intWaterNo);
    }
    // Overwrites the old bill number, which is why movedFrom was saved first for MoveBillLines.
    s.strOddNumbers = BillNumberOf(sourceNo, s.intWaterNo);
    s.intGuestNumber = 0;
    s.strServicerNo.clear();
    s.strGuestInfo.clear();
    s.strStartTime.clear();

    // A failure in any of these four writes returns before the commit.
    if (Result saved = SaveDeskRow(t); !saved)
        return saved;
    if (Result saved = SaveDeskRow(s); !saved)
        return saved;
    if (Result moved = MoveBillLines(movedFrom, t); !moved)
        return moved;
    auto key = AppendDeskOperationLog(log);
    if (!key)
        return key.result();
    if (Result committed = guard.value().commit(); !committed)
        return committed;

    source = s;
    target = t;
    // The file is outside the transaction and the move already stands, so a failed write is only
    // logged and the move still reports success.
    if (targetFile && !WriteTableWaterNo(targetNo, *targetFile))
        AppendDebugLog(QStringLiteral("water.txt"), targetNo + QStringLiteral(" 流水号文件写入失败"));
    if (sourceFile && !WriteTableWaterNo(sourceNo, *sourceFile))
        AppendDebugLog(QStringLiteral("water.txt"), sourceNo + QStringLiteral(" 流水号文件写入失败"));
    TDeskMoveDone done;
    done.logKey = key.value();
    done.sourceNo = sourceNo;
    done.movedBill = t.strOddNumbers;
    return done;
}
