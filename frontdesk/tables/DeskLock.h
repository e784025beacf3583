#pragma once

// The table lock of the network edition: zzgl.Conflict holds the number of the machine that has the table
// open, 0 when none; the board shows it. Taking it is one conditional statement, so two tills can never both
// hold a table. On PostgreSQL the holder also holds a session lock on the table beside the column, which the
// server frees when the holder's session ends: a number left by a till that died no longer holds the table.
// A till's login frees the numbers an earlier run of it left (ReleaseOwnDeskLocks).

#include "LstvData.h"
#include "MachineNumber.h"
#include "Result.h"

#include <QString>

#include <optional>

// "此桌帐正在被其他前台操作,现在不能操作!"
QString DeskHeldMessage();

// Sets Conflict of the table's row to machine where it is 0 or already machine (on PostgreSQL: or where its
// holder's session has ended). Gives true when this machine now holds the table, false when another one does;
// a failure for a database error or a table without a row.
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
// Whether the till whose number stands in the table's lock still lives: on PostgreSQL, whether another
// session holds the table's session lock; elsewhere nothing tells, so it does.
ResultOf<bool> DeskHolderLives(const QString& serialNumber);
