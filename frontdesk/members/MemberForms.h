#pragma once

// The money forms of the member cards, each shown modally by the member menu and the settings menu: the card
// issue, the top-up, the points return and the refund. Each form lives for the run; these routines show it.

void ShowCardIssue();
void ShowCardTopUp();
void ShowPointsReturn();
void ShowCardRefund();
