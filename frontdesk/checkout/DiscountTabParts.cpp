/*
 * Turns the text of holder labels into rates and money and back, and runs two modal authorisation
 * prompts whose answers are read from globals after ShowModal returns.
 */
#include "DiscountTabParts.h"

#include "GlobalVal.h"
#include "wnForDiscout.h"
#include "wnfree.h"

#include <QLabel>

double HolderRate(const QLabel* holder, double fallback)
{
    bool ok = false;
    const double value = holder->text().trimmed().toDouble(&ok);
    return ok ? value : fallback;
}

Currency HolderMoney(const QLabel* holder)
{
    return Currency::parse(holder->text().trimmed()).value_or(Currency());
}

QString HolderRateText(double rate)
{
    return QString::number(rate, 'g', 15);
}

bool AuthoriseForcedDiscount()
{
    if (!frmForDiscout)
        return false;
    frmForDiscout->ShowModal();
    return GintForcedDiscountAuthorised == 1;
}

bool AuthoriseFreeOrder()
{
    // Cleared first, so an approval left by an earlier prompt cannot count for this one.
    GboolAdminAuthorised = false;
    if (!frmfree)
        return false;
    frmfree->ShowModal();
    return GboolAdminAuthorised;
}
