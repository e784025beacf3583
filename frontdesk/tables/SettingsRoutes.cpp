/*
 * Opens the settings, shift and lock dialogs modally and the printer reminder without blocking,
 * each only if its form exists.
 */
#include "SettingsRoutes.h"

#include "GlobalVal.h"
#include "PrintConsumer.h"
#include "skyjbfrm.h"
#include "spfrm.h"
#include "untPrinterRemind.h"
#include "untSet.h"

void ShowSettingsHub()
{
    if (frmSet)
        frmSet->ShowModal();
}

void ShowShiftHandOver()
{
    // Cleared first, so that a hand-over confirmed earlier is not taken for this one.
    GboolShiftHandedOver = false;
    if (skyjbfom)
        skyjbfom->ShowModal();
}

void ShowScreenLock()
{
    if (spfom)
        spfom->ShowModal();
}

void ShowPrinterRemind()
{
    if (GboolPrinterRemind && !GOfflinePrinterList.isEmpty() && frmPrinterRemind &&
        !frmPrinterRemind->isVisible())
        frmPrinterRemind->show();
}
