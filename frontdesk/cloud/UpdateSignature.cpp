/*
 * Checks detached signatures of downloaded update material. The check for the list and the one for
 * a single file both end in verify, which goes through key, signature, content and the
 * cryptographic check in turn and returns at the first step that fails, with a text naming it. A
 * null entry means the bytes alone were signed; otherwise the entry's path and stamp join them.
 * The start-up variant adds the deletion of the file and its signature.
 */
#include "UpdateSignature.h"

#include "IniFile.h"

#include <QByteArray>
#include <QFile>

#include <sodium.h>

namespace {

// Strict base64 of exactly the expected length: anything else is a bad value, not a shorter key.
ResultOf<QByteArray> decodeExact(const QByteArray& text, qsizetype bytes, const QString& what)
{
    const auto decoded =
        QByteArray::fromBase64Encoding(text.trimmed(), QByteArray::AbortOnBase64DecodingErrors);
    // The abort option turns a stray character into an error instead of skipping it, and the size
    // test refuses well-formed text of another length: 32 bytes take 44 base64 characters, 64
    // bytes take 88.
    if (!decoded || decoded.decoded.size() != bytes)
        return ResultOf<QByteArray>::failure(QStringLiteral("%1格式不正确").arg(what));
    return decoded.decoded;
}

// entry: the list entry a file was downloaded for; none for the list itself, whose bytes are signed as they
// are.
Result verify(const QString& file, const QString& signatureFile, const UpdateEntry* entry,
              const QString& publicKeyBase64)
{
    if (publicKeyBase64.trimmed().isEmpty())
        return Result::failure(QStringLiteral("未设置更新文件的公钥，不接受任何更新文件"));
    // sodium_init returns 0 the first time and 1 when it was already done, so only a negative
    // value is a failure.
    if (sodium_init() < 0)
        return Result::failure(QStringLiteral("签名校验库无法初始化"));
    auto key = decodeExact(publicKeyBase64.toLatin1(), UpdateSignature::PublicKeyBytes,
                           QStringLiteral("更新文件的公钥"));
    if (!key)
        return key.result();

    QFile sigFile(signatureFile);
    if (!sigFile.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("缺少签名文件：%1").arg(signatureFile));
    // A signature file is a short line; a large one is not a signature.
    auto signature =
        decodeExact(sigFile.read(1024), UpdateSignature::SignatureBytes, QStringLiteral("签名文件"));
    if (!signature)
        return Result::failure(signature.message() + QStringLiteral("：") + signatureFile);

    QFile data(file);
    if (!data.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("无法读取文件：%1").arg(file));
    // Update files are programs and templates: small enough to verify in memory.
    QByteArray bytes = data.readAll();
    // readAll returns what it got even when reading broke off; only the error state tells that
    // from a complete read.
    if (data.error() != QFileDevice::NoError)
        return Result::failure(QStringLiteral("无法读取文件：%1").arg(file));
    if (entry)
        bytes = UpdateFileSignedMessage(entry->key, entry->remoteStamp, bytes);

    // Both pointers look into the arrays held by signature and key, which must outlive the call.
    // libsodium takes no lengths for them and relies on the 64 and 32 bytes that decodeExact has
    // checked.
    const auto* sig = reinterpret_cast<const unsigned char*>(signature.value().constData());
    const auto* pk = reinterpret_cast<const unsigned char*>(key.value().constData());
    if (crypto_sign_verify_detached(sig, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                    static_cast<unsigned long long>(bytes.size()), pk) != 0)
        return Result::failure(entry ? QStringLiteral("文件签名无效，不是来自软件厂商的 %1（%2）：%3")
                                           .arg(entry->key, entry->remoteStamp, file)
                                     : QStringLiteral("文件签名无效，不是来自软件厂商：%1").arg(file));
    return Result::success();
}

} // namespace

QString UpdateSignature::signaturePath(const QString& file)
{
    return file + QStringLiteral(".sig");
}

QString UpdatePublicKeySetting(const IniFile& snIni)
{
    return snIni.readString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey")).trimmed();
}

Result VerifyUpdateList(const QString& file, const QString& signatureFile, const QString& publicKeyBase64)
{
    return verify(file, signatureFile, nullptr, publicKeyBase64);
}

Result VerifyUpdateFile(const QString& file, const QString& signatureFile, const UpdateEntry& entry,
                        const QString& publicKeyBase64)
{
    return verify(file, signatureFile, &entry, publicKeyBase64);
}

Result VerifyOrDiscardUpdateFile(const QString& file, const UpdateEntry& entry,
                                 const QString& publicKeyBase64)
{
    const QString sig = UpdateSignature::signaturePath(file);
    Result checked = VerifyUpdateFile(file, sig, entry, publicKeyBase64);
    // Every failure leads here, an unreadable file or a missing key as well as a bad signature.
    // The caller gets the reason of the check, not the outcome of the removal.
    if (!checked) {
        QFile::remove(file);
        QFile::remove(sig);
    }
    return checked;
}
