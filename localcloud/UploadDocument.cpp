/*
 * Turns an uploaded text into rows of strings without a JSON parser, since such a text need not be
 * valid JSON. parse() locates the data key by regular expression and hands the position behind its
 * colon to a Reader, which descends from the array to its rows and their values. These steps share
 * one cursor that only moves forward, and the first mismatch ends the whole parse with a failure.
 */
#include "UploadDocument.h"

#include <QRegularExpression>

namespace UploadDocument {
namespace {

class Reader
{
public:
    explicit Reader(const QString& text, qsizetype at) : m_text(text), m_at(at) {}

    ResultOf<QList<QStringList>> rows()
    {
        QList<QStringList> out;
        if (!take(u'['))
            return failure();
        if (take(u']'))
            return out;
        // A comma commits to another row, so a trailing comma as in "[['a'],]" fails inside row().
        do {
            auto row = this->row();
            if (!row)
                return row.result();
            out.append(row.value());
        } while (take(u','));
        // What follows the array (the closing brace, or further keys) is not read.
        if (!take(u']') || !(take(u'}') || take(u',')))
            return failure();
        return out;
    }

private:
    ResultOf<QStringList> row()
    {
        QStringList values;
        if (!take(u'['))
            return failure();
        if (take(u']'))
            return values;
        do {
            auto value = this->value();
            if (!value)
                return value.result();
            values.append(value.value());
        } while (take(u','));
        if (!take(u']'))
            return failure();
        return values;
    }

    ResultOf<QString> value()
    {
        skipBlanks();
        if (m_at >= m_text.size() || (m_text[m_at] != u'\'' && m_text[m_at] != u'"'))
            return failure();
        const QChar quote = m_text[m_at++];
        QString out;
        // With 'it's','b' the quote before s is kept, as no "," or "]" follows it; the quote after
        // s ends the value as it's.
        while (m_at < m_text.size()) {
            const QChar c = m_text[m_at++];
            if (c == u'\\' && m_at < m_text.size()) {
                out.append(m_text[m_at++]);
            } else if (c == quote && closes()) {
                return out;
            } else {
                out.append(c);
            }
        }
        return failure();
    }

    // Whether the quote just read ends its value: the next character that is no blank is "," or "]".
    bool closes() const
    {
        // Looks ahead on a copy of the cursor, so blanks after a quote that turns out to be text
        // stay in the value.
        qsizetype i = m_at;
        while (i < m_text.size() && m_text[i].isSpace())
            ++i;
        return i < m_text.size() && (m_text[i] == u',' || m_text[i] == u']');
    }

    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }

    bool take(QChar c)
    {
        skipBlanks();
        if (m_at < m_text.size() && m_text[m_at] == c) {
            ++m_at;
            return true;
        }
        return false;
    }

    Result failure() const
    {
        // The index counts from 0, the message from 1.
        return Result::failure(QStringLiteral("上传数据格式错误（第 %1 个字符）").arg(m_at + 1));
    }

    // Only a reference: the text must outlive the reader.
    const QString& m_text;
    qsizetype m_at;
};

} // namespace

ResultOf<QList<QStringList>> parse(const QString& text)
{
    // The key must follow "{" or ",", so "mydata:" is not taken for it.
    static const QRegularExpression dataKey(QStringLiteral("[{,]\\s*\"?data\"?\\s*:"));
    const QRegularExpressionMatch match = dataKey.match(text);
    if (!text.trimmed().startsWith(u'{') || !match.hasMatch())
        return ResultOf<QList<QStringList>>::failure(QStringLiteral("上传数据格式错误（没有 data）"));
    return Reader(text, match.capturedEnd()).rows();
}

} // namespace UploadDocument
