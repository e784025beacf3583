#pragma once

// The authenticity check of the update list and the files it names: each is accepted only with a valid
// detached Ed25519 signature by the maker's key. The signature lies beside the file as "<file>.sig", the 64
// signature bytes in base64 text. The list's signature covers its bytes; a file's covers the path and stamp
// of its list entry with its bytes (UpdateFileSignedMessage), so a genuinely signed file taken for another
// entry or another release fails. Only the public key is known here; signing happens on the serving side.

#include "Result.h"
#include "UpdateList.h"

#include <QString>

class IniFile;

namespace UpdateSignature {
constexpr int PublicKeyBytes = 32;
constexpr int SignatureBytes = 64;
QString signaturePath(const QString& file); // file + ".sig"
} // namespace UpdateSignature

// sn.ini [Install] UpdatePublicKey: the maker's public key in base64; empty means no update is accepted.
QString UpdatePublicKeySetting(const IniFile& snIni);

// Success only when signatureFile holds a valid signature of the whole of the list file by publicKeyBase64.
// A failure names the reason (no key configured, unreadable file or signature, bad signature); it never
// holds key bytes.
Result VerifyUpdateList(const QString& file, const QString& signatureFile, const QString& publicKeyBase64);

// The same for a file downloaded for entry: the signature must cover the entry's path and stamp with the
// file's bytes.
Result VerifyUpdateFile(const QString& file, const QString& signatureFile, const UpdateEntry& entry,
                        const QString& publicKeyBase64);

// The check of the start-up: a file that fails it is deleted together with its signature, so that it is
// handled as one not yet downloaded and queued again.
Result VerifyOrDiscardUpdateFile(const QString& file, const UpdateEntry& entry,
                                 const QString& publicKeyBase64);
