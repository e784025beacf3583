#pragma once

// Flavours on a bill line: the text in Flavor, the add-on per unit in bf2, which Money and PaidIn include.

#include "Currency.h"
#include "DeskAccountData.h"
#include "Result.h"

#include <QString>

namespace FlavorText {
inline const QString LineSent = QStringLiteral("此菜品已经下单，无法添加口味信息！");
inline const QString LineGone = QStringLiteral("此菜品已不在帐单上，无法添加口味信息！");
} // namespace FlavorText

// What the flavour dialog hands over: the text built, the add-on of the flavours picked during the showing,
// and whether "清除" was pressed in it.
struct TFlavorEdit
{
    QString Flavor;
    Currency AddOnSum;
    bool Cleared = false;
};

// The line with its new flavour. Without text the add-on goes; after a clear the add-on is what was picked
// since; otherwise the picks add to it. Money and PaidIn follow by Number x the change of the add-on, a
// gift's reduction follows its money so nothing is charged.
void ApplyFlavor(TDeskAccountData& line, const TFlavorEdit& edit);

// Writes the flavour on the open line zj in one transaction. With unsentOnly (the bill screen) a line that
// was sent meanwhile is refused (LineSent); a line no longer open is refused (LineGone). Nothing is written
// then.
Result WriteLineFlavor(qint64 zj, const TFlavorEdit& edit, bool unsentOnly);
