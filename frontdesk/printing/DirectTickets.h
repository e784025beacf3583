#pragma once

// The tickets the print service prints at once on the workstation's bill printer, without a print task: the
// delivery ticket of an order sent out with a courier and the member-card tickets of a new card, a top-up and
// a refund. The data each template receives is built by a function of its own, so tests read it unprinted.

#include "GlobalVal.h"
#include "ReportData.h"
#include "ReportRenderer.h"
#include "Result.h"

#include <QList>
#include <QString>

// The card-log keys of edzj: whole numbers separated by commas, blanks around each allowed. Anything else is
// refused, so no text of the edit ever reaches a statement.
ResultOf<QList<qint64>> CardLogKeys(const QString& text);

// frxDBhyczjl: the czjl rows of the keys, in zj order; frxDBtw: the receipt header and footer.
ResultOf<ReportData> CardTicketData(const QList<qint64>& keys);

// "办卡" bk.fr3, "充值" cz.fr3, "退款" tk.fr3.
enum class CardTicketKind
{
    Issue,
    TopUp,
    Refund
};

struct CardTicketRequest
{
    CardTicketKind kind = CardTicketKind::Issue;
    QString keys{}; // edzj
    QString printer = GstrAccountPrinter;
};

// Prints the card ticket of the rows at once on the printer. Nothing is printed when the printer is not
// installed, the keys are no list of whole numbers, no row has those keys or the template cannot be used;
// the failure says which.
Result PrintCardTicket(const CardTicketRequest& request);

// frxDBmx (also frxDBmx2): the order's lines of this machine, only those sent to the kitchen while kitchen
// printing is on (without it no line is ever marked sent); frxDBfkd (frxDBfkd2): its settled payments;
// frxDBsc: its first delivery record (an online order has two, the first carrying its payment state);
// frxDBtw: the receipt header and footer.
ResultOf<ReportData> DeliveryTicketData(const QString& oddNumbers, const QString& machineNo,
                                        bool kitchenPrinting = GintIsKitchenPrint == 1);

struct DeliveryTicketRequest
{
    QString oddNumbers{}; // eddh
    QString printer = GstrAccountPrinter;
    QString printOrPreview = GstrPrintOrPreview; // "dy" print, "yl" preview
    QString machineNo = GstrMachineNo;
};

struct DeliveryTicket
{
    enum class Outcome
    {
        Printed,
        Preview,   // page is to be shown in the preview window
        NotPrinted // the printer is not installed, or neither printing nor a preview was asked for
    };
    Outcome outcome = Outcome::NotPrinted;
    LaidOutPage page{};
    QString notice{}; // why nothing was printed
};

inline const QString DeliveryTicketCaption = QStringLiteral("外卖送餐单");

// report/sc<width>.fr3 at the dyj width of the printer, printed on it or laid out for the preview. A printer
// that is not installed gets nothing: no failure, the notice names it.
ResultOf<DeliveryTicket> PrintDeliveryTicket(const DeliveryTicketRequest& request);
