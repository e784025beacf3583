#pragma once

// The member forms as their openers call them (the member menu, the main window, the settings hub): each form
// lives for the run; these routines show it modally.

// The money forms: the card issue, the top-up, the points return and the refund.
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
