/*
 * Holds two writers to one result: ReportDataset::toJsonText must give, character for character,
 * the compact text QJsonDocument writes for the same rows. The print statement's snapshot is
 * compared too, with the rows under a single "rows" key. Escapes, control characters and broken
 * surrogate pairs are in the texts because two writers differ most easily there.
 */
#include "PrintTask.h"
#include "ReportData.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Takes raw UTF-16 units, so that a lone surrogate such as 0xd83d can be put into a string.
QString units(std::initializer_list<char16_t> codes)
{
    QString text;
    for (char16_t c : codes)
        text += QChar(c);
    return text;
}

// The kept rows' text is the one QJsonDocument writes, for every kind of character a line can hold.
TEST(ReportDataJsonTest, KeptRowsAreWrittenAsQtWritesThem)
{
    const QString texts[] = {
        QString(),
        QStringLiteral("宫保鸡丁 微辣"),
        QStringLiteral("a\\b\"c/d\n\t\r\b\f"),
        units({0x01, 0x1f, 0x20, 0x7f, 0x80, 0xe9, 0x7ff, 0x800, 0xfffe, 0xffff}),
        QStringLiteral("😀🍜"),
        units({0xd83d}),                 // a high surrogate at the end
        units({0xdc00, u'x'}),           // a low one alone
        units({0xd83d, u'x', 0xd83d, 0xd83d, 0xde00}),
        units({0xdbff, 0xdfff, 0xd800, 0xdc00}),
    };
    QList<QVariantList> rows;
    for (const QString& text : texts)
        rows.append({qlonglong(rows.size() + 1), text, QVariant(), 12.5, -3});
    // A quote in a field name needs the same escaping as one in a value; the last two cases are
    // the empty shapes.
    const ReportDataset cases[] = {
        ReportDataset({QStringLiteral("zj"), QStringLiteral("Product\"Name"), QStringLiteral("备注"),
                       QStringLiteral("Price"), QStringLiteral("Number")},
                      rows),
        ReportDataset({QStringLiteral("zj")}, {}),
        ReportDataset({}, {}),
    };
    for (const ReportDataset& dataset : cases) {
        EXPECT_EQ(dataset.toJsonText(), QJsonDocument(dataset.toJson()).toJson(QJsonDocument::Compact));
        const QJsonObject kept{{QStringLiteral("rows"), dataset.toJson()}};
        EXPECT_EQ(PrintStatement::snapshot(dataset).encode(),
                  QString::fromUtf8(QJsonDocument(kept).toJson(QJsonDocument::Compact)));
    }
}

} // namespace
