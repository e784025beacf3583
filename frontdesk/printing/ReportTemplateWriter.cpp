/*
 * Turns a ReportTemplate into its XML and stores it on disk. Writer walks the template once, top
 * to bottom, and streams elements straight into a byte array; SaveReportTemplate puts those bytes
 * in place through a QSaveFile. False flags and left alignment are left out, so a reader of the
 * XML has to supply the same defaults. ReportTextSource rebuilds the spelling of a text object's
 * content and can also be called on its own.
 */
#include "ReportTemplateWriter.h"

#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QXmlStreamWriter>

namespace {

QString number(double v)
{
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

class Writer
{
public:
    explicit Writer(QByteArray& out) : m_xml(&out) { m_xml.setAutoFormatting(true); }

    void run(const ReportTemplate& t)
    {
        // object() compares a line's font size with this one, so it has to be set before the first
        // band is written.
        m_fontSize = t.fontSize;
        m_xml.writeStartDocument();
        m_xml.writeStartElement(QStringLiteral("report"));
        m_xml.writeAttribute(QStringLiteral("format"), QStringLiteral("pellago"));
        m_xml.writeAttribute(QStringLiteral("version"), QStringLiteral("1"));
        m_xml.writeEmptyElement(QStringLiteral("page"));
        m_xml.writeAttribute(QStringLiteral("width"), number(t.pageWidth));
        m_xml.writeAttribute(QStringLiteral("margin"), number(t.margin));
        m_xml.writeAttribute(QStringLiteral("font"), t.fontFamily);
        m_xml.writeAttribute(QStringLiteral("size"), number(t.fontSize));
        for (const QString& dataset : t.datasets) {
            m_xml.writeEmptyElement(QStringLiteral("uses"));
            m_xml.writeAttribute(QStringLiteral("dataset"), dataset);
            if (t.mustHaveRows.contains(dataset))
                m_xml.writeAttribute(QStringLiteral("empty"), QStringLiteral("refuse"));
        }
        for (const ReportItem& item : t.items) {
            // The data pointer decides the branch, and kind is then ignored. For other items kind
            // itself becomes the element's tag.
            if (item.data)
                dataBlock(*item.data);
            else
                band(item.kind, item.band);
        }
        m_xml.writeEndElement();
        m_xml.writeEndDocument();
    }

private:
    void band(const QString& tag, const ReportBand& b)
    {
        // The present flag decides, not the height or the objects: a present band of height 0
        // without objects still gets its element.
        if (!b.present)
            return;
        m_xml.writeStartElement(tag);
        m_xml.writeAttribute(QStringLiteral("height"), number(b.height));
        for (const ReportObject& o : b.objects)
            object(o);
        m_xml.writeEndElement();
    }

    void object(const ReportObject& o)
    {
        const bool text = o.kind == ReportObject::Kind::Text;
        // An empty element is closed by the stream writer when the next item is written, so
        // attributes may follow but writeEndElement must not. That is why only the text branch
        // ends its element below.
        if (text)
            m_xml.writeStartElement(QStringLiteral("text"));
        else
            m_xml.writeEmptyElement(QStringLiteral("line"));
        m_xml.writeAttribute(QStringLiteral("x"), number(o.x));
        m_xml.writeAttribute(QStringLiteral("y"), number(o.y));
        m_xml.writeAttribute(QStringLiteral("w"), number(o.w));
        if (text) {
            m_xml.writeAttribute(QStringLiteral("h"), number(o.h));
            if (o.align & Qt::AlignHCenter)
                m_xml.writeAttribute(QStringLiteral("align"), QStringLiteral("center"));
            else if (o.align & Qt::AlignRight)
                m_xml.writeAttribute(QStringLiteral("align"), QStringLiteral("right"));
            flag("wrap", o.wrap);
            flag("stretch", o.stretch);
        } else {
            m_xml.writeAttribute(QStringLiteral("width"), number(o.lineWidth));
            flag("dash", o.dash);
        }
        // A line carries a font only when it differs from the page's; a text always names its size.
        if (text || o.fontSize != m_fontSize)
            m_xml.writeAttribute(QStringLiteral("size"), number(o.fontSize));
        flag("bold", o.bold);
        if (text) {
            m_xml.writeCharacters(ReportTextSource(o.segments));
            m_xml.writeEndElement();
        }
    }

    void flag(const char* name, bool set)
    {
        if (set)
            m_xml.writeAttribute(QLatin1String(name), QStringLiteral("true"));
    }

    void dataBlock(const ReportDataBlock& d)
    {
        m_xml.writeStartElement(QStringLiteral("data"));
        m_xml.writeAttribute(QStringLiteral("dataset"), d.dataset);
        if (!d.link.isEmpty())
            m_xml.writeAttribute(QStringLiteral("link"), d.link);
        // The stream writer escapes the double quotes in a source such as frxDBmx2."LargeClass",
        // so it fits in an attribute.
        if (d.group)
            m_xml.writeAttribute(QStringLiteral("group"), d.group->source());
        band(QStringLiteral("group-header"), d.groupHeader);
        for (const ReportBand& row : d.rows)
            band(QStringLiteral("row"), row);
        // Children recurse while this data element is still open, which is what nests them in the
        // XML.
        for (const ReportDataBlock& child : d.children)
            dataBlock(child);
        band(QStringLiteral("group-footer"), d.groupFooter);
        band(QStringLiteral("footer"), d.footer);
        m_xml.writeEndElement();
    }

    QXmlStreamWriter m_xml;
    double m_fontSize = 9;
};

} // namespace

QString ReportTextSource(const QList<ReportSegment>& segments)
{
    QString out;
    for (const ReportSegment& s : segments) {
        // A literal a[b becomes a[[b, while an expression gets single brackets round its source. A
        // ] in a literal stays as it is.
        if (s.expression)
            out += u'[' + s.expression->source() + u']';
        else
            out += QString(s.literal).replace(u'[', QStringLiteral("[["));
    }
    return out;
}

QByteArray WriteReportTemplate(const ReportTemplate& report)
{
    QByteArray out;
    Writer(out).run(report);
    return out;
}

Result SaveReportTemplate(const ReportTemplate& report, const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return Result::failure(QStringLiteral("票样 %1 不能保存，请检查report文件夹能否写入").arg(name));
    const QByteArray bytes = WriteReportTemplate(report);
    // A short write skips commit(), and a QSaveFile destroyed without a commit discards its
    // temporary file, so the target keeps its old content.
    if (file.write(bytes) != bytes.size() || !file.commit())
        return Result::failure(QStringLiteral("票样 %1 没有保存好，原来的文件没有改动").arg(name));
    return Result::success();
}
