#pragma once

// The named cloud operations the rest of the front desk calls. Each returns true when the reply was read and its
// result is the success code, and leaves its texts in the variable parameters as its own rules say.

#include "transferInfoService.h"

// Member cards
[[nodiscard]] bool ReplaceVipCard(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo,
                                  const QString& aMobile, const QString& aOperatePerson, QString& aMessage);
[[nodiscard]] bool ChangeVipCardStatus(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo,
                                       const QString& aMobile, const QString& aOperate, const QString& aOperatePerson,
                                       QString& aMessage);
[[nodiscard]] bool SetVipMemberState(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo,
                                     const QString& aState, const QString& aStoreCode);
// Runs the consumption on a worker thread and waits for it (no cancel).
[[nodiscard]] bool VipConsume(TTransferInfoService& rio, const QString& aVipNo, const QString& aCardNo,
                              const QString& aMoney, const QString& aGetCredists, const QString& aOperate,
                              const QString& aOperatePerson, const QString& aStoreCode, const QString& aOddNumbers,
                              QString& aData, QString& aMessage);
// False only when the cloud says it knows no such card; shows "连接服务器失败！" when it cannot be asked.
[[nodiscard]] bool IsVipCardRegistered(TTransferInfoService& rio, const QString& aCardNo, const QString& aVipNo);

// Connection and settings
[[nodiscard]] bool CheckCloudConnection(TTransferInfoService& rio, QString& aMessage);
[[nodiscard]] bool UploadBusinessMode(TTransferInfoService& rio, const QString& aWmms, QString& aMessage);
[[nodiscard]] bool ResetCashierPassword(TTransferInfoService& rio, const QString& aCashierNo, const QString& aPwdOld,
                                        const QString& aPwdNew, QString& aMessage);

// Sales data
[[nodiscard]] bool UploadCloudSalesDetail(TTransferInfoService& rio, const QString& aDetail, const QString& aPayments,
                                          QString& aResult);
// UploadCloudSalesDetail on a worker thread: the address and credentials come from the starter's context, and
// what the call would leave in process-wide values comes back here; ApplySalesUploadCall applies it on the
// starter's thread (GstrLastMessage, and a refused reply to the debug log).
struct SalesUploadCall
{
    bool called = false; // the call went through
    bool ok = false;     // and the reply was read with result "0"
    QString reply;       // the whole reply when ok
    QString refusedReply;
    QString lastMessage;
};
[[nodiscard]] SalesUploadCall UploadCloudSalesDetail(TTransferInfoService& rio, const CloudContext& context,
                                                     const QString& aDetail, const QString& aPayments);
void ApplySalesUploadCall(const SalesUploadCall& call);
[[nodiscard]] bool DeleteCloudSalesDetail(TTransferInfoService& rio, const QString& aData, QString& aResult);
[[nodiscard]] bool DeleteCloudPayments(TTransferInfoService& rio, const QString& aData, QString& aResult);

// First-run store set-up
[[nodiscard]] bool ValidateEnterpriseName(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                                          const QString& aEnterpriseName, QString& aMessage);
[[nodiscard]] bool ValidateMobileNumber(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                                        const QString& aMobile, QString& aMessage);
[[nodiscard]] bool CloudStoreLogin(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                                   const QString& aStoreCode, const QString& aStoreName, const QString& aStoreAlias,
                                   const QString& aCode, const QString& aMachineId, QString& aMessage,
                                   QString& aResultCode);
[[nodiscard]] bool QueryCloudStores(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                                    const QString& aEnterpriseNo, QString& aMessage, QString& aStoreList);
[[nodiscard]] bool QueryCloudStoreList(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                                       const QString& aEnterpriseNo, const QString& aLoginName,
                                       const QString& aPassword, QString& aMessage, QString& aStoreList,
                                       int& aResultCode);
[[nodiscard]] bool QueryCloudUserInfo(TTransferInfoService& rio, const QString& aAppName, const QString& aAppPwd,
                                      const QString& aEnterpriseNo, const QString& aStoreCode, QString& aMessage);
[[nodiscard]] bool GetWebshopCompany(TTransferInfoService& rio, const QString& aWebshopSerialNumber,
                                     QString& aMessage);
