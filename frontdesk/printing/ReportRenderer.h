#pragma once

// Lays a template out over its datasets into one continuous page as tall as its content, and draws that page
// on a QPainter: a PDF file, an image for the preview, or the text dump that tests read.

#include "ReportData.h"
#include "ReportTemplate.h"
#include "Result.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QStringList>

class QPainter;

struct LaidOutItem
{
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    QRectF rect; // mm on the page; a line runs along the rectangle's top edge
    QString text;
    QString fontFamily;
    double fontSize = 9;
    bool bold = false;
    Qt::Alignment align = Qt::AlignLeft;
    double lineWidth = 0.2;
    bool dash = false;
};

struct LaidOutPage
{
    double width = 0;  // mm
    double height = 0; // mm
    QList<LaidOutItem> items;

    // The page as text: one line per printed line, its pieces left to right, rules drawn as "----".
    QStringList textLines() const;
};

// The moment printed by the variables Date, Time and Now; the caller passes the clock's time.
ResultOf<LaidOutPage> RenderReport(const ReportTemplate& report, const ReportData& data, const QDateTime& now);

void PaintPage(QPainter& painter, const LaidOutPage& page, double pixelsPerMm);
// A one-page PDF exactly the page's size.
Result WritePdf(const LaidOutPage& page, const QString& path);
QImage PageImage(const LaidOutPage& page, double dotsPerInch);
