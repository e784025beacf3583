/*
 * Fills the process-wide settings from two sources, the machine's ini file and the shop's
 * database, and copies some of them into GSystenInfo. Database values are reset before their
 * query, so a missing row leaves no value from an earlier load. CopySettingsRecord takes the
 * globals as they stand and therefore belongs after LoadSystemParameters. ReadMachineSwitches and
 * WriteShowSwitches share the ini key "first": the former acts while it is "1", the latter sets it
 * to "0", so the reading has to come first.
 */
#include "SystemParameters.h"

#include "GlobalVal.h"
#include "IniFile.h"
#include "untDataBase.h"
#include "untPublicConst.h"

namespace {

const QString One = QStringLiteral("1");

// The text, or the default when the key is absent or empty, written back then.
QString readWithDefault(IniFile& ini, const QString& key, const QString& defaultValue)
{
    // GetIniText trims, so a value of blanks only also counts as empty and is replaced. If the
    // write fails, the default is still returned and used for this run.
    const QString value = GetIniText(ini, SetingsSection(), key, QString());
    if (!value.isEmpty())
        return value;
    (void)SetIniText(ini, SetingsSection(), key, defaultValue);
    return defaultValue;
}

int readNumber(IniFile& ini, const QString& key, int defaultValue)
{
    bool ok = false;
    // The default goes in as text for an absent key and is used again when the text is not a whole
    // number, as with an empty "clwldd=", which gives 1. Unlike readWithDefault, nothing is
    // written back.
    const int value = GetIniText(ini, SetingsSection(), key, QString::number(defaultValue)).toInt(&ok);
    return ok ? value : defaultValue;
}

// Fills the values from the first row of the statement; no row leaves them as the caller set them.
template <typename Fill> Result readFirstRow(const QString& sql, const SqlParams& params, Fill fill)
{
    auto query = OpenQuery(sql, params);
    if (!query)
        return query.result();
    if (!query.value()->isEmpty())
        fill(*query.value());
    return Result::success();
}

} // namespace

QString SetingsSection()
{
    return QStringLiteral("Setings");
}

QString GetIniText(const IniFile& ini, const QString& section, const QString& key,
                   const QString& defaultValue)
{
    return ini.readString(section, key, defaultValue).trimmed();
}

bool SetIniText(IniFile& ini, const QString& section, const QString& key, const QString& value)
{
    return ini.writeString(section, key, value);
}

void ReadMachineIdentity(IniFile& ini)
{
    GstrAutoTarvik = readWithDefault(ini, QStringLiteral("AutoTarvik"), One);
    GstrMachineNo = readWithDefault(ini, QStringLiteral("htcode"), QStringLiteral("001"));
    GSystenInfo.strgcode = GstrMachineNo;
}

void ReadMachineSwitches(IniFile& ini)
{
    Gintjzdgs = readNumber(ini, QStringLiteral("jzdgs"), 0);
    Gintjzddy = readNumber(ini, QStringLiteral("jzddy"), 0);
    Gintclwldd = readNumber(ini, QStringLiteral("clwldd"), 1);
    GintNumZeroPring = readNumber(ini, QStringLiteral("NumZeroPring"), 1);
    // The clause begins and ends with a blank so that it can be joined into a statement. With
    // NumZeroPring at 1 it is empty and groups whose quantities add up to zero stay in; any other
    // value filters them out.
    GstrNumZeroHaving = GintNumZeroPring == 1 ? QString() : QStringLiteral(" having sum(xsmx.Number)<>0 ");
    // An absent "first" counts as "1". Gintclwldd was read above, so this write changes the file
    // but not the value in use: with clwldd=0 the variable stays 0 and the file then holds 1.
    if (GetIniText(ini, SetingsSection(), QStringLiteral("first"), One) == One)
        (void)SetIniText(ini, SetingsSection(), QStringLiteral("clwldd"), One);
}

// Reads fd, xtcs and webserv in that order and stops at the first error. Values loaded before the
// error stay, and the globals of later steps may not have been reset yet.
Result LoadSystemParameters()
{
    GstrBranchNo.clear();
    GstrBranchName.clear();
    GstrBranchPwd.clear();
    GintChainMembers = 0;
    Result result = readFirstRow(QStringLiteral("SELECT * FROM fd WHERE zj = ?"), {1}, [](const TQuery& row) {
        GstrBranchNo = row.fieldString(QStringLiteral("BranchNo"));
        GstrBranchName = row.fieldString(QStringLiteral("BranchName"));
        GstrBranchPwd = row.fieldString(QStringLiteral("BranchPwd"));
        GintChainMembers = row.fieldInteger(QStringLiteral("ChainMembers"));
    });
    if (!result)
        return result;
    // An empty number or name, from a missing row or a blank column, is replaced by the store code
    // or cloud branch name, so those two must be set before this call.
    if (GstrBranchNo.trimmed().isEmpty())
        GstrBranchNo = GstrStoreCode;
    if (GstrBranchName.trimmed().isEmpty())
        GstrBranchName = GstrCloudBranchName;

    // Pairs a column with the global it fills. One table entry covers both the reset to 0 and the
    // loading, so a new parameter needs no other line here.
    struct IntegerParameter
    {
        const char* column;
        int* value;
    };
    static const IntegerParameter shop[] = {
        {"CommodityCode", &GintCommodityCode},
        {"CategoryClass", &GintCategoryClass},
        {"IsWirelessOrder", &GintIsWirelessOrder},
        {"IsDirectOrder", &GintIsDirectOrder},
        {"IsKitchenPrint", &GintIsKitchenPrint},
        {"IsClearDesk", &GintIsClearDesk},
        {"MemberTicket", &GintMemberTicket},
        {"TakeawayMode", &GintTakeawayMode},
        {"KitchenMode", &GintKitchenMode},
        {"ReceiptNumber", &GintReceiptNumber},
        {"PrintMemuCopy", &GintPrintMemuCopy},
        {"IsInputServicers", &GintIsInputServicers},
        {"TADeskNo", &GintTADeskNo},
        {"Accurate", &GintAccurate},
        {"CalculationMethod", &GintCalculationMethod},
        {"CheckInputAmount", &GintCheckInputAmount},
        {"IsWarehouses", &GintIsWarehouses},
        {"IsAnalysisMaterials", &GintIsAnalysisMaterials},
        {"IsTableComputer", &GintIsTableComputer},
        {"PortTableComputer", &GintPortTableComputer},
        {"ISServiceFunction", &GintISServiceFunction},
        {"IsAntiSettlement", &GintIsAntiSettlement},
        {"IsCancelWholeDesk", &GintIsCancelWholeDesk},
        {"NoMemberCardConsump", &GintNoMemberCardConsump},
        {"IntegralToMoney", &GintIntegralToMoney},
        {"IsSplitCheckout", &GintIsSplitCheckout},
        {"IsDishChangeDesk", &GintIsDishChangeDesk},
        {"MemberIntegralMethod", &GintMemberIntegralMethod},
    };
    static const IntegerParameter online[] = {
        {"Schedule", &GintSchedule},
        {"TakeAway", &GintTakeAway},
        {"Selfhelp", &GintSelfhelp},
    };
    // The tables are passed as auto references because they are arrays of different lengths, which
    // keep their size for the range loop.
    auto fillIntegers = [](const TQuery& row, const auto& parameters) {
        for (const IntegerParameter& p : parameters)
            *p.value = row.fieldInteger(QString::fromLatin1(p.column));
    };
    // Both tables are cleared before either query runs, so an error in xtcs leaves the online
    // switches at 0 as well.
    for (const IntegerParameter& p : shop)
        *p.value = 0;
    for (const IntegerParameter& p : online)
        *p.value = 0;
    GstrUserName.clear();

    // xtcs holds one row and has no key.
    result = readFirstRow(QStringLiteral("SELECT * FROM xtcs"), {}, [&](const TQuery& row) {
        GstrUserName = row.fieldString(QStringLiteral("UserName"));
        fillIntegers(row, shop);
    });
    if (!result)
        return result;
    return readFirstRow(QStringLiteral("SELECT * FROM webserv ORDER BY zj LIMIT 1"), {},
                        [&](const TQuery& row) { fillIntegers(row, online); });
}

// Copies values once; a global changed afterwards does not reach the record until this runs again.
// GintRetreat feeds two fields. LoadSystemParameters does not fill GintRetreat,
// GstrOutboundWarehouse, GintDiscountYH or GintConfirmResult, so these need their values before
// the call too.
void CopySettingsRecord()
{
    GstrSqlTrue = GstrRunMode == u"n" ? QStringLiteral("1") : QStringLiteral("true");
    GSystenInfo.intRetreat = GintRetreat;
    GSystenInfo.int_sky_tc = GintRetreat;
    GSystenInfo.int_g_jqd = GintAccurate;
    GSystenInfo.int_g_jsff = GintCalculationMethod;
    GSystenInfo.int_g_jzsrje = GintCheckInputAmount;
    GSystenInfo.int_g_dkf = GintIsWarehouses;
    GSystenInfo.str_g_chkf = GstrOutboundWarehouse;
    GSystenInfo.int_g_sfzjqt = GintIsClearDesk;
    GSystenInfo.int_sky_yh = GintDiscountYH;
    GSystenInfo.int_g_dhkxz = GintConfirmResult;
}

void WriteShowSwitches(IniFile& ini)
{
    // Writes only while "first" is absent or "1", so later shows leave the key alone.
    if (GetIniText(ini, SetingsSection(), QStringLiteral("first"), One) == One)
        (void)SetIniText(ini, SetingsSection(), QStringLiteral("first"), QStringLiteral("0"));
    // The key is only ever set here: when the free order method is off, an "order" already in the
    // file stays as it is.
    if (GboolFreeOrderMethod)
        (void)SetIniText(ini, SetingsSection(), QStringLiteral("order"), One);
}
