#include "UpdateSignature.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

struct KeyPair
{
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    KeyPair()
    {
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    QByteArray sign(const QByteArray& data) const
    {
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig.toBase64();
    }
};

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QByteArray Payload = QByteArrayLiteral("[Report]\r\nname=fkd80\r\n");

struct Case
{
    const char* name;
    QByteArray fileBytes;     // what lies on disk
    bool useOtherSigner;      // the signature is made with another key
    QByteArray signatureText; // when set, the .sig holds this instead
    bool writeSignature;
    int keyKind; // 0: the signer's key, 1: none configured, 2: malformed
    bool accepted;
    const char* messagePart;
};

TEST(UpdateSignatureTest, OnlyAValidSignatureByTheMakerIsAccepted)
{
    const KeyPair maker;
    const KeyPair other;
    const Case cases[] = {
        {"valid", Payload, false, {}, true, 0, true, ""},
        {"bytes changed after signing", Payload + "x", false, {}, true, 0, false, "签名无效"},
        {"signed by another key", Payload, true, {}, true, 0, false, "签名无效"},
        {"no key configured", Payload, false, {}, true, 1, false, "未设置更新文件的公钥"},
        {"malformed key", Payload, false, {}, true, 2, false, "公钥格式不正确"},
        {"no signature file", Payload, false, {}, false, 0, false, "缺少签名文件"},
        {"signature not base64", Payload, false, QByteArrayLiteral("***"), true, 0, false,
         "签名文件格式不正确"},
        {"signature too short", Payload, false, QByteArrayLiteral("AAAA"), true, 0, false,
         "签名文件格式不正确"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fkd80.fr3"));
        writeFile(file, c.fileBytes);
        if (c.writeSignature)
            writeFile(UpdateSignature::signaturePath(file),
                      !c.signatureText.isEmpty() ? c.signatureText
                                                 : (c.useOtherSigner ? other : maker).sign(Payload));
        const QString key = c.keyKind == 0   ? maker.publicBase64()
                            : c.keyKind == 1 ? QString()
                                             : QStringLiteral("bm90IGEga2V5");
        const Result result = VerifyUpdateFile(file, UpdateSignature::signaturePath(file), key);
        EXPECT_EQ(result.ok(), c.accepted) << result.message().toStdString();
        EXPECT_TRUE(result.message().contains(QString::fromUtf8(c.messagePart)))
            << result.message().toStdString();
        EXPECT_FALSE(result.message().contains(maker.publicBase64()));
    }
}

TEST(UpdateSignatureTest, AFileThatFailsIsDeletedWithItsSignature)
{
    const KeyPair maker;
    QTemporaryDir dir;
    const QString good = dir.filePath(QStringLiteral("good.fr3"));
    const QString bad = dir.filePath(QStringLiteral("bad.fr3"));
    writeFile(good, Payload);
    writeFile(UpdateSignature::signaturePath(good), maker.sign(Payload));
    writeFile(bad, Payload + "tampered");
    writeFile(UpdateSignature::signaturePath(bad), maker.sign(Payload));

    EXPECT_TRUE(VerifyOrDiscardUpdateFile(good, maker.publicBase64()).ok());
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_FALSE(VerifyOrDiscardUpdateFile(bad, maker.publicBase64()).ok());
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_FALSE(QFile::exists(UpdateSignature::signaturePath(bad)));
}

TEST(UpdateSignatureTest, ThePublicKeyIsAnInstallationSetting)
{
    QTemporaryDir dir;
    IniFile sn(dir.filePath(QStringLiteral("sn.ini")));
    EXPECT_TRUE(UpdatePublicKeySetting(sn).isEmpty());
    ASSERT_TRUE(sn.writeString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"),
                               QStringLiteral(" QUJD ")));
    EXPECT_EQ(UpdatePublicKeySetting(sn), QStringLiteral("QUJD"));
}

} // namespace
