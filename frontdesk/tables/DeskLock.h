#pragma once

// The table lock of the network edition: zzgl.Conflict holds the number of the machine that has the table
// open, 0 when none. Taking it is one conditional statement, so two tills can never both hold a table.

#include "LstvData.h"
#include "Result.h"

#include <QString>

#include <optional>

// "此桌帐正在被其他前台操作,现在不能操作!"
QString DeskHeldMessage();

// The machine number as stored in Conflict ("001" is 1); nothing for an empty, non-numeric or zero number.
std::optional<int> MachineNoAsConflict(const QString& machineNo);

// Sets Conflict of the table's row to machine where it is 0 or already machine. Gives true when this machine
// now holds the table, false when another one does; a failure for a database error or a table without a row.
ResultOf<bool> TryLockDesk(const QString& serialNumber, int machine);
// Clears Conflict where machine (or nobody) holds it; true when the row now reads 0.
ResultOf<bool> TryUnlockDesk(const QString& serialNumber, int machine);

// Network edition only, and only for a given record: takes the lock for GstrMachineNo. The record's
// intConflict follows the database: it changes only when the row did. Refused with DeskHeldMessage() when
// another till holds the table, and before anything is written when the machine number is not a number.
Result LockDesk(PLstvData data);
// Network edition only: releases this machine's lock; another till's lock stays.
Result UnlockDesk(PLstvData data);
// The row's Conflict in both editions; 0 without a record or without a row.
ResultOf<int> GetDeskConflict(PLstvData data);

// The held test of the table operations: a lock value above 0 that is not the own machine number
// (GSystenInfo.strgcode).
bool DeskHeldByOther(int conflict);
