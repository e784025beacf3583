#pragma once

// The payment rows of a bill (fkd): the record, the one way to append a row, the payment list a checkout
// dialog shows and the front-desk payment methods.

#include "Currency.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

class TQuery;
struct TLstvData;

// The words the payment rows hold.
namespace FkdText {
inline const QString Payment = QStringLiteral("付款");        // Flag of every payment
inline const QString Change = QStringLiteral("找零");         // Flag of a change row (negative amount)
inline const QString PartPayment = QStringLiteral("部分付款"); // Flag counted as paid
inline const QString SingleItem = QStringLiteral("单品结账");  // Flag left out of the settlement's paid sum
inline const QString Credit = QStringLiteral("欠款");         // PaymentMethod of signed credit
inline const QString FreeOrder = QStringLiteral("免单");      // PaymentMethod of a free order
inline const QString Voucher = QStringLiteral("代金券");      // PaymentMethod that never gives change
} // namespace FkdText

// One field per fkd column from DeskNo to ReturnPut, in column order (the order the sales upload sends).
struct TfkdData
{
    QString strDeskNo;
    QString strOddNumbers;
    QString strPaymentMethod;
    Currency douPaymentMoney;
    QString strPaymentTime;
    QString strFlag = FkdText::Payment;
    int intCheckout = 0;
    QString strCustomer;
    QString strMemberNo;
    QString strMemberCardNo;
    double douMemberDiscount = 1; // a rate: 1 = none
    Currency douMemberIntegral;
    QString strStartTime;
    QString strCashierNo;
    QString strCashierName;
    QString strMachineNo;
    QString strRemarks;
    QString strBranchNo;
    QString strBranchName;
    QString strBranchPwd;
    QString strReturnPut; // empty is written as NULL: not uploaded yet
};

// The 21 columns in record order.
const QStringList& FkdColumns();
// The record's values in that order, as they are bound.
QVariantList FkdValues(const TfkdData& row);

// Appends the row naming its columns and gives its key.
ResultOf<qint64> AppendFkdRow(const TfkdData& row);

// A row of the payment list, as the dialogs and the settlement read it.
struct TPaymentRow
{
    qint64 zj = 0;
    QString PaymentMethod;
    Currency PaymentMoney;
    QString Flag;
    int Checkout = 0;
    QString Customer;
    QString MemberNo;
    QString MemberCardNo;
    double MemberDiscount = 1;
    Currency MemberIntegral;
};

// The payment list of a checkout dialog: the fkd rows of the table and bill that are open or flagged "付款" or
// "部分付款", by zj.
void SetPaymentList(TQuery& query, const QString& deskNo, const QString& oddNumbers);
ResultOf<QList<TPaymentRow>> PaymentList(const QString& deskNo, const QString& oddNumbers);
TPaymentRow PaymentRowFromQuery(const TQuery& row);

// The payment methods of the front desk (fkfs.ReceptionUse true), trimmed, by zj.
ResultOf<QStringList> ReceptionMethods();
