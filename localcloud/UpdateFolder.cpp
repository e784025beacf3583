/*
 * Answers requests for files below one folder and signs them on demand. serve first checks the
 * path as text, then sends a file that exists, or, for a name ending in .sig, reads the file it
 * belongs to and signs it; anything else is a 404. For files other than a list, listedEntry
 * supplies the key and stamp that go into the signed message. Signatures are made anew from the
 * files on disk, so an edited list counts from the next request. The key comes from a file that
 * makeSigningKey writes and loadSigningKey reads.
 */
#include "UpdateFolder.h"

#include "IniFile.h"
#include "UpdateList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <sodium.h>

namespace {

const QString SigSuffix = QStringLiteral(".sig");
const QString ListName = QStringLiteral("QuennelUpData.ini");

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

// Paths are compared exactly as serve receives them, so a file and its .sig are marked separately.
void UpdateFolder::setTruncated(const QString& relativePath, bool truncated)
{
    if (truncated)
        m_truncated.insert(relativePath);
    else
        m_truncated.remove(relativePath);
}

UpdateFolder::Reply UpdateFolder::serve(const QString& relativePath) const
{
    // QDir::filePath returns an absolute path unchanged, so on Windows a drive prefix would bypass
    // m_dir.
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:"));
    const QStringList parts = relativePath.split(u'/');
    // The empty part also catches doubled and trailing slashes: "a//b" splits into "a", "" and
    // "b".
    if (relativePath.isEmpty() || relativePath.startsWith(u'/') || relativePath.contains(u'\\') ||
        relativePath.contains(drive) || parts.contains(QStringLiteral("..")) ||
        parts.contains(QStringLiteral(".")) || parts.contains(QString()))
        return {400, QByteArrayLiteral("bad path\n"), -1};

    const QString path = QDir(m_dir).filePath(relativePath);
    // A link inside the folder must not lead out of it.
    const QString root = QFileInfo(m_dir).canonicalFilePath() + u'/';
    // canonicalFilePath resolves links and is empty for a missing file, which then counts as
    // outside. The slash ending root keeps a sibling out: /srv/up/ is no prefix of /srv/upold/x.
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
        // The signed file needs the link test as well, because the test above covers only a path
        // that exists itself.
        if (!QFileInfo(signedPath).isFile() || !inside(signedPath))
            return notFound(QStringLiteral("没有文件 %1").arg(relativePath));
        if (m_secretKey.isEmpty())
            return notFound(QStringLiteral("本地云没有签名密钥（--signing-key）"));
        auto bytes = readFile(signedPath);
        if (!bytes)
            return {500, bytes.message().toUtf8(), -1};
        const QString signedRelative = relativePath.chopped(SigSuffix.size());
        // Only the file name is compared, so a list in a subfolder is signed over its plain bytes
        // too.
        if (QFileInfo(signedPath).fileName() == ListName) {
            body = sign(bytes.value(), m_secretKey);
        } else {
            auto entry = listedEntry(signedRelative);
            if (!entry)
                return notFound(entry.message());
            body = sign(UpdateFileSignedMessage(entry.value().key, entry.value().remoteStamp, bytes.value()),
                        m_secretKey);
        }
    } else {
        return notFound(QStringLiteral("没有文件 %1").arg(relativePath));
    }
    // Applies to signatures as well. A body of 7 bytes is sent as 3 with a declared length of 7.
    if (m_truncated.contains(relativePath))
        return {200, body.left(body.size() / 2), body.size()};
    return {200, body, -1};
}

ResultOf<UpdateEntry> UpdateFolder::listedEntry(const QString& relativePath) const
{
    // The list of the folder the file lies in, or of the nearest folder above it.
    QString listPath;
    // For a/b/x.zip this tries a/b, then a, then the top folder ".". The path must be relative, as
    // serve ensures: an absolute one would stay at "/" and the loop would not end.
    for (QString folder = QFileInfo(relativePath).path();; folder = QFileInfo(folder).path()) {
        const QString candidate = QDir(m_dir).filePath(folder == u"." ? ListName : folder + u'/' + ListName);
        if (QFileInfo(candidate).isFile()) {
            listPath = candidate;
            // The nearest list decides alone; if it does not name the file, the lists above it are
            // not asked.
            break;
        }
        if (folder == u".")
            break;
    }
    if (listPath.isEmpty())
        return ResultOf<UpdateEntry>::failure(QStringLiteral("没有列出 %1 的更新列表").arg(relativePath));

    // The entries as the front desk takes them: the last release naming a path wins.
    const QString served = QStringLiteral("/uploadfiles/") + relativePath;
    QList<UpdateEntry> naming;
    for (const UpdateEntry& entry :
         MergeReleases(IniFile(listPath), QStringLiteral("000000000000")).entries) {
        // Host and leading folders of the address are ignored. For a/x.zip, a path
        // /cloud/uploadfiles/a/x.zip matches, but /uploadfiles/b/a/x.zip does not.
        if (QUrl(entry.address).path(QUrl::FullyDecoded).endsWith(served))
            naming.append(entry);
    }
    if (naming.isEmpty())
        return ResultOf<UpdateEntry>::failure(QStringLiteral("更新列表没有列出 %1").arg(relativePath));
    // A signature covers one key and stamp, so it could not fit two differing entries.
    if (naming.size() > 1)
        return ResultOf<UpdateEntry>::failure(
            QStringLiteral("更新列表中有多个条目指向 %1，不予签名").arg(relativePath));
    return naming.front();
}

ResultOf<QByteArray> UpdateFolder::loadSigningKey(const QString& file)
{
    auto text = readFile(file);
    if (!text)
        return text;
    // Trimming removes the newline makeSigningKey appends, which strict decoding would reject.
    const auto decoded =
        QByteArray::fromBase64Encoding(text.value().trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_SECRETKEYBYTES)
        return ResultOf<QByteArray>::failure(QStringLiteral("签名密钥文件格式不正确：%1").arg(file));
    return decoded.decoded;
}

ResultOf<QString> UpdateFolder::makeSigningKey(const QString& file)
{
    // sodium_init returns 1 when already initialised, so only a negative value is a failure.
    if (sodium_init() < 0)
        return ResultOf<QString>::failure(QStringLiteral("libsodium 无法初始化"));
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(reinterpret_cast<unsigned char*>(pk.data()),
                        reinterpret_cast<unsigned char*>(sk.data()));
    // QSaveFile replaces an existing key file only on commit, so a failed step leaves the old one
    // in place. The permissions are narrowed before the key is written.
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
    // libsodium reads the key through a bare pointer, so its length must be checked here. An empty
    // result means that nothing was signed; a signature is 64 bytes, or 88 characters of base64.
    if (sodium_init() < 0 || secretKey.size() != crypto_sign_SECRETKEYBYTES)
        return {};
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(data.constData()),
                         static_cast<unsigned long long>(data.size()),
                         reinterpret_cast<const unsigned char*>(secretKey.constData()));
    return sig.toBase64();
}
