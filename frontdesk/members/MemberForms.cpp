#include "MemberForms.h"

#include "FunctionNotOpen.h"

void ShowCardIssue()
{
    ShowFunctionNotOpen();
}

void ShowCardTopUp()
{
    ShowFunctionNotOpen();
}

void ShowPointsReturn()
{
    ShowFunctionNotOpen();
}

void ShowCardRefund()
{
    ShowFunctionNotOpen();
}
