#include "ShopDatabase.h"

#include "DbConnection.h"
#include "ShopSchema.h"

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
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return Result::failure(QStringLiteral("无法建立数据库文件：%1").arg(path));
    file.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    const QString name = QStringLiteral("create-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    Result result = Result::success();
    {
        auto db = DbConnection::open(DbTarget::sqlite(path), name);
        result = db ? CreateShopTables(db.value(), DbEngine::SQLite) : db.result();
        if (db)
            db.value().close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!result)
        QFile::remove(path);
    return result;
}
