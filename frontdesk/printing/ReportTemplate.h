#pragma once

// Our banded ticket template, an XML file kept under the names the queue stores (report/cf80.fr3 ...):
//
//   <report format="pellago" version="1">
//     <page width="72.3" margin="1.5" font="Noto Sans CJK SC" size="9"/>
//     <uses dataset="frxDBmx2" empty="refuse"/> ...   every dataset the ticket reads must be supplied;
//                                                      "refuse" makes a dataset without rows an error
//     <title height="7"> objects </title>             bands print once, in document order:
//     <header>, <band>, <summary>, <footer>           (one continuous page, as tall as its content)
//     <data dataset="frxDBmx2" group='frxDBmx2."LargeClass"' link="bs1">
//       <group-header> <row>... <data ...> <group-footer> <footer>
//     </data>                                          row prints per record; a nested data block prints after
//                                                      each record, over the rows whose link field equals the
//                                                      outer record's; groups are runs of equal group values
//   </report>
//
// Objects (mm from the band's top-left corner; x and w may be a percentage of the printable width):
//   <text x y w h align="left|center|right" wrap="true" stretch="true" size bold>总计:[SUM(frxDBmx."Money")]</text>
//   <line y x w width dash="true"/>
// Text between [ and ] is an expression (ReportExpression.h); [[ stands for a bracket.

#include "ReportExpression.h"
#include "Result.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct ReportSegment
{
    QString literal;
    std::optional<ReportExpression> expression; // set when the segment is an expression

    bool operator==(const ReportSegment&) const = default;
};

struct ReportObject
{
    enum class Kind { Text, Line };
    Kind kind = Kind::Text;
    double x = 0, y = 0, w = 0, h = 0; // mm
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
    bool stretch = false;
    double fontSize = 9;
    bool bold = false;
    double lineWidth = 0.2;
    bool dash = false;
    QList<ReportSegment> segments;

    bool operator==(const ReportObject&) const = default;
};

struct ReportBand
{
    bool present = false;
    double height = 0;
    QList<ReportObject> objects;

    bool operator==(const ReportBand&) const = default;
};

struct ReportDataBlock
{
    QString dataset;
    QString link;                               // field shared with the enclosing block's dataset
    std::optional<ReportExpression> group;
    ReportBand groupHeader, groupFooter, footer;
    QList<ReportBand> rows;                     // printed one under the other for each record
    QList<ReportDataBlock> children;

    bool operator==(const ReportDataBlock& other) const;
};

struct ReportItem
{
    QString kind;                               // title, header, band, summary, footer, data
    ReportBand band;
    std::shared_ptr<ReportDataBlock> data;

    // Compares the data blocks, not their pointers.
    bool operator==(const ReportItem& other) const;
};

class ReportTemplate
{
public:
    // A missing file, a file of another report program or a faulty template is refused with the reason.
    static ResultOf<ReportTemplate> load(const QString& path);
    static ResultOf<ReportTemplate> parse(const QByteArray& xml, const QString& name);
    // The content of a text object: literal runs and [expressions], each expression checked.
    static ResultOf<QList<ReportSegment>> parseText(const QString& content);

    QString name;
    double pageWidth = 72.3;
    double margin = 1.5;
    QString fontFamily;
    double fontSize = 9;
    QStringList datasets;
    QStringList mustHaveRows;
    QList<ReportItem> items;

    double contentWidth() const { return pageWidth - 2 * margin; }

    bool operator==(const ReportTemplate&) const = default;
};
