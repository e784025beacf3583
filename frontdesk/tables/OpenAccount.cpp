/*
 * Opens a dining table: it works out the next water number, builds the bill number from it and
 * stores both with the table row, the reservation and a log row. OpenDeskAccount checks the input,
 * holds the table row, derives the number and writes to the database under one transaction guard.
 * SettledWaterNo and WaterFileNext supply the two candidates that NewWaterNo compares. The
 * caller's record and the water file follow after the commit.
 */
#include "OpenAccount.h"

#include "Clock.h"
#include "DeskLock.h"
#include "GlobalVal.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "wnCommon.h"
#include "wnCommonRoutines.h"

namespace {

// The number at the end of the text marks the step reached: 03 and 04 are alternatives, and 05
// appears only when the water file applies.
void trace(const QString& text, const QString& head = QStringLiteral("Open----"))
{
    WriteCheckOutLog(head + Clock::now().toString(QStringLiteral("yyyy-MM-dd:hh:mm:ss-zzz")) + text);
}

} // namespace

// The fields for a new table and for a dish keep their defaults, so an operation that involves
// them has to fill them in afterwards.
TDeskOperationLog DeskOperationLogOf(const QString& operation, const QString& serialNumber, const TLstvData& desk)
{
    TDeskOperationLog log;
    log.Operation = operation;
    log.DateTime = Clock::nowText();
    log.OlddeskNo = serialNumber;
    log.OldDeskName = desk.strDeskName;
    log.OldOddNumbers = desk.strOddNumbers;
    log.GuestNumber = desk.intGuestNumber;
    log.ServicerName = desk.strServicerNo + u'|' + desk.strServicerName;
    log.GuestInfo = desk.strGuestInfo;
    log.MachineNo = GstrMachineNo;
    return log;
}

ResultOf<qint64> AppendDeskOperationLog(const TDeskOperationLog& row)
{
    // Column names and values pair up by position, so a new column must go to the same place in
    // both lists.
    auto written = InsertRecordReturningKey(
        QStringLiteral("zzczjl"),
        {QStringLiteral("Operation"), QStringLiteral("DateTime"), QStringLiteral("OlddeskNo"),
         QStringLiteral("OldDeskName"), QStringLiteral("OldOddNumbers"), QStringLiteral("GuestNumber"),
         QStringLiteral("ServicerName"), QStringLiteral("GuestInfo"), QStringLiteral("NewDeskNo"),
         QStringLiteral("NewDeskName"), QStringLiteral("NewOddNum"), QStringLiteral("DishNo"),
         QStringLiteral("DishName"), QStringLiteral("DishNumber"), QStringLiteral("DishMoney"),
         QStringLiteral("MachineNo"), QStringLiteral("Remarks")},
        {row.Operation, row.DateTime, row.OlddeskNo, row.OldDeskName, row.OldOddNumbers, row.GuestNumber,
         row.ServicerName, row.GuestInfo, row.NewDeskNo, row.NewDeskName, row.NewOddNum, row.DishNo,
         row.DishName, row.DishNumber, row.DishMoney.toDbValue(), row.MachineNo, row.Remarks});
    if (!written)
        return ResultOf<qint64>::failure(QStringLiteral("写入桌帐操作记录失败：") + written.message());
    return written.value();
}

bool WaterFileApplies()
{
    return GstrRunMode != u"n" || GstrMachineNo == GstrWorkstationNo;
}

ResultOf<std::optional<int>> SettledWaterNo(const QString& serialNumber)
{
    auto highest = GetFieldString(
        QStringLiteral("select max(WaterNo) as a from xsmx where SerialNumber = ? and Checkout = 1"),
        {serialNumber}, QStringLiteral("a"));
    if (!highest)
        return highest.result();
    // max over no matching lines gives null, seen here as empty text, which keeps a table without
    // settled lines apart from a failed query. A highest number of 11 returns 12.
    if (highest.value().trimmed().isEmpty())
        return std::optional<int>();
    return std::optional<int>(highest.value().trimmed().toInt() + 1);
}

ResultOf<int> WaterFileNext(const QString& serialNumber)
{
    auto value = ReadTableWaterNo(serialNumber, QStringLiteral("开台"));
    if (!value)
        return value.result();
    return value.value() + 1;
}

int NewWaterNo(std::optional<int> settledNext, std::optional<int> fileNext)
{
    // Settled next 5 with file next 8 gives 8; with file next 3 it stays 5, so a file that lags
    // behind cannot bring back a settled number.
    const int fromDb = settledNext.value_or(1);
    return fileNext ? std::max(fromDb, *fileNext) : fromDb;
}

QString BillNumberOf(const QString& serialNumber, int waterNo)
{
    return serialNumber + QString::number(waterNo);
}

ResultOf<TDeskRowState> HoldDeskRow(const QString& serialNumber)
{
    // A write that changes nothing: it holds the row (on SQLite the database) for the rest of the
    // transaction.
    TQuery row(
        QStringLiteral("UPDATE zzgl SET Flag = Flag WHERE SerialNumber = ? RETURNING zj, Flag, OddNumbers, "
                       "WaterNo, Conflict"),
        {serialNumber});
    Result opened = row.open();
    if (!opened)
        return opened;
    // RETURNING gives one record per updated row, so an empty result means that no row carries
    // this table number.
    if (row.isEmpty())
        return ResultOf<TDeskRowState>::failure(QStringLiteral("没有找到桌号为%1的桌帐").arg(serialNumber));
    TDeskRowState state;
    state.Flag = row.fieldInteger(QStringLiteral("Flag"));
    state.OddNumbers = row.fieldString(QStringLiteral("OddNumbers")).trimmed();
    state.WaterNo = row.fieldInteger(QStringLiteral("WaterNo"));
    state.Conflict = row.fieldInteger(QStringLiteral("Conflict"));
    return state;
}

bool GuestNumberIsDigits(const QString& text)
{
    // Compares with the plain digits 0 to 9, so a blank, a sign or a decimal point is refused.
    // Empty text never enters the loop and is accepted.
    for (QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool GuestNumberOverLimit(const QString& text)
{
    // Longer text is judged by its value, so leading zeros do no harm: with a digit limit of 3,
    // 0050 is read as 50 and passes, while 1000 is over the limit.
    const QString trimmed = text.trimmed();
    if (trimmed.size() <= GintQtyDigitsLimit)
        return false;
    bool ok = false;
    const double value = trimmed.toDouble(&ok);
    return (ok ? value : 1) > 999;
}

QString GuestNumberLimitMessage()
{
    return QStringLiteral("人数最大数量为999");
}

Result OpenDeskAccount(TLstvData& desk, const TOpenAccountInput& input)
{
    trace(QStringLiteral("----01"));
    if (!GuestNumberIsDigits(input.guestNumber))
        return Result::failure(input.guestNumber + QStringLiteral("不是数字"));
    if (GuestNumberOverLimit(input.guestNumber))
        return Result::failure(GuestNumberLimitMessage());

    // Changes go to a copy, so a failure at a later step leaves the caller's record as it was.
    TLstvData opened = desk;
    const QString serial = desk.strSerialNumber;
    const QString servicerText = input.servicerNo.trimmed();
    if (servicerText.isEmpty()) {
        opened.strServicerNo.clear();
        opened.strServicerName.clear();
    } else {
        opened.strServicerNo = ZeroPadCode(servicerText, 4);
        auto waiter = OpenQuery(QStringLiteral("select \"user\" from fwy where JobNo = ? order by zj"),
                                {opened.strServicerNo});
        if (!waiter)
            return waiter.result();
        if (!waiter.value()->isEmpty())
            opened.strServicerName = waiter.value()->fieldString(QStringLiteral("user"));
    }

    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    // The hold must come before the water numbers are read. Otherwise two tills could read the
    // same highest number and both give out the same bill number.
    auto row = HoldDeskRow(serial);
    if (!row)
        return row.result();
    // Tests the flag just read from the held row, not the one in desk, because another till may
    // have changed the table since that record was loaded.
    if (row.value().Flag != DeskState::Free && row.value().Flag != DeskState::Reserved)
        return Result::failure(DeskHeldMessage());

    trace(QStringLiteral("----02"));
    auto settled = SettledWaterNo(serial);
    if (!settled)
        return settled.result();
    const int fromDb = settled.value().value_or(1);
    if (settled.value())
        trace(QStringLiteral(",water:") + QString::number(fromDb) + QStringLiteral("----04"));
    else
        trace(QStringLiteral("-----03"));

    // Decided once, so the same answer governs reading the file here and writing it after the
    // commit.
    const bool keepsFile = WaterFileApplies();
    std::optional<int> fromFile;
    if (keepsFile) {
        auto next = WaterFileNext(serial);
        // A failed read ends the opening instead of falling back to the database number, which
        // might be lower than one the file already holds.
        if (!next)
            return next.result();
        fromFile = next.value();
        trace(QStringLiteral(",water:") + QString::number(fromDb) + QStringLiteral(",Snwater:") +
                  QString::number(*fromFile) + QStringLiteral(",----05"),
              QStringLiteral("Open----------"));
    }
    const int waterNo = NewWaterNo(settled.value(), fromFile);
    trace(QStringLiteral("ONum:") + row.value().OddNumbers + QStringLiteral(",water:") +
          QString::number(row.value().WaterNo) + QStringLiteral("----06"));

    // Matches on both times as well as the table, so another pending reservation of the same table
    // keeps its status.
    if (input.reserved &&
        !ExecSql(
            QStringLiteral("update ydjl set Status = ? where Status = ? and DeskNo = ? and ScheduledTime = ? "
                           "and RetentionTime = ?"),
            {QStringLiteral("客人已到"), QStringLiteral("预订中"), serial, input.scheduledTime.trimmed(),
             input.retentionTime.trimmed()}))
        return Result::failure(QStringLiteral("更新预订记录失败"));

    trace(QStringLiteral("----07"));
    opened.intFlag = DeskState::Occupied;
    opened.strStatus = DeskState::statusText(DeskState::Occupied);
    opened.intWaterNo = waterNo;
    opened.strOddNumbers = BillNumberOf(serial, waterNo);
    bool guestsOk = false;
    // Empty text passed the digit check but is no number, so it becomes 1 guest; "4" gives 4 and
    // "0" stays 0.
    const int guests = input.guestNumber.trimmed().toInt(&guestsOk);
    opened.intGuestNumber = guestsOk ? guests : 1;
    opened.strGuestInfo = input.guestInfo.trimmed();
    opened.strStartTime = input.startTime.trimmed();
    opened.douCurDiscounted = 1;
    opened.douCurDiscountYHed = Currency();

    trace(QStringLiteral(",water:") + QString::number(waterNo) + QStringLiteral(",num:") +
          opened.strOddNumbers + QStringLiteral("----08"));
    // ScheduledTime and RetentionTime go back as desk held them; the times in input serve just to
    // find the reservation.
    if (!ExecSql(QStringLiteral(
                     "update zzgl set Flag = ?, Status = ?, GuestNumber = ?, WaterNo = ?, OddNumbers = ?, "
                     "ServicerNo = ?, ServicerName = ?, GuestInfo = ?, StartTime = ?, ScheduledTime = ?, "
                     "RetentionTime = ?, CurDiscounted = ?, CurDiscountYHed = ? where SerialNumber = ?"),
                 {opened.intFlag, opened.strStatus, opened.intGuestNumber, opened.intWaterNo,
                  opened.strOddNumbers, opened.strServicerNo, opened.strServicerName, opened.strGuestInfo,
                  opened.strStartTime, opened.strScheduledTime, opened.strRetentionTime,
                  opened.douCurDiscounted, opened.douCurDiscountYHed.toDbValue(), serial}))
        return Result::failure(QStringLiteral("更新桌帐失败"));

    // Built from opened, not desk, so the log shows the new bill number, guest count and waiter.
    const TDeskOperationLog log = DeskOperationLogOf(DeskOperation::Open, serial, opened);
    if (auto logged = AppendDeskOperationLog(log); !logged)
        return logged.result();
    Result committed = guard.value().commit();
    if (!committed)
        return committed;

    desk = opened;
    // The opening is already committed, so a failed file write is noted in water.txt and the call
    // still succeeds. Writing earlier would let the file advance for an opening that then failed.
    if (keepsFile && !WriteTableWaterNo(serial, waterNo))
        AppendDebugLog(QStringLiteral("water.txt"), serial + QStringLiteral(" 流水号文件写入失败"));
    return Result::success();
}
