#pragma once

// How the stand-in keeps an account's password. The front desk sends it as a digest (CloudPasswordDigest:
// upper-case hexadecimal MD5); the store keeps only an Argon2id string of that digest, with a salt of its
// own.

#include "Result.h"

#include <QString>

namespace AccountPassword {

// The stored form of the digest sent by the front desk (case does not matter).
ResultOf<QString> hash(const QString& digest);
// Whether the digest is the one whose stored form this is.
bool matches(const QString& stored, const QString& digest);
// A value an older stand-in kept: the bare digest itself.
bool isBareDigest(const QString& stored);

} // namespace AccountPassword
