#include "UpdateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <sodium.h>

namespace {

const QString SigSuffix = QStringLiteral(".sig");

UpdateFolder::Reply notFound(const QString& text)
{
    return {404, (text + u'\n').toUtf8(), -1};
}

ResultOf<QByteArray> readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ResultOf<QByteArray>::failure(QStringLiteral("无法读取 %1").arg(path));
    return file.readAll();
}

} // namespace

UpdateFolder::UpdateFolder(QString dir, QByteArray secretKey)
    : m_dir(QDir::cleanPath(std::move(dir))), m_secretKey(std::move(secretKey))
{
}

void UpdateFolder::setTruncated(const QString& relativePath, bool truncated)
{
    if (truncated)
        m_truncated.insert(relativePath);
    else
        m_truncated.remove(relativePath);
}

UpdateFolder::Reply UpdateFolder::serve(const QString& relativePath) const
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QStringList parts = relativePath.split(u'/');
    if (relativePath.isEmpty() || relativePath.startsWith(u'/') || relativePath.contains(u'\\') ||
        relativePath.contains(drive) || parts.contains(QStringLiteral("..")) ||
        parts.contains(QStringLiteral(".")) || parts.contains(QString()))
        return {400, QByteArrayLiteral("bad path\n"), -1};

    const QString path = QDir(m_dir).filePath(relativePath);
    // A link inside the folder must not lead out of it.
    const QString root = QFileInfo(m_dir).canonicalFilePath() + u'/';
    auto inside = [&root](const QString& p) { return QFileInfo(p).canonicalFilePath().startsWith(root); };

    QByteArray body;
    if (QFileInfo(path).isFile()) {
        if (!inside(path))
            return {400, QByteArrayLiteral("bad path\n"), -1};
        auto bytes = readFile(path);
        if (!bytes)
            return {500, bytes.message().toUtf8(), -1};
        body = bytes.value();
    } else if (relativePath.endsWith(SigSuffix)) {
        const QString signedPath = path.chopped(SigSuffix.size());
        if (!QFileInfo(signedPath).isFile() || !inside(signedPath))
            return notFound(QStringLiteral("没有文件 %1").arg(relativePath));
        if (m_secretKey.isEmpty())
            return notFound(QStringLiteral("本地云没有签名密钥（--signing-key）"));
        auto bytes = readFile(signedPath);
        if (!bytes)
            return {500, bytes.message().toUtf8(), -1};
        body = sign(bytes.value(), m_secretKey);
    } else {
        return notFound(QStringLiteral("没有文件 %1").arg(relativePath));
    }
    if (m_truncated.contains(relativePath))
        return {200, body.left(body.size() / 2), body.size()};
    return {200, body, -1};
}

ResultOf<QByteArray> UpdateFolder::loadSigningKey(const QString& file)
{
    auto text = readFile(file);
    if (!text)
        return text;
    const auto decoded =
        QByteArray::fromBase64Encoding(text.value().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_SECRETKEYBYTES)
        return ResultOf<QByteArray>::failure(QStringLiteral("签名密钥文件格式不正确：%1").arg(file));
    return decoded.decoded;
}

ResultOf<QString> UpdateFolder::makeSigningKey(const QString& file)
{
    if (sodium_init() < 0)
        return ResultOf<QString>::failure(QStringLiteral("libsodium 无法初始化"));
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly) ||
        !out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) ||
        out.write(sk.toBase64() + '\n') < 0 || !out.commit()) {
        sodium_memzero(sk.data(), size_t(sk.size()));
        return ResultOf<QString>::failure(QStringLiteral("无法写入签名密钥文件：%1").arg(file));
    }
    sodium_memzero(sk.data(), size_t(sk.size()));
    return QString::fromLatin1(pk.toBase64());
}

QByteArray UpdateFolder::sign(const QByteArray& data, const QByteArray& secretKey)
{
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig.toBase64();
}
