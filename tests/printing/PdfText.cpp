/*
 * Gives the tests a PDF's text as clean lines. Bytes go to a temporary file, the file through
 * pdftotext, and its output through normalisation and a radical table before it is split and
 * trimmed.
 */
#include "PdfText.h"

#include <QFont>
#include <QHash>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryFile>

namespace {

// Radicals without a compatibility mapping, to the ideograph of the same glyph in the tickets' font.
QString withIdeographs(QString text)
{
    // Built on the first call and kept, as it looks up some 21,000 glyphs.
    static const QHash<char16_t, char16_t> ideographOf = [] {
        const QRawFont font = QRawFont::fromFont(QFont(QStringLiteral("Noto Sans CJK SC")));
        QString ideographs;
        for (char16_t c = 0x4E00; c <= 0x9FFF; ++c)
            ideographs.append(QChar(c));
        QString radicals;
        for (char16_t c = 0x2E80; c <= 0x2FDF; ++c)
            radicals.append(QChar(c));
        // Both ranges are single code units, so glyph i belongs to character i.
        const QList<quint32> ideographGlyphs = font.glyphIndexesForString(ideographs);
        const QList<quint32> radicalGlyphs = font.glyphIndexesForString(radicals);
        QHash<quint32, char16_t> byGlyph;
        // Glyph 0 means the font has no such character; letting it in would pair every missing
        // radical with a missing ideograph. Of ideographs that share a glyph the first one wins.
        for (qsizetype i = 0; i < ideographGlyphs.size(); ++i)
            if (ideographGlyphs[i] != 0 && !byGlyph.contains(ideographGlyphs[i]))
                byGlyph.insert(ideographGlyphs[i], ideographs[i].unicode());
        QHash<char16_t, char16_t> out;
        for (qsizetype i = 0; i < radicalGlyphs.size(); ++i)
            if (const auto it = byGlyph.constFind(radicalGlyphs[i]);
                radicalGlyphs[i] != 0 && it != byGlyph.constEnd())
                out.insert(radicals[i].unicode(), *it);
        return out;
    }();
    for (QChar& c : text)
        c = QChar(ideographOf.value(c.unicode(), c.unicode()));
    return text;
}

} // namespace

QStringList PdfTextLines(const QString& pdfPath)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdfPath, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.readAllStandardError())};
    const QString text = withIdeographs(
        QString::fromUtf8(p.readAllStandardOutput()).normalized(QString::NormalizationForm_KC));
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

QStringList PdfTextLines(const QByteArray& pdf)
{
    QTemporaryFile file;
    // pdftotext opens the file by its name, so the bytes must be flushed first, and the file
    // object must live until the call below is done.
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        return {QStringLiteral("cannot write the PDF to ") + file.fileName()};
    return PdfTextLines(file.fileName());
}
