#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The text of a PDF as pdftotext lays it out: one entry per printed line, its blanks collapsed, blank lines
// left out; on failure one entry saying why. Qt's PDF writer names each glyph by the first character the font
// maps to it, so an ideograph that shares its glyph with a radical comes out as the radical (U+2F24 for 大,
// U+2EE5 for 鱼): compatibility normalisation (NFKC) and the font's own glyphs give the ideographs back.
// Digits right after a Latin letter ("V0001") are drawn with glyphs the font maps no character to: they do
// not come out at all.
QStringList PdfTextLines(const QString& pdfPath);
QStringList PdfTextLines(const QByteArray& pdf);
