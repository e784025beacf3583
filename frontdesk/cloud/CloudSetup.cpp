/*
 * Turns a cloud account or a store login into a configured front desk, and holds the input rules,
 * address lookups and stored identity that the set-up form needs around it. Apart from a
 * logged-in-only shortcut in ApplyCloudLogin, each login first makes its cloud login and then goes
 * through completeLogin, which downloads everything, writes the shop database in one transaction
 * and stores the credentials last. Much of the data travels through process-wide values: threads
 * answer in GstrThreadReply and GintLoginResult, the download reports in GstrLastMessage, and the
 * identity row is built from GstrEnterpriseNo, GstrStoreCode and GstrCloudBranchName. Read such a
 * value before the next cloud call replaces it.
 */
#include "CloudSetup.h"

#include "CloudWrappers.h"
#include "ConfigDownload.h"
#include "DbConnection.h"
#include "GetCodeThread.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "TextCodec.h"
#include "untDataBase.h"
#include "untDataModule.h"
#include "untPublicConst.h"
#include "wnCommon.h"
#include "wnCommonRoutines.h"

#include <QCoreApplication>
#include <QCryptographicHash>

namespace {

// Reads and writes of sn.ini share this spelling; with another one the values already stored would
// not be found and the defaults would apply.
const QString Setings = QStringLiteral("Setings");

QString key(const char* name) { return QString::fromLatin1(name); }

} // namespace

IniPanel PanelOfState(IniState state)
{
    switch (state) {
    case IniState::Welcome: return IniPanel::Welcome;
    case IniState::Registration: return IniPanel::Registration;
    case IniState::RegistrationSucceeded: return IniPanel::RegistrationOk;
    case IniState::Login: return IniPanel::Login;
    case IniState::Working: return IniPanel::Cover;
    // NotShown and Ended land here, as would a state added later without its own case.
    default: return IniPanel::None;
    }
}

// Both directions must use the same key, because ReadStoredCloudIdentity undoes what completeLogin
// wrote.
QString ScrambleCredential(const QString& plain) { return ScrambleToHex(plain, InstallSettings::scrambleKey()); }
QString UnscrambleCredential(const QString& hex) { return UnscrambleFromHex(hex, InstallSettings::scrambleKey()); }

// The encoding is part of the result: Chinese characters have other bytes in GBK than in UTF-8, so
// their digest would change with it. Trimming comes first, so " abc " and "abc" give the same 32
// characters.
QString CloudPasswordMd5(const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(TextCodec::toGbk(password.trimmed()), QCryptographicHash::Md5).toHex().toUpper());
}

StoredCloudIdentity ReadStoredCloudIdentity(IniFile& ini)
{
    // Trims before unscrambling, so blanks around the stored value do not reach the hex decoding.
    auto scrambled = [&ini](const char* name) {
        return UnscrambleCredential(ini.readString(Setings, key(name)).trimmed());
    };
    StoredCloudIdentity id;
    id.appName = scrambled("AppName");
    id.appPwd = scrambled("AppPwd");
    id.enterpriseNo = scrambled("EnterpriseNo");
    id.storeCode = scrambled("StoreCode");
    id.branchName = scrambled("BranchName");
    id.branchPwd = scrambled("BranchPwd");
    id.loginName = scrambled("loginName");
    id.loginPwd = scrambled("loginPwd");
    id.agent = ini.readString(Setings, key("Agent")).trimmed();
    // A missing entry counts as "1", which makes DecideShowModal show the form even for a shop
    // that has its app name and store code.
    id.dbUpdate = ini.readString(Setings, key("DbUpdate"), QStringLiteral("1")).trimmed();
    id.machineNo = ini.readString(Setings, key("htcode"), QStringLiteral("001")).trimmed();
    // Only the exact text "1" switches this on; a missing entry or any other text means false.
    id.freeOrderMethod = ini.readString(Setings, key("order"), QStringLiteral("0")).trimmed() == u"1";
    id.version = scrambled("ver");
    id.first = ini.readString(Setings, key("first"), QStringLiteral("1")).trimmed();
    return id;
}

// loginPwd, dbUpdate, version and first are not copied, so a caller that needs them must take them
// from the identity itself.
void ApplyStoredCloudIdentity(const StoredCloudIdentity& identity)
{
    GstrAppName = identity.appName;
    GstrAppPwd = identity.appPwd;
    GstrEnterpriseNo = identity.enterpriseNo;
    GstrStoreCode = identity.storeCode;
    GstrCloudBranchName = identity.branchName;
    GstrCloudBranchPwd = identity.branchPwd;
    GstrCloudLoginName = identity.loginName.trimmed();
    GstrAgent = identity.agent;
    GstrAgentCode = identity.agent;
    GstrMachineNo = identity.machineNo;
    GboolFreeOrderMethod = identity.freeOrderMethod;
}

ShowDecision DecideShowModal(const StoredCloudIdentity& identity, const std::function<bool()>& connectionOk)
{
    // Comes before the dbUpdate test, so a shop that cannot connect gets the form and the message
    // even with dbUpdate "0". An empty connectionOk counts as a failed connection.
    if (!identity.enterpriseNo.isEmpty() && !identity.storeCode.isEmpty() && !(connectionOk && connectionOk()))
        return {true, QStringLiteral("连接服务器失败！")};
    // This test looks at the app name, not the enterprise number. An identity with app name and
    // store code but no enterprise number therefore skips the connection check, and dbUpdate alone
    // decides.
    if (!identity.appName.isEmpty() && !identity.storeCode.isEmpty())
        return {identity.dbUpdate == u"1", QString()};
    return {true, QString()};
}

bool MustAskDatabaseInitialisation(const QString& runMode, bool debugFolderExists, const QString& storeCode)
{
    // A store code made only of blanks counts as none.
    return runMode == u"s" && debugFolderExists && storeCode.trimmed().isEmpty();
}

QString DatabaseInitialisationQuestion()
{
    return QStringLiteral("系统初始化操作，以前数据将全部丢失，请千万慎重操作！\r确定要初始化吗?");
}

// These texts are also compared as values in CheckRegistrationInput, provinceEntry and areas. A
// form that showed a different placeholder would have it taken for a real choice.
const QString AddressBook::NoProvince = QStringLiteral("--请选择省份--");
const QString AddressBook::NoCity = QStringLiteral("--请选择城市--");
const QString AddressBook::NoArea = QStringLiteral("--请选择地区--");

// Reports one problem at a time: every condition is worked out first, then the first failed rule
// in table order supplies the message and the field for the focus. Email and agent have no rule
// here.
InputCheck CheckRegistrationInput(const RegistrationInput& in)
{
    struct Rule
    {
        bool failed;
        const char16_t* message;
        RegistrationField field;
    };
    // The order of the rows is their priority. With password "a" and an empty confirmation both
    // the third and the fourth rule fail, and the user reads that the confirmation is empty, not
    // that the two differ.
    const Rule rules[] = {
        {in.enterpriseName.trimmed().isEmpty(), u"门店名称不能为空！", FieldStoreName},
        {in.password.trimmed().isEmpty(), u"密码不能为空！", FieldPassword},
        {in.passwordOk.trimmed().isEmpty(), u"确认密码不能为空！", FieldPasswordOk},
        {in.password.trimmed() != in.passwordOk.trimmed(), u"确认密码与密码不一致！", FieldPasswordOk},
        {in.province.trimmed().isEmpty() || in.province == AddressBook::NoProvince, u"请选择省份！", FieldProvince},
        {in.city.trimmed().isEmpty() || in.city == AddressBook::NoCity, u"请选择城市！", FieldCity},
        {in.area.trimmed().isEmpty() || in.area == AddressBook::NoArea, u"请选择地区！", FieldArea},
        {in.address.trimmed().isEmpty(), u"请输入详细地址！", FieldAddress},
        {in.mobile.trimmed().isEmpty(), u"请输入手机号码！", FieldMobile},
        {in.verifyCode.trimmed().isEmpty(), u"请输入验证码！", FieldSmsCode},
    };
    for (const Rule& rule : rules)
        if (rule.failed)
            return {QString::fromUtf16(rule.message), rule.field};
    return {};
}

// Builds twelve values whose meaning lies in their position, so the two empty ones, at index 0 and
// 8, must keep their places. The password is taken from passwordOk, which CheckRegistrationInput
// has already found equal to password after trimming.
QStringList RegistrationValues(const RegistrationInput& in)
{
    // The cloud assigns the login name; the company name is not asked for.
    return {QString(),           in.passwordOk.trimmed(), in.enterpriseName.trimmed(), in.address.trimmed(),
            in.email.trimmed(),  in.mobile.trimmed(),     in.verifyCode.trimmed(),     in.agent.trimmed(),
            QString(),           in.province.trimmed(),   in.city.trimmed(),           in.area.trimmed()};
}

// The same ten characters are listed here and in RefusedTextPattern; change both together, or
// typed keys and whole texts will be judged differently. In the pattern the square brackets need
// escaping, as they would otherwise end or open a set.
bool IsRefusedTextChar(QChar c) { return QStringView(u"%'*,/?[]{}").contains(c); }
QString RefusedTextPattern() { return QStringLiteral("[^%'*,/?\\[\\]{}]*"); }
// Checks characters, not numbers: an empty text and "1.2.3" both match.
QString NumberFieldPattern() { return QStringLiteral("[0-9.]*"); }
QString LoginMobilePattern() { return QStringLiteral("[0-9]*"); }

// Cuts out the quoted text that follows the first PCAD. Each search starts where the previous one
// ended, and a miss is passed on as -1, so one test of close covers a missing name, quote or end.
// In that case the whole input is returned, which lets a bare table without script around it pass
// through.
QString ExtractAddressData(const QString& scriptText)
{
    const qsizetype name = scriptText.indexOf(QStringLiteral("PCAD"));
    const qsizetype open = name < 0 ? -1 : scriptText.indexOf(u'"', name);
    const qsizetype close = open < 0 ? -1 : scriptText.indexOf(QStringLiteral("\";"), open + 1);
    if (close < 0)
        return scriptText;
    // Leaves out both quotes. In var PCAD="X$Y,z"; the opening quote is at 9 and the closing one
    // at 15, so 5 characters are taken from 10: X$Y,z.
    return scriptText.mid(open + 1, close - open - 1);
}

// Keeps the script as well as the table cut from it: provinces() evaluates the script, while
// cities() and areas() only split the table text.
AddressBook::AddressBook(const QString& scriptText) : m_script(scriptText), m_table(ExtractAddressData(scriptText))
{
}

QStringList AddressBook::provinces() const
{
    const QString list = EvalJavaScript(m_script, QStringLiteral("PCAP"));
    // Splitting an empty text would give one blank province, so that case returns an empty list
    // instead.
    return list.isEmpty() ? QStringList() : list.split(u',');
}

// In the table "#" separates the provinces, "$" a province from its cities, "|" the cities, and
// "," a city from its areas. An empty result stands for no choice, the placeholder or an unknown
// name, and leads to empty lists in cities() and areas().
QString AddressBook::provinceEntry(const QString& province) const
{
    if (province.isEmpty() || province == NoProvince)
        return QString();
    const QStringList entries = m_table.split(u'#');
    for (const QString& entry : entries)
        if (entry.contains(province))
            return entry;
    return QString();
}

QStringList AddressBook::cities(const QString& province) const
{
    QStringList names;
    const QString entry = provinceEntry(province);
    if (entry.isEmpty())
        return names;
    // value(1) gives an empty text when the entry has no "$", so such a province has no cities
    // instead of causing an index error. For P$C,a,b|D,e the result is C and D.
    const QStringList cityEntries = entry.split(u'$').value(1).split(u'|', Qt::SkipEmptyParts);
    for (const QString& city : cityEntries)
        names.append(city.section(u',', 0, 0));
    return names;
}

QStringList AddressBook::areas(const QString& province, const QString& city) const
{
    const QString entry = provinceEntry(province);
    if (entry.isEmpty() || city.isEmpty() || city == NoCity)
        return {};
    const QStringList cityEntries = entry.split(u'$').value(1).split(u'|', Qt::SkipEmptyParts);
    for (const QString& cityEntry : cityEntries) {
        if (!cityEntry.contains(city))
            continue;
        const qsizetype comma = cityEntry.indexOf(u',');
        // Everything after the first comma is an area: C,a,b gives a and b. A city without a comma
        // ends the search with no areas.
        return comma < 0 ? QStringList() : cityEntry.mid(comma + 1).split(u',', Qt::SkipEmptyParts);
    }
    return {};
}

// The result is the state of the connection, not whether a module was made: a module that already
// exists without an open connection still gives false and is not created again.
bool EnsureDataModule()
{
    if (!DbConnection::mainOpen() && !dbm)
        dbm = new Tdbm();
    return DbConnection::mainOpen();
}

QString MainWorkstationNo()
{
    // A failed query and an empty serial number look alike here, and both fall through to the
    // first workstation by zj. The final result is empty when that gives nothing either.
    const QString receiving =
        GetFieldString(QStringLiteral("select SerialNumber from gzz where WebRecepEnable = ? order by zj"),
                       {QStringLiteral("是")}, QStringLiteral("SerialNumber"))
            .valueOr(QString())
            .trimmed();
    if (!receiving.isEmpty())
        return receiving;
    return GetFieldString(QStringLiteral("select SerialNumber from gzz order by zj"), {},
                          QStringLiteral("SerialNumber"))
        .valueOr(QString())
        .trimmed();
}

QString MainWorkstationNo(const TableReplacement& workstations)
{
    const QStringList serials = workstations.values(QStringLiteral("SerialNumber"));
    const QStringList receiving = workstations.values(QStringLiteral("WebRecepEnable"));
    // The two lists are parallel. value(i) gives an empty text where the second one is shorter, so
    // such a row counts as not receiving. Rows are taken in the order the replacement holds them,
    // while the database variant sorts by zj.
    for (qsizetype i = 0; i < serials.size(); ++i)
        if (receiving.value(i) == u"是")
            return serials[i].trimmed();
    return serials.value(0).trimmed();
}

namespace {

// The workstation refresh on its own, in one short transaction; true without one.
bool writeWorkstations(const std::optional<TableReplacement>& workstations)
{
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return false;
    // Leaving before commit() drops the guard with the transaction uncommitted.
    if (workstations && !workstations->write())
        return false;
    return transaction.value().commit().ok();
}

// The store identity row zj = 1, made when the shop database has none yet.
bool writeStoreIdentity(const QString& branchPwd, const QString& machineNo, const QString& appName,
                        const QString& appPwd)
{
    // A failed count becomes -1 to keep it apart from 0; otherwise an unreadable table would look
    // like an empty one and lead to an insert.
    const int rows = GetFieldInteger(QStringLiteral("select count(*) as n from fd where zj = ?"), {1},
                                     QStringLiteral("n"))
                         .valueOr(-1);
    if (rows < 0)
        return false;
    if (rows == 0)
        return InsertRecord(QStringLiteral("fd"),
                            {QStringLiteral("zj"), QStringLiteral("EnterpriseNo"), QStringLiteral("BranchNo"),
                             QStringLiteral("BranchName"), QStringLiteral("BranchPwd"), QStringLiteral("htcode"),
                             QStringLiteral("AppName"), QStringLiteral("AppPwd")},
                            {1, GstrEnterpriseNo, GstrStoreCode, GstrCloudBranchName, branchPwd, machineNo, appName,
                             appPwd});
    // Takes the same values as the insert, but zj stands last to match its placeholder. branchPwd
    // is empty except on the store road, so the other roads clear a branch password stored
    // earlier.
    return ExecSql(QStringLiteral("update fd set EnterpriseNo = ?, BranchNo = ?, BranchName = ?, BranchPwd = ?, "
                                  "htcode = ?, AppName = ?, AppPwd = ? where zj = ?"),
                   {GstrEnterpriseNo, GstrStoreCode, GstrCloudBranchName, branchPwd, machineNo, appName, appPwd, 1});
}

QString downloadFailedText(const QString& reason) { return QStringLiteral("下载服务器配置信息失败:") + reason; }
QString loginFailedText(const QString& reason) { return QStringLiteral("登录服务器失败：") + reason; }

} // namespace

// The service is kept as a reference and must outlive this object. A hook may be left empty; each
// is tested before it is called.
TCloudSetup::TCloudSetup(TTransferInfoService& rio, SetupHooks hooks) : m_rio(rio), m_hooks(std::move(hooks)) {}

bool TCloudSetup::WaitEnterpriseLogin(const QString& appName, const QString& appPwd, const QString& enterpriseNo,
                                      const QString& loginName, const QString& password, const QString& storeCode,
                                      QString& message, int& resultCode)
{
    // The thread answers through these process-wide values, so they are reset before it starts.
    // Otherwise an old reply or result code could pass for the answer to this login.
    GboolThreadDone = false;
    GstrThreadLog.clear();
    GstrThreadReply.clear();
    GintLoginResult = -1;
    // GstrMachineNo goes into the request without being a parameter, so the caller must have set
    // it beforehand.
    const bool ok = RunCloudThread(
        std::make_unique<TEnterPriseLoginThread>(
            QStringList{appName, appPwd, enterpriseNo, loginName, password, GstrMachineNo, storeCode}),
        150, [this] { return cancelled(); });
    // A cancelled wait leaves message and resultCode untouched. Callers get the same false as for
    // a refusal and have to ask cancelled() to tell the two apart.
    if (cancelled())
        return false;
    message = GstrThreadReply;
    // A refusal always says why; an unusable reply says that much.
    if (!ok && message.isEmpty())
        message = CloudBadDataText();
    resultCode = GintLoginResult;
    return ok;
}

StoreConfiguration TCloudSetup::DownloadStoreConfiguration()
{
    // completeLogin takes any text in here as a failed download, so an old message must not
    // remain.
    GstrLastMessage.clear();
    // From here on the process-wide app name and password are the installation's value, whatever
    // the login itself used.
    GstrAppName = InstallSettings::cloudAppValue();
    GstrAppPwd = InstallSettings::cloudAppValue();
    if (cancelled())
        return {};
    serverInfo(QStringLiteral("下载数据中..."));
    advance(4);
    StoreConfiguration configuration = FetchStoreConfiguration(
        m_rio,
        [this](int step) {
            // Step 6 moves the bars twice as far as the others. Processing events keeps the window
            // alive during the download and is also how a cancellation by the user can get
            // through.
            advance(step == 6 ? 8 : 4);
            QCoreApplication::processEvents();
        },
        [this] { return cancelled(); });
    GstrLastMessage = configuration.failure;
    // The configuration may be incomplete here, so the caller must test for cancellation before
    // using it.
    if (cancelled())
        return configuration;
    advance(4);
    if (m_hooks.finishBars)
        m_hooks.finishBars();
    return configuration;
}

namespace {

// The web-shop row: whether there is one, its key and its password.
struct WebshopRow
{
    bool exists = false;
    int zj = 0;
    QString pwd;
};

// No value means the query failed; a value with exists false means there is no row. Callers must
// not create a row in the first case.
std::optional<WebshopRow> readWebshopRow()
{
    auto rows = OpenQuery(QStringLiteral("select * from webserv where zj <> ? order by zj"), {0});
    if (!rows)
        return std::nullopt;
    WebshopRow row;
    row.exists = !rows.value()->isEmpty();
    if (row.exists) {
        row.pwd = rows.value()->fieldString(QStringLiteral("Pwd")).trimmed();
        row.zj = rows.value()->fieldInteger(QStringLiteral("zj"));
    }
    return row;
}

} // namespace

bool TCloudSetup::FetchWebshop()
{
    if (GstrWebshopSerialNumber.isEmpty())
        return false;
    const auto row = readWebshopRow();
    if (!row || !row->pwd.isEmpty())
        return false;
    QString message;
    // The message is dropped: a web shop that does not arrive makes completeLogin skip
    // UpdateWebshop, but the set-up goes on.
    return GetWebshopCompany(m_rio, GstrWebshopSerialNumber, message);
}

// Reads the row again rather than relying on what FetchWebshop saw, and still leaves a row with a
// password alone. In an existing row only the name changes.
void TCloudSetup::UpdateWebshop()
{
    const auto row = readWebshopRow();
    if (!row || !row->pwd.isEmpty())
        return;
    if (row->exists) {
        (void)ExecSql(QStringLiteral("update webserv set WebshopName = ? where zj = ?"),
                      {GstrWebshopName, row->zj});
        return;
    }
    // Only the main machine keeps the web-shop password.
    (void)InsertRecord(QStringLiteral("webserv"),
                       {QStringLiteral("WebshopSerialNumber"), QStringLiteral("WebshopName"), QStringLiteral("Pwd"),
                        QStringLiteral("Schedule"), QStringLiteral("TakeAway"), QStringLiteral("Selfhelp")},
                       {GstrWebshopSerialNumber, GstrWebshopName,
                        GstrMachineNo == u"001" ? GstrWebshopPwd : QString(), 0, 0, 1});
}

SetupOutcome TCloudSetup::completeLogin(Road road, const std::optional<TableReplacement>& workstations,
                                        const QString& appName, const QString& appPwd,
                                        const QString& loginName, const QString& branchPwd,
                                        const QString& machineNo, const QString& versionToWrite)
{
    QCoreApplication::processEvents();
    serverInfo(QStringLiteral("设置参数成功,开始下载后台数据..."));
    if (m_hooks.showBars)
        m_hooks.showBars();
    advance(4);
    // Set before the download because the process-wide login name is not otherwise updated from
    // this parameter. The registration road keeps the name already held there.
    if (road == Road::Account)
        GstrCloudLoginName = loginName.trimmed();
    const QString machine = road == Road::Store ? machineNo : GstrMachineNo;
    // Tested before the download, so no configuration is fetched that could not be written.
    if (!EnsureDataModule())
        return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(dbm ? dbm->failure() : QString())};

    // Every reply of the step is fetched and typed first, with no transaction open.
    const StoreConfiguration configuration = DownloadStoreConfiguration();
    // Asked before GstrLastMessage, because an abandoned download may also have left a text there
    // and would then be shown as a failure.
    if (cancelled())
        return {SetupOutcome::Kind::Cancelled, QString()};
    if (!GstrLastMessage.isEmpty())
        return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(GstrLastMessage)};
    // Has to stay ahead of the transaction, since it waits for the cloud.
    const bool webshopArrived = FetchWebshop();
    if (cancelled())
        return {SetupOutcome::Kind::Cancelled, QString()};

    // Then the whole step is one short transaction: the tables, the identity row and the web shop together.
    auto transaction = TransactionGuard::begin();
    if (!transaction)
        return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(transaction.message())};
    // Empty on the registration and store roads, and on the account road when the refresh was not
    // fetched. The workstation table then stays as it is.
    if (workstations) {
        if (Result written = workstations->write(); !written)
            return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(written.message())};
    }
    // Each return from here to the commit leaves the transaction uncommitted, so a failure in a
    // later table also undoes the identity row.
    if (!writeStoreIdentity(road == Road::Store ? ScrambleCredential(branchPwd) : QString(), machine, appName,
                            appPwd))
        return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(QStringLiteral("门店信息保存失败"))};
    if (Result written = configuration.write(); !written)
        return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(written.message())};
    if (webshopArrived)
        UpdateWebshop();
    if (Result committed = transaction.value().commit(); !committed)
        return {SetupOutcome::Kind::DownloadFailed, downloadFailedText(committed.message())};

    // The credentials are stored only for a shop that is now configured.
    IniFile& ini = SnIni();
    auto put = [&ini](const char* name, const QString& value) { ini.writeString(Setings, key(name), value); };
    put("AppName", ScrambleCredential(appName));
    put("AppPwd", ScrambleCredential(appPwd));
    put("EnterpriseNo", ScrambleCredential(GstrEnterpriseNo));
    put("StoreCode", ScrambleCredential(GstrStoreCode));
    // The store road keeps its branch password; the other two keep the login name and the digest,
    // which they must have put into FstrPwdMd5 before calling.
    if (road == Road::Store) {
        put("BranchPwd", ScrambleCredential(branchPwd));
    } else {
        put("loginName", ScrambleCredential(loginName));
        put("loginPwd", ScrambleCredential(FstrPwdMd5));
    }
    if (road == Road::Account)
        put("Agent", ScrambleCredential(GstrAgent));
    put("htcode", machine);
    // With "1" stored, DecideShowModal shows the form again at the next start, until something
    // sets another value.
    put("DbUpdate", QStringLiteral("1"));
    // Without a version to write, the one already stored stays.
    if (!versionToWrite.isEmpty())
        put("Ver", ScrambleCredential(versionToWrite));
    return {SetupOutcome::Kind::Done, QString()};
}

SetupOutcome TCloudSetup::ApplyCloudLogin(const QString& appName, const QString& appPwd,
                                          const QString& enterpriseNo, const QString& loginName,
                                          const QString& password, const QString& storeCode,
                                          const QString& versionToWrite)
{
    EnsureDataModule();
    GstrWorkstationNo.clear();
    // The workstation refresh belongs to the step: it is written with it, or not at all.
    std::optional<TableReplacement> workstations;
    // Looks at the process-wide store code, not the parameter. With no code or no open database
    // the main workstation's number stays empty.
    if (!GstrStoreCode.isEmpty() && DbConnection::mainOpen()) {
        auto fetched = FetchConfigTable(m_rio, QStringLiteral("workstationInfo"));
        // A failed refresh does not stop the login: it is logged, and the main workstation is
        // looked up in the rows already stored.
        if (fetched)
            workstations = std::move(fetched.value());
        else
            WriteCloudDebugLog(QStringLiteral("workstationInfo更新失败:") + fetched.message());
        GstrWorkstationNo = workstations ? MainWorkstationNo(*workstations) : MainWorkstationNo();
    }
    // The password arrives here as a digest; it is kept for completeLogin to store.
    FstrPwdMd5 = password;
    QString message;
    int resultCode = -1;

    // With main workstation "001", machine "002" enters and machine "001" goes on to the full
    // set-up. Without an open database the main number is empty, so a network machine with a
    // number of its own ends at NoDatabase.
    if (GstrRunMode == u"n" && GstrMachineNo != GstrWorkstationNo) {
        if (!DbConnection::mainOpen())
            return {SetupOutcome::Kind::NoDatabase,
                    QStringLiteral("当前机器号为") + GstrMachineNo + QStringLiteral(",请连接001号主机数据库！")};
        // A failed count is treated as no rows, which leads to the full download rather than the
        // login alone.
        FboolhaveDb =
            GetFieldInteger(QStringLiteral("select count(*) as n from sp"), {}, QStringLiteral("n")).valueOr(0) > 0;
        if (FboolhaveDb && !GstrWorkstationNo.isEmpty()) {
            const bool ok = WaitEnterpriseLogin(appName, appPwd, enterpriseNo, loginName, password, storeCode,
                                                message, resultCode);
            // The machine number and agent are stored only when the login and the workstation
            // write have both succeeded.
            if (ok && writeWorkstations(workstations)) {
                SnIni().writeString(Setings, key("htcode"), GstrMachineNo);
                SnIni().writeString(Setings, key("Agent"), ScrambleCredential(GstrAgent));
            }
            // The kind is the same when the login failed; the caller sees that from the non-empty
            // message and the result code.
            return {SetupOutcome::Kind::LoggedInOnly, ok ? QString() : loginFailedText(message), resultCode};
        }
    }

    if (m_hooks.working)
        m_hooks.working();
    serverInfo(QString());
    if (m_hooks.resetBars)
        m_hooks.resetBars();
    if (!WaitEnterpriseLogin(appName, appPwd, enterpriseNo, loginName, password, storeCode, message, resultCode)) {
        if (cancelled())
            return {SetupOutcome::Kind::Cancelled, QString()};
        return {SetupOutcome::Kind::LoginFailed, loginFailedText(message), resultCode};
    }
    return completeLogin(Road::Account, workstations, appName, appPwd, loginName, QString(), QString(),
                         versionToWrite);
}

SetupOutcome TCloudSetup::ContinueRegistration(const QString& loginName, const QString& confirmedPassword)
{
    // Must be set before the login, which sends it, and before completeLogin, which stores it as
    // htcode.
    GstrMachineNo = QStringLiteral("001");
    // Takes the password in plain form and makes the digest itself, unlike ApplyCloudLogin, which
    // expects one.
    FstrPwdMd5 = CloudPasswordMd5(confirmedPassword);
    EnsureDataModule();
    if (m_hooks.working)
        m_hooks.working();
    serverInfo(QString());
    if (m_hooks.resetBars)
        m_hooks.resetBars();
    const QString app = InstallSettings::cloudAppValue();
    QString message;
    int resultCode = -1;
    // GstrEnterpriseNo and GstrStoreCode must already belong to the newly registered shop when
    // this runs.
    if (!WaitEnterpriseLogin(app, app, GstrEnterpriseNo, loginName, FstrPwdMd5, GstrStoreCode, message,
                             resultCode)) {
        if (cancelled())
            return {SetupOutcome::Kind::Cancelled, QString()};
        return {SetupOutcome::Kind::LoginFailed, loginFailedText(message), resultCode};
    }
    return completeLogin(Road::Registration, std::nullopt, app, app, loginName, QString(), QString(),
                         GstrVersionNo);
}

// storeCode and branchName serve the login only; completeLogin saves GstrStoreCode and
// GstrCloudBranchName.
SetupOutcome TCloudSetup::ApplyStoreLogin(const QString& appName, const QString& appPwd, const QString& storeCode,
                                          const QString& branchName, const QString& branchPwd,
                                          const QString& machineNo)
{
    EnsureDataModule();
    QString message;
    QString code;
    const bool ok = CloudStoreLogin(m_rio, appName, appPwd, storeCode, branchName, QString(), branchPwd, machineNo,
                                    message, code);
    // The code is looked at before ok, so that these two answers keep their own text without the
    // general login-failed prefix.
    if (code == u"1")
        return {SetupOutcome::Kind::Refused, QStringLiteral("请用非企业管理员登录！")};
    if (code == u"3")
        return {SetupOutcome::Kind::Refused, message};
    if (!ok)
        return {SetupOutcome::Kind::LoginFailed, loginFailedText(message)};
    return completeLogin(Road::Store, std::nullopt, appName, appPwd, QString(), branchPwd, machineNo,
                         QString());
}

SetupOutcome TCloudSetup::MigrateOldCredentials()
{
    const QString app = InstallSettings::cloudAppValue();
    QString message;
    if (!QueryCloudUserInfo(m_rio, app, app, GstrEnterpriseNo, GstrStoreCode, message))
        return {SetupOutcome::Kind::Refused, message};
    // The arguments are read after the query, so the login uses the account values as they stand
    // then. "1.20" is a version that isOldFormat() does not count as old.
    return ApplyCloudLogin(app, app, GstrEnterpriseNo, GstrCloudLoginName, GstrCloudLoginPwd, GstrStoreCode,
                           QStringLiteral("1.20"));
}

namespace {

// Cancellation outranks success: a call that finished well but was cancelled meanwhile reports ok
// as false. The reply is copied at once because the next call reuses GstrThreadReply.
CloudAnswer answer(bool ok, const std::function<bool()>& cancelled)
{
    CloudAnswer out;
    out.cancelled = cancelled && cancelled();
    out.ok = ok && !out.cancelled;
    out.message = GstrThreadReply;
    return out;
}

} // namespace

CloudAnswer RequestSmsCode(const QString& mobile)
{
    // The empty predicate means this request cannot be cancelled, so cancelled is false in its
    // answer.
    return answer(RunCloudThread(std::make_unique<TGetCodeThread>(mobile.trimmed())), {});
}

CloudAnswer CheckAgentCode(const QString& agent, const std::function<bool()>& cancelled)
{
    return answer(RunCloudThread(std::make_unique<TcheckAgentThread>(agent.trimmed()), 150, cancelled), cancelled);
}

CloudAnswer QueryLoginUsers(const QString& mobile)
{
    CloudAnswer out = answer(RunCloudThread(std::make_unique<TGetUsersThread>(mobile.trimmed()), 50), {});
    // The names come one to a line in GstrThreadLog, not in the reply text; dropping empty parts
    // keeps a final line break from adding a blank user.
    if (out.ok)
        out.lines = GstrThreadLog.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return out;
}

CloudAnswer RegisterShop(const RegistrationInput& input, const std::function<bool()>& cancelled)
{
    auto thread = std::make_unique<TRegThread>(RegistrationValues(input));
    thread->resetDone();
    GstrThreadLog.clear();
    CloudOperation operation = CloudOperation::start(std::move(thread));
    CloudAnswer out;
    // A wait that ends early is reported as cancelled, without reading the result values, which
    // the thread may not have set yet.
    if (!WaitForCloudThread(operation, 150, cancelled)) {
        out.cancelled = true;
        return out;
    }
    // Success comes from the registration's own flag, not from the wait, which only tells that the
    // thread has finished.
    out.ok = GboolRegThreadOk;
    out.message = GstrThreadReply;
    return out;
}
