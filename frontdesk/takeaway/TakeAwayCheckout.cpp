/*
 * Decides whether the counter's sale may go on to the checkout. The first check that applies ends
 * the run, so one stop is reported at a time, and the clock query comes after the two checks that
 * need no database.
 */
#include "TakeAwayCheckout.h"

#include "Clock.h"
#include "untDataBase.h"

// With the clock at noon on the 10th, a line started at noon on the 11th counts, one from 11:59
// does not.
ResultOf<bool> ClockSetBack()
{
    // One row at most, found over the StartTime index; the comparison is on the stored text.
    TQuery ahead(QStringLiteral("select StartTime from xsmx where StartTime >= ? order by StartTime limit 1"),
                 {Clock::toText(Clock::now().addDays(1))});
    Result opened = ahead.open();
    if (!opened)
        return opened;
    return !ahead.isEmpty();
}

ResultOf<TCheckoutCheck> CheckTakeAwayCheckout(const TTakeAwayCheckoutInput& input)
{
    if (!input.HasLines)
        return TCheckoutCheck{TCheckoutStop::Empty, {}};
    if (input.IsAllowed == 0)
        return TCheckoutCheck{TCheckoutStop::NoRight, input.CashierNo + QStringLiteral(" - ") +
                                                          input.CashierName + CheckoutText::NoSettleRight};
    auto back = ClockSetBack();
    if (!back)
        return back.result();
    if (back.value())
        return TCheckoutCheck{TCheckoutStop::ClockSetBack, CheckoutText::ClockSetBack};
    // Only the setting 1 demands a table; a number of blanks counts as missing.
    if (input.DeskNo.trimmed().isEmpty() && input.TableNumberNeeded == 1)
        return TCheckoutCheck{TCheckoutStop::NoTable, CheckoutText::NoTable};
    return TCheckoutCheck{};
}

QString CheckoutDeskText(const QString& deskNo, const QString& deskName)
{
    return deskNo.isEmpty() ? QString() : deskNo + u'|' + deskName;
}
