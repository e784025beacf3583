#include "SettingsRoutes.h"

#include "GlobalVal.h"
#include "PrintConsumer.h"
#include "mainfrm.h"
#include "skyjbfrm.h"
#include "spfrm.h"
#include "untLogin.h"
#include "untPrinterRemind.h"
#include "untSet.h"

#include <memory>

void ShowSettingsHub()
{
    if (frmSet)
        frmSet->ShowModal();
}

void ShowShiftHandOver(QWidget* window)
{
    if (!skyjbfom)
        return;
    GboolShiftHandedOver = false;
    skyjbfom->ShowModal();
    if (!GboolShiftHandedOver)
        return;
    QWidget* caller = window ? window : frmmain;
    if (caller)
        caller->hide();
    {
        TfrmLogin* login = nullptr;
        std::unique_ptr<TfrmLogin> owner(CreateForm(login));
        login->ShowModal();
    }
    if (caller)
        caller->show();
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
