#pragma once

// The card log czjl: one row per card operation of the member forms. Each operation word has its own case
// that sets the columns from what the operation knows; the row is built first (so a booking can keep it until
// the cloud has answered) and appended later, naming its columns and taking its key from RETURNING. The
// columns after PaymentMethod stay empty, and the local member copy hy is never written here.

#include "Currency.h"
#include "Result.h"

#include <QDateTime>
#include <QList>
#include <QString>

enum class CardOperation
{
    Issue,        // 办卡
    TopUp,        // 充值
    Gift,         // 赠送
    PointsReturn, // 返还
    Refund,       // 退款
    Cancel,       // 注销
    LossReport,   // 挂失
    LossUndo,     // 解挂
    Replacement   // 换卡
};

// The Operate word of the operation.
QString operateWord(CardOperation operation);
// The operation of an Operate word; false for a word no member form writes.
bool operationOfWord(const QString& word, CardOperation& operation);

// What an operation knows when its row is made. Amounts are positive as typed; the case gives their sign.
struct CardLogInput
{
    CardOperation operation = CardOperation::TopUp;
    QString cardNo{};         // the member's card; the replacement's new card
    QString vipNo{};          // member number
    QString name{};           // holder's name as shown
    QString cardType{};       // card type as shown
    Currency amount{};        // issue: prestored; top-up: the top-up; gift: the gift; refund: the amount
    Currency topUp{};         // gift row only: the top-up booked with the gift
    Currency points{};        // issue: points given; points return: points deducted
    Currency balanceBefore{}; // the card's balance before the booking
    QString salesmanNo{};     // issue only
    QString salesmanName{};   // issue only
    QString paymentMethod{};  // top-up only: the way the top-up was paid
    QString newCardText{};    // replacement only: the new card as typed
    QDateTime moment{};       // invalid: now, from the one clock
};

// One czjl row, columns 1 to 21 by name.
struct CardLogRow
{
    QString CardNo;
    QString SerialNumber;
    QString UName;
    QString Operate;
    Currency DepositMoney;
    QString DateTime; // yyyy-MM-dd
    QString Time;     // hh:mm:ss
    QString NewCard;
    QString OldDateTime;
    QString NewDateTime;
    QString Operator;
    QString CardType;
    Currency AmountConsumpt;
    Currency Integral;
    Currency PreviousBalance;
    Currency PostBalance;
    QString SalesmanNo;
    QString SalesmanName;
    QString MachineNo;
    QString OddNumbers;
    QString PaymentMethod;

    bool operator==(const CardLogRow&) const = default;

    // A text form that keeps every value exactly, for the booking journal; fromText of a damaged text fails.
    QString toText() const;
    static ResultOf<CardLogRow> fromText(const QString& text);
};

// The columns the writer names, in table order (zj and the four columns after PaymentMethod left out).
const QStringList& cardLogColumns();

// The row of one operation, its columns as the operation's case sets them. The operator is GstrLoginUser, the
// machine GstrMachineNo ("h" + machine on refund rows, empty on state changes and replacements).
CardLogRow buildCardLogRow(const CardLogInput& input);

// Appends the row and gives its key. Joins the caller's transaction when there is one.
[[nodiscard]] ResultOf<qint64> appendCardLog(const CardLogRow& row);
// Appends the rows in order, all or none, and gives their keys.
[[nodiscard]] ResultOf<QList<qint64>> appendCardLogs(const QList<CardLogRow>& rows);

// The keys joined by "," for the print service's key edit.
QString joinCardLogKeys(const QList<qint64>& keys);
