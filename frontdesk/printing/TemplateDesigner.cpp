/*
 * Holds one loaded report template in memory and applies the designer's edits to it. An edit finds
 * its target through block(), band() or object(), checks its arguments, alters m_report and ends
 * in changed(), which rebuilds the dataset lists and sets the modified flag. A BandPath is made of
 * plain indexes, so after an insert, a removal or a move the paths from an earlier bands() call
 * may point at other bands and have to be read again. The preview is laid out from the edited
 * m_report, while the file itself changes only in save().
 */
#include "TemplateDesigner.h"

#include "ReportTemplateWriter.h"

#include <utility>

namespace {

// The height given to bands, rows and group or data footers when they are created, in the
// template's own units.
constexpr double NewBandHeight = 4.8;

// Any kind not tested here, "band" included, gets the general label.
QString kindLabel(const QString& kind)
{
    if (kind == u"title")
        return QStringLiteral("标题");
    if (kind == u"header")
        return QStringLiteral("页头");
    if (kind == u"summary")
        return QStringLiteral("汇总");
    if (kind == u"footer")
        return QStringLiteral("页脚");
    return QStringLiteral("带区");
}

Result noSuchBand()
{
    return Result::failure(QStringLiteral("没有选中的带区"));
}
Result noSuchObject()
{
    return Result::failure(QStringLiteral("没有选中的对象"));
}

// Appends the block itself and then its bands one level deeper, in the order group header, rows,
// nested blocks, group footer, footer. For a block at depth 0 with one row and one nested block,
// the row and the nested block come at depth 1 and the nested block's own rows at depth 2.
void listBlock(const ReportDataBlock& d, BandPath path, int depth, QList<DesignerBand>& out)
{
    // The path arrives with the default part Item; it is set before the lambda below copies it,
    // and the block's own entry needs it too.
    path.part = BandPath::Part::Block;
    QString label = QStringLiteral("数据 ") + d.dataset;
    if (!d.link.isEmpty())
        label += QStringLiteral(" 关联 ") + d.link;
    if (d.group)
        label += QStringLiteral(" 分组 ") + d.group->source();
    out.append({path, depth, label});
    const auto add = [&](BandPath::Part part, int row, const QString& text) {
        BandPath p = path;
        p.part = part;
        p.row = row;
        out.append({p, depth + 1, text});
    };
    // An optional band is listed only while present, so the list never offers a path that band()
    // would resolve to null.
    if (d.groupHeader.present)
        add(BandPath::Part::GroupHeader, 0, QStringLiteral("组头"));
    for (int r = 0; r < d.rows.size(); ++r)
        add(BandPath::Part::Row, r, QStringLiteral("行 %1").arg(r + 1));
    for (int c = 0; c < d.children.size(); ++c) {
        // The child's index is added to a copy, so siblings don't pile up on each other: the
        // second child of the first child of item 3 has item 3 and blocks {0, 1}.
        BandPath child = path;
        child.blocks.append(c);
        listBlock(d.children[c], child, depth + 1, out);
    }
    if (d.groupFooter.present)
        add(BandPath::Part::GroupFooter, 0, QStringLiteral("组尾"));
    if (d.footer.present)
        add(BandPath::Part::Footer, 0, QStringLiteral("数据脚"));
}

// Walks the block and its descendants depth first. Names are compared without case and the first
// spelling met is kept, so one already in the list wins over a block's.
void collectDatasets(const ReportDataBlock& d, QStringList& out)
{
    if (!out.contains(d.dataset, Qt::CaseInsensitive))
        out.append(d.dataset);
    for (const ReportDataBlock& child : d.children)
        collectDatasets(child, out);
}

// Swaps an entry with the one next to it and reports whether it did. A delta other than -1 or 1,
// or a neighbour outside the list, leaves the list alone: in a list of 3, index 2 with delta 1
// would need index 3 and gives false.
template <typename List> bool swapNeighbours(List& list, int index, int delta)
{
    const int other = index + delta;
    if ((delta != -1 && delta != 1) || index < 0 || index >= list.size() || other < 0 || other >= list.size())
        return false;
    list.swapItemsAt(index, other);
    return true;
}

DesignerObject properties(const ReportObject& o)
{
    // The values are matched by position, so their order must follow the field order of
    // DesignerObject.
    return {o.kind,
            o.x,
            o.y,
            o.w,
            o.h,
            o.align,
            o.wrap,
            o.stretch,
            o.fontSize,
            o.bold,
            o.lineWidth,
            o.dash,
            ReportTextSource(o.segments)};
}

} // namespace

ResultOf<TemplateDesigner> TemplateDesigner::open(const QString& path)
{
    auto report = ReportTemplate::load(path);
    if (!report)
        return report.result();
    TemplateDesigner designer;
    designer.m_path = path;
    designer.m_report = std::move(report.value());
    // Kept apart because changed() overwrites m_report.datasets and needs the file's own names to
    // start from each time.
    designer.m_fileDatasets = designer.m_report.datasets;
    return designer;
}

Result TemplateDesigner::setPage(double width, double margin, const QString& fontFamily, double fontSize)
{
    // Equality is refused as well: width 10 with margin 5 would leave nothing between the margins.
    if (margin < 0 || width <= 2 * margin)
        return Result::failure(QStringLiteral("纸张宽度要大于两边的边距"));
    if (fontSize <= 0)
        return Result::failure(QStringLiteral("字号要大于0"));
    if (fontFamily.trimmed().isEmpty())
        return Result::failure(QStringLiteral("请填写字体"));
    m_report.pageWidth = width;
    m_report.margin = margin;
    m_report.fontFamily = fontFamily.trimmed();
    m_report.fontSize = fontSize;
    return changed();
}

QList<DesignerBand> TemplateDesigner::bands() const
{
    QList<DesignerBand> out;
    for (int i = 0; i < m_report.items.size(); ++i) {
        const ReportItem& item = m_report.items[i];
        if (item.data)
            listBlock(*item.data, {i}, 0, out);
        else
            out.append({{i}, 0, kindLabel(item.kind)});
    }
    return out;
}

Result TemplateDesigner::addBand(int at, const QString& kind)
{
    // "data" is not among these kinds, so a data block can only be made by addDataBlock, which
    // gives it a dataset.
    if (!DesignerBandKinds.contains(kind))
        return Result::failure(QStringLiteral("不认识的带区 %1").arg(kind));
    ReportItem item{kind, {}, nullptr};
    item.band.present = true;
    item.band.height = NewBandHeight;
    // The position is clamped rather than refused: with 3 items, 10 inserts at the end and -1 at
    // the front.
    m_report.items.insert(qBound(0, at, int(m_report.items.size())), std::move(item));
    return changed();
}

Result TemplateDesigner::addDataBlock(int at, const QString& dataset)
{
    if (dataset.trimmed().isEmpty())
        return Result::failure(QStringLiteral("请选择数据集"));
    auto data = std::make_shared<ReportDataBlock>();
    data->dataset = dataset.trimmed();
    // A new block starts with one empty row, which gives objects a band to be placed on.
    data->rows.append({true, NewBandHeight, {}});
    m_report.items.insert(qBound(0, at, int(m_report.items.size())),
                          ReportItem{QStringLiteral("data"), {}, std::move(data)});
    return changed();
}

Result TemplateDesigner::addChildBlock(const BandPath& path, const QString& dataset, const QString& link)
{
    // block() looks only at the item and the child indexes, so the path of a row or footer also
    // leads to the block that holds it.
    ReportDataBlock* parent = block(path);
    if (!parent)
        return noSuchBand();
    if (dataset.trimmed().isEmpty() || link.trimmed().isEmpty())
        return Result::failure(QStringLiteral("明细数据要有数据集和关联字段"));
    ReportDataBlock child;
    child.dataset = dataset.trimmed();
    child.link = link.trimmed();
    child.rows.append({true, NewBandHeight, {}});
    parent->children.append(std::move(child));
    return changed();
}

Result TemplateDesigner::addRow(const BandPath& path)
{
    ReportDataBlock* d = block(path);
    if (!d)
        return noSuchBand();
    d->rows.append({true, NewBandHeight, {}});
    return changed();
}

Result TemplateDesigner::setBlockBand(const BandPath& path, BandPath::Part part, bool present)
{
    ReportDataBlock* d = block(path);
    if (!d)
        return noSuchBand();
    // Only the three optional bands can be switched; Item, Block and Row give null and are
    // refused.
    ReportBand* b = part == BandPath::Part::GroupHeader   ? &d->groupHeader
                    : part == BandPath::Part::GroupFooter ? &d->groupFooter
                    : part == BandPath::Part::Footer      ? &d->footer
                                                          : nullptr;
    if (!b)
        return noSuchBand();
    // Asking for the state the band already has must not reach the assignment below, which
    // replaces the band with an empty one and so drops its objects.
    if (b->present == present)
        return Result::success();
    *b = ReportBand{present, present ? NewBandHeight : 0, {}};
    return changed();
}

Result TemplateDesigner::removeBand(const BandPath& path)
{
    if (path.item < 0 || path.item >= m_report.items.size())
        return noSuchBand();
    switch (path.part) {
    case BandPath::Part::Item:
        // An item with a data block is removed through its Block path, not as a plain band.
        if (m_report.items[path.item].data)
            return noSuchBand();
        m_report.items.removeAt(path.item);
        return changed();
    case BandPath::Part::Block: {
        if (!block(path))
            return noSuchBand();
        // No child indexes means the item's own block, so the whole top-level item goes.
        if (path.blocks.isEmpty()) {
            m_report.items.removeAt(path.item);
            return changed();
        }
        // A nested block is removed from its parent's list: for blocks {0, 2} the parent is {0}
        // and its child 2 is removed. The parent needs no null check, since block(path) was
        // reached through it.
        BandPath parent = path;
        parent.blocks.removeLast();
        block(parent)->children.removeAt(path.blocks.last());
        return changed();
    }
    case BandPath::Part::Row: {
        ReportDataBlock* d = block(path);
        if (!d || path.row < 0 || path.row >= d->rows.size())
            return noSuchBand();
        d->rows.removeAt(path.row);
        return changed();
    }
    // Group header, group footer and footer are not list entries; removing one means switching it
    // off, which also succeeds when it is already absent.
    default:
        return setBlockBand(path, path.part, false);
    }
}

Result TemplateDesigner::moveBand(const BandPath& path, int delta)
{
    bool moved = false;
    // A plain band and an outermost data block both move as top-level items; band() finds the
    // first and block() the second.
    if (path.part == BandPath::Part::Item || (path.part == BandPath::Part::Block && path.blocks.isEmpty())) {
        if (band(path) || block(path))
            moved = swapNeighbours(m_report.items, path.item, delta);
    } else if (path.part == BandPath::Part::Block) {
        BandPath parent = path;
        parent.blocks.removeLast();
        if (ReportDataBlock* d = block(parent); d && block(path))
            moved = swapNeighbours(d->children, path.blocks.last(), delta);
    } else if (path.part == BandPath::Part::Row) {
        if (ReportDataBlock* d = block(path))
            moved = swapNeighbours(d->rows, path.row, delta);
    }
    // Group headers, group footers and footers have fixed places in their block, match no branch
    // above and are refused here too.
    if (!moved)
        return Result::failure(QStringLiteral("这个带区不能再往这边移动"));
    return changed();
}

Result TemplateDesigner::setBandHeight(const BandPath& path, double height)
{
    ReportBand* b = band(path);
    if (!b)
        return noSuchBand();
    if (height < 0)
        return Result::failure(QStringLiteral("带区高度不能小于0"));
    b->height = height;
    return changed();
}

Result TemplateDesigner::setDataBlock(const BandPath& path, const QString& dataset, const QString& link,
                                      const QString& group)
{
    ReportDataBlock* d = block(path);
    if (!d)
        return noSuchBand();
    if (dataset.trimmed().isEmpty())
        return Result::failure(QStringLiteral("请选择数据集"));
    // The link is tied to nesting: an outermost block must not have one and a nested block must.
    if (path.blocks.isEmpty() && !link.trimmed().isEmpty())
        return Result::failure(QStringLiteral("只有明细数据才能关联"));
    if (!path.blocks.isEmpty() && link.trimmed().isEmpty())
        return Result::failure(QStringLiteral("明细数据要有关联字段"));
    // Parsed before the block is touched, so a faulty expression leaves dataset, link and group as
    // they were. A blank group stays nullopt and clears the grouping.
    std::optional<ReportExpression> expression;
    if (!group.trimmed().isEmpty()) {
        auto parsed = ReportExpression::parse(group.trimmed());
        if (!parsed)
            return parsed.result();
        expression = std::move(parsed.value());
    }
    d->dataset = dataset.trimmed();
    d->link = link.trimmed();
    d->group = std::move(expression);
    return changed();
}

QList<DesignerObject> TemplateDesigner::objects(const BandPath& path) const
{
    QList<DesignerObject> out;
    if (const ReportBand* b = band(path)) {
        for (const ReportObject& o : b->objects)
            out.append(properties(o));
    }
    return out;
}

ResultOf<int> TemplateDesigner::addObject(const BandPath& path, ReportObject::Kind kind)
{
    ReportBand* b = band(path);
    if (!b)
        return noSuchBand();
    ReportObject o;
    o.kind = kind;
    // Both kinds start across the full content width; a text also takes the band's height, while a
    // line is put at half of it, at 2.4 in a band 4.8 high.
    o.w = m_report.contentWidth();
    o.fontSize = m_report.fontSize;
    if (kind == ReportObject::Kind::Text) {
        o.h = b->height;
        o.segments.append({QStringLiteral("文字"), std::nullopt});
    } else {
        o.y = b->height / 2;
    }
    b->objects.append(std::move(o));
    const int index = int(b->objects.size()) - 1;
    if (const Result r = changed(); !r)
        return r;
    return index;
}

Result TemplateDesigner::removeObject(const BandPath& path, int index)
{
    ReportBand* b = band(path);
    if (!b || index < 0 || index >= b->objects.size())
        return noSuchObject();
    b->objects.removeAt(index);
    return changed();
}

Result TemplateDesigner::setObject(const BandPath& path, int index, const DesignerObject& p)
{
    ReportObject* o = object(path, index);
    if (!o)
        return noSuchObject();
    if (p.x < 0 || p.y < 0 || p.w < 0 || p.h < 0)
        return Result::failure(QStringLiteral("位置和大小不能小于0"));
    // Both values are checked whatever the object's kind, so the caller has to pass a positive
    // line width for a text as well.
    if (p.fontSize <= 0 || p.lineWidth <= 0)
        return Result::failure(QStringLiteral("字号和线宽要大于0"));
    // Changes are made on a copy, so a text that fails to parse leaves the object untouched and
    // the result can be compared with the old state.
    ReportObject next = *o;
    next.x = p.x;
    next.y = p.y;
    next.w = p.w;
    next.fontSize = p.fontSize;
    next.bold = p.bold;
    // The object's own kind decides which properties count; p.kind is not read, and for a line the
    // height, alignment, wrapping and text are ignored.
    if (o->kind == ReportObject::Kind::Text) {
        auto segments = ReportTemplate::parseText(p.text);
        if (!segments)
            return segments.result();
        next.h = p.h;
        // Reduces the flags to one horizontal alignment, with centre tested before right and left
        // for anything else; vertical flags are dropped.
        next.align = p.align & Qt::AlignHCenter ? Qt::AlignHCenter
                     : p.align & Qt::AlignRight ? Qt::AlignRight
                                                : Qt::AlignLeft;
        next.wrap = p.wrap;
        next.stretch = p.stretch;
        next.segments = std::move(segments.value());
    } else {
        next.lineWidth = p.lineWidth;
        next.dash = p.dash;
    }
    // Applying unchanged properties succeeds without marking the template modified.
    if (next == *o)
        return Result::success();
    *o = std::move(next);
    return changed();
}

Result TemplateDesigner::moveObject(const BandPath& path, int index, const BandPath& to)
{
    ReportObject* o = object(path, index);
    ReportBand* target = band(to);
    if (!o || !target)
        return noSuchObject();
    if (to == path)
        return Result::success();
    // The object is taken out before removeAt, which invalidates o. The target pointer stays good,
    // because only the source band's object list changes.
    ReportObject moved = std::move(*o);
    band(path)->objects.removeAt(index);
    target->objects.append(std::move(moved));
    return changed();
}

QStringList TemplateDesigner::sampleFields() const
{
    QStringList out;
    for (const QString& name : m_sample.names()) {
        // A field zj of dataset mx comes out as mx."zj".
        for (const QString& field : m_sample.find(name)->fields())
            out.append(name + QStringLiteral(".\"") + field + u'"');
    }
    return out;
}

ResultOf<LaidOutPage> TemplateDesigner::preview(const QDateTime& now) const
{
    return RenderReport(m_report, m_sample, now);
}

Result TemplateDesigner::save()
{
    // A failed write returns before the flag is cleared, so the template still counts as modified.
    if (const Result r = SaveReportTemplate(m_report, m_path); !r)
        return r;
    m_modified = false;
    return Result::success();
}

// Uses the same parser as setObject, so both accept and refuse the same texts.
Result TemplateDesigner::checkText(const QString& text)
{
    return ReportTemplate::parseText(text).result();
}

ReportDataBlock* TemplateDesigner::block(const BandPath& path)
{
    // Reuses the const lookup, so the path rules live in one place. Casting const away is allowed
    // because this overload runs on a non-const designer.
    return const_cast<ReportDataBlock*>(std::as_const(*this).block(path));
}

// Starts at the item's data block and goes down one child per index, so blocks {1, 0} is the first
// child of the second child. An index out of range at any level, or an item without a data block,
// gives null.
const ReportDataBlock* TemplateDesigner::block(const BandPath& path) const
{
    if (path.item < 0 || path.item >= m_report.items.size() || !m_report.items[path.item].data)
        return nullptr;
    const ReportDataBlock* d = m_report.items[path.item].data.get();
    for (int child : path.blocks) {
        if (child < 0 || child >= d->children.size())
            return nullptr;
        d = &d->children[child];
    }
    return d;
}

ReportBand* TemplateDesigner::band(const BandPath& path)
{
    return const_cast<ReportBand*>(std::as_const(*this).band(path));
}

// Resolves a path to the band that carries objects. A Block path gives null, since a block has no
// band of its own, as do an absent optional band and a row index out of range.
const ReportBand* TemplateDesigner::band(const BandPath& path) const
{
    if (path.part == BandPath::Part::Item) {
        if (path.item < 0 || path.item >= m_report.items.size() || m_report.items[path.item].data)
            return nullptr;
        return &m_report.items[path.item].band;
    }
    const ReportDataBlock* d = block(path);
    if (!d)
        return nullptr;
    switch (path.part) {
    case BandPath::Part::GroupHeader:
        return d->groupHeader.present ? &d->groupHeader : nullptr;
    case BandPath::Part::GroupFooter:
        return d->groupFooter.present ? &d->groupFooter : nullptr;
    case BandPath::Part::Footer:
        return d->footer.present ? &d->footer : nullptr;
    case BandPath::Part::Row:
        return path.row >= 0 && path.row < d->rows.size() ? &d->rows[path.row] : nullptr;
    default:
        return nullptr;
    }
}

ReportObject* TemplateDesigner::object(const BandPath& path, int index)
{
    ReportBand* b = band(path);
    if (!b || index < 0 || index >= b->objects.size())
        return nullptr;
    return &b->objects[index];
}

// Every edit that alters the template must end here. The list is rebuilt from the file's names
// instead of extended: if the file names mx, adding a block over dbtc gives mx and dbtc, and
// removing that block gives mx again.
Result TemplateDesigner::changed()
{
    // The datasets the file named stay required; a data block's dataset is required while a block reads it.
    QStringList datasets = m_fileDatasets;
    for (const ReportItem& item : m_report.items) {
        if (item.data)
            collectDatasets(*item.data, datasets);
    }
    m_report.datasets = datasets;
    // A dataset that is no longer listed can't be required to have rows, so its name is dropped
    // here too.
    QStringList mustHaveRows;
    for (const QString& name : m_report.mustHaveRows) {
        if (datasets.contains(name, Qt::CaseInsensitive))
            mustHaveRows.append(name);
    }
    m_report.mustHaveRows = mustHaveRows;
    m_modified = true;
    return Result::success();
}
