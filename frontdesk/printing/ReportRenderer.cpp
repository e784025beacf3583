/*
 * Turns a template and its datasets into positioned text pieces and rules in millimetres, then
 * draws them at the resolution of the target device. RenderReport() runs a Layout, which walks the
 * template items from top to bottom and moves a vertical position down band by band, while
 * expressions call back into it for fields, variables and aggregate rows. Those callbacks depend
 * on shared state, the current row per dataset and a stack of row ranges, which data blocks set
 * and restore around their bands. WritePdf() and PageImage() prepare different devices and share
 * PaintPage().
 */
#include "ReportRenderer.h"

#include <QFontMetricsF>
#include <QHash>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <map>

namespace {

// Layout is measured at the resolution the PDF is written with, so both agree to the pixel.
constexpr double LayoutDpi = 300.0;
constexpr double MmPerInch = 25.4;

QFont makeFont(const QString& family, double size, bool bold)
{
    QFont font(family);
    font.setPointSizeF(size);
    font.setBold(bold);
    return font;
}

// One per thread: tickets are laid out on the print worker while the till lays out previews.
const QImage& measuringDevice()
{
    thread_local const QImage device = [] {
        QImage image(8, 8, QImage::Format_RGB32);
        // QImage takes its resolution in dots per metre: 300 / 25.4 * 1000 rounds to 11811.
        const int dpm = int(std::lround(LayoutDpi / MmPerInch * 1000.0));
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return device;
}

// Holds the state of one layout run and is itself the scope that expressions are evaluated
// against. The template and data are held by reference, so both must outlive the object.
class Layout : public ReportScope
{
public:
    Layout(const ReportTemplate& t, const ReportData& data, const QDateTime& now) : m_t(t), m_data(data), m_now(now) {}

    ResultOf<LaidOutPage> run()
    {
        for (const QString& name : m_t.datasets) {
            if (!m_data.find(name))
                return Result::failure(QStringLiteral("票样 %1 需要的数据集 %2 没有数据").arg(m_t.name, name));
        }
        // The loader adds a name to mustHaveRows together with the same name in datasets, so the
        // loop above has already shown that find() returns a dataset here.
        for (const QString& name : m_t.mustHaveRows) {
            if (m_data.find(name)->rowCount() == 0)
                return Result::failure(QStringLiteral("票样 %1 的数据集 %2 没有数据，不打印空单").arg(m_t.name, name));
        }
        m_page.width = m_t.pageWidth;
        m_y = m_t.margin;
        for (const ReportItem& item : m_t.items) {
            const Result r = item.data ? block(*item.data) : band(item.band);
            if (!r)
                return Result::failure(QStringLiteral("票样 %1: %2").arg(m_t.name, r.message()));
        }
        // m_y started at the top margin and now stands below the last band, so adding the margin
        // once more gives the bottom one.
        m_page.height = m_y + m_t.margin;
        return m_page;
    }

    ResultOf<ReportValue> field(const QString& dataset, const QString& field) override
    {
        const ReportDataset* ds = m_data.find(dataset);
        if (!ds)
            return Result::failure(QStringLiteral("没有数据集 %1").arg(dataset));
        const int index = ds->fieldIndex(field);
        if (index < 0)
            return Result::failure(QStringLiteral("数据集 %1 没有字段 %2").arg(dataset, field));
        // The row comes from the cursor that the enclosing block or aggregate has set; a dataset
        // nobody is iterating reads row 0.
        return ReportValue::fromVariant(ds->value(m_cursor.value(dataset.toLower(), 0), index));
    }

    // The report's own variables are looked up first, so one named "date" hides the built-in.
    // Their values are expression source, parsed and evaluated at each use in the scope of the
    // current row.
    ResultOf<ReportValue> variable(const QString& name) override
    {
        const QString key = name.toLower();
        const auto it = m_data.variables().constFind(key);
        if (it != m_data.variables().constEnd()) {
            // Stops endless recursion, including through other variables: if A uses B and B uses
            // A, the second request for A finds it in the list and fails.
            if (m_evaluating.contains(key))
                return Result::failure(QStringLiteral("变量 %1 引用了自己").arg(name));
            auto expr = ReportExpression::parse(it.value());
            if (!expr)
                return expr.result();
            m_evaluating.append(key);
            auto value = expr.value().evaluate(*this);
            m_evaluating.removeLast();
            return value;
        }
        if (key == u"date")
            return ReportValue::text(m_now.toString(QStringLiteral("yyyy-MM-dd")));
        if (key == u"time")
            return ReportValue::text(m_now.toString(QStringLiteral("hh:mm:ss")));
        if (key == u"now")
            return ReportValue::text(m_now.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")));
        return Result::failure(QStringLiteral("变量 %1 没有值").arg(name));
    }

    Result forEachRow(const QString& dataset, const std::function<Result()>& body) override
    {
        QString name;
        QList<int> rows;
        if (!dataset.isEmpty()) {
            const ReportDataset* ds = m_data.find(dataset);
            if (!ds)
                return Result::failure(QStringLiteral("没有数据集 %1").arg(dataset));
            name = dataset.toLower();
            for (int i = 0; i < ds->rowCount(); ++i)
                rows.append(i);
        } else {
            // Without a dataset name the innermost frame decides the rows, so the same SUM(x)
            // covers a group in its footer and the whole block in the block's footer.
            if (m_frames.isEmpty())
                return Result::failure(QStringLiteral("数据区以外的合计要写明数据集，如 SUM(x, frxDBmx)"));
            name = m_frames.last().dataset;
            rows = m_frames.last().rows;
        }
        // The cursor is put back on success and on failure, because the text after the aggregate
        // still has to read the row its band is printing.
        const int saved = m_cursor.value(name, 0);
        for (int row : rows) {
            m_cursor.insert(name, row);
            if (const Result r = body(); !r) {
                m_cursor.insert(name, saved);
                return r;
            }
        }
        m_cursor.insert(name, saved);
        return Result::success();
    }

private:
    ResultOf<QString> text(const ReportObject& o)
    {
        QString out;
        for (const ReportSegment& s : o.segments) {
            if (!s.expression) {
                out += s.literal;
                continue;
            }
            const auto v = s.expression->evaluate(*this);
            if (!v)
                return v.result();
            out += v.value().toText();
        }
        return out;
    }

    // Collects the band's items locally and adds them to the page after the last object succeeds,
    // so a failing expression leaves neither half a band nor a moved m_y.
    Result band(const ReportBand& b)
    {
        if (!b.present)
            return Result::success();
        double height = b.height;
        QList<LaidOutItem> items;
        for (const ReportObject& o : b.objects) {
            if (o.kind == ReportObject::Kind::Line) {
                LaidOutItem item;
                item.kind = LaidOutItem::Kind::Line;
                item.rect = QRectF(m_t.margin + o.x, m_y + o.y, o.w, 0);
                item.lineWidth = o.lineWidth;
                item.dash = o.dash;
                items.append(item);
                continue;
            }
            const auto content = text(o);
            if (!content)
                return content.result();
            const QFont font = makeFont(m_t.fontFamily, o.fontSize, o.bold);
            const QFontMetricsF metrics(font, &measuringDevice());
            const double pxPerMm = LayoutDpi / MmPerInch;
            // Font metrics are in pixels of the 300 dpi measuring image, about 11.81 to the
            // millimetre; dividing brings the line height back to page units.
            const double lineHeight = metrics.height() / pxPerMm;
            // Both ways yield at least one line, so an empty text still occupies one line height
            // when its object stretches.
            const QStringList lines = o.wrap ? wrap(content.value(), font, o.w * pxPerMm)
                                             : content.value().split(u'\n');
            for (int i = 0; i < lines.size(); ++i) {
                LaidOutItem item;
                item.rect = QRectF(m_t.margin + o.x, m_y + o.y + i * lineHeight, o.w, lineHeight);
                item.text = lines[i];
                item.fontFamily = m_t.fontFamily;
                item.fontSize = o.fontSize;
                item.bold = o.bold;
                item.align = o.align;
                items.append(item);
            }
            // Stretching can enlarge the band but not shrink it. With a band height of 5, y = 1
            // and three lines of 4 mm, the band becomes 13 mm and the next one starts below the
            // text.
            if (o.stretch)
                height = std::max(height, o.y + lines.size() * lineHeight);
        }
        m_page.items.append(items);
        m_y += height;
        return Result::success();
    }

    static QStringList wrap(const QString& content, const QFont& font, double widthPx)
    {
        QStringList out;
        for (const QString& paragraph : content.split(u'\n')) {
            if (paragraph.isEmpty()) {
                // A blank paragraph is kept as an empty line so that deliberate gaps in the text
                // survive wrapping.
                out.append(QString());
                continue;
            }
            QTextLayout layout(paragraph, font, &const_cast<QImage&>(measuringDevice()));
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                // Setting the width is what breaks the line; textStart() and textLength() describe
                // the piece only afterwards. Trimming removes the space left at the break, which
                // would otherwise shift centred or right-aligned text.
                line.setLineWidth(widthPx);
                out.append(paragraph.mid(line.textStart(), line.textLength()).trimmed());
            }
            layout.endLayout();
        }
        return out;
    }

    // Links and groups compare printed text without outer spaces, so a number 5 and a text "5 "
    // count as equal even when two datasets store the column differently.
    static QString key(const ReportValue& v) { return v.toText().trimmed(); }

    // Selects the block's rows, cuts them into runs of equal group value, lays out each run
    // through group() and ends with the footer. The frame and the cursor are restored on failure
    // too, since the code below leaves by break rather than by return.
    Result block(const ReportDataBlock& d)
    {
        const ReportDataset* ds = m_data.find(d.dataset);
        if (!ds)
            return Result::failure(QStringLiteral("没有数据集 %1").arg(d.dataset));
        const QString name = d.dataset.toLower();
        QList<int> rows;
        // Without a link the block covers its whole dataset, even when nested. With one, an outer
        // frame must exist: the loader accepts link on nested blocks only, and group() pushes the
        // outer row's frame before calling block().
        if (d.link.isEmpty()) {
            for (int i = 0; i < ds->rowCount(); ++i)
                rows.append(i);
        } else {
            // The outer block's current record gives the value the nested rows must share.
            const auto outer = field(m_frames.last().datasetName, d.link);
            if (!outer)
                return outer.result();
            const int index = ds->fieldIndex(d.link);
            if (index < 0)
                return Result::failure(QStringLiteral("数据集 %1 没有字段 %2").arg(d.dataset, d.link));
            for (int i = 0; i < ds->rowCount(); ++i) {
                if (key(ReportValue::fromVariant(ds->value(i, index))) == key(outer.value()))
                    rows.append(i);
            }
        }
        // A block without rows takes no space: its headers and footer are left out as well.
        if (rows.isEmpty())
            return Result::success();
        const int saved = m_cursor.value(name, 0);
        // This frame spans the rows of the whole block, which is what an aggregate in the footer
        // adds up.
        m_frames.append({name, rows, d.dataset});
        Result r = Result::success();
        int start = 0;
        while (r && start < rows.size()) {
            int end = start + 1;
            // Groups are runs of neighbouring rows, so the data must arrive ordered by the group
            // value: keys A, A, B, A give three groups, rows 0-1, row 2 and row 3. The cursor
            // moves to each row under test because the group expression reads its fields through
            // it.
            if (d.group) {
                m_cursor.insert(name, rows[start]);
                const auto first = d.group->evaluate(*this);
                if (!first) {
                    r = first.result();
                    break;
                }
                while (end < rows.size()) {
                    m_cursor.insert(name, rows[end]);
                    const auto next = d.group->evaluate(*this);
                    if (!next) {
                        r = next.result();
                        break;
                    }
                    if (key(next.value()) != key(first.value()))
                        break;
                    ++end;
                }
                // The break above leaves just the inner loop; this one keeps a group with a failed
                // boundary from being printed.
                if (!r)
                    break;
            } else {
                // Ungrouped rows form a single run, so group header and group footer each print
                // once around them.
                end = rows.size();
            }
            r = group(d, name, rows.mid(start, end - start));
            start = end;
        }
        if (r) {
            // Plain fields in the footer read the block's last row.
            m_cursor.insert(name, rows.last());
            r = band(d.footer);
        }
        m_frames.removeLast();
        m_cursor.insert(name, saved);
        return r;
    }

    // Lays out one run of rows: header on the first row, then row bands and nested blocks per row,
    // then footer on the last row. Errors travel in r instead of returning early, so that the
    // frames pushed here are popped on failure as well.
    Result group(const ReportDataBlock& d, const QString& name, const QList<int>& rows)
    {
        const bool grouped = d.group.has_value();
        // Narrows aggregates to this group; an ungrouped run already has the right rows in the
        // frame block() pushed.
        if (grouped)
            m_frames.append({name, rows, d.dataset});
        m_cursor.insert(name, rows.first());
        Result r = band(d.groupHeader);
        for (int i = 0; r && i < rows.size(); ++i) {
            m_cursor.insert(name, rows[i]);
            // Nested blocks see this record as their outer record.
            m_frames.append({name, {rows[i]}, d.dataset});
            for (const ReportBand& row : d.rows) {
                if (r)
                    r = band(row);
            }
            for (const ReportDataBlock& child : d.children) {
                if (r)
                    r = block(child);
            }
            m_frames.removeLast();
        }
        if (r) {
            m_cursor.insert(name, rows.last());
            r = band(d.groupFooter);
        }
        if (grouped)
            m_frames.removeLast();
        return r;
    }

    // The rows an aggregate without a dataset covers, and the dataset as the template names it.
    struct NamedFrame
    {
        QString dataset; // lower-cased
        QList<int> rows;
        QString datasetName;
    };

    const ReportTemplate& m_t;
    const ReportData& m_data;
    QDateTime m_now;
    // Current row of each dataset, keyed by lower-cased name; a missing entry means row 0.
    QHash<QString, int> m_cursor;
    QList<NamedFrame> m_frames;
    // Lower-cased names of the variables being evaluated, innermost last.
    QStringList m_evaluating;
    LaidOutPage m_page;
    // Distance in mm from the top of the page to where the next band starts.
    double m_y = 0;
};

} // namespace

ResultOf<LaidOutPage> RenderReport(const ReportTemplate& report, const ReportData& data, const QDateTime& now)
{
    Layout layout(report, data, now);
    return layout.run();
}

QStringList LaidOutPage::textLines() const
{
    // Pieces whose tops lie within a fifth of a millimetre share a line.
    std::map<long, QList<const LaidOutItem*>> byTop;
    // Rounding top * 5 forms the key: tops of 10.0 and 10.08 mm both give 50 and share a line,
    // while 10.2 gives 51. The map keeps the keys sorted, so lines come out from top to bottom.
    for (const LaidOutItem& item : items)
        byTop[std::lround(item.rect.top() * 5)].append(&item);
    QStringList out;
    for (auto& [top, pieces] : byTop) {
        std::sort(pieces.begin(), pieces.end(),
                  [](const LaidOutItem* a, const LaidOutItem* b) { return a->rect.left() < b->rect.left(); });
        QStringList texts;
        for (const LaidOutItem* piece : pieces) {
            if (piece->kind == LaidOutItem::Kind::Line)
                texts.append(QStringLiteral("----"));
            else if (!piece->text.isEmpty())
                texts.append(piece->text);
        }
        // A line made up of empty texts alone is dropped from the dump.
        if (!texts.isEmpty())
            out.append(texts.join(u' '));
    }
    return out;
}

void PaintPage(QPainter& painter, const LaidOutPage& page, double pixelsPerMm)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // At 120 dpi a pixel is 0.6 points, so a 9 point text is drawn 15 pixels high.
    const double pointsPerPixel = 72.0 / (pixelsPerMm * MmPerInch);
    for (const LaidOutItem& item : page.items) {
        const QRectF r(item.rect.left() * pixelsPerMm, item.rect.top() * pixelsPerMm, item.rect.width() * pixelsPerMm,
                       item.rect.height() * pixelsPerMm);
        if (item.kind == LaidOutItem::Kind::Line) {
            // Thin rules stay at least one pixel wide: 0.2 mm is about 0.94 pixels at 120 dpi and
            // is raised to 1, but about 2.4 at 300 dpi.
            QPen pen(Qt::black, std::max(1.0, item.lineWidth * pixelsPerMm));
            if (item.dash)
                pen.setStyle(Qt::DashLine);
            painter.setPen(pen);
            painter.drawLine(r.topLeft(), r.topRight());
            continue;
        }
        // Sizes are set in pixels of this device, so every device keeps the layout's proportions.
        QFont font = makeFont(item.fontFamily, item.fontSize, item.bold);
        font.setPixelSize(std::max(1, int(std::lround(item.fontSize / pointsPerPixel))));
        painter.setFont(font);
        painter.setPen(Qt::black);
        // The rectangle places the text without cutting it, so a piece wider than its object runs
        // over the edge instead of losing characters.
        painter.drawText(r, int(item.align | Qt::AlignVCenter) | Qt::TextDontClip, item.text);
    }
    painter.restore();
}

Result WritePdf(const LaidOutPage& page, const QString& path)
{
    QPdfWriter writer(path);
    // Must match the scale passed to PaintPage() below, or the drawing would no longer fill the
    // page. Size and margins are set before begin(), which starts the first page.
    writer.setResolution(int(LayoutDpi));
    writer.setPageSize(QPageSize(QSizeF(page.width, page.height), QPageSize::Millimeter, QString(),
                                 QPageSize::ExactMatch));
    // The template's margin is already part of the item coordinates, so the writer must not add
    // its own.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter;
    if (!painter.begin(&writer))
        return Result::failure(QStringLiteral("无法生成打印文件 %1").arg(path));
    PaintPage(painter, page, LayoutDpi / MmPerInch);
    if (!painter.end())
        return Result::failure(QStringLiteral("无法生成打印文件 %1").arg(path));
    return Result::success();
}

QImage PageImage(const LaidOutPage& page, double dotsPerInch)
{
    const double pxPerMm = dotsPerInch / MmPerInch;
    // Rounded up so that a fraction of a pixel at the right or bottom edge is not cut off.
    QImage image(int(std::ceil(page.width * pxPerMm)), int(std::ceil(page.height * pxPerMm)), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and PaintPage() draws no background.
    image.fill(Qt::white);
    const int dpm = int(std::lround(dotsPerInch / MmPerInch * 1000.0));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    QPainter painter(&image);
    PaintPage(painter, page, pxPerMm);
    painter.end();
    return image;
}
