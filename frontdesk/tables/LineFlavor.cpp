/*
 * Changes the flavour text and per-unit add-on of one bill line and carries the price effect into
 * its money fields. WriteLineFlavor reads the open line inside a transaction, ApplyFlavor reworks
 * it in memory, and the five changed columns are written back before the commit. Each refusal
 * returns ahead of that update.
 */
#include "LineFlavor.h"

#include "untDataBase.h"

void ApplyFlavor(TDeskAccountData& line, const TFlavorEdit& edit)
{
    const Currency oldAddOn = line.doubf2;
    line.strFlavor = edit.Flavor;
    if (edit.Flavor.isEmpty())
        line.doubf2 = Currency();
    else if (edit.Cleared)
        line.doubf2 = edit.AddOnSum;
    else
        line.doubf2 = oldAddOn + edit.AddOnSum;
    // The line is charged the difference alone: an add-on going from 2 to 5 on 3 units gives (5 -
    // 2) x 3 = 9, so a repeated edit does not charge the old add-on twice.
    const Currency change = (line.doubf2 - oldAddOn).times(line.douNumber);
    line.douMoney += change;
    if (LineKind(line) == TLineKind::Gift) {
        line.douDiscountYHMoney = line.douMoney - line.douDiscountMoney;
        RecomputePaidIn(line);
    } else {
        line.douPaidIn += change;
    }
}

Result WriteLineFlavor(qint64 zj, const TFlavorEdit& edit, bool unsentOnly)
{
    auto tx = TransactionGuard::begin();
    if (!tx)
        return tx.result();
    auto row = OpenQuery(QStringLiteral("select * from xsmx where zj = ? and Checkout = 0"), {zj});
    if (!row)
        return row.result();
    if (row.value()->isEmpty())
        return Result::failure(FlavorText::LineGone);
    TDeskAccountData line = XsmxFromQuery(*row.value());
    if (unsentOnly && line.intIsOrder == 1)
        return Result::failure(FlavorText::LineSent);
    ApplyFlavor(line, edit);
    if (!ExecSql(
            QStringLiteral("update xsmx set Flavor = ?, bf2 = ?, Money = ?, PaidIn = ?, DiscountYHMoney = ? "
                           "where zj = ?"),
            {line.strFlavor, line.doubf2.toDbValue(), line.douMoney.toDbValue(), line.douPaidIn.toDbValue(),
             line.douDiscountYHMoney.toDbValue(), zj}))
        return Result::failure(QStringLiteral("数据库更新失败"));
    return tx.value().commit();
}
