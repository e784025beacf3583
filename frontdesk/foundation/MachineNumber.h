#pragma once

// This till's machine number (sn.ini [Setings] htcode) as the tables' lock and the network edition's claim
// use it, and what a login does with it.

#include "Result.h"

#include <QString>

#include <optional>

// The machine number as stored in zzgl.Conflict ("001" is 1); nothing for an empty, non-numeric or zero
// number.
std::optional<int> MachineNoAsConflict(const QString& machineNo);

// "本机编号001已被其他前台使用，…": names the number and the setting that holds it.
QString MachineNumberTakenMessage(const QString& machineNo);

// Claims GstrMachineNo for the session of this thread's connection (the main one, at login), so that two
// tills with one number are never open at once: refused with MachineNumberTakenMessage() while another
// session holds it. The server frees the claim when the session ends. Only on PostgreSQL, and only for a
// number that is one; nothing to claim otherwise.
Result ClaimMachineNumber();

// After the main connection was opened again: the old session's claims ended with it, so the number and the
// tables this till still holds (zzgl.Conflict carries its number) are claimed again for the new session.
// Refused like ClaimMachineNumber() when another till took the number meanwhile.
Result RestoreSessionClaims();

// At login, network edition only, once the number is claimed: the tables whose lock (zzgl.Conflict) still
// carries this machine's number were left by an earlier run of this till that ended without releasing them
// (it holds none at that moment); they become free.
Result ReleaseOwnDeskLocks();
