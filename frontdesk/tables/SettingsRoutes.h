#pragma once

// What the main window's "设  置", "交  班" and "锁  屏" open, after the buttons' own checks.

// The settings hub, modally.
void ShowSettingsHub();
// The shift hand-over, modally; GboolShiftHandedOver tells whether it was confirmed (the main window then gives
// way to a new login).
void ShowShiftHandOver();
// The screen lock, modally, until the cashier's password is typed again.
void ShowScreenLock();
// The printer reminder, without waiting, when reminders are on, some printer failed to open and the reminder
// is not on screen already (the body of the main window's printer-reminder timer).
void ShowPrinterRemind();
