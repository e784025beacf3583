#pragma once

// The configuration download: one routine per local table, each replacing the table's rows with the cloud's
// inside one transaction, so a failed or unreadable reply leaves the old rows in place. The reason of a failure
// is left in GstrLastMessage.

#include "transferInfoService.h"

#include <functional>

[[nodiscard]] bool UpDbdatazzflConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatazzdyjConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatadyjConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataywyConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatazzglConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatatclyConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatatcConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatatcnrConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataskyConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatakwConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatajsxmConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatafwyConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataspConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatadlConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataczspConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataqueryAllVipType(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatafkfsConfig(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdatasystemInfo(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataworkstationInfo(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataordermachineInfo(TTransferInfoService& rio);
[[nodiscard]] bool UpDbdataqueryAllUser(TTransferInfoService& rio);

// Empties the local tables before a first set-up; the sales tables too when asked.
void ClearAllTables(bool aWithSales);

// "是", "1", "01" give "true"; "否", "0", "00", "null" give "false"; anything else comes back trimmed.
void YesNoToBoolText(const QString& aText, QString& aResult);

// One step of the store's configuration download, in the fixed order of the first-run set-up.
struct DownloadStep
{
    bool (*routine)(TTransferInfoService&);
    QString traceName;
    QString errorText; // empty: a failure is traced but reported with no text
    bool fatal;        // a failure stops the sequence
};
const QList<DownloadStep>& StoreDownloadSteps();

// Runs the 21 steps in order. progress is called before each step (with its index); stop, when it returns true
// before a step, ends the sequence quietly. Leaves the error text of the first fatal failure, or of the last
// tolerated one, in GstrLastMessage; empty when every step succeeded.
void DownloadStoreConfiguration(TTransferInfoService& rio, const std::function<void(int)>& progress = {},
                                const std::function<bool()>& stop = {});
