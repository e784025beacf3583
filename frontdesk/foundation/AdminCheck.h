#pragma once

// The administrator authorisation: exactly one operator row with the login name, the digest of the password
// and the administrator level.

#include "Result.h"

#include <QString>

// The lower-case hexadecimal MD5 of the text's GBK bytes, as administrator passwords are stored.
QString AdminPasswordDigest(const QString& password);
// The upper-case form, as cashier passwords are stored.
QString CashierPasswordDigest(const QString& password);

// Trims both inputs; the failure carries the text the cashier is shown.
Result CheckAdministrator(const QString& loginName, const QString& password);
// The row test alone, for dialogs that ask for the login name in their own words: exactly one administrator row
// with the trimmed login name and the digest of the trimmed password, else "管理员登录名或口令错误！".
Result CheckAdministratorRow(const QString& loginName, const QString& password);
