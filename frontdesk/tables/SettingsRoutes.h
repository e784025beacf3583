#pragma once

// What the main window's "设  置", "交  班" and "锁  屏" open, after the buttons' own checks.

class QWidget;

// The settings hub, modally.
void ShowSettingsHub();
// The shift hand-over; once it is confirmed the window hides, a new login form is shown modally and the
// window comes back. Without a window given the main window is meant.
void ShowShiftHandOver(QWidget* window = nullptr);
// The screen lock, modally, until the cashier's password is typed again.
void ShowScreenLock();
// The printer reminder, without waiting, when reminders are on, some printer failed to open and the reminder
// is not on screen already (the body of the main window's printer-reminder timer).
void ShowPrinterRemind();
