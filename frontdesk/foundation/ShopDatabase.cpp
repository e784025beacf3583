/*
 * Builds the shop tables in a new SQLite file, and checks and completes the tables of the
 * program's own database. CreateShopDatabaseFile() works through a connection of its own and
 * removes the file again when a step after its creation fails. PrepareShopDatabase() opens
 * nothing: its helpers query a database that must already be open, and the target supplies just
 * the engine and the wording. A SQLite file with no shop table at all is refused, while a server
 * database in that state gets its tables built.
 */
#include "ShopDatabase.h"

#include "DbConnection.h"
#include "ShopSchema.h"
#include "untDataBase.h"
#include "untSchemaUpgrade.h"
#include "wnCommon.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

Result CreateShopTables(QSqlDatabase db, DbEngine engine)
{
    if (!db.transaction())
        return Result::failure(QStringLiteral("无法开始数据库事务：%1").arg(db.lastError().text()));
    QSqlQuery query(db);
    for (const QString& statement : ShopSchema::createStatements(engine)) {
        if (!query.exec(statement)) {
            // Copied before the rollback, so that the message keeps the error of the statement
            // that failed.
            const QString error = query.lastError().text();
            db.rollback();
            return Result::failure(QStringLiteral("建立数据表失败：%1").arg(error));
        }
    }
    if (!db.commit())
        return Result::failure(QStringLiteral("建立数据表失败：%1").arg(db.lastError().text()));
    return Result::success();
}

Result CreateShopDatabaseFile(const QString& path)
{
    if (QFileInfo::exists(path))
        return Result::failure(QStringLiteral("数据库文件已存在：%1").arg(path));
    QFile file(path);
    // NewOnly makes the open fail if the file appeared after the test above, so an existing
    // database is not truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Result::failure(QStringLiteral("无法建立数据库文件：%1").arg(path));
    file.close();
    // Set while the file is still empty, so the owner-only permissions are in place before SQLite
    // writes to it.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result result = Result::success();
    {
        // The handle lives in this inner block because removeDatabase() below needs every copy of
        // it gone; one still alive would leave the connection in use.
        auto db = DbConnection::open(DbTarget::sqlite(path), name);
        result = db ? CreateShopTables(db.value(), DbEngine::SQLite) : db.result();
        if (db)
            db.value().close();
    }
    QSqlDatabase::removeDatabase(name);
    // Comes after the connection is gone, as Windows refuses to delete a file that is still open.
    if (!result)
        QFile::remove(path);
    return result;
}

namespace {

void trace(const QString& line) { AppendDebugLog(QStringLiteral("database.txt"), line); }

// A SQLite file that cannot be written opens read-only without a word; a write of the header finds out.
Result checkWritable()
{
    auto version = GetFieldInteger(QStringLiteral("PRAGMA user_version"), {}, QStringLiteral("user_version"));
    if (!version)
        return version.result();
    return TQuery(QStringLiteral("PRAGMA user_version = %1").arg(version.value()), {}).execute();
}

} // namespace

Result PrepareShopDatabase(const DbTarget& target)
{
    const QString place = target.placeText();
    auto missing = MissingShopTables();
    if (!missing)
        return Result::failure(QStringLiteral("无法读取%1 中的数据表：%2").arg(place, missing.message()));
    if (target.engine == DbEngine::SQLite) {
        // Compares counts: with 40 tables expected, 40 missing is refused here, while 3 missing
        // goes on to be completed below.
        if (missing.value().size() == ShopSchema::tables().size())
            return Result::failure(QStringLiteral("%1 中没有门店的数据表：文件是空的，或不是本系统的数据库。"
                                                  "请换回完好的数据库文件后再启动，程序即将退出。")
                                       .arg(place));
        if (Result writable = checkWritable(); !writable)
            return Result::failure(QStringLiteral("%1 不能写入：%2。营业数据无法保存，请检查文件的权限后再启动，"
                                                  "程序即将退出。")
                                       .arg(place, writable.message()));
    }
    // Stands after the write test, so a complete SQLite file that is read-only is still refused.
    if (missing.value().isEmpty())
        return Result::success();

    trace(QStringLiteral("%1 缺少门店的数据表 %2 张（%3），开始建立")
              .arg(place)
              .arg(missing.value().size())
              .arg(missing.value().join(u',')));
    if (Result created = AddMissingTablesAndColumns(); !created) {
        trace(QStringLiteral("建立数据表失败：") + created.message());
        // The server's first line says why; the statement it quotes after it is for the trace.
        return Result::failure(QStringLiteral("无法在%1 中建立门店的数据表：%2")
                                   .arg(place, created.message().section(u'\n', 0, 0).trimmed()));
    }
    trace(QStringLiteral("已建立门店的数据表 %1 张").arg(missing.value().size()));
    return Result::success();
}
