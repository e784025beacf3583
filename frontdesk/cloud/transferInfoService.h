#pragma once

// The front desk's interface to the cloud services: one SOAP client per calling form, the reply convention, the
// generic callers and the cloud trace log.

#include "CloudMethods.h"
#include "SoapClient.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <optional>

// The cloud settings and the shop's cloud identity as they stand on the thread that reads them. Worker threads get
// a copy made by their starter and never read the settings or the process-wide values themselves.
struct CloudContext
{
    QString servicesUrl;
    QString companyServicesUrl;
    QString appValue; // the application name and password sent as a fixed value
    QString ns;
    int timeoutMs = 30000;
    QString appName;
    QString appPwd;
    QString enterpriseNo;
    QString storeCode;
    QString branchName;
    QString branchPwd;

    static CloudContext current();
    // base + service + "?wsdl" (the company service under its own base address).
    QString wsdlUrl(const QString& service) const;
};

// The SOAP client a form owns and lends to the routines that call the cloud.
class TTransferInfoService
{
public:
    TTransferInfoService();
    explicit TTransferInfoService(const CloudContext& context);

    void setTimeoutMs(int timeoutMs) { m_client.setTimeoutMs(timeoutMs); }
    // Calls a web method of the table on the service whose description is at wsdlUrl, with its values in
    // parameter order; a failure of the call (network, HTTP, time-out, fault) carries its reason. Every caller of
    // the cloud goes through here.
    ResultOf<QString> call(const QString& wsdlUrl, const QString& method, const QStringList& values);

private:
    ResultOf<QString> invoke(const QString& method, const QStringList& values);

    SoapClient m_client;
};

// The methods the generic caller can pick by name, in this order.
enum class TServerMethods {
    zzflConfig, dyjConfig, zzdyjConfig, ywyConfig, tclyConfig, zzglConfig, tcConfig, skyConfig, kwConfig,
    jsxmConfig, fwyConfig, spConfig, dlConfig, unitConfig, czspConfig, queryAllvipMember, queryOnevipMember,
    queryAllUpgradeRule, queryAllVipType, fkfsConfig, tcnrConfig, systemInfo, ordermachineInfo, webServ,
    workstationInfo, storeDetailData, storeDetailDataDelete, storePayData, storePayDataDelete, queryAllUser,
    queryAllOperate, appOperateService
};
const QStringList& ServerMethodNames();

// GstrServicesUrl + service + "?wsdl" (the company service under its own base address).
QString ServiceWsdlUrl(const QString& service);

// The fixed failure texts of cloud calls.
QString CloudConnectFailedText(); // "服务器连接失败！"
QString CloudBadDataText();       // "服务器返回数据错误！"

// One reply: a JSON object with result, message and data.
struct CloudReply
{
    QJsonObject object;
    QString result;  // a number or a text, read as text
    QString message; // "null" when the member is JSON null
    QJsonValue data;

    bool succeeded(const QString& successCode = QStringLiteral("0")) const { return result == successCode; }
    QString member(const QString& name) const;
};
// Nothing for an empty reply, a text that is not a JSON object, or an object without result. Numbers written
// without exponent arrive as text with all their digits (trailing zeros of a fraction dropped).
std::optional<CloudReply> ReadCloudReply(const QString& text);
// The message member of a text that could not be read as a reply, when it has one ("the message read so far").
QString CloudMessageSoFar(const QString& text);
// The values of a data array, each as text and trimmed.
QStringList CloudTrimmedValues(const QJsonValue& data);
// A JSON value as the system reads a value of a row: text as it is, numbers in their shortest form, null as
// "null". The numbers of a reply read by ReadCloudReply are text already, digit for digit.
QString CloudValueText(const QJsonValue& value);

// The generic callers: true when the call went through; the reply (or the failure's reason) comes back in aResult.
[[nodiscard]] bool CallTransferService(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                                       QString& aResult);
[[nodiscard]] bool CallTransferUpload(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                                      const QString& aData1, const QString& aData2, QString& aResult);
// CallTransferUpload's call alone, with the four standard arguments given: it reads and writes no process-wide
// value, so a worker thread makes it with its starter's credentials.
[[nodiscard]] bool CallTransferUploadWith(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                                          const QStringList& aStandardArguments, const QString& aData1,
                                          const QString& aData2, QString& aResult);
// GstrBackendStatus after an upload call: "后台访问正常" when it reached the back office, else "无法访问后台".
QString BackendStatusText(bool reached);
[[nodiscard]] bool CallTransferDelete(TTransferInfoService& rio, const QString& aWsdlUrl, const QString& aMethod,
                                      const QString& aData, QString& aResult);
[[nodiscard]] bool CallUpdateVipMemberState(TTransferInfoService& rio, const QString& aWsdlUrl,
                                            const QString& aMethod, const QString& aVipNo, const QString& aCardNo,
                                            const QString& aState, const QString& aStoreCode, QString& aResult);
[[nodiscard]] bool QueryOneVipMember(TTransferInfoService& rio, const QString& aCardNo, const QString& aVipNo,
                                     const QString& aPhone, QString& aResult);
[[nodiscard]] bool QueryOneVipMemberNew(TTransferInfoService& rio, const QString& aCardNo, const QString& aVipNo,
                                        const QString& aPersonID, QString& aResult);

// Appends a line to debug/debug--xsmx.txt when the debug folder exists. Named secrets and position 8 (the card
// password) of every data row that reaches it are masked.
void WriteCloudDebugLog(const QString& aText);
// The text with position 8 of every flat row of at least minValues values masked as "***": a member row's card
// password. Reads JSON and text cut short alike.
QString MaskedMemberRows(const QString& text, int minValues = 9);

// The four standard arguments: application name and password, enterprise number, store code.
QStringList StandardCloudArguments();
