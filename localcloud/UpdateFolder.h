#pragma once

// The cloud's update folder as the stand-in serves it: the files of a folder under /uploadfiles/, and their
// detached Ed25519 signatures (base64 text) as X.sig, made on the fly with the signing key given to the
// stand-in. The update list QuennelUpData.ini is signed over its bytes, also when it is empty, so the list
// the front desk reads is the one served. Any other file is signed for its entry in the list of its folder
// (or the nearest folder above): that entry's path and stamp with its bytes (UpdateFileSignedMessage); a file
// no entry of the list points at gets no signature. A X.sig lying in the folder is served as it is. Files can
// be marked to be cut short (half the bytes under the full Content-Length), as a dropped connection would
// leave them.

#include "Result.h"
#include "UpdateList.h"

#include <QByteArray>
#include <QSet>
#include <QString>

class UpdateFolder
{
public:
    // secretKey: the 64 bytes of an Ed25519 secret key, or empty (then no signature is served).
    UpdateFolder(QString dir, QByteArray secretKey);

    struct Reply
    {
        int status = 200;
        QByteArray body;
        qint64 declaredLength = -1; // more than body.size(): the connection is closed after body
    };
    // The reply for the path below /uploadfiles/ (already percent-decoded). Paths that are absolute, hold
    // "..",
    // "." or backslashes, or lead out of the folder are refused.
    Reply serve(const QString& relativePath) const;

    void setTruncated(const QString& relativePath, bool truncated);
    void resetTruncated() { m_truncated.clear(); }
    const QString& dir() const { return m_dir; }

    // A secret key file holds the base64 of the 64-byte secret key.
    static ResultOf<QByteArray> loadSigningKey(const QString& file);
    // Writes a new secret key (owner-only) and returns the public key in base64.
    static ResultOf<QString> makeSigningKey(const QString& file);
    // The base64 text of the detached signature of data.
    static QByteArray sign(const QByteArray& data, const QByteArray& secretKey);

private:
    // The one entry of the list that points at the file; a failure names why there is none.
    ResultOf<UpdateEntry> listedEntry(const QString& relativePath) const;

    QString m_dir;
    QByteArray m_secretKey;
    QSet<QString> m_truncated;
};
