#pragma once

// The configuration download: one routine per local table, each replacing the table's rows with the cloud's,
// so a failed or unreadable reply leaves the old rows in place. A reply is fetched, read and typed whole
// before anything local changes; the rows are then written in one short transaction, never while a call runs.
// The reason of a failure is left in GstrLastMessage.

#include "Result.h"
#include "transferInfoService.h"
#include "untDataBase.h"

#include <functional>

// A table's rows as one reply of the cloud gave them, read and typed, not yet written.
class TableReplacement
{
public:
    struct Rows
    {
        QString table;
        QStringList columns;
        QList<SqlParams> values;
        QStringList keys; // per row: the key that rows the delete keeps block; null for none
    };

    // Replaces the table's rows (and those of its second table) with these; joins the caller's transaction.
    [[nodiscard]] Result write() const;
    // The received values of a column of the table, in row order.
    QStringList values(const QString& column) const;

    QString table;
    QString deleteSql;
    SqlParams deleteParams;
    QString extraTable; // emptied and filled beside the table
    QStringList keptKeyColumns;
    Rows rows;
    Rows extraRows;
};

// The cloud's rows for one configuration method (zzflConfig, spConfig, workstationInfo ...): nothing is
// written. A failure carries the reason (empty for an empty reply).
[[nodiscard]] ResultOf<TableReplacement> FetchConfigTable(TTransferInfoService& rio, const QString& method);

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
    QString method; // the configuration method of FetchConfigTable
    QString traceName;
    QString errorText; // empty: a failure is traced but reported with no text
    bool fatal;        // a failure stops the sequence
};
const QList<DownloadStep>& StoreDownloadSteps();

// The store's configuration as the steps fetched it, not yet written.
struct StoreConfiguration
{
    QList<TableReplacement> tables; // the steps that arrived, in step order
    // The error text of the first fatal failure, or of the last tolerated one; empty when every step arrived.
    QString failure;

    // Writes the tables in step order; joins the caller's transaction.
    [[nodiscard]] Result write() const;
};

// Fetches the 21 steps in order, writing nothing. progress is called before each step (with its index); stop,
// when it returns true before a step, ends the sequence quietly.
StoreConfiguration FetchStoreConfiguration(TTransferInfoService& rio,
                                           const std::function<void(int)>& progress = {},
                                           const std::function<bool()>& stop = {});
// Fetches the steps, then writes the tables that arrived in one transaction. Leaves the failure text (or the
// write's) in GstrLastMessage; empty when every step succeeded.
void DownloadStoreConfiguration(TTransferInfoService& rio, const std::function<void(int)>& progress = {},
                                const std::function<bool()>& stop = {});
