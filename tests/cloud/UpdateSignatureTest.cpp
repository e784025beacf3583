/*
 * Checks, with freshly made libsodium key pairs and files in temporary directories, that an update
 * file or update list is accepted only with a valid detached signature. A key pair signs either
 * raw bytes, as for the list, or a message built from an entry's path, stamp and file bytes, as
 * for a single file. The base64 signature is written beside the signed file, and the verifier is
 * then run on both with a base64 public key. The remaining tests cover deletion of a rejected file
 * and reading the public key from the settings.
 */
#include "UpdateSignature.h"

#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sodium.h>

namespace {

// Signing side of the tests. Each instance generates its own random pair, so two instances stand
// for two unrelated signers.
struct KeyPair
{
    // Both buffers must have their full size before the constructor body runs, because libsodium
    // writes the keys through raw pointers and does not check lengths.
    QByteArray publicKey = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray secretKey = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    KeyPair()
    {
        // sodium_init returns 0 the first time, 1 when already initialised and -1 on failure, so
        // later key pairs in the same process pass too. An ASSERT macro would not compile here, as
        // it returns a value from a constructor.
        EXPECT_GE(sodium_init(), 0);
        crypto_sign_keypair(reinterpret_cast<unsigned char*>(publicKey.data()),
                            reinterpret_cast<unsigned char*>(secretKey.data()));
    }
    QString publicBase64() const { return QString::fromLatin1(publicKey.toBase64()); }
    QByteArray sign(const QByteArray& data) const
    {
        // A detached signature has a fixed length, so the length output can be null. Its 64 bytes
        // become 88 base64 characters.
        QByteArray sig(crypto_sign_BYTES, '\0');
        crypto_sign_detached(reinterpret_cast<unsigned char*>(sig.data()), nullptr,
                             reinterpret_cast<const unsigned char*>(data.constData()),
                             static_cast<unsigned long long>(data.size()),
                             reinterpret_cast<const unsigned char*>(secretKey.constData()));
        return sig.toBase64();
    }
    // A file's signature as the maker makes it, for one list entry.
    QByteArray signFor(const QString& key, const QString& stamp, const QByteArray& data) const
    {
        return sign(UpdateFileSignedMessage(key, stamp, data));
    }
};

// Replaces earlier content, since WriteOnly truncates. The QFile destructor closes and flushes, so
// the bytes are on disk when the function returns. A failed open ends only this helper, and the
// calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

const QByteArray Payload = QByteArrayLiteral("[Report]\r\nname=fkd80\r\n");
// The entry passed to every file verification. Its key and remoteStamp also go into the signed
// message, so changing either here changes what a matching signature covers.
const UpdateEntry Entry{QStringLiteral("report/fkd80.fr3"), QStringLiteral("201601011200"),
                        QStringLiteral("http://h/report/fkd80.fr3"), QStringLiteral("0")};

// What lies beside the file as its signature.
enum class Sig
{
    ForTheEntry,
    Backslashes,  // for the entry, its path spelled as the list may spell it
    OtherPath,    // another entry's genuine signature
    OlderRelease, // the same path, an older stamp
    BytesAlone,   // the way the list is signed
    OtherKey,     // for the entry, by another key
    None,
    NotBase64,
    TooShort,
};

// One row of the table. Each rejected row departs from the "valid" row in one respect: the bytes,
// the signature or the key.
struct Case
{
    const char* name;
    QByteArray fileBytes; // what lies on disk
    Sig sig;
    int keyKind; // 0: the signer's key, 1: none configured, 2: malformed
    bool accepted;
    const char* messagePart;
};

TEST(UpdateSignatureTest, OnlyAValidSignatureByTheMakerIsAccepted)
{
    const KeyPair maker;
    const KeyPair other;
    const Case cases[] = {
        {"valid", Payload, Sig::ForTheEntry, 0, true, ""},
        {"path spelled with backslashes", Payload, Sig::Backslashes, 0, true, ""},
        {"bytes changed after signing", Payload + "x", Sig::ForTheEntry, 0, false, "签名无效"},
        {"signed for another path", Payload, Sig::OtherPath, 0, false, "签名无效"},
        {"signed for an older release", Payload, Sig::OlderRelease, 0, false, "签名无效"},
        {"signed over the bytes alone", Payload, Sig::BytesAlone, 0, false, "签名无效"},
        {"signed by another key", Payload, Sig::OtherKey, 0, false, "签名无效"},
        {"no key configured", Payload, Sig::ForTheEntry, 1, false, "未设置更新文件的公钥"},
        {"malformed key", Payload, Sig::ForTheEntry, 2, false, "公钥格式不正确"},
        {"no signature file", Payload, Sig::None, 0, false, "缺少签名文件"},
        {"signature not base64", Payload, Sig::NotBase64, 0, false, "签名文件格式不正确"},
        {"signature too short", Payload, Sig::TooShort, 0, false, "签名文件格式不正确"},
    };
    auto signature = [&](Sig sig) {
        switch (sig) {
        // The leading blank and the backslash must both be normalised away when the message is
        // built, or this signature would not match the entry's key.
        case Sig::Backslashes:
            return maker.signFor(QStringLiteral(" report\\fkd80.fr3"), Entry.remoteStamp, Payload);
        case Sig::OtherPath:
            return maker.signFor(QStringLiteral("report/cf80.fr3"), Entry.remoteStamp, Payload);
        case Sig::OlderRelease:
            return maker.signFor(Entry.key, QStringLiteral("201501011200"), Payload);
        case Sig::BytesAlone:
            return maker.sign(Payload);
        case Sig::OtherKey:
            return other.signFor(Entry.key, Entry.remoteStamp, Payload);
        case Sig::NotBase64:
            return QByteArrayLiteral("***");
        // Valid base64, but four characters decode to 3 bytes where a signature needs 64.
        case Sig::TooShort:
            return QByteArrayLiteral("AAAA");
        // Both leave the switch for the shared return below. For None the result is never used,
        // because the loop writes no signature file.
        case Sig::ForTheEntry:
        case Sig::None:
            break;
        }
        return maker.signFor(Entry.key, Entry.remoteStamp, Payload);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new directory for each row keeps an earlier row's signature from being found in the
        // "no signature file" case.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("fkd80.fr3"));
        writeFile(file, c.fileBytes);
        if (c.sig != Sig::None)
            writeFile(UpdateSignature::signaturePath(file), signature(c.sig));
        // The malformed key is 12 base64 characters, at most 9 bytes, while a public key takes 32.
        const QString key = c.keyKind == 0   ? maker.publicBase64()
                            : c.keyKind == 1 ? QString()
                                             : QStringLiteral("bm90IGEga2V5");
        const Result result = VerifyUpdateFile(file, UpdateSignature::signaturePath(file), Entry, key);
        EXPECT_EQ(result.ok(), c.accepted) << result.message().toStdString();
        EXPECT_TRUE(result.message().contains(QString::fromUtf8(c.messagePart)))
            << result.message().toStdString();
        // A message must not reveal the configured key, whatever the outcome.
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
    writeFile(UpdateSignature::signaturePath(good), maker.signFor(Entry.key, Entry.remoteStamp, Payload));
    // The signature written next is genuine for Payload, so the appended bytes alone make this
    // file fail.
    writeFile(bad, Payload + "tampered");
    writeFile(UpdateSignature::signaturePath(bad), maker.signFor(Entry.key, Entry.remoteStamp, Payload));

    // The accepted file must survive the call, while the rejected one must disappear together with
    // its signature.
    EXPECT_TRUE(VerifyOrDiscardUpdateFile(good, Entry, maker.publicBase64()).ok());
    EXPECT_TRUE(QFile::exists(good));
    EXPECT_FALSE(VerifyOrDiscardUpdateFile(bad, Entry, maker.publicBase64()).ok());
    EXPECT_FALSE(QFile::exists(bad));
    EXPECT_FALSE(QFile::exists(UpdateSignature::signaturePath(bad)));
}

TEST(UpdateSignatureTest, TheListIsSignedOverItsBytesAndNoFilesSignatureServesForIt)
{
    const KeyPair maker;
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("QuennelUpData.ini"));
    const QString sig = UpdateSignature::signaturePath(list);
    writeFile(list, Payload);
    writeFile(sig, maker.sign(Payload));
    EXPECT_TRUE(VerifyUpdateList(list, sig, maker.publicBase64()).ok());
    // Overwrites the list's signature with one by the same key over the same bytes, but bound to a
    // path and stamp. It must fail, so a file's signature cannot be passed off as the list's.
    writeFile(sig, maker.signFor(Entry.key, Entry.remoteStamp, Payload));
    EXPECT_FALSE(VerifyUpdateList(list, sig, maker.publicBase64()).ok());
}

TEST(UpdateSignatureTest, ThePublicKeyIsAnInstallationSetting)
{
    QTemporaryDir dir;
    IniFile sn(dir.filePath(QStringLiteral("sn.ini")));
    // Read before anything is written, so a missing setting must come back as empty rather than as
    // an error.
    EXPECT_TRUE(UpdatePublicKeySetting(sn).isEmpty());
    ASSERT_TRUE(sn.writeString(QStringLiteral("Install"), QStringLiteral("UpdatePublicKey"),
                               QStringLiteral(" QUJD ")));
    // The blanks around the stored value must be gone, from whichever step of writing or reading
    // drops them.
    EXPECT_EQ(UpdatePublicKeySetting(sn), QStringLiteral("QUJD"));
}

} // namespace
