/*
 * Reads a template from XML into the structures the renderer walks, and compares such structures
 * by content. ReportTemplate::load() reads the file and hands its bytes to parse(), where a Loader
 * makes one forward pass over the XML and fills the template as it goes. Page settings therefore
 * serve as defaults for what follows them, and a block's attributes must be read before its
 * children. Texts are cut into literals and parsed expressions at load time, so a syntax error in
 * a text is reported here rather than while printing.
 */
#include "ReportTemplate.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

namespace {

constexpr auto DefaultFont = "Noto Sans CJK SC";

// Forward-only reader over one document. Each method starts on an element's start tag and, on
// success, leaves the reader at its end tag, which the readNextStartElement() loops of the callers
// rely on.
class Loader
{
public:
    Loader(const QByteArray& xml, ReportTemplate& t) : m_xml(xml), m_t(t) {}

    Result run()
    {
        if (!m_xml.readNextStartElement())
            return fail(QStringLiteral("文件是空的或不是XML"));
        // Tested before the general format check so that a template of this other kind gets its
        // own message.
        if (m_xml.name() == u"TfrxReport")
            return Result::failure(QStringLiteral("票样 %1 是其他报表软件的格式，本系统不能使用，请换成本系统格式的票样")
                                       .arg(m_t.name));
        if (m_xml.name() != u"report" || attr("format") != u"pellago")
            return fail(QStringLiteral("不是本系统的票样文件"));
        m_t.fontFamily = QString::fromLatin1(DefaultFont);
        while (m_xml.readNextStartElement()) {
            const QStringView tag = m_xml.name();
            if (tag == u"page") {
                // Bands take font size and printable width from here while they are being read, so
                // <page> has to stand before them to affect them.
                m_t.pageWidth = number("width", m_t.pageWidth);
                m_t.margin = number("margin", m_t.margin);
                m_t.fontSize = number("size", m_t.fontSize);
                const QString font = attr("font").toString();
                if (!font.isEmpty())
                    m_t.fontFamily = font;
                // Moves on to the end tag. Otherwise the loop would take this element's end for
                // the end of the report and stop early.
                m_xml.skipCurrentElement();
                if (m_t.pageWidth <= 2 * m_t.margin)
                    return fail(QStringLiteral("纸张宽度不对"));
            } else if (tag == u"uses") {
                m_t.datasets.append(attr("dataset").toString());
                // A dataset marked this way makes the renderer refuse the printout when it has no
                // rows.
                if (attr("empty") == u"refuse")
                    m_t.mustHaveRows.append(m_t.datasets.last());
                m_xml.skipCurrentElement();
            } else if (tag == u"data") {
                // A non-null data pointer is what tells the renderer to treat the item as a block
                // instead of a band.
                ReportItem item{QStringLiteral("data"), {}, std::make_shared<ReportDataBlock>()};
                if (const Result r = dataBlock(*item.data, false); !r)
                    return r;
                m_t.items.append(std::move(item));
            } else if (tag == u"title" || tag == u"header" || tag == u"band" || tag == u"summary"
                       || tag == u"footer") {
                ReportItem item{tag.toString(), {}, nullptr};
                if (const Result r = band(item.band); !r)
                    return r;
                m_t.items.append(std::move(item));
            } else {
                return fail(QStringLiteral("不认识的元素 <%1>").arg(tag));
            }
            if (!m_error.isEmpty())
                return fail(m_error);
        }
        // The loop also ends on malformed XML, so a normal end has to be told apart from an error
        // here.
        if (m_xml.hasError())
            return fail(m_xml.errorString());
        return Result::success();
    }

private:
    QStringView attr(const char* name) const { return m_xml.attributes().value(QLatin1String(name)); }

    Result fail(const QString& what) const
    {
        return Result::failure(QStringLiteral("票样 %1 有错(第%2行): %3").arg(m_t.name).arg(m_xml.lineNumber()).arg(what));
    }

    // A missing attribute quietly gives the fallback. Text that is not a number gives it too, but
    // leaves a message in m_error, since the return value has no room for an error.
    double number(const char* attribute, double fallback)
    {
        const QStringView text = attr(attribute);
        if (text.isEmpty())
            return fallback;
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok)
            m_error = QStringLiteral("属性 %1 的值“%2”不是数字").arg(QLatin1String(attribute), text);
        return ok ? v : fallback;
    }

    // A length in mm, or a percentage of the printable width.
    double length(const char* attribute, double fallback)
    {
        QStringView text = attr(attribute);
        if (text.isEmpty())
            return fallback;
        // With a printable width of 70 mm, "50%" gives 35 and "50" stays 50 mm.
        const bool percent = text.endsWith(u'%');
        if (percent)
            text.chop(1);
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            // The attribute is read again because text may have lost its percent sign, and the
            // message should quote what the template says.
            m_error = QStringLiteral("属性 %1 的值“%2”不是长度").arg(QLatin1String(attribute), attr(attribute));
            return fallback;
        }
        return percent ? v * m_t.contentWidth() / 100.0 : v;
    }

    bool flag(const char* attribute)
    {
        const QStringView v = attr(attribute);
        return v == u"true" || v == u"1";
    }

    // Fills b from the current element. Setting present is what makes the renderer print the band;
    // optional bands whose element does not occur are skipped there.
    Result band(ReportBand& b)
    {
        b.present = true;
        b.height = number("height", 0);
        while (m_xml.readNextStartElement()) {
            const QStringView tag = m_xml.name();
            ReportObject o;
            o.fontSize = number("size", m_t.fontSize);
            o.bold = flag("bold");
            o.x = length("x", 0);
            o.y = number("y", 0);
            // The default width reaches to the right margin: with 70 mm printable and x = 20 it is
            // 50. For this, x has to be read first.
            o.w = length("w", m_t.contentWidth() - o.x);
            if (tag == u"text") {
                o.h = number("h", b.height - o.y);
                o.wrap = flag("wrap");
                o.stretch = flag("stretch");
                const QStringView align = attr("align");
                o.align = align == u"center" ? Qt::AlignHCenter : align == u"right" ? Qt::AlignRight : Qt::AlignLeft;
                // readElementText() moves the reader to the end tag, so the text's attributes have
                // to be read before this line.
                auto segments = ReportTemplate::parseText(m_xml.readElementText());
                if (!segments)
                    return fail(segments.message());
                o.segments = std::move(segments.value());
            } else if (tag == u"line") {
                o.kind = ReportObject::Kind::Line;
                o.lineWidth = number("width", 0.2);
                o.dash = flag("dash");
                m_xml.skipCurrentElement();
            } else {
                return fail(QStringLiteral("不认识的元素 <%1>").arg(tag));
            }
            if (!m_error.isEmpty())
                return fail(m_error);
            b.objects.append(std::move(o));
        }
        return Result::success();
    }

    // Reads one <data> element and calls itself for nested ones; nested is false for blocks
    // directly under the report, which have no outer row to link to.
    Result dataBlock(ReportDataBlock& d, bool nested)
    {
        d.dataset = attr("dataset").toString();
        d.link = attr("link").toString();
        if (d.dataset.isEmpty())
            return fail(QStringLiteral("<data> 缺少 dataset"));
        if (!d.link.isEmpty() && !nested)
            return fail(QStringLiteral("只有嵌套的 <data> 才能用 link"));
        const QString group = attr("group").toString();
        if (!group.isEmpty()) {
            auto expr = ReportExpression::parse(group);
            if (!expr)
                return fail(expr.message());
            d.group = std::move(expr.value());
        }
        // Registers the dataset even without a <uses> element, so the renderer checks that it was
        // supplied before laying anything out. Ignoring case avoids a second entry for the same
        // name.
        if (!m_t.datasets.contains(d.dataset, Qt::CaseInsensitive))
            m_t.datasets.append(d.dataset);
        while (m_xml.readNextStartElement()) {
            const QStringView tag = m_xml.name();
            Result r = Result::success();
            if (tag == u"row") {
                // The band is appended first and filled in place; the reference stays valid
                // because band() does not touch d.rows.
                d.rows.append(ReportBand());
                r = band(d.rows.last());
            }
            else if (tag == u"group-header")
                r = band(d.groupHeader);
            else if (tag == u"group-footer")
                r = band(d.groupFooter);
            else if (tag == u"footer")
                r = band(d.footer);
            else if (tag == u"data") {
                d.children.append(ReportDataBlock());
                r = dataBlock(d.children.last(), true);
            } else
                return fail(QStringLiteral("不认识的元素 <%1>").arg(tag));
            // Passed on unchanged, as fail() has already added the template name and line number.
            if (!r)
                return r;
        }
        return Result::success();
    }

    QXmlStreamReader m_xml;
    ReportTemplate& m_t;
    // Conversion error left by number() or length(), checked after each band object and after each
    // top-level element.
    QString m_error;
};

} // namespace

// Splits a text into literal and expression segments, in order. "Sum [SUM(x)] [[a]" gives the
// literal "Sum ", the expression SUM(x) and the literal " [a]": a doubled opening bracket stands
// for one, and a closing bracket outside an expression is ordinary text.
ResultOf<QList<ReportSegment>> ReportTemplate::parseText(const QString& content)
{
    QList<ReportSegment> out;
    QString literal;
    qsizetype i = 0;
    while (i < content.size()) {
        const QChar c = content[i];
        if (c == u'[' && i + 1 < content.size() && content[i + 1] == u'[') {
            literal += c;
            i += 2;
            continue;
        }
        if (c != u'[') {
            literal += c;
            ++i;
            continue;
        }
        // Find the closing bracket outside quotes.
        qsizetype j = i + 1;
        // Null while outside quotes, otherwise the character that opened them. In [IF(a = ']', 1,
        // 2)] the quoted bracket is passed over and the last one closes the expression.
        QChar quote;
        for (; j < content.size(); ++j) {
            const QChar d = content[j];
            if (!quote.isNull()) {
                if (d == quote)
                    quote = QChar();
            } else if (d == u'\'' || d == u'"') {
                quote = d;
            } else if (d == u']') {
                break;
            }
        }
        // A quote left open ends up here too, because it hides the closing bracket.
        if (j >= content.size())
            return Result::failure(QStringLiteral("“[”没有对应的“]”: %1").arg(content));
        // Stores the text before the bracket and empties the buffer, so the segments keep their
        // order and the text is not added twice.
        if (!literal.isEmpty())
            out.append({std::exchange(literal, QString()), std::nullopt});
        auto expr = ReportExpression::parse(content.mid(i + 1, j - i - 1));
        if (!expr)
            return expr.result();
        out.append({QString(), std::move(expr.value())});
        i = j + 1;
    }
    if (!literal.isEmpty())
        out.append({literal, std::nullopt});
    return out;
}

bool ReportDataBlock::operator==(const ReportDataBlock& other) const
{
    return dataset == other.dataset && link == other.link && group == other.group
           && groupHeader == other.groupHeader && groupFooter == other.groupFooter && footer == other.footer
           && rows == other.rows && children == other.children;
}

bool ReportItem::operator==(const ReportItem& other) const
{
    // Once both pointers are known to be null or both set, the line below can dereference them and
    // compare the blocks themselves, not their addresses.
    if (kind != other.kind || !(band == other.band) || bool(data) != bool(other.data))
        return false;
    return !data || *data == *other.data;
}

ResultOf<ReportTemplate> ReportTemplate::parse(const QByteArray& xml, const QString& name)
{
    ReportTemplate t;
    t.name = name;
    // The loader writes straight into t; on failure the half-filled template is discarded and just
    // the error is returned.
    Loader loader(xml, t);
    if (const Result r = loader.run(); !r)
        return r;
    return t;
}

ResultOf<ReportTemplate> ReportTemplate::load(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return Result::failure(QStringLiteral("票样文件不存在: %1").arg(QFileInfo(path).fileName()));
    if (!file.open(QIODevice::ReadOnly))
        return Result::failure(QStringLiteral("票样文件打不开: %1").arg(QFileInfo(path).fileName()));
    // The bare file name becomes the template's name, which is how later error messages refer to
    // it.
    return parse(file.readAll(), QFileInfo(path).fileName());
}
