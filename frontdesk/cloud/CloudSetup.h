#pragma once

// The first-run set-up without its window: the stored cloud identity in sn.ini, the decision whether the
// set-up form is shown, the registration input rules, the address lists of report/js.txt, and the logins that
// turn a cloud account into a configured front desk (login, configuration download, store identity, web
// shop).
//
// A login and its download are one step: every reply is fetched and typed first, then the shop database
// changes in one short transaction (no cloud call runs inside it) that is committed only when everything
// succeeded, and sn.ini receives the credentials only after that commit. A failed, refused or abandoned step
// leaves both as they were.

#include "ConfigDownload.h"
#include "transferInfoService.h"
#include "untDataBase.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class IniFile;

// The panels of the set-up form, one visible at a time, and the states they show.
enum class IniPanel { None, Welcome, Registration, RegistrationOk, Login, Cover };
enum class IniState { NotShown, Welcome, Registration, RegistrationSucceeded, Login, Working, Ended };
IniPanel PanelOfState(IniState state);

// The cloud identity kept in sn.ini [Setings], unscrambled.
struct StoredCloudIdentity
{
    QString appName;
    QString appPwd;
    QString enterpriseNo;
    QString storeCode;
    QString branchName;
    QString branchPwd;
    QString loginName;
    QString loginPwd; // a digest
    QString agent;    // as stored
    QString dbUpdate; // "1" unless set
    QString machineNo;
    bool freeOrderMethod = false;
    QString version; // unscrambled Ver
    QString first;   // "1" unless set

    // The old settings format: no version, or 1.10.
    bool isOldFormat() const { return version.isEmpty() || version == u"1.10"; }
};
StoredCloudIdentity ReadStoredCloudIdentity(IniFile& ini);
// Puts the identity into the process-wide values (GstrAppName ... GstrMachineNo, GstrAgent, GstrDbUpdate).
void ApplyStoredCloudIdentity(const StoredCloudIdentity& identity);

// The credential scrambling of sn.ini, with the installation's key.
QString ScrambleCredential(const QString& plain);
QString UnscrambleCredential(const QString& hex);
// Upper-case hexadecimal MD5 of the GBK bytes of the trimmed password: what the cloud login receives.
QString CloudPasswordMd5(const QString& password);

// Whether the set-up form must be shown at start, and the text for its server label.
struct ShowDecision
{
    bool show = true;
    QString serverInfo;
};
// connectionOk is asked only when the identity has an enterprise number and a store code.
ShowDecision DecideShowModal(const StoredCloudIdentity& identity, const std::function<bool()>& connectionOk);
// The database initialisation question is asked only in the single-machine edition with debug/ present, and
// only for a shop that has no store code yet.
bool MustAskDatabaseInitialisation(const QString& runMode, bool debugFolderExists, const QString& storeCode);
QString DatabaseInitialisationQuestion();

// Registration input. The field numbers are those the keyboard buttons return the focus to.
enum RegistrationField {
    FieldNone = 0,
    FieldLoginMobile = 1,
    FieldLoginUser = 2,
    FieldLoginPwd = 3,
    FieldStoreName = 11,
    FieldPassword = 12,
    FieldPasswordOk = 13,
    FieldProvince = 14,
    FieldCity = 15,
    FieldArea = 16,
    FieldAddress = 17,
    FieldEmail = 18,
    FieldMobile = 19,
    FieldSmsCode = 20,
    FieldAgent = 21,
};

struct RegistrationInput
{
    QString enterpriseName;
    QString password;
    QString passwordOk;
    QString province;
    QString city;
    QString area;
    QString address;
    QString agent;
    QString email;
    QString mobile;
    QString verifyCode;
};

struct InputCheck
{
    QString message; // empty: accepted
    RegistrationField field = FieldNone;
    bool ok() const { return message.isEmpty(); }
};
InputCheck CheckRegistrationInput(const RegistrationInput& input);
// The values the registration sends, in the order of the registration thread.
QStringList RegistrationValues(const RegistrationInput& input);

// The characters the text fields of the registration refuse, and what the number fields accept.
bool IsRefusedTextChar(QChar c);
QString RefusedTextPattern();  // a regular expression accepting texts without them
QString NumberFieldPattern();  // digits and "."
QString LoginMobilePattern();  // digits only

// The address lists of report/js.txt: the province list PCAP and the address table PCAD.
QString ExtractAddressData(const QString& scriptText);
class AddressBook
{
public:
    static const QString NoProvince; // "--请选择省份--"
    static const QString NoCity;     // "--请选择城市--"
    static const QString NoArea;     // "--请选择地区--"

    AddressBook() = default;
    explicit AddressBook(const QString& scriptText);

    bool loaded() const { return !m_script.isEmpty(); }
    QStringList provinces() const;
    // The first province entry that contains the name; its cities' names.
    QStringList cities(const QString& province) const;
    // The first city entry of that province that contains the name; its areas.
    QStringList areas(const QString& province, const QString& city) const;

private:
    QString provinceEntry(const QString& province) const;

    QString m_script;
    QString m_table;
};

// The outcome of a login step, for the form to show.
struct SetupOutcome
{
    enum class Kind {
        Done,           // configured; the form closes
        LoginFailed,    // the login was refused or could not be made
        DownloadFailed, // logged in, but the configuration did not arrive whole
        Cancelled,      // the form was told to end meanwhile
        NoDatabase,     // network edition away from the main workstation, without its database
        LoggedInOnly,   // network edition away from the main workstation: logged in, nothing downloaded
        Refused,        // the store login's own refusals ("1", "3"): the text stands alone
    };
    Kind kind = Kind::LoginFailed;
    QString message;     // the text for the form's label, complete
    int resultCode = -1; // the account login's result code
};

// What the logins tell their form while they run.
struct SetupHooks
{
    std::function<void(int)> advance;              // both bars forward by this much
    std::function<void()> resetBars;               // both bars to 0
    std::function<void()> showBars;                // bars visible, then forward
    std::function<void()> finishBars;              // bars to 100
    std::function<void(const QString&)> serverInfo; // lblServerInfo
    std::function<void()> working;                 // the cover goes up
    std::function<bool()> cancelled;               // FboolInifrmTerminate
};

// The login procedures of the set-up form.
class TCloudSetup
{
public:
    TCloudSetup(TTransferInfoService& rio, SetupHooks hooks);

    // Login with mobile number, user and password digest. versionToWrite, when set, is written as Ver (scrambled)
    // with the credentials.
    SetupOutcome ApplyCloudLogin(const QString& appName, const QString& appPwd, const QString& enterpriseNo,
                                 const QString& loginName, const QString& password, const QString& storeCode,
                                 const QString& versionToWrite = {});
    // The continuation of a successful registration: logs in with the registered account.
    SetupOutcome ContinueRegistration(const QString& loginName, const QString& confirmedPassword);
    // Login with the stored store code and branch password.
    SetupOutcome ApplyStoreLogin(const QString& appName, const QString& appPwd, const QString& storeCode,
                                 const QString& branchName, const QString& branchPwd, const QString& machineNo);
    // The old settings format: asks the cloud for the account, logs in with it and stores it in the new format.
    SetupOutcome MigrateOldCredentials();

    // Starts the account login and waits for it; false at once when cancelled.
    bool WaitEnterpriseLogin(const QString& appName, const QString& appPwd, const QString& enterpriseNo,
                             const QString& loginName, const QString& password, const QString& storeCode,
                             QString& message, int& resultCode);
    // Fetches the store's tables in their order, with the form's progress; nothing is written yet. The error
    // text is GstrLastMessage.
    StoreConfiguration DownloadStoreConfiguration();
    // Asks the cloud for the web shop when the shop has its serial number and no web-shop row with a
    // password; true when the company arrived (GstrWebshopName, GstrWebshopPwd).
    bool FetchWebshop();
    // Creates or completes the web-shop row with what FetchWebshop received; joins the caller's transaction.
    void UpdateWebshop();

    QString FstrPwdMd5;
    bool FboolhaveDb = false;

private:
    enum class Road { Account, Registration, Store };
    // Fetches the configuration and the web shop, then writes them with the workstation refresh and the
    // identity in one short transaction, then sn.ini.
    SetupOutcome completeLogin(Road road, const std::optional<TableReplacement>& workstations,
                               const QString& appName, const QString& appPwd, const QString& loginName,
                               const QString& branchPwd, const QString& machineNo,
                               const QString& versionToWrite);
    bool cancelled() const { return m_hooks.cancelled && m_hooks.cancelled(); }
    void advance(int by) const
    {
        if (m_hooks.advance)
            m_hooks.advance(by);
    }
    void serverInfo(const QString& text) const
    {
        if (m_hooks.serverInfo)
            m_hooks.serverInfo(text);
    }

    TTransferInfoService& m_rio;
    SetupHooks m_hooks;
};

// The data module, created when the main connection is not open yet; true when the shop database is open.
bool EnsureDataModule();
// The serial number of the main workstation: the first gzz row receiving online orders, else the first row.
QString MainWorkstationNo();
// The same among fetched workstation rows that are not written yet.
QString MainWorkstationNo(const TableReplacement& workstations);

// The registration road's cloud calls, each on its worker thread and awaited with the window responsive.
struct CloudAnswer
{
    bool ok = false;
    bool cancelled = false;
    QString message; // the reply text
    QStringList lines;
};
CloudAnswer RequestSmsCode(const QString& mobile);
CloudAnswer CheckAgentCode(const QString& agent, const std::function<bool()>& cancelled);
// The account's user names.
CloudAnswer QueryLoginUsers(const QString& mobile);
// On success the registered mobile number, store code, login name and branch password are in the process-wide
// values.
CloudAnswer RegisterShop(const RegistrationInput& input, const std::function<bool()>& cancelled);
