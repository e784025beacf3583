#include "untSalesArchive.h"

#include "Clock.h"
#include "DbConnection.h"
#include "ShopSchema.h"
#include "untDataBase.h"
#include "untPublicConst.h"
#include "wnCommon.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTime>

namespace {

constexpr qint64 BytesPerMiB = 1048576;
constexpr int KeptDays = 30;
const QString Uploaded = QStringLiteral("1");
const QStringList ArchivedTables = {QStringLiteral("xsmx"), QStringLiteral("fkd")};
const QString ChosenBills = QStringLiteral(" WHERE OddNumbers IN (SELECT OddNumbers FROM temp.archive_bills)");

void trace(const QString& text)
{
    AppendDebugLog(QStringLiteral("sql.txt"), QStringLiteral("销售归档：") + text);
}

// The bills that may leave: every line and every payment uploaded and older than the cut-off. Binds the
// upload mark and the cut-off.
const QString& movableBillsSql()
{
    static const QString sql = QStringLiteral(
        "SELECT OddNumbers FROM (SELECT OddNumbers, ReturnPut, CheckoutTime AS RowTime FROM main.xsmx "
        "UNION ALL SELECT OddNumbers, ReturnPut, PaymentTime AS RowTime FROM main.fkd) AS bill_rows "
        "WHERE OddNumbers IS NOT NULL GROUP BY OddNumbers "
        "HAVING min(CASE WHEN ReturnPut = ? AND RowTime < ? THEN 1 ELSE 0 END) = 1");
    return sql;
}

QString columnList(const ShopSchema::Table& table)
{
    QStringList names;
    for (const ShopSchema::Column& column : table.columns)
        names.append(column.sqlName());
    return names.join(QStringLiteral(", "));
}

// Creates the archive's tables and copies the chosen bills' rows into it, all or nothing. The bills stay listed
// in a temporary table for the delete.
Result copyBills(const QString& cutOff)
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    for (const QString& name : ArchivedTables) {
        ShopSchema::Table archived = *ShopSchema::find(name);
        archived.name = QStringLiteral("archive.") + name;
        if (!ExecSql(ShopSchema::createTableSql(DbEngine::SQLite, archived)))
            return Result::failure(QStringLiteral("建立归档表失败"));
    }
    if (!ExecSql(QStringLiteral("DROP TABLE IF EXISTS temp.archive_bills")) ||
        !ExecSql(QStringLiteral("CREATE TEMP TABLE archive_bills (OddNumbers TEXT PRIMARY KEY)")) ||
        !ExecSql(QStringLiteral("INSERT INTO temp.archive_bills (OddNumbers) ") + movableBillsSql(),
                 {Uploaded, cutOff}))
        return Result::failure(QStringLiteral("选择归档账单失败"));
    const auto bills = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM temp.archive_bills"), {},
                                       QStringLiteral("n"));
    if (!bills || bills.value() == 0)
        return Result::failure(QStringLiteral("没有可归档的账单"));
    for (const QString& name : ArchivedTables) {
        const QString columns = columnList(*ShopSchema::find(name));
        if (!ExecSql(QStringLiteral("INSERT INTO archive.") + name + QStringLiteral(" (") + columns +
                     QStringLiteral(") SELECT ") + columns + QStringLiteral(" FROM main.") + name + ChosenBills))
            return Result::failure(QStringLiteral("复制%1失败").arg(name));
    }
    return guard.value().commit();
}

// Deletes the copied rows from the working file, all or nothing.
Result deleteBills()
{
    auto guard = TransactionGuard::begin();
    if (!guard)
        return guard.result();
    for (const QString& name : ArchivedTables)
        if (!ExecSql(QStringLiteral("DELETE FROM main.") + name + ChosenBills))
            return Result::failure(QStringLiteral("删除%1失败").arg(name));
    return guard.value().commit();
}

} // namespace

qint64 GetFileSize64(const QString& path)
{
    // From the file's metadata only: opening and closing the live database would drop the connection's locks.
    const QFileInfo file(path);
    if (!file.isFile())
        return 0;
    const qint64 size = file.size();
    return size > 0 ? size : 0;
}

bool ArchiveDue(qint64 size, int limitMiB)
{
    return size >= qint64(limitMiB) * BytesPerMiB;
}

QString ArchiveCutOff(const QString& newestPaymentTime)
{
    const QString text = newestPaymentTime.trimmed();
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    const QString clock = text.mid(10).trimmed();
    // Date and time apart: a local-time QDateTime would move a time that falls in a clock change.
    const QTime time = clock.isEmpty() ? QTime(0, 0) : QTime::fromString(clock, QStringLiteral("hh:mm:ss"));
    if (!date.isValid() || !time.isValid())
        return QString();
    return date.addDays(-KeptDays).toString(QStringLiteral("yyyy-MM-dd")) + u' ' +
           time.toString(QStringLiteral("hh:mm:ss"));
}

void ArchiveUploadedSales(int limitMiB)
{
    // The server edition's database is not a file of this machine.
    if (!DbConnection::mainOpen() || DbConnection::engine() != DbEngine::SQLite)
        return;
    if (!ArchiveDue(GetFileSize64(DbConnection::mainTarget().sqlitePath), limitMiB))
        return;
    const auto newest =
        GetFieldString(QStringLiteral("SELECT max(PaymentTime) AS a FROM fkd"), {}, QStringLiteral("a"));
    if (!newest)
        return;
    const QString cutOff = ArchiveCutOff(newest.value());
    if (cutOff.isEmpty()) {
        trace(QStringLiteral("没有可读的付款时间"));
        return;
    }
    // Nothing to move: no file, no change.
    const auto movable = GetFieldInteger(QStringLiteral("SELECT count(*) AS n FROM (") + movableBillsSql() +
                                             QStringLiteral(") AS movable"),
                                         {Uploaded, cutOff}, QStringLiteral("n"));
    if (!movable || movable.value() == 0)
        return;

    const QString folder = GstrProgramDir + QStringLiteral("data/Save");
    QDir().mkpath(folder);
    if (!QFileInfo(folder).isDir()) {
        trace(QStringLiteral("无法建立归档文件夹 ") + folder);
        return;
    }
    const QString path =
        folder + u'/' + Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")) + QStringLiteral(".db");
    {
        // An archive of the same second is never overwritten: this run then moves nothing.
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            trace(QStringLiteral("无法建立归档文件 ") + path);
            return;
        }
    }
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    if (!ExecSql(QStringLiteral("ATTACH DATABASE ? AS archive"), {path})) {
        QFile::remove(path);
        return;
    }
    // Two steps, each whole: the copy is committed before the working file loses the rows, so a crash between
    // the two leaves rows in both files, never in neither (SQLite commits attached files one by one).
    Result moved = copyBills(cutOff);
    if (moved)
        moved = deleteBills();
    if (!moved)
        trace(moved.message() + QStringLiteral("，已撤销：") + path);
    (void)ExecSql(QStringLiteral("DROP TABLE IF EXISTS temp.archive_bills"));
    if (!ExecSql(QStringLiteral("DETACH DATABASE archive")))
        trace(QStringLiteral("无法分离归档文件 ") + path);
    // The working file still holds every row of a failed run: its archive goes.
    if (!moved) {
        QFile::remove(path);
        return;
    }
    // Give the space back, and empty the write-ahead log so that the file itself shrinks now.
    if (!CompactDatabaseFile())
        return;
    (void)ExecSql(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}
