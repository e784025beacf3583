/*
 * Parses a report expression into a tree of nodes and evaluates that tree against a ReportScope,
 * which supplies fields, variables and the rows to aggregate. Parser reads one token ahead and has
 * one method per precedence level, from comparison() down to primary(), each building nodes from
 * the results of the next. Evaluation runs the other way: a node evaluates its operands, converts
 * them with ReportValue::toNumber() where it needs numbers, and hands up a value or the first
 * failure. Numbers are fixed-point Currency throughout, so multiplication and division round at
 * each step. Syntax errors come from parse(), while names of fields and variables are looked up on
 * evaluation.
 */
#include "ReportExpression.h"

#include <QList>

#include <cstdint>
#include <optional>

ReportValue ReportValue::number(Currency value)
{
    ReportValue v;
    v.m_type = Type::Number;
    v.m_number = value;
    return v;
}

ReportValue ReportValue::text(QString value)
{
    ReportValue v;
    v.m_type = Type::Text;
    v.m_text = std::move(value);
    return v;
}

// The listed number types become Number and other types become Text. A numeric string therefore
// stays text until an operator asks for its number, which matters for + and for comparisons.
ReportValue ReportValue::fromVariant(const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return number(Currency::fromVariant(value));
    default:
        return text(value.toString());
    }
}

// Null and blank text count as zero, so an empty field does not break a calculation. Other text
// must parse as a number or the evaluation fails.
ResultOf<Currency> ReportValue::toNumber() const
{
    switch (m_type) {
    case Type::Null:
        return Currency();
    case Type::Number:
        return m_number;
    case Type::Text: {
        const QString t = m_text.trimmed();
        if (t.isEmpty())
            return Currency();
        if (const auto parsed = Currency::parse(t))
            return *parsed;
        return Result::failure(QStringLiteral("“%1”不是数字").arg(m_text));
    }
    }
    return Currency();
}

QString ReportValue::toText() const
{
    switch (m_type) {
    case Type::Null:
        return {};
    case Type::Number:
        return m_number.toText();
    case Type::Text:
        return m_text;
    }
    return {};
}

// Both factors carry Scale, so the product has it twice and is divided by it once. The 128-bit
// product keeps the intermediate from overflowing. Half is added away from zero because C++
// division truncates towards zero: if Scale is 10000, 1.5 * 0.0001 is 15000 * 1, plus 5000 gives
// 20000, and the result is 2 units or 0.0002.
Currency ReportMultiply(Currency a, Currency b)
{
    const __int128 p = static_cast<__int128>(a.units()) * b.units();
    const __int128 half = Currency::Scale / 2;
    const __int128 q = p >= 0 ? (p + half) / Currency::Scale : (p - half) / Currency::Scale;
    return Currency::fromUnits(static_cast<std::int64_t>(q));
}

// The dividend is scaled up first so that the quotient comes out in units. If Scale is 10000, 2 /
// 3 is 200000000 / 30000 = 6666 with remainder 20000; twice that exceeds 30000, so the result is
// 6667 units or 0.6667. A zero divisor is a failure, not a zero.
ResultOf<Currency> ReportDivide(Currency a, Currency b)
{
    if (b.isZero())
        return Result::failure(QStringLiteral("除数为零"));
    const __int128 n = static_cast<__int128>(a.units()) * Currency::Scale;
    const __int128 d = b.units();
    __int128 q = n / d;
    const __int128 r = n % d;
    // The direction comes from the signs of n and d, since a quotient truncated to 0 has lost its
    // sign. If Scale is 10000, -0.0001 / 2 gives q = 0 and r = -10000 and must become -1 unit.
    if (r != 0 && (r < 0 ? -r : r) * 2 >= (d < 0 ? -d : d))
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return Currency::fromUnits(static_cast<std::int64_t>(q));
}

// Nodes are held as shared pointers to const and eval() is const, so one tree can be evaluated
// repeatedly, once per row for instance, and may be shared between copies of an expression.
class ReportExpression::Node
{
public:
    virtual ~Node() = default;
    virtual ResultOf<ReportValue> eval(ReportScope& scope) const = 0;
};

namespace {

using NodePtr = std::shared_ptr<const ReportExpression::Node>;
using Node = ReportExpression::Node;

class Constant : public Node
{
public:
    explicit Constant(ReportValue v) : m_value(std::move(v)) {}
    ResultOf<ReportValue> eval(ReportScope&) const override { return m_value; }

private:
    ReportValue m_value;
};

// Holds names and looks them up on each evaluation, so the value follows the row the scope stands
// on.
class FieldRef : public Node
{
public:
    FieldRef(QString dataset, QString field) : m_dataset(std::move(dataset)), m_field(std::move(field)) {}
    ResultOf<ReportValue> eval(ReportScope& scope) const override { return scope.field(m_dataset, m_field); }

private:
    QString m_dataset, m_field;
};

class VariableRef : public Node
{
public:
    explicit VariableRef(QString name) : m_name(std::move(name)) {}
    ResultOf<ReportValue> eval(ReportScope& scope) const override { return scope.variable(m_name); }

private:
    QString m_name;
};

// Both operands are evaluated before the operator is looked at, so there is no short circuit: a
// failing right side fails the whole even if the left would decide. IF is the way to skip a part.
class Binary : public Node
{
public:
    Binary(QString op, NodePtr left, NodePtr right) : m_op(std::move(op)), m_left(left), m_right(right) {}

    ResultOf<ReportValue> eval(ReportScope& scope) const override
    {
        const auto l = m_left->eval(scope);
        if (!l)
            return l;
        const auto r = m_right->eval(scope);
        if (!r)
            return r;
        // 5 + '2' is 7, whereas '5' + '2' is the text 52. A blank text counts as zero beside a
        // number, so 5 + '' is 5, and a number beside text that does not parse is joined to it as
        // text.
        if (m_op == u"+" && (l.value().type() == ReportValue::Type::Text
                             || r.value().type() == ReportValue::Type::Text)) {
            // Two texts join; a number and a text add when the text is a number.
            const auto ln = l.value().toNumber();
            const auto rn = r.value().toNumber();
            if (!ln || !rn || l.value().type() == r.value().type())
                return ReportValue::text(l.value().toText() + r.value().toText());
        }
        const bool comparison = m_op == u"=" || m_op == u"<>" || m_op == u"<" || m_op == u">" || m_op == u"<="
                                || m_op == u">=";
        if (comparison && (l.value().type() == ReportValue::Type::Text
                           || r.value().type() == ReportValue::Type::Text)) {
            // Numbers take precedence over spelling: '10' > '9' holds, and '' = 0 holds as blank
            // text is zero. If one side is not a number, both are compared as case-sensitive text.
            const auto ln = l.value().toNumber();
            const auto rn = r.value().toNumber();
            if (!ln || !rn)
                return compare(l.value().toText().compare(r.value().toText()));
        }
        // From here on both sides must be numbers, so 'a' * 2 fails with the message of
        // toNumber().
        const auto a = l.value().toNumber();
        if (!a)
            return a.result();
        const auto b = r.value().toNumber();
        if (!b)
            return b.result();
        if (comparison)
            return compare(a.value() < b.value() ? -1 : (a.value() == b.value() ? 0 : 1));
        if (m_op == u"+")
            return ReportValue::number(a.value() + b.value());
        if (m_op == u"-")
            return ReportValue::number(a.value() - b.value());
        if (m_op == u"*")
            return ReportValue::number(ReportMultiply(a.value(), b.value()));
        // The other operators have returned by now, which leaves "/".
        const auto q = ReportDivide(a.value(), b.value());
        if (!q)
            return q.result();
        return ReportValue::number(q.value());
    }

private:
    // Takes a three-way result (negative, zero or positive) from either the text or the number
    // comparison. The answer is the number 1 or 0, so it can be used in arithmetic and as the
    // condition of IF.
    ResultOf<ReportValue> compare(int c) const
    {
        bool t = false;
        if (m_op == u"=")
            t = c == 0;
        else if (m_op == u"<>")
            t = c != 0;
        else if (m_op == u"<")
            t = c < 0;
        else if (m_op == u">")
            t = c > 0;
        else if (m_op == u"<=")
            t = c <= 0;
        else
            t = c >= 0;
        return ReportValue::number(Currency::fromYuan(t ? 1 : 0));
    }

    QString m_op;
    NodePtr m_left, m_right;
};

// The operand is converted first, so -'5' is the number -5 and the negation of a Null is zero.
class Negate : public Node
{
public:
    explicit Negate(NodePtr operand) : m_operand(operand) {}
    ResultOf<ReportValue> eval(ReportScope& scope) const override
    {
        const auto v = m_operand->eval(scope);
        if (!v)
            return v;
        const auto n = v.value().toNumber();
        if (!n)
            return n.result();
        return ReportValue::number(-n.value());
    }

private:
    NodePtr m_operand;
};

enum class Fn { Sum, Count, Min, Max, Trunc, Round, Format, Num, If };

// Arguments are indexed without a check, because Parser::call() has already matched their count to
// the function. The dataset name is set for aggregates alone, and stays empty when the expression
// names none; it is handed to the scope as it is.
class Call : public Node
{
public:
    Call(Fn fn, QList<NodePtr> args, QString dataset) : m_fn(fn), m_args(std::move(args)), m_dataset(std::move(dataset)) {}

    ResultOf<ReportValue> eval(ReportScope& scope) const override
    {
        switch (m_fn) {
        case Fn::Sum:
        case Fn::Min:
        case Fn::Max:
            return aggregate(scope);
        case Fn::Count: {
            std::int64_t n = 0;
            const Result r = scope.forEachRow(m_dataset, [&]() {
                ++n;
                return Result::success();
            });
            if (!r)
                return r;
            // A count is a whole number, hence fromYuan(); fromUnits() would shrink it by Scale.
            return ReportValue::number(Currency::fromYuan(n));
        }
        case Fn::Trunc:
        case Fn::Round:
        case Fn::Format: {
            const auto v = number(scope, 0);
            if (!v)
                return v.result();
            int decimals = 0;
            if (m_args.size() > 1) {
                const auto d = number(scope, 1);
                if (!d)
                    return d.result();
                // Dividing the units by Scale drops a fraction, so 2.9 decimals means 2.
                decimals = int(d.value().units() / Currency::Scale);
                if (decimals < 0 || decimals > 4)
                    return Result::failure(QStringLiteral("小数位数只能是0到4"));
            }
            if (m_fn == Fn::Format)
                return ReportValue::text(v.value().toString(decimals));
            // One step is the value of the last kept place in units. If Currency::Decimals is 4,
            // two decimals give a step of 100. TRUNC takes no second argument, so its step is a
            // whole 1.
            const std::int64_t step = pow10(Currency::Decimals - decimals);
            std::int64_t units = v.value().units();
            if (m_fn == Fn::Trunc) {
                // The integer division cuts towards zero, so 12.9 becomes 12 and -12.9 becomes
                // -12.
                units = units / step * step;
            } else {
                // Half a step is added away from zero before cutting. If Currency::Decimals is 4,
                // ROUND(12.345, 2) takes 123450 + 50 = 123500, cut to steps of 100, and gives
                // 12.35; -12.345 gives -12.35. With a step of 1 half is 0 and the value stays as
                // it is.
                const std::int64_t half = step / 2;
                units = (units >= 0 ? (units + half) / step : (units - half) / step) * step;
            }
            return ReportValue::number(Currency::fromUnits(units));
        }
        case Fn::Num: {
            const auto v = number(scope, 0);
            if (!v)
                return v.result();
            // The conversion has been done by number(), so NUM('') is 0 and NUM('a') has already
            // failed.
            return ReportValue::number(v.value());
        }
        case Fn::If: {
            const auto c = number(scope, 0);
            if (!c)
                return c.result();
            // Only the chosen branch is evaluated, so IF(b = 0, 0, a / b) does not fail on a zero
            // divisor.
            return m_args[c.value().isZero() ? 2 : 1]->eval(scope);
        }
        }
        return ReportValue();
    }

private:
    static std::int64_t pow10(int n)
    {
        std::int64_t p = 1;
        while (n-- > 0)
            p *= 10;
        return p;
    }

    // Evaluates one argument and converts it, with Null and blank text as zero. The index must be
    // below the argument count.
    ResultOf<Currency> number(ReportScope& scope, int index) const
    {
        const auto v = m_args[index]->eval(scope);
        if (!v)
            return v.result();
        return v.value().toNumber();
    }

    // The argument is evaluated again for each row the scope visits, and a failure in a row ends
    // in a failed result. Null rows take part as zero: the MIN of 5 and Null is 0.
    ResultOf<ReportValue> aggregate(ReportScope& scope) const
    {
        // Empty until the first row, which then sets the start value. Starting from zero would
        // make the MIN of 5 and 3 come out as 0. With no rows the result is 0.
        std::optional<Currency> acc;
        const Result r = scope.forEachRow(m_dataset, [&]() -> Result {
            const auto v = number(scope, 0);
            if (!v)
                return v.result();
            if (!acc)
                acc = v.value();
            else if (m_fn == Fn::Sum)
                *acc += v.value();
            else if (m_fn == Fn::Min)
                acc = std::min(*acc, v.value());
            else
                acc = std::max(*acc, v.value());
            return Result::success();
        });
        if (!r)
            return r;
        return acc ? ReportValue::number(*acc) : ReportValue::number(Currency());
    }

    Fn m_fn;
    QList<NodePtr> m_args;
    QString m_dataset;
};

// Text is the content of '...' and a value; Quoted is the content of "..." and can only be a field
// name.
struct Token
{
    enum Kind { End, Number, Text, Quoted, Ident, Op } kind = End;
    QString text;
};

// On entry to a rule m_tok is its first token, and on success it is the first token behind what
// the rule consumed. A new rule must keep to this, as its callers test m_tok right after it
// returns.
class Parser
{
public:
    explicit Parser(const QString& source) : m_src(source) {}

    ResultOf<NodePtr> parseAll()
    {
        // Loads the first token, which the rules expect to find in m_tok.
        if (const Result r = advance(); !r)
            return r;
        auto node = comparison();
        if (!node)
            return node;
        // Catches what the grammar leaves over, such as the second number in "1 2" or the second =
        // in "1 = 2 = 3".
        if (m_tok.kind != Token::End)
            return fail(QStringLiteral("多余的“%1”").arg(m_tok.text));
        return node;
    }

private:
    Result fail(const QString& what) const
    {
        return Result::failure(QStringLiteral("表达式 [%1] 有错: %2").arg(m_src, what));
    }

    Result advance()
    {
        while (m_pos < m_src.size() && m_src[m_pos].isSpace())
            ++m_pos;
        // A fresh token has kind End, so running out of source needs no further step.
        m_tok = Token();
        if (m_pos >= m_src.size())
            return Result::success();
        const QChar c = m_src[m_pos];
        // A point starts a number only before a digit; otherwise it is the operator between
        // dataset and field. A field name that begins with a digit therefore has to be quoted.
        // Several points are taken into one token, and whether it is a number is decided in
        // primary().
        if (c.isDigit() || (c == u'.' && m_pos + 1 < m_src.size() && m_src[m_pos + 1].isDigit())) {
            const qsizetype start = m_pos;
            while (m_pos < m_src.size() && (m_src[m_pos].isDigit() || m_src[m_pos] == u'.'))
                ++m_pos;
            m_tok = {Token::Number, m_src.mid(start, m_pos - start)};
            return Result::success();
        }
        if (c == u'\'' || c == u'"') {
            // '' inside a text is one quote; "..." only names a field.
            QString text;
            ++m_pos;
            for (;;) {
                if (m_pos >= m_src.size())
                    return fail(QStringLiteral("引号没有结束"));
                if (m_src[m_pos] == c) {
                    // 'it''s' yields it's. Inside "..." there is no such doubling, so the next
                    // double quote ends the name.
                    if (c == u'\'' && m_pos + 1 < m_src.size() && m_src[m_pos + 1] == c) {
                        text += c;
                        m_pos += 2;
                        continue;
                    }
                    ++m_pos;
                    break;
                }
                text += m_src[m_pos++];
            }
            m_tok = {c == u'\'' ? Token::Text : Token::Quoted, text};
            return Result::success();
        }
        // Letters are those of Unicode, so Chinese dataset, field and variable names work without
        // quotes.
        if (c.isLetter() || c == u'_') {
            const qsizetype start = m_pos;
            while (m_pos < m_src.size() && (m_src[m_pos].isLetterOrNumber() || m_src[m_pos] == u'_'))
                ++m_pos;
            m_tok = {Token::Ident, m_src.mid(start, m_pos - start)};
            return Result::success();
        }
        // Has to come before the single characters, or <= would be read as < and then =.
        static const QStringList twoChar{QStringLiteral("<>"), QStringLiteral("<="), QStringLiteral(">=")};
        const QString two = m_src.mid(m_pos, 2);
        if (twoChar.contains(two)) {
            m_pos += 2;
            m_tok = {Token::Op, two};
            return Result::success();
        }
        if (QStringLiteral("+-*/()=<>,.").contains(c)) {
            ++m_pos;
            m_tok = {Token::Op, QString(c)};
            return Result::success();
        }
        return fail(QStringLiteral("不认识的字符“%1”").arg(c));
    }

    bool isOp(const char16_t* op) const { return m_tok.kind == Token::Op && m_tok.text == op; }

    // Takes at most one comparison operator; chaining them needs brackets.
    ResultOf<NodePtr> comparison()
    {
        auto left = additive();
        if (!left)
            return left;
        for (const char16_t* op : {u"=", u"<>", u"<=", u">=", u"<", u">"}) {
            if (isOp(op)) {
                const QString o = m_tok.text;
                if (const Result r = advance(); !r)
                    return r;
                auto right = additive();
                if (!right)
                    return right;
                return NodePtr(std::make_shared<Binary>(o, left.value(), right.value()));
            }
        }
        return left;
    }

    // The loop makes the tree lean left: 10 - 3 - 2 is (10 - 3) - 2 = 5. Recursing on the right
    // side would give 9.
    ResultOf<NodePtr> additive()
    {
        auto left = multiplicative();
        if (!left)
            return left;
        NodePtr node = left.value();
        while (isOp(u"+") || isOp(u"-")) {
            const QString o = m_tok.text;
            if (const Result r = advance(); !r)
                return r;
            auto right = multiplicative();
            if (!right)
                return right;
            node = std::make_shared<Binary>(o, node, right.value());
        }
        return node;
    }

    // Also left to right, which shows in the rounding: with four decimals 2 / 3 * 3 is 0.6667 * 3
    // = 2.0001.
    ResultOf<NodePtr> multiplicative()
    {
        auto left = unary();
        if (!left)
            return left;
        NodePtr node = left.value();
        while (isOp(u"*") || isOp(u"/")) {
            const QString o = m_tok.text;
            if (const Result r = advance(); !r)
                return r;
            auto right = unary();
            if (!right)
                return right;
            node = std::make_shared<Binary>(o, node, right.value());
        }
        return node;
    }

    // Calls itself, so repeated signs are accepted, and a minus binds tighter than * and /. There
    // is no unary plus.
    ResultOf<NodePtr> unary()
    {
        if (isOp(u"-")) {
            if (const Result r = advance(); !r)
                return r;
            auto operand = unary();
            if (!operand)
                return operand;
            return NodePtr(std::make_shared<Negate>(operand.value()));
        }
        return primary();
    }

    ResultOf<NodePtr> primary()
    {
        // A copy, because advance() overwrites m_tok while the text is still needed.
        const Token t = m_tok;
        if (t.kind == Token::Number) {
            const auto n = Currency::parse(t.text);
            if (!n)
                return fail(QStringLiteral("“%1”不是数字").arg(t.text));
            if (const Result r = advance(); !r)
                return r;
            return NodePtr(std::make_shared<Constant>(ReportValue::number(*n)));
        }
        if (t.kind == Token::Text) {
            if (const Result r = advance(); !r)
                return r;
            return NodePtr(std::make_shared<Constant>(ReportValue::text(t.text)));
        }
        if (isOp(u"(")) {
            if (const Result r = advance(); !r)
                return r;
            // Starts again at the lowest precedence, so a comparison in brackets can serve as an
            // operand, as in (a = b) * 2.
            auto inner = comparison();
            if (!inner)
                return inner;
            if (!isOp(u")"))
                return fail(QStringLiteral("缺少“)”"));
            if (const Result r = advance(); !r)
                return r;
            return inner;
        }
        // A double-quoted name is refused here as well, since a field must have its dataset in
        // front.
        if (t.kind != Token::Ident)
            return fail(t.kind == Token::End ? QStringLiteral("表达式不完整") : QStringLiteral("多余的“%1”").arg(t.text));
        if (const Result r = advance(); !r)
            return r;
        // What follows the name decides its meaning: a point makes it a dataset, a bracket a
        // function, and anything else a variable.
        if (isOp(u".")) {
            if (const Result r = advance(); !r)
                return r;
            if (m_tok.kind != Token::Quoted && m_tok.kind != Token::Ident)
                return fail(QStringLiteral("数据集 %1 后面缺少字段名").arg(t.text));
            const QString field = m_tok.text;
            if (const Result r = advance(); !r)
                return r;
            return NodePtr(std::make_shared<FieldRef>(t.text, field));
        }
        if (isOp(u"("))
            return call(t.text);
        return NodePtr(std::make_shared<VariableRef>(t.text));
    }

    // Entered with m_tok on the opening bracket. Function names are matched without case.
    ResultOf<NodePtr> call(const QString& name)
    {
        struct Spec
        {
            const char16_t* name;
            Fn fn;
            // These count expressions and leave out the dataset name, which is why COUNT has 0 and
            // 0. Call::eval() relies on them when it indexes its arguments.
            int minArgs, maxArgs;
            bool scoped;
        };
        static const Spec specs[] = {{u"SUM", Fn::Sum, 1, 1, true},     {u"COUNT", Fn::Count, 0, 0, true},
                                     {u"MIN", Fn::Min, 1, 1, true},     {u"MAX", Fn::Max, 1, 1, true},
                                     {u"TRUNC", Fn::Trunc, 1, 1, false}, {u"ROUND", Fn::Round, 1, 2, false},
                                     {u"FORMAT", Fn::Format, 2, 2, false}, {u"NUM", Fn::Num, 1, 1, false},
                                     {u"IF", Fn::If, 3, 3, false}};
        const Spec* spec = nullptr;
        for (const Spec& s : specs) {
            if (name.compare(QStringView(s.name), Qt::CaseInsensitive) == 0)
                spec = &s;
        }
        if (!spec)
            return fail(QStringLiteral("不认识的函数 %1").arg(name));
        if (const Result r = advance(); !r)
            return r;
        QList<NodePtr> args;
        QString dataset;
        while (!isOp(u")")) {
            // From the second argument on a comma must come first. The dataset is tested too, as
            // COUNT can have a dataset name and no expressions.
            if (!args.isEmpty() || !dataset.isEmpty()) {
                if (!isOp(u","))
                    return fail(QStringLiteral("缺少“,”或“)”"));
                if (const Result r = advance(); !r)
                    return r;
            }
            // The last argument of an aggregate may name the dataset whose rows it covers.
            if (spec->scoped && int(args.size()) == spec->maxArgs) {
                // Reached once an aggregate has its expressions: the second place in SUM(x, d),
                // the first in COUNT(d). It must be a plain name, not an expression.
                if (m_tok.kind != Token::Ident)
                    return fail(QStringLiteral("%1 的最后一个参数应为数据集名").arg(name));
                dataset = m_tok.text;
                if (const Result r = advance(); !r)
                    return r;
                continue;
            }
            auto arg = comparison();
            if (!arg)
                return arg;
            args.append(arg.value());
            // Reports the missing bracket for a source that ends inside the call, before the next
            // pass could ask for a comma.
            if (m_tok.kind == Token::End)
                return fail(QStringLiteral("缺少“)”"));
        }
        if (const Result r = advance(); !r)
            return r;
        // Too few arguments show up only at the closing bracket, as ROUND may have one or two.
        if (int(args.size()) < spec->minArgs || int(args.size()) > spec->maxArgs)
            return fail(QStringLiteral("%1 的参数个数不对").arg(name));
        return NodePtr(std::make_shared<Call>(spec->fn, std::move(args), dataset));
    }

    QString m_src;
    qsizetype m_pos = 0;
    Token m_tok;
};

} // namespace

ReportExpression::ReportExpression(QString source, std::shared_ptr<const Node> root)
    : m_source(std::move(source)), m_root(std::move(root))
{
}

// The source is kept beside the tree. A failure message from the parser quotes it, so the faulty
// expression can be found in a template.
ResultOf<ReportExpression> ReportExpression::parse(const QString& source)
{
    Parser parser(source);
    auto root = parser.parseAll();
    if (!root)
        return root.result();
    return ReportExpression(source, root.value());
}

ResultOf<ReportValue> ReportExpression::evaluate(ReportScope& scope) const { return m_root->eval(scope); }
