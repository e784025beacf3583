/*
 * Reads the cashier list, checks passwords against stored digests, prepares the till's
 * process-wide values and opens the cashier's shift. A list item goes through SplitCashierItem to
 * become the identity that the login and the password change take. LogInCashier keeps a fixed
 * order, first the machine number, then the till's own table locks, then OpenCashierShift, and
 * stops at the first refusal. The workstation's devices and the cashier's rights end up in
 * globals, so a later call replaces what an earlier one left there.
 */
#include "CashierLogin.h"

#include "DbConnection.h"

#include "AdminCheck.h"
#include "Clock.h"
#include "GlobalVal.h"
#include "MachineNumber.h"
#include "WaterNumbers.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <QHash>

// Builds each item as number|name, the form SplitCashierItem takes apart again. A failed query
// hands its own failure on, so an empty list means that sky has no rows.
ResultOf<QList<CashierListEntry>> ReadCashierList()
{
    auto query = OpenQuery(QStringLiteral("select SerialNumber, Names, Pwd from sky order by SerialNumber"));
    if (!query)
        return query.result();
    QList<CashierListEntry> entries;
    TQuery& rows = *query.value();
    for (rows.first(); !rows.eof(); rows.next()) {
        const QString item = rows.fieldString(QStringLiteral("SerialNumber")).trimmed() + u'|'
            + rows.fieldString(QStringLiteral("Names")).trimmed();
        entries.append({item, rows.fieldString(QStringLiteral("Pwd")).trimmed()});
    }
    return entries;
}

bool IsInitialPasswordDigest(const QString& digest)
{
    // Only the stored side is put in upper case, so the match relies on CashierPasswordDigest
    // giving upper-case text.
    return digest.trimmed().toUpper() == CashierPasswordDigest(InstallSettings::initialCashierPassword());
}

QString InitialPasswordReminder()
{
    return QStringLiteral("初始密码为%1 请尽快修改").arg(InstallSettings::initialCashierPassword());
}

QString InitialPasswordChangeNote()
{
    return QStringLiteral("注：初始密码为%1").arg(InstallSettings::initialCashierPassword());
}

std::optional<CashierIdentity> SplitCashierItem(const QString& item)
{
    const QString text = item.trimmed();
    // Cuts at the first bar, so the name keeps later ones: "001|A|B" gives number "001" and name
    // "A|B".
    const qsizetype bar = text.indexOf(u'|');
    if (bar < 0)
        return std::nullopt;
    return CashierIdentity{text.left(bar), text.mid(bar + 1)};
}

QString CashierGoneMessage(const CashierIdentity& cashier)
{
    return QStringLiteral("收款员%1（%2）已不存在，").arg(cashier.no, cashier.name);
}

bool CashierPasswordMatches(const QString& password, const QString& storedDigest)
{
    return CashierPasswordDigest(password.trimmed()) == storedDigest.trimmed().toUpper();
}

bool ReadFirstRunFlag()
{
    return SnIni().readString(QStringLiteral("Setings"), QStringLiteral("first"), QStringLiteral("1")).trimmed()
        == u"1";
}

void RebuildWaterNumbers()
{
    auto settled = OpenQuery(QStringLiteral("select trim(SerialNumber) as desk, max(WaterNo) as water from xsmx "
                                            "where Checkout = 1 group by trim(SerialNumber)"));
    auto desks = OpenQuery(QStringLiteral("select SerialNumber from zzgl where zj > 0 order by zj"));
    // Both queries must have succeeded before the first write; with the settled lines unread, the
    // loop below would set the tables to 0.
    if (!settled || !desks)
        return;
    // The table number is trimmed in both queries' results, or the lookup below would miss it. A
    // table whose settled lines reach 7 is written as 7, one without settled lines as 0.
    QHash<QString, int> highest;
    TQuery& lines = *settled.value();
    for (lines.first(); !lines.eof(); lines.next())
        highest.insert(lines.fieldString(QStringLiteral("desk")), lines.fieldInteger(QStringLiteral("water")));
    TQuery& tables = *desks.value();
    for (tables.first(); !tables.eof(); tables.next()) {
        const QString desk = tables.fieldString(QStringLiteral("SerialNumber")).trimmed();
        WriteWaterIni(QStringLiteral("WaterNo"), desk, QString::number(highest.value(desk, 0)));
    }
}

bool HasLocalSales()
{
    // The inner limit makes the count 0 or 1, so the answer does not need a count of the whole
    // table.
    auto rows = GetFieldInteger(QStringLiteral("select count(*) as n from (select 1 from xsmx limit 1) as t"), {},
                                QStringLiteral("n"));
    return rows.ok() && rows.value() > 0;
}

namespace {

// The workstation row: this machine's, the web-order receiver's, or the first.
std::unique_ptr<TQuery> workstationRow()
{
    const QString columns = QStringLiteral(
        "select SerialNumber, AccountPrinter, AccountWidth, KitchenPayWidth, OrderMode, GuXinExport, "
        "ElectronicScale, GuXin, OpenMoneyBoxExport, PrinterMenu, PrinterMenu2, OutboundWarehouse, OpenAccountBox "
        "from gzz ");
    QList<std::pair<QString, SqlParams>> choices;
    const QString machine = GstrMachineNo.trimmed();
    // Without a machine number the first choice is left out, since it would look for a row with a
    // blank number.
    if (!machine.isEmpty())
        choices.append({QStringLiteral("where trim(SerialNumber) = ? "), {machine}});
    choices.append({QStringLiteral("where WebRecepEnable = ? "), {QStringLiteral("是")}});
    choices.append({QString(), {}});
    for (const auto& [where, params] : choices) {
        // A query that fails is passed over like one that finds no row. nullptr therefore comes
        // back only after the last choice, the one without a condition, has given nothing either.
        auto row = OpenQuery(columns + where + QStringLiteral("order by zj limit 1"), params);
        if (row && !row.value()->isEmpty())
            return std::move(row.value());
    }
    return nullptr;
}

} // namespace

void LoadWorkstation()
{
    if (const auto row = workstationRow()) {
        GstrWorkstationNo = row->fieldString(QStringLiteral("SerialNumber")).trimmed();
        GstrAccountPrinter = row->fieldString(QStringLiteral("AccountPrinter"));
        GstrAccountWidth = row->fieldString(QStringLiteral("AccountWidth"));
        GstrKitchenPayWidth = row->fieldString(QStringLiteral("KitchenPayWidth"));
        GintOrderMode = row->fieldInteger(QStringLiteral("OrderMode"));
        GintGuXinExport = row->fieldInteger(QStringLiteral("GuXinExport"));
        GintElectronicScale = row->fieldInteger(QStringLiteral("ElectronicScale"));
        GintGuXin = row->fieldInteger(QStringLiteral("GuXin"));
        GstrOpenMoneyBoxExport = row->fieldString(QStringLiteral("OpenMoneyBoxExport"));
        GstrPrinterMenu = row->fieldString(QStringLiteral("PrinterMenu"));
        GstrPrinterMenu2 = row->fieldString(QStringLiteral("PrinterMenu2"));
        GstrOutboundWarehouse = row->fieldString(QStringLiteral("OutboundWarehouse"));
        GintOpenAccountBox = row->fieldInteger(QStringLiteral("OpenAccountBox"));
    }
    // Comes after the workstation row because it looks up the printer that row has just set. A
    // match replaces the width taken from gzz; no match or a failed query leaves that width
    // standing.
    auto printer = OpenQuery(QStringLiteral("select width from dyj where Printer = ? order by zj limit 1"),
                             {GstrAccountPrinter});
    if (printer && !printer.value()->isEmpty())
        GstrAccountWidth = printer.value()->fieldString(QStringLiteral("width"));
}

Result OpenCashierShift(const CashierIdentity& cashier, const QString& password)
{
    auto rights = OpenQuery(QStringLiteral("select Retreat, ChangePrice, DiscountYH, Discount, Signing, Report, Give, "
                                           "BrushCard, IsAllowed, MaxDiscount, MaxDiscountYH from sky "
                                           "where SerialNumber = ? order by Names limit 1"),
                            {cashier.no});
    if (!rights)
        return rights.result();
    // The list was read when the form was shown; the cashier may have been deleted since.
    if (rights.value()->isEmpty())
        return Result::failure(CashierGoneMessage(cashier) + QStringLiteral("不能登录！"));
    // Written before the first process-wide value is touched, so a failed insert leaves the values
    // as they were.
    if (!InsertRecord(QStringLiteral("skyjb"),
                      {QStringLiteral("CashierNo"), QStringLiteral("CashierName"), QStringLiteral("OverTime"),
                       QStringLiteral("ShiftTime"), QStringLiteral("MachineNo"), QStringLiteral("Remarks")},
                      {cashier.no, cashier.name, Clock::nowText(), QString(), GstrMachineNo, QString()}))
        return Result::failure(QStringLiteral("交班记录写入失败！"));

    // Trimmed the same way as in CashierPasswordMatches, so the text kept here is the one whose
    // digest is compared.
    const QString secret = password.trimmed();
    GstrLoginUser = cashier.name;
    GSystenInfo.strCashierNo = cashier.no;
    GSystenInfo.strCashierName = cashier.name;
    GstrCashierNo = cashier.no;
    GstrCashierName = cashier.name;
    GstrExpectedPwd = secret;
    GstrLockPwd = secret;

    const TQuery& row = *rights.value();
    GintRetreat = row.fieldInteger(QStringLiteral("Retreat"));
    GSystenInfo.intRetreat = GintRetreat;
    GintChangePrice = row.fieldInteger(QStringLiteral("ChangePrice"));
    GintDiscountYH = row.fieldInteger(QStringLiteral("DiscountYH"));
    GintDiscount = row.fieldInteger(QStringLiteral("Discount"));
    GintSigning = row.fieldInteger(QStringLiteral("Signing"));
    GintReport = row.fieldInteger(QStringLiteral("Report"));
    GintGive = row.fieldInteger(QStringLiteral("Give"));
    GintBrushCard = row.fieldInteger(QStringLiteral("BrushCard"));
    GintIsAllowed = row.fieldInteger(QStringLiteral("IsAllowed"));
    // Set to 1 whoever logs in; unlike the rights around it, it is not read from the sky row.
    GintBackstageFunction = 1;
    GdouMaxDiscount = row.fieldDouble(QStringLiteral("MaxDiscount"));
    GdouMaxDiscountYH = row.fieldDouble(QStringLiteral("MaxDiscountYH"));
    // A stored 0 becomes 0.1, while any other value is taken as it stands.
    if (GdouMaxDiscountYH == 0)
        GdouMaxDiscountYH = 0.1;
    return Result::success();
}

Result LogInCashier(const CashierIdentity& cashier, const QString& password)
{
    if (Result claimed = ClaimMachineNumber(); !claimed)
        return claimed;
    // Registered once the number has been claimed, so that reopening the main connection runs
    // RestoreSessionClaims on the new session. It stays registered when a later step refuses the
    // login.
    DbConnection::setSessionRestore(RestoreSessionClaims);
    // Only once the number is this till's: its locks are then those of an earlier run of this till.
    if (Result released = ReleaseOwnDeskLocks(); !released)
        return released;
    return OpenCashierShift(cashier, password);
}

Result RecordCashierPasswordChange(const CashierIdentity& cashier, const QString& oldDigest,
                                   const QString& newDigest)
{
    // The new digest and its history row belong together: the returns below leave without a
    // commit, so neither is kept alone.
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return transaction.result();
    // An update that matches no row is no error in SQL. The returning clause gives back a row for
    // a changed cashier, so an empty result shows that the number is no longer in sky.
    TQuery stored(QStringLiteral("update sky set Pwd = ? where SerialNumber = ? returning SerialNumber"),
                  {newDigest, cashier.no});
    if (!stored.open())
        return Result::failure(QStringLiteral("改密记录写入失败！"));
    if (stored.isEmpty())
        return Result::failure(CashierGoneMessage(cashier) + QStringLiteral("新密码未能保存！"));
    if (!InsertRecord(QStringLiteral("SkyPwdChange"),
                      {QStringLiteral("CashierNo"), QStringLiteral("CashierName"), QStringLiteral("OrgPwd"),
                       QStringLiteral("NewPwd"), QStringLiteral("OpereteTime")},
                      {cashier.no, cashier.name, oldDigest, newDigest, Clock::nowText()}))
        return Result::failure(QStringLiteral("改密记录写入失败！"));
    return transaction.value().commit();
}
