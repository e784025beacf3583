// The money forms' openers until those forms are part of the build: they tell the cashier the function is not
// open yet.

#include "MemberForms.h"

#include "FunctionNotOpen.h"

void ShowCardIssue() { ShowFunctionNotOpen(); }
void ShowCardTopUp() { ShowFunctionNotOpen(); }
void ShowPointsReturn() { ShowFunctionNotOpen(); }
void ShowCardRefund() { ShowFunctionNotOpen(); }
