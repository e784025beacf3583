#include "RunningNumbers.h"

#include "DbConnection.h"
#include "untDataBase.h"

#include <QCryptographicHash>

namespace {

// The same key on every till: the first eight bytes of the name's digest.
qint64 lockKey(const QString& name)
{
    const QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1);
    qint64 key = 0;
    for (int i = 0; i < 8; ++i)
        key = (key << 8) | quint8(digest[i]);
    return key;
}

} // namespace

Result LockRunningNumber(const QString& name)
{
    bool locked = false;
    if (DbConnection::engine() == DbEngine::PostgreSQL) {
        locked = ExecSql(QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {lockKey(name)});
    } else {
        // An UPDATE takes the write lock before it looks for rows, so this one waits for the other writers
        // and changes nothing.
        locked = ExecSql(QStringLiteral("UPDATE xtcs SET UserName = UserName WHERE 0 = 1"));
    }
    if (!locked)
        return Result::failure(QStringLiteral("无法锁定%1，请稍后再试").arg(name));
    return Result::success();
}
