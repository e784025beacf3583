#pragma once

// Expressions inside a template's text objects: fields (dataset."field"), variables, numbers, 'texts',
// + - * / and comparisons, and the functions SUM, COUNT, MIN, MAX, TRUNC, ROUND, FORMAT, NUM and IF.
// Numbers are exact fixed-point values with four decimals, as money is.

#include "Currency.h"
#include "Result.h"

#include <QString>

#include <functional>
#include <memory>

class ReportValue
{
public:
    enum class Type { Null, Number, Text };

    ReportValue() = default;
    static ReportValue number(Currency value);
    static ReportValue text(QString value);
    // A database value: numbers stay numbers, texts stay texts until arithmetic needs their number.
    static ReportValue fromVariant(const QVariant& value);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    // The number of the value; empty text and NULL are 0, other text must be a decimal number.
    ResultOf<Currency> toNumber() const;
    // As printed: numbers in their shortest form.
    QString toText() const;

private:
    Type m_type = Type::Null;
    Currency m_number;
    QString m_text;
};

// What an expression can ask of the report being laid out.
class ReportScope
{
public:
    virtual ~ReportScope() = default;
    virtual ResultOf<ReportValue> field(const QString& dataset, const QString& field) = 0;
    virtual ResultOf<ReportValue> variable(const QString& name) = 0;
    // Runs body once per row of the rows an aggregate covers: the named dataset's rows, or, without a name, the
    // rows of the band's group or data block. The row stays current while body runs.
    virtual Result forEachRow(const QString& dataset, const std::function<Result()>& body) = 0;
};

class ReportExpression
{
public:
    class Node;

    static ResultOf<ReportExpression> parse(const QString& source);
    ResultOf<ReportValue> evaluate(ReportScope& scope) const;
    const QString& source() const { return m_source; }
    // Two expressions are the same when their texts are.
    bool operator==(const ReportExpression& other) const { return m_source == other.m_source; }

private:
    ReportExpression(QString source, std::shared_ptr<const Node> root);

    QString m_source;
    std::shared_ptr<const Node> m_root;
};

// Fixed-point helpers shared with the renderer.
Currency ReportMultiply(Currency a, Currency b);
ResultOf<Currency> ReportDivide(Currency a, Currency b);
