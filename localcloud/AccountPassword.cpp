/*
 * Turns a password digest into a salted Argon2id string with libsodium and checks a digest against
 * such a string. Both ways first bring the digest to one form, so case and outer spaces do not
 * count. A stored bare digest is told apart by its shape alone, 32 hexadecimal digits.
 */
#include "AccountPassword.h"

#include <QRegularExpression>

#include <sodium.h>

namespace AccountPassword {
namespace {

QByteArray normalised(const QString& digest)
{
    return digest.trimmed().toUpper().toLatin1();
}

} // namespace

ResultOf<QString> hash(const QString& digest)
{
    const QByteArray secret = normalised(digest);
    char out[crypto_pwhash_STRBYTES];
    // sodium_init may be called repeatedly; only a negative result is a failure. The hashing
    // itself can also fail, for instance when its memory cannot be had.
    if (sodium_init() < 0 ||
        crypto_pwhash_str(out, secret.constData(), quint64(secret.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return ResultOf<QString>::failure(QStringLiteral("无法保存账号密码"));
    return QString::fromLatin1(out);
}

bool matches(const QString& stored, const QString& digest)
{
    const QByteArray text = stored.toLatin1();
    const QByteArray secret = normalised(digest);
    // crypto_pwhash_STRBYTES counts the closing zero, so a genuine stored string is always
    // shorter.
    if (secret.isEmpty() || text.isEmpty() || text.size() >= qsizetype(crypto_pwhash_STRBYTES) ||
        sodium_init() < 0)
        return false;
    return crypto_pwhash_str_verify(text.constData(), secret.constData(), quint64(secret.size())) == 0;
}

bool isBareDigest(const QString& stored)
{
    static const QRegularExpression md5(QStringLiteral("^[0-9A-Fa-f]{32}$"));
    return md5.match(stored.trimmed()).hasMatch();
}

} // namespace AccountPassword
