#pragma once

// The whole-sale remark of the fast-food checkout: the shop's remark words (kw) and the remark every open
// line of the sale carries (xsmx.OrderRemarks).

#include "Result.h"

#include <QList>
#include <QString>

struct TRemarkWord
{
    QString serialNumber;
    QString names;
};

// The words in SerialNumber order.
ResultOf<QList<TRemarkWord>> RemarkWords();
// The remark the sale's open lines carry now (the largest of them), empty without one.
ResultOf<QString> SaleRemark(const QString& oddNumbers);
// A picked word joins the remark being built, followed by a blank.
QString WithRemarkWord(const QString& remark, const QString& word);
// The trimmed remark on every open line of the sale, in one statement.
Result SetSaleRemark(const QString& oddNumbers, const QString& remark);
