/*
 * Sends single operations to the cloud service and turns each reply into a bool plus texts for the
 * caller. Many wrappers go through the local call(), which folds a failed call, an unreadable
 * reply and a parsed reply into one Call value; the others use separate transfer helpers but read
 * the reply with ReadCloudReply too. Credentials, enterprise number and store code are
 * process-wide values: the set-up functions near the end fill them and the card, settings and
 * password calls send them, so set-up has to come first. The sales upload taking a CloudContext
 * instead receives its credentials and hands its outcome back for ApplySalesUploadCall.
 */
#include "CloudWrappers.h"

#include "Dialogs.h"
#include "GetCodeThread.h"
#include "GlobalVal.h"
#include "untPublicConst.h"


namespace {

// One request's outcome in three states. With called false, reply is the reason and parsed is
// empty; with called true and parsed empty, the reply could not be read; with parsed set,
// succeeded() must still be asked, because a refusal parses as well.
struct Call
{
    bool called = false;
    QString reply;      // the reply, or the failure's reason
    std::optional<CloudReply> parsed;
};

Call call(TTransferInfoService& rio, const QString& service, const QString& method, const QStringList& values)
{
    auto reply = rio.call(ServiceWsdlUrl(service), method, values);
    Call out;
    out.called = reply.ok();
    out.reply = reply.ok() ? reply.value() : reply.message();
    // Only a real reply is parsed, so a failure's reason can never pass for a cloud answer.
    // Callers may therefore test parsed alone when they treat both failures alike.
    if (out.called)
        out.parsed = ReadCloudReply(out.reply);
    return out;
}



// The card calls: the message is the reply's once read; a failed call leaves it empty.
bool cardCall(TTransferInfoService& rio, const QString& method, const QStringList& values, QString& aMessage)
{
    // Cleared first so that a text left in the caller's variable by an earlier operation is not
    // shown for this one.
    aMessage.clear();
    const Call c = call(rio, QStringLiteral("vipInfoService"), method, values);
    // Covers the failed call and the unreadable reply together; in both the message stays empty.
    if (!c.parsed)
        return false;
    aMessage = c.parsed->message;
    return c.parsed->succeeded();
}

} // namespace

bool ReplaceVipCard(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo, const QString& aMobile,
                    const QString& aOperatePerson, QString& aMessage)
{
    // The values travel without names, so their order is the contract. The operator goes before
    // the mobile number here, the reverse of this function's own parameter order.
    return cardCall(rio, QStringLiteral("changeCardNo"),
                    {GstrAppName, GstrAppPwd, GstrEnterpriseNo, aVipNo, aCardNo, aOperatePerson, aMobile, GstrStoreCode},
                    aMessage);
}

bool ChangeVipCardStatus(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo,
                         const QString& aMobile, const QString& aOperate, const QString& aOperatePerson,
                         QString& aMessage)
{
    // Same layout as changeCardNo, with aOperate inserted between the card number and the
    // operator.
    return cardCall(rio, QStringLiteral("lossCardNo"),
                    {GstrAppName, GstrAppPwd, GstrEnterpriseNo, aVipNo, aCardNo, aOperate, aOperatePerson, aMobile,
                     GstrStoreCode},
                    aMessage);
}

bool SetVipMemberState(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo,
                       const QString& aState, const QString& aStoreCode)
{
    // Both numbers are stored process-wide before the call and stay there even when it fails.
    GstrVipCardNo = aCardNo;
    GstrVipNo = aVipNo;
    QString reply;
    if (!CallUpdateVipMemberState(rio, ServiceWsdlUrl(QStringLiteral("vipInfoService")),
                                  QStringLiteral("updateVipMemberState"), aVipNo, aCardNo, aState, aStoreCode, reply))
        return false;
    // There is no message parameter, so a refusal and an unreadable reply both come back as a
    // plain false.
    const auto parsed = ReadCloudReply(reply);
    return parsed && parsed->succeeded();
}

bool VipConsume(TTransferInfoService&, const QString& aVipNo, const QString& aCardNo, const QString& aMoney,
                const QString& aGetCredists, const QString& aOperate, const QString& aOperatePerson,
                const QString& aStoreCode, const QString& aOddNumbers, QString& aData, QString& aMessage)
{
    // Preset for the two silent exits below, the empty and the unreadable reply; the other paths
    // replace it with the connection text or the reply's own message.
    aMessage = CloudBadDataText();
    // The worker's reply is read from this shared value after the wait. Without the clearing, a
    // run that delivers nothing would be judged by the reply of an earlier one.
    GstrThreadReply.clear();
    GstrVipCardNo = aCardNo;
    GstrVipNo = aVipNo;
    const bool ok = RunCloudThread(std::make_unique<TMemberConsumeThread>(QStringList{
        ServiceWsdlUrl(QStringLiteral("vipInfoService")), QStringLiteral("vipConsume"), aVipNo, aCardNo, aMoney,
        aGetCredists, aOperate, aOperatePerson, aStoreCode, aOddNumbers}));
    if (!ok) {
        aMessage = CloudConnectFailedText();
        return false;
    }
    if (GstrThreadReply.isEmpty())
        return false;
    const auto parsed = ReadCloudReply(GstrThreadReply);
    if (!parsed)
        return false;
    aMessage = parsed->message;
    if (!parsed->succeeded())
        return false;
    // aData is written only when the raw text holds this exact key, with no space before the
    // colon; otherwise the caller's value stays as it was.
    if (GstrThreadReply.contains(u"\"data\":")) {
        QString data = CloudValueText(parsed->data).trimmed();
        // Drops one trailing comma at most: "12,5, " is trimmed to "12,5," and becomes "12,5",
        // while "12,," would become "12,".
        if (data.endsWith(u','))
            data.chop(1);
        aData = data;
    }
    return true;
}

bool IsVipCardRegistered(TTransferInfoService& rio, const QString& aCardNo, const QString& aVipNo)
{
    // The call below takes neither number as an argument; these two process-wide values are the
    // only place this function puts them, so they must be set before it.
    GstrVipCardNo = aCardNo;
    GstrVipNo = aVipNo;
    QString reply;
    const bool called =
        CallTransferService(rio, ServiceWsdlUrl(QStringLiteral("vipInfoService")), QStringLiteral("queryOnevipMember"), reply);
    // Having no answer counts as registered, after the user has been told, so that a lost
    // connection is not taken for an unknown card.
    if (!called || reply.isEmpty()) {
        Dialogs::information(QStringLiteral("连接服务器失败！"), GMessageTexts[0]);
        return true;
    }
    WriteCloudDebugLog(QStringLiteral("CardNo:") + aCardNo + u',' + aVipNo);
    const auto parsed = ReadCloudReply(reply);
    // The member record is the member's own: only the outcome is traced.
    WriteCloudDebugLog(parsed ? QStringLiteral("queryOnevipMember result:") + parsed->result +
                                    QStringLiteral(" message:") + parsed->message
                              : QStringLiteral("queryOnevipMember 返回数据无法读取"));
    // Only a readable reply with result "1" gives false. Result "0", any other code and an
    // unreadable reply all give true, so true is no proof that the card exists.
    return !(parsed && parsed->result == u"1");
}

bool CheckCloudConnection(TTransferInfoService& rio, QString& aMessage)
{
    const Call c = call(rio, QStringLiteral("sqlConnection"), QStringLiteral("connect"), StandardCloudArguments());
    // Only a failed call sets aMessage. After a refusal or an unreadable reply it keeps the
    // caller's value, so the caller should go by the returned bool.
    if (!c.called) {
        aMessage = CloudConnectFailedText();
        return false;
    }
    return c.parsed && c.parsed->succeeded();
}

bool UploadBusinessMode(TTransferInfoService& rio, const QString& aWmms, QString& aMessage)
{
    aMessage.clear();
    // Both values are reloaded before the list below is built from them. They stay in force for
    // later operations, even when this one is refused.
    GstrAppName = InstallSettings::cloudAppValue();
    GstrAppPwd = InstallSettings::cloudAppValue();
    const Call c = call(rio, QStringLiteral("appOperateService"), QStringLiteral("alterSystemParameter"),
                        {GstrAppName, GstrAppPwd, GstrEnterpriseNo, GstrStoreCode, aWmms});
    if (!c.parsed)
        return false;
    aMessage = c.parsed->message;
    return c.parsed->succeeded();
}

bool ResetCashierPassword(TTransferInfoService& rio, const QString& aCashierNo, const QString& aPwdOld,
                          const QString& aPwdNew, QString& aMessage)
{
    aMessage.clear();
    // Order matters again: cashier, old password, new password, and only then enterprise and
    // store, unlike the card calls, which send the enterprise number third.
    const Call c = call(rio, QStringLiteral("configryService"), QStringLiteral("resetPassWD"),
                        {GstrAppName, GstrAppPwd, aCashierNo, aPwdOld, aPwdNew, GstrEnterpriseNo, GstrStoreCode});
    if (!c.parsed)
        return false;
    aMessage = c.parsed->message;
    return c.parsed->succeeded();
}

namespace {

// Common ending of the two delete calls. aResult receives the whole raw reply, and only on
// success; a refusal is logged and kept in GstrLastMessage, while a failed call or an unreadable
// reply changes neither.
bool salesReply(const QString& reply, bool called, QString& aResult)
{
    if (!called)
        return false;
    const auto parsed = ReadCloudReply(reply);
    if (!parsed)
        return false;
    if (!parsed->succeeded()) {
        WriteCloudDebugLog(reply);
        GstrLastMessage = reply;
        return false;
    }
    aResult = reply;
    return true;
}

} // namespace

// Writes no process-wide value itself, which is what lets a worker thread run it; everything to be
// published travels in the returned struct.
SalesUploadCall UploadCloudSalesDetail(TTransferInfoService& rio, const CloudContext& context, const QString& aDetail,
                                       const QString& aPayments)
{
    SalesUploadCall out;
    QString reply;
    out.called = CallTransferUploadWith(rio, context.wsdlUrl(QStringLiteral("bussinessDataService")),
                                        QStringLiteral("storeDetailData"),
                                        {context.appName, context.appPwd, context.enterpriseNo, context.storeCode},
                                        aDetail, aPayments, reply);
    // On a failed call reply holds the text to report, which goes to lastMessage but not to
    // refusedReply, so it is not logged as a refusal.
    if (!out.called) {
        out.lastMessage = reply;
        return out;
    }
    const auto parsed = ReadCloudReply(reply);
    // Leaves called true, ok false and both texts empty: the cloud was reached but its answer
    // could not be read.
    if (!parsed)
        return out;
    if (!parsed->succeeded()) {
        out.refusedReply = reply;
        out.lastMessage = reply;
        return out;
    }
    out.ok = true;
    out.reply = reply;
    return out;
}

void ApplySalesUploadCall(const SalesUploadCall& call)
{
    // Assigned unconditionally, so a successful upload also wipes the message of an earlier
    // failure.
    GstrLastMessage = call.lastMessage;
    if (!call.refusedReply.isEmpty())
        WriteCloudDebugLog(call.refusedReply);
}

bool UploadCloudSalesDetail(TTransferInfoService& rio, const QString& aDetail, const QString& aPayments,
                            QString& aResult)
{
    // The same steps for callers on the starter's thread: take the current context, upload, then
    // publish at once.
    const SalesUploadCall call = UploadCloudSalesDetail(rio, CloudContext::current(), aDetail, aPayments);
    ApplySalesUploadCall(call);
    // The status follows called, not ok: a refused upload still shows that the cloud was reached.
    GstrBackendStatus = BackendStatusText(call.called);
    if (call.ok)
        aResult = call.reply;
    return call.ok;
}

bool DeleteCloudSalesDetail(TTransferInfoService& rio, const QString& aData, QString& aResult)
{
    QString reply;
    const bool called = CallTransferDelete(rio, ServiceWsdlUrl(QStringLiteral("bussinessDataService")),
                                           QStringLiteral("storeDetailDataDelete"), aData, reply);
    return salesReply(reply, called, aResult);
}

bool DeleteCloudPayments(TTransferInfoService& rio, const QString& aData, QString& aResult)
{
    QString reply;
    const bool called = CallTransferDelete(rio, ServiceWsdlUrl(QStringLiteral("bussinessDataService")),
                                           QStringLiteral("storePayDataDelete"), aData, reply);
    return salesReply(reply, called, aResult);
}

namespace {

// The registration checks: the reply's message when refused, the message read so far when unreadable.
bool registrationCheck(TTransferInfoService& rio, const QString& method, const QStringList& values,
                       const QString& callFailedText, QString& aMessage)
{
    const Call c = call(rio, QStringLiteral("registerService"), method, values);
    if (!c.called) {
        // An empty callFailedText means that the call's own reason is wanted. The enterprise name
        // check passes none, the mobile check passes the general connection text.
        aMessage = callFailedText.isEmpty() ? c.reply : callFailedText;
        return false;
    }
    // An empty reply fails without touching aMessage, and so does success, so the caller should
    // set or clear it beforehand.
    if (c.reply.isEmpty())
        return false;
    if (!c.parsed) {
        aMessage = CloudMessageSoFar(c.reply);
        return false;
    }
    if (!c.parsed->succeeded()) {
        aMessage = c.parsed->message;
        return false;
    }
    return true;
}

} // namespace

bool ValidateEnterpriseName(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                            const QString& aEnterpriseName, QString& aMessage)
{
    // A failed call leaves its own reason.
    return registrationCheck(rio, QStringLiteral("validateEnterPriseName"), {aAppName, aAppPwd, aEnterpriseName},
                             QString(), aMessage);
}

bool ValidateMobileNumber(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                          const QString& aMobile, QString& aMessage)
{
    return registrationCheck(rio, QStringLiteral("validateMobile"), {aAppName, aAppPwd, aMobile},
                             CloudConnectFailedText(), aMessage);
}

// Logs the store in and, on full success, adopts the given credentials and the returned store
// identity process-wide. Nothing but the cleared login name changes there on the other paths.
bool CloudStoreLogin(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                     const QString& aStoreCode, const QString& aStoreName, const QString& aStoreAlias,
                     const QString& aCode, const QString& aMachineId, QString& aMessage, QString& aResultCode)
{
    GstrCloudLoginName.clear();
    const Call c = call(rio, QStringLiteral("storeService"), QStringLiteral("storeLogin"),
                        {aAppName, aAppPwd, aStoreCode, aStoreName, aStoreAlias, aCode, aMachineId});
    if (!c.called) {
        aMessage = c.reply;
        return false;
    }
    if (!c.parsed) {
        aMessage = c.reply;
        return false;
    }
    aMessage = c.parsed->message;
    aResultCode = c.parsed->result;
    // Result "3" returns true before the data is read, so no store values have been adopted.
    // Callers must look at aResultCode before relying on them.
    if (aResultCode == u"3")
        return true;
    if (!c.parsed->succeeded())
        return false;
    const QStringList data = CloudTrimmedValues(c.parsed->data);
    // Positions 2 and 3, the store code and enterprise number, are required; the first two values
    // are not used.
    if (data.size() < 4) {
        aMessage = c.reply;
        return false;
    }
    GstrAppName = aAppName;
    GstrAppPwd = aAppPwd;
    GstrStoreCode = data[2];
    GstrEnterpriseNo = data[3];
    GstrWebshopSerialNumber.clear();
    // The later values are optional and are read by count. With 6 values the serial number and
    // branch name are taken and the login name stays cleared; with 8 or more none of the three is
    // read.
    if (data.size() >= 5 && data.size() <= 7)
        GstrWebshopSerialNumber = data[4];
    if (data.size() >= 6 && data.size() <= 7)
        GstrCloudBranchName = data[5];
    if (data.size() == 7)
        GstrCloudLoginName = data[6];
    return true;
}

namespace {

// The [code, name] rows of a store list.
QList<std::pair<QString, QString>> storeRows(const QJsonValue& data)
{
    QList<std::pair<QString, QString>> rows;
    for (const QJsonValue& row : data.toArray()) {
        const QJsonArray values = row.toArray();
        rows.append({CloudValueText(values.at(0)).trimmed(), CloudValueText(values.at(1)).trimmed()});
    }
    return rows;
}

// Every line ends in CR LF, the last one included, so two stores give two line ends and an empty
// list gives an empty text.
QString listText()
{
    QString text;
    for (const QString& line : std::as_const(GslCloudList))
        text += line + QStringLiteral("\r\n");
    return text;
}

} // namespace

bool QueryCloudStores(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                      const QString& aEnterpriseNo, QString& aMessage, QString& aStoreList)
{
    GstrCloudLoginName.clear();
    // Emptied before the call, so after a failure no stores of an earlier query remain in the
    // shared list.
    GslCloudList.clear();
    const Call c = call(rio, QStringLiteral("storeService"), QStringLiteral("queryStore"),
                        {aAppName, aAppPwd, aEnterpriseNo});
    if (!c.called || !c.parsed) {
        aMessage = c.reply;
        return false;
    }
    aMessage = c.parsed->message;
    if (!c.parsed->succeeded())
        return false;
    // The code comes first here: store 001 named A becomes "001|A". QueryCloudStoreList writes the
    // same store as "A=001", so the two lists cannot share a parser.
    for (const auto& [code, name] : storeRows(c.parsed->data))
        GslCloudList.append(code + u'|' + name);
    aStoreList = listText();
    // The credentials are adopted only once the cloud has accepted them.
    GstrAppName = aAppName;
    GstrAppPwd = aAppPwd;
    return true;
}

bool QueryCloudStoreList(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                         const QString& aEnterpriseNo, const QString& aLoginName, const QString& aPassword,
                         QString& aMessage, QString& aStoreList, int& aResultCode)
{
    GstrCloudLoginName.clear();
    // The arguments are references, so GstrEnterpriseNo itself must not be passed as
    // aEnterpriseNo: it would be emptied here, before the request is built.
    GstrEnterpriseNo.clear();
    GstrCloudBranchName.clear();
    GstrCloudBranchPwd.clear();
    GslCloudList.clear();
    const Call c = call(rio, QStringLiteral("storeService"), QStringLiteral("queryStoreList"),
                        {aAppName, aAppPwd, aEnterpriseNo, aLoginName, aPassword});
    if (!c.called) {
        aMessage = c.reply;
        return false;
    }
    if (!c.parsed) {
        aMessage = CloudMessageSoFar(c.reply);
        return false;
    }
    bool isNumber = false;
    const int code = c.parsed->result.toInt(&isNumber);
    // A result that is no number is reported as -1. After a failed call or an unreadable reply
    // this line is not reached and aResultCode keeps the caller's value.
    aResultCode = isNumber ? code : -1;
    if (!c.parsed->succeeded()) {
        aMessage = c.parsed->message;
        return false;
    }
    for (const auto& [storeCode, name] : storeRows(c.parsed->data))
        GslCloudList.append(name + u'=' + storeCode);
    aStoreList = listText();
    return true;
}

bool QueryCloudUserInfo(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                        const QString& aEnterpriseNo, const QString& aStoreCode, QString& aMessage)
{
    GstrCloudLoginName.clear();
    // As in QueryCloudStoreList, a caller must pass a copy of GstrEnterpriseNo, not the variable
    // itself. The value is filled again only at the end, from the reply.
    GstrEnterpriseNo.clear();
    GstrCloudBranchName.clear();
    GstrCloudBranchPwd.clear();
    const Call c = call(rio, QStringLiteral("storeService"), QStringLiteral("queryUserInfo"),
                        {aAppName, aAppPwd, aEnterpriseNo, aStoreCode});
    if (!c.called) {
        aMessage = CloudConnectFailedText();
        return false;
    }
    if (!c.parsed) {
        aMessage = CloudMessageSoFar(c.reply);
        return false;
    }
    if (!c.parsed->succeeded()) {
        aMessage = c.parsed->message;
        return false;
    }
    const QStringList data = CloudTrimmedValues(c.parsed->data);
    // Checked before indexing: the enterprise number, login name and login password are all
    // needed, and further values are ignored.
    if (data.size() < 3) {
        aMessage = CloudBadDataText();
        return false;
    }
    GstrEnterpriseNo = data[0];
    GstrCloudLoginName = data[1];
    GstrCloudLoginPwd = data[2];
    return true;
}

bool GetWebshopCompany(TTransferInfoService& rio, const QString& aWebshopSerialNumber, QString& aMessage)
{
    const Call c = call(rio, QStringLiteral("configGetCompanyService"), QStringLiteral("getCompany"),
                        {aWebshopSerialNumber});
    if (!c.called) {
        aMessage = c.reply;
        return false;
    }
    // An unreadable reply, like too few values below, fails without setting aMessage.
    if (!c.parsed)
        return false;
    if (!c.parsed->succeeded()) {
        aMessage = c.parsed->message;
        return false;
    }
    const QStringList data = CloudTrimmedValues(c.parsed->data);
    // Three values are needed because positions 1 and 2 are used; position 0 is not.
    if (data.size() < 3)
        return false;
    GstrWebshopName = data[1];
    GstrWebshopPwd = data[2];
    return true;
}
