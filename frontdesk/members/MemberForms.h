#pragma once

// The member forms as their openers call them (the member menu, the main window, the settings hub): each shows
// its long-lived form modally.

// The card issue, top-up, points return and refund forms (their own units define these).
void ShowCardIssue();
void ShowCardTopUp();
void ShowPointsReturn();
void ShowCardRefund();

// The member menu "会员管理", the look-up, the cancel, loss report, loss undo and replacement forms.
void ShowMemberMenu();
void ShowMemberLookup();
void ShowCardCancel();
void ShowCardLoss();
void ShowCardLossUndo();
void ShowCardReplace();
