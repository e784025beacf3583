/*
 * Opens the issue, top-up, points return or refund form modally, and does nothing while that
 * form's pointer is null.
 */
#include "MemberForms.h"

#include "qtbkfrm.h"
#include "qtczfrm.h"
#include "qtfhfrm.h"
#include "tkfrm.h"

void ShowCardIssue()
{
    if (qtbkfom)
        qtbkfom->ShowModal();
}

void ShowCardTopUp()
{
    if (qtczfom)
        qtczfom->ShowModal();
}

void ShowPointsReturn()
{
    if (qtfhfom)
        qtfhfom->ShowModal();
}

void ShowCardRefund()
{
    if (tkfom)
        tkfom->ShowModal();
}
