#pragma once

// Changing a table (its open bill moves to a free table) and merging one (its open bill joins another
// table's): the checks, the move of both table rows, the bill's lines and the log row as one transaction.

#include "LstvData.h"
#include "Result.h"

#include <QString>

enum class TDeskMoveMode
{
    Change = 0,
    Merge = 1
};

namespace DeskMoveMessages {
inline const QString EnterSource = QStringLiteral("请输入原台号！");
inline const QString NoSource = QStringLiteral("原台号不存在！");
inline const QString SourceHeld = QStringLiteral("原桌帐正在被其他前台操作,现在不能操作！");
inline const QString EnterTarget = QStringLiteral("请输入新台号！");
inline const QString NoTarget = QStringLiteral("新台号不存在！");
inline const QString SameDesk = QStringLiteral("新台号不能与旧台号一致！");
inline const QString SourceNotOpen = QStringLiteral("原桌帐不是开台状态！");
inline const QString TargetNotFree = QStringLiteral("新桌帐不是空闲状态！");
inline const QString TargetHeld = QStringLiteral("新桌帐正在被其他前台操作,现在不能操作！");
inline const QString TargetNotOpen = QStringLiteral("并到桌帐不是开台状态！");
inline const QString ConfirmChange = QStringLiteral("确定要换台吗?");
inline const QString ConfirmMerge = QStringLiteral("确定要并台吗?");
} // namespace DeskMoveMessages

QString DeskMoveFormCaption(TDeskMoveMode mode);   // "桌账换台", "桌账并台"
QString DeskMoveButtonCaption(TDeskMoveMode mode); // "换台", "并台"
QString DeskMoveQuestion(TDeskMoveMode mode);

// A typed table number as the edits keep it: trimmed and zero-padded to four characters; empty stays empty.
QString DeskNumberOfText(const QString& text);

// The state and lock tests of the mode on two tables: the refusal text, empty when the move may go on.
// sourceHeld and targetHeld tell whether another till holds the table.
QString DeskMoveStateRefusal(TDeskMoveMode mode, int sourceFlag, bool sourceHeld, int targetFlag,
                             bool targetHeld);

// What a move leaves for its ticket.
struct TDeskMoveDone
{
    qint64 logKey = 0; // the zzczjl row
    QString sourceNo;  // the table the bill left
    QString movedBill; // the bill that now holds the moved lines
};

// Moves the source's open bill: holds both rows (in table-number order), repeats the state and lock tests on
// the held rows, then writes both rows, the bill's lines and the log row in one transaction. Only after the
// commit do the records and water.ini change. A refusal or failure leaves everything as it was.
ResultOf<TDeskMoveDone> MoveDeskAccount(TDeskMoveMode mode, TLstvData& source, TLstvData& target);

// Inside the caller's transaction: the record's state into its zzgl row, the waiter's name with his number.
Result SaveDeskRow(const TLstvData& desk);
// Inside the caller's transaction: every line of the bill (settled or not) moves to the target's table and
// bill.
Result MoveBillLines(const QString& oddNumbers, const TLstvData& target);
