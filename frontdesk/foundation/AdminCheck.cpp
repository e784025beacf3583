/*
 * Checks an administrator's login against the czy table by counting the rows that match name,
 * password digest and level 2. CheckAdministrator rejects blank input with its own messages, then
 * hands over to CheckAdministratorRow, which makes the query.
 */
#include "AdminCheck.h"

#include "TextCodec.h"
#include "untDataBase.h"

#include <QCryptographicHash>

QString AdminPasswordDigest(const QString& password)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(TextCodec::toGbk(password), QCryptographicHash::Md5).toHex());
}

QString CashierPasswordDigest(const QString& password) { return AdminPasswordDigest(password).toUpper(); }

Result CheckAdministrator(const QString& loginName, const QString& password)
{
    const QString name = loginName.trimmed();
    if (name.isEmpty())
        return Result::failure(QStringLiteral("请输入管理员登录名!"));
    if (password.trimmed().isEmpty())
        return Result::failure(QStringLiteral("请输入密码或口令!"));
    return CheckAdministratorRow(name, password);
}

Result CheckAdministratorRow(const QString& loginName, const QString& password)
{
    auto matches = GetFieldInteger(
        QStringLiteral("select count(*) as n from czy where LoginName = ? and Pwd = ? and Level = ?"),
        {loginName.trimmed(), AdminPasswordDigest(password.trimmed()), 2}, QStringLiteral("n"));
    // A failed query keeps its own message, apart from a wrong login.
    if (!matches)
        return Result::failure(matches.message());
    // A count of 0 and a count of 2 are both refused, so duplicate rows don't authorise anyone.
    if (matches.value() != 1)
        return Result::failure(QStringLiteral("管理员登录名或口令错误！"));
    return Result::success();
}
