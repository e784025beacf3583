#pragma once

// A template being edited in the designer: the page, the bands in print order, the data blocks and the
// objects on the bands, changed one step at a time. A step that would make a faulty template (an expression
// that does not parse, a page narrower than its margins) is refused with the reason and changes nothing. The
// preview lays the template out over the sample rows after each step; save writes it through the template
// writer.

#include "ReportData.h"
#include "ReportRenderer.h"
#include "ReportTemplate.h"
#include "Result.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Where a band sits: a top-level item, or a data block (Block) and its bands, reached through nested blocks.
struct BandPath
{
    enum class Part
    {
        Item,
        Block,
        GroupHeader,
        Row,
        GroupFooter,
        Footer
    };
    int item = 0;
    QList<int> blocks{}; // child indexes below the item's data block
    Part part = Part::Item;
    int row = 0; // for Row

    bool operator==(const BandPath&) const = default;
};

// One entry of the band list, as the designer shows it.
struct DesignerBand
{
    BandPath path;
    int depth = 0;
    QString label;
};

// The properties of one object as the designer's controls edit them; text is the object's content with its
// [expressions].
struct DesignerObject
{
    ReportObject::Kind kind = ReportObject::Kind::Text;
    double x = 0, y = 0, w = 0, h = 0;
    Qt::Alignment align = Qt::AlignLeft;
    bool wrap = false;
    bool stretch = false;
    double fontSize = 9;
    bool bold = false;
    double lineWidth = 0.2;
    bool dash = false;
    QString text;

    bool operator==(const DesignerObject&) const = default;
};

// The kinds of top-level band, in the names the format uses.
inline const QStringList DesignerBandKinds{QStringLiteral("title"), QStringLiteral("header"),
                                           QStringLiteral("band"), QStringLiteral("summary"),
                                           QStringLiteral("footer")};

class TemplateDesigner
{
public:
    // The template file; a missing file, one of another format or a faulty one is refused with the reason,
    // naming the file.
    static ResultOf<TemplateDesigner> open(const QString& path);

    const ReportTemplate& report() const { return m_report; }
    const QString& path() const { return m_path; }
    bool modified() const { return m_modified; }

    Result setPage(double width, double margin, const QString& fontFamily, double fontSize);

    QList<DesignerBand> bands() const;
    // A new top-level band of the kind (DesignerBandKinds) or a data block over the dataset, before item at.
    Result addBand(int at, const QString& kind);
    Result addDataBlock(int at, const QString& dataset);
    // A block nested in the data block at path, over the dataset and linked by the field.
    Result addChildBlock(const BandPath& block, const QString& dataset, const QString& link);
    Result addRow(const BandPath& block);
    // A data block's group header, group footer or footer is there or not.
    Result setBlockBand(const BandPath& block, BandPath::Part part, bool present);
    Result removeBand(const BandPath& path);
    // One place earlier (delta -1) or later (+1) among its neighbours: top-level items, rows, nested blocks.
    Result moveBand(const BandPath& path, int delta);
    Result setBandHeight(const BandPath& path, double height);
    // The group is an expression ("" for none); the link applies to nested blocks only.
    Result setDataBlock(const BandPath& block, const QString& dataset, const QString& link,
                        const QString& group);

    QList<DesignerObject> objects(const BandPath& band) const;
    // Adds a text or a line across the band and gives its index.
    ResultOf<int> addObject(const BandPath& band, ReportObject::Kind kind);
    Result removeObject(const BandPath& band, int index);
    Result setObject(const BandPath& band, int index, const DesignerObject& properties);
    // Moves the object to the end of another band, at the same place within it.
    Result moveObject(const BandPath& band, int index, const BandPath& to);

    // The rows the preview is laid out over, and the fields they offer for insertion as dataset."field".
    void setSampleData(ReportData data) { m_sample = std::move(data); }
    QStringList sampleFields() const;
    ResultOf<LaidOutPage> preview(const QDateTime& now) const;

    Result save();

    // The band or data block at the path; nullptr when there is none (a data block's absent group header
    // ...).
    const ReportBand* band(const BandPath& path) const;
    const ReportDataBlock* block(const BandPath& path) const;

    // Checks a text object's content as typed: the failure names the faulty expression.
    static Result checkText(const QString& text);

private:
    ReportBand* band(const BandPath& path);
    ReportDataBlock* block(const BandPath& path);
    ReportObject* object(const BandPath& path, int index);
    Result changed();

    QString m_path;
    ReportTemplate m_report;
    QStringList m_fileDatasets; // as the file named them when it was opened
    ReportData m_sample;
    bool m_modified = false;
};
