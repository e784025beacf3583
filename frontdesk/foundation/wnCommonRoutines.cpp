/*
 * Evaluates small JavaScript declarations and expressions, and holds a few helpers for the
 * checkout trace, the temporary folder and the on-screen keyboard. For a script, one MiniScript
 * fills a variable table from the declarations, then a second one evaluates the expression against
 * the same table. Parsing and evaluation happen in one pass, with the cursor moving forward
 * through the source. A failure travels up as an empty optional or false and ends as an empty
 * text.
 */
#include "wnCommonRoutines.h"

#include "untPublicConst.h"
#include "wnCommon.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <optional>

void WriteCheckOutLog(const QString& line)
{
    if (GstrDebugDir.isEmpty() || !QDir(GstrDebugDir).exists())
        return;
    // Unlike AppendDebugLog, the line is written without a time in front.
    AppendTextLog(GstrDebugDir + QStringLiteral("CheckOut.txt"), line);
}

QString GetTempFolder()
{
    const QString folder = QDir::tempPath();
    // A temporary folder that is the root already ends with a slash, so one is added only when
    // absent.
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

QString ScreenKeyboardProgram() { return InstallSettings::screenKeyboard(); }

bool OpenScreenKeyboard(QObject*)
{
    // Splits by command-line quoting, so a program path with blanks has to be quoted in the
    // setting.
    const QStringList command = QProcess::splitCommand(ScreenKeyboardProgram());
    if (command.isEmpty())
        return false;
    const QString& program = command.first();
    QString path;
    // A name with a slash is taken as a path and must be executable; it is not looked up anywhere
    // else.
    if (program.contains(u'/'))
        path = QFileInfo(program).isExecutable() ? program : QString();
    else
        path = QStandardPaths::findExecutable(program);
    if (path.isEmpty() && !program.contains(u'/') && !GstrProgramDir.isEmpty())
        path = QStandardPaths::findExecutable(program, {GstrProgramDir});
    // Starts the program detached, so it outlives the front desk. True means that it started, not
    // that its window is showing.
    return !path.isEmpty() && QProcess::startDetached(path, command.mid(1));
}

namespace {

// One script value. The type decides which members count: text for a string, text and flags for a
// regular expression, number for the other two. A Boolean is kept as 1 or 0, so that adding it to
// a number works without a conversion.
struct JsValue
{
    enum class Type
    {
        String,
        Number,
        Boolean,
        RegExp
    };
    Type type = Type::String;
    QString text; // a string, or a regular expression's source
    double number = 0;
    QString flags;

    static JsValue string(QString s) { return {Type::String, std::move(s), 0, {}}; }
    static JsValue numeric(double d) { return {Type::Number, {}, d, {}}; }
    static JsValue boolean(bool b) { return {Type::Boolean, {}, b ? 1.0 : 0.0, {}}; }

    QString toText() const
    {
        switch (type) {
        // The shortest form that reads back as the same double: 2.0 gives "2", and 0.1 + 0.2 gives
        // "0.30000000000000004".
        case Type::Number: return QString::number(number, 'g', QLocale::FloatingPointShortest);
        case Type::Boolean: return number != 0 ? QStringLiteral("true") : QStringLiteral("false");
        case Type::RegExp: return u'/' + text + u'/' + flags;
        default: return text;
        }
    }
};

// A regular expression with the JavaScript meaning of "$" (the end of the text only, unless multi-line).
std::optional<QRegularExpression> toRegularExpression(const JsValue& value)
{
    QRegularExpression::PatternOptions options;
    // The flags i, m and s become Qt options. The flags g, u and y are accepted without effect,
    // and another letter makes the expression fail.
    for (const QChar flag : value.flags) {
        if (flag == u'i')
            options |= QRegularExpression::CaseInsensitiveOption;
        else if (flag == u'm')
            options |= QRegularExpression::MultilineOption;
        else if (flag == u's')
            options |= QRegularExpression::DotMatchesEverythingOption;
        else if (flag != u'g' && flag != u'u' && flag != u'y')
            return std::nullopt;
    }
    QString pattern;
    bool inClass = false;
    for (qsizetype i = 0; i < value.text.size(); ++i) {
        const QChar c = value.text[i];
        // Copies an escaped pair whole, so that "\$" stays a literal dollar and "\[" does not open
        // a character class.
        if (c == u'\\' && i + 1 < value.text.size()) {
            pattern += c;
            pattern += value.text[++i];
            continue;
        }
        if (c == u'[')
            inClass = true;
        else if (c == u']')
            inClass = false;
        // In Qt's syntax a plain "$" also matches before a final line break, so "12" followed by a
        // line break would pass /^\d+$/. The pattern therefore becomes ^\d+\z. Inside a class the
        // dollar is an ordinary character and is left alone.
        if (c == u'$' && !inClass && !(options & QRegularExpression::MultilineOption))
            pattern += QStringLiteral("\\z");
        else
            pattern += c;
    }
    QRegularExpression re(pattern, options);
    if (!re.isValid())
        return std::nullopt;
    return re;
}

// A recursive-descent reader that computes values while it parses: expression handles "+", term
// handles the members after a dot, and primary handles literals, names and brackets. The variable
// table belongs to the caller, so values stored by one instance are visible to the next. An
// instance reads its source once, from start to end.
class MiniScript
{
public:
    MiniScript(QHash<QString, JsValue>& variables, const QString& source) : m_vars(variables), m_src(source)
    {
    }

    // Reads statements until the source ends. Semicolons count as empty statements, so they may be
    // missing or repeated. A name followed by "=" is accepted with or without var, let or const,
    // while a declaration without a value is a failure.
    bool runStatements()
    {
        for (;;) {
            skipSpace();
            if (atEnd())
                return true;
            if (eat(u';'))
                continue;
            std::optional<QString> name = identifier();
            if (name == QStringLiteral("function")) {
                if (!skipFunction())
                    return false;
                continue;
            }
            if (name == QStringLiteral("var") || name == QStringLiteral("let")
                || name == QStringLiteral("const"))
                name = identifier();
            // Stores each value before reading the next name, so later declarations can use
            // earlier ones: "var a = 1, b = a + 2" stores 1 and then 3. Values stored before a
            // failure stay in the table.
            do {
                if (!name || !eat(u'='))
                    return false;
                const std::optional<JsValue> value = expression();
                if (!value)
                    return false;
                m_vars.insert(*name, *value);
            } while (eat(u',') && (name = identifier()));
        }
    }

    // The expression has to use up the whole source apart from one closing semicolon, so "1 2"
    // fails instead of giving 1.
    std::optional<JsValue> evaluate()
    {
        std::optional<JsValue> value = expression();
        eat(u';');
        skipSpace();
        return atEnd() ? value : std::nullopt;
    }

private:
    bool atEnd() const { return m_pos >= m_src.size(); }
    QChar peek(qsizetype ahead = 0) const
    {
        // Gives the null character past the end, so callers can compare without checking the
        // length first.
        return m_pos + ahead < m_src.size() ? m_src[m_pos + ahead] : QChar();
    }

    void skipSpace()
    {
        while (!atEnd()) {
            const QChar c = peek();
            // QChar does not count the byte order mark as a space, so a script that begins with
            // one needs this extra test.
            if (c.isSpace() || c == QChar(0xFEFF)) {
                ++m_pos;
            } else if (c == u'/' && peek(1) == u'/') {
                while (!atEnd() && peek() != u'\n')
                    ++m_pos;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = m_src.indexOf(QStringLiteral("*/"), m_pos + 2);
                // A block comment without an end runs to the end of the source.
                m_pos = end < 0 ? m_src.size() : end + 2;
            } else {
                return;
            }
        }
    }

    // A function declaration is never called here: its body is passed over, strings and comments included.
    bool skipFunction()
    {
        // The name and the parameters are not needed, so the cursor goes straight to the opening
        // brace.
        while (!atEnd() && peek() != u'{')
            ++m_pos;
        int depth = 0;
        while (!atEnd()) {
            skipSpace();
            if (atEnd())
                break;
            const QChar c = m_src[m_pos];
            // Strings are read as a whole, so a brace inside quotes does not change the depth.
            if (c == u'"' || c == u'\'') {
                if (!stringLiteral())
                    return false;
                continue;
            }
            ++m_pos;
            if (c == u'{')
                ++depth;
            else if (c == u'}' && --depth == 0)
                return true;
        }
        return false;
    }

    // Skips blanks and comments, then takes the character only when it matches. On a mismatch the
    // character stays unread, so a caller can go on to test for something else.
    bool eat(QChar c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++m_pos;
        return true;
    }

    std::optional<QString> identifier()
    {
        skipSpace();
        const qsizetype start = m_pos;
        while (!atEnd() && (peek().isLetterOrNumber() || peek() == u'_' || peek() == u'$'))
            ++m_pos;
        // A name may contain digits but not start with one. The cursor may have moved past such a
        // word even though no name comes back.
        if (m_pos == start || m_src[start].isDigit())
            return std::nullopt;
        return m_src.mid(start, m_pos - start);
    }

    // Joins terms from left to right, and the types of the two sides decide between adding and
    // joining: 1 + 2 + "a" gives "3a", but "a" + 1 + 2 gives "a12". A Boolean next to a number is
    // added as 1 or 0. A regular expression is joined as its text, slashes and flags included.
    std::optional<JsValue> expression()
    {
        std::optional<JsValue> left = term();
        while (left && eat(u'+')) {
            const std::optional<JsValue> right = term();
            if (!right)
                return std::nullopt;
            if (left->type == JsValue::Type::String || right->type == JsValue::Type::String
                || left->type == JsValue::Type::RegExp || right->type == JsValue::Type::RegExp)
                left = JsValue::string(left->toText() + right->toText());
            else
                left = JsValue::numeric(left->number + right->number);
        }
        return left;
    }

    std::optional<JsValue> term()
    {
        std::optional<JsValue> value = primary();
        while (value && eat(u'.')) {
            const std::optional<QString> member = identifier();
            if (member == QStringLiteral("length") && value->type == JsValue::Type::String) {
                // Counts UTF-16 units, as JavaScript does, so a character outside the basic plane
                // counts as 2.
                value = JsValue::numeric(double(value->text.size()));
            } else if (member == QStringLiteral("test") && value->type == JsValue::Type::RegExp
                       && eat(u'(')) {
                const std::optional<JsValue> argument = expression();
                // The pattern is translated here, at its use, so a bad pattern or flag in a
                // variable that is never tested does not make the script fail.
                const std::optional<QRegularExpression> re = toRegularExpression(*value);
                if (!argument || !re || !eat(u')'))
                    return std::nullopt;
                // The match may lie anywhere in the text; a pattern has to carry its own anchors
                // to cover all of it.
                value = JsValue::boolean(re->match(argument->toText()).hasMatch());
            } else {
                return std::nullopt;
            }
        }
        return value;
    }

    // The first character decides what follows. There is no division, so a slash here can only
    // open a regular expression; comments were already passed over by skipSpace. A minus sign
    // belongs to a number literal, so a minus in front of a variable fails.
    std::optional<JsValue> primary()
    {
        skipSpace();
        const QChar c = peek();
        if (c == u'(') {
            ++m_pos;
            std::optional<JsValue> inner = expression();
            return inner && eat(u')') ? inner : std::nullopt;
        }
        if (c == u'"' || c == u'\'')
            return stringLiteral();
        if (c == u'/')
            return regexLiteral();
        if (c.isDigit() || c == u'-' || (c == u'.' && peek(1).isDigit()))
            return numberLiteral();
        const std::optional<QString> name = identifier();
        if (!name)
            return std::nullopt;
        // Tested before the table, so a variable named true or false cannot replace the constant.
        if (*name == QStringLiteral("true") || *name == QStringLiteral("false"))
            return JsValue::boolean(*name == QStringLiteral("true"));
        const auto found = m_vars.constFind(*name);
        return found == m_vars.cend() ? std::nullopt : std::optional<JsValue>(*found);
    }

    std::optional<JsValue> stringLiteral()
    {
        // The cursor must stand on the opening quote, which also tells which quote ends the text;
        // the other kind is an ordinary character inside it.
        const QChar quote = m_src[m_pos++];
        QString text;
        while (!atEnd()) {
            const QChar c = m_src[m_pos++];
            if (c == quote)
                return JsValue::string(text);
            if (c != u'\\') {
                text += c;
                continue;
            }
            if (atEnd())
                break;
            const QChar e = m_src[m_pos++];
            switch (e.unicode()) {
            case u'n': text += u'\n'; break;
            case u'r': text += u'\r'; break;
            case u't': text += u'\t'; break;
            case u'b': text += u'\b'; break;
            case u'f': text += u'\f'; break;
            case u'v': text += u'\v'; break;
            case u'0': text += QChar(0); break;
            case u'\r': eat(u'\n'); break; // line continuation
            case u'\n': break;
            case u'x':
            case u'u': {
                const qsizetype digits = e == u'x' ? 2 : 4;
                bool ok = false;
                const uint code = m_src.mid(m_pos, digits).toUInt(&ok, 16);
                if (!ok || m_pos + digits > m_src.size())
                    return std::nullopt;
                text += QChar(char16_t(code));
                m_pos += digits;
                break;
            }
            // Other escaped characters stand for themselves, which covers quotes, the backslash
            // and the slash.
            default: text += e; break;
            }
        }
        return std::nullopt;
    }

    std::optional<JsValue> regexLiteral()
    {
        ++m_pos;
        QString source;
        bool inClass = false;
        for (;;) {
            if (atEnd() || peek() == u'\n')
                return std::nullopt;
            const QChar c = m_src[m_pos++];
            // A slash inside a character class does not end the expression, so /[/]/ has the
            // source "[/]".
            if (c == u'/' && !inClass)
                break;
            source += c;
            // The backslash and its follower are both kept, so "\/" does not end the expression
            // and the escape reaches toRegularExpression unchanged.
            if (c == u'\\' && !atEnd())
                source += m_src[m_pos++];
            else if (c == u'[')
                inClass = true;
            else if (c == u']')
                inClass = false;
        }
        QString flags;
        while (!atEnd() && peek().isLetter())
            flags += m_src[m_pos++];
        return JsValue{JsValue::Type::RegExp, source, 0, flags};
    }

    std::optional<JsValue> numberLiteral()
    {
        // The hexadecimal form comes first, because the decimal one would match just the "0" of
        // "0x1F" and leave the rest unread.
        static const QRegularExpression number(
            QStringLiteral("-?(?:0[xX][0-9a-fA-F]+|(?:\\d+\\.?\\d*|\\.\\d+)(?:[eE][+-]?\\d+)?)"));
        // Anchored at the cursor, so a number further on in the source is not picked up.
        const QRegularExpressionMatch match = number.match(m_src, m_pos, QRegularExpression::NormalMatch,
                                                           QRegularExpression::AnchorAtOffsetMatchOption);
        if (!match.hasMatch())
            return std::nullopt;
        m_pos = match.capturedEnd();
        QString text = match.captured();
        // The sign is taken off first because the hexadecimal digits are read as an unsigned
        // number: "-0x10" is read as 16 and then negated. The C locale keeps the point as decimal
        // separator whatever the system's language.
        const bool negative = text.startsWith(u'-');
        if (negative)
            text.remove(0, 1);
        bool ok = false;
        const double value = text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)
                                 ? double(text.mid(2).toULongLong(&ok, 16))
                                 : QLocale::c().toDouble(text, &ok);
        if (!ok)
            return std::nullopt;
        return JsValue::numeric(negative ? -value : value);
    }

    QHash<QString, JsValue>& m_vars;
    // Held by reference, so the source text must outlive the instance.
    const QString& m_src;
    // The next unread character.
    qsizetype m_pos = 0;
};

} // namespace

// With the script "var re = /^\d{3}$/;" the expression re.test("123") gives "true" and
// re.test("1234") gives "false". The table lasts for one call, so nothing carries over to the
// next. A value that is itself an empty string looks the same to the caller as a failure.
QString EvalJavaScript(const QString& script, const QString& expression)
{
    QHash<QString, JsValue> variables;
    if (!MiniScript(variables, script).runStatements())
        return QString();
    const std::optional<JsValue> value = MiniScript(variables, expression).evaluate();
    return value ? value->toText() : QString();
}
