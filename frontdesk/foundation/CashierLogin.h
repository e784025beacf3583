#pragma once

// The database side of the cashier login: the cashier list, the preparation of the run when the login form is
// shown (water numbers, first-run flag, the workstation's devices), the password check, the shift that a login
// opens with the cashier's rights, and the record of a password change.

#include "Result.h"

#include <QList>
#include <QString>

#include <optional>

// One entry of the cashier list: "number|name", and the cashier's stored password digest.
struct CashierListEntry
{
    QString item;
    QString digest;
};

struct CashierIdentity
{
    QString no;
    QString name;
};

// Every cashier, ordered by number.
ResultOf<QList<CashierListEntry>> ReadCashierList();

// The stored digest is that of the initial password, so the cashier is reminded to change it.
bool IsInitialPasswordDigest(const QString& digest);
// The reminder texts of the form, with the initial password of the installation.
QString InitialPasswordReminder();    // "初始密码为570938 请尽快修改"
QString InitialPasswordChangeNote();  // "注：初始密码为570938"

// Number and name of a list entry; nothing when it has no "|".
std::optional<CashierIdentity> SplitCashierItem(const QString& item);
// The password (trimmed) against a stored digest, whose case does not matter.
bool CashierPasswordMatches(const QString& password, const QString& storedDigest);

// sn.ini [Setings] first is "1" (the default).
bool ReadFirstRunFlag();
// report/water.ini [WaterNo]: each table's highest settled water number (0 when it has none).
void RebuildWaterNumbers();
// Whether the bill lines hold any row; a failure to ask counts as none.
bool HasLocalSales();
// The workstation's devices from its gzz row into the process-wide values: this machine's row (number equal to
// the machine number) when there is one, else the first row that receives web orders, else the first row; the
// receipt printer's width from dyj. Nothing changes without a gzz row.
void LoadWorkstation();

// "收款员001（张丽）已不存在，": the start of the refusals for a cashier whose sky row has gone.
QString CashierGoneMessage(const CashierIdentity& cashier);

// Opens the shift of the cashier who logged in and loads the cashier's rights and identity into the process-wide
// values; refused when the cashier's sky row has gone. On a failure nothing is written and no value changes.
Result OpenCashierShift(const CashierIdentity& cashier, const QString& password);

// The login at this till once the password has been accepted, in order: claims the machine number for this
// till's session (network edition; refused while another till runs with the same number), frees the tables an
// earlier run of this till left locked, and opens the cashier's shift. A refusal leaves the shift unopened.
Result LogInCashier(const CashierIdentity& cashier, const QString& password);

// Records a password change the cloud has accepted and stores the new digest for the cashier at once; refused,
// with nothing written, when the cashier's sky row has gone.
Result RecordCashierPasswordChange(const CashierIdentity& cashier, const QString& oldDigest,
                                   const QString& newDigest);
