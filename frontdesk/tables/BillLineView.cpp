/*
 * Serves an open line query to a table view and paints its cells. The model keeps no copy of the
 * rows: counts and cell values are read from the query on demand, so a swapped or reopened query
 * has to be announced through setLines or reload. Model and delegate both ask LineCellLook about a
 * cell, the model for the text it reports and the delegate for fill, ink, tick box and text drawn
 * by hand.
 */
#include "BillLineView.h"

#include "BillLineGrid.h"
#include "untDataBase.h"

#include <QApplication>
#include <QPainter>

namespace {

// Number counts as money here, so quantities are formatted through Currency just like the prices.
bool isMoneyField(const QString& field)
{
    return field == u"Number" || field == u"Price" || field == u"PaidIn" || field == u"Money";
}

} // namespace

TBillLineModel::TBillLineModel(TQuery* lines, QObject* parent)
    : QAbstractTableModel(parent), m_lines(lines), m_tickTitle(LineGridText::TickAll)
{
}

int TBillLineModel::rowCount(const QModelIndex& parent) const
{
    // A null or closed query has no rows. The range checks in data and line rest on this, so
    // neither reaches m_lines without an open query.
    return parent.isValid() || !m_lines || !m_lines->active() ? 0 : m_lines->recordCount();
}

int TBillLineModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : LineGridColumn::Count;
}

QVariant TBillLineModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const QSqlRecord& r = m_lines->record(index.row());
    const int column = index.column();
    const QString field = QString::fromLatin1(LineGridColumns[column].field);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role == Qt::CheckStateRole) {
        // An invalid value means no check box at all, so a row with a blank product name cannot
        // look like an unticked line.
        if (column != LineGridColumn::Tick ||
            r.value(QStringLiteral("ProductName")).toString().trimmed().isEmpty())
            return {};
        return r.value(QStringLiteral("IsSelected")).toInt() == 1 ? Qt::Checked : Qt::Unchecked;
    }
    if (role != Qt::DisplayRole)
        return {};
    const TGridLine line = GridLineFromRecord(r);
    if (column == LineGridColumn::Tick)
        return {};
    // The texts the grid draws itself read the same here.
    const TCellLook look = LineCellLook(line, column, index.row(), LineGridColumns[column].width, false);
    if (!look.drawn.isEmpty())
        return look.drawn;
    // These two columns show only what LineCellLook draws; without such text they stay empty
    // instead of falling through to the field lookup.
    if (column == LineGridColumn::State || column == LineGridColumn::Position)
        return {};
    if (isMoneyField(field))
        return Currency::fromVariant(r.value(field)).toText();
    return r.value(field).toString();
}

QVariant TBillLineModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= LineGridColumn::Count)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return section == LineGridColumn::Tick ? m_tickTitle
                                               : QString::fromUtf8(LineGridColumns[section].title);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    return {};
}

bool TBillLineModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role)
{
    // Both roles are accepted because the Qt default for setting is EditRole, while headerData
    // hands the title out under DisplayRole.
    if (orientation != Qt::Horizontal || section != LineGridColumn::Tick ||
        (role != Qt::EditRole && role != Qt::DisplayRole))
        return false;
    m_tickTitle = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

Qt::ItemFlags TBillLineModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// The model does not own the query and never deletes it, so it must outlive its use here. Null is
// allowed and gives an empty grid.
void TBillLineModel::setLines(TQuery* lines)
{
    beginResetModel();
    m_lines = lines;
    endResetModel();
}

void TBillLineModel::reload()
{
    // Nothing is cached, so the reset alone is enough: it makes attached views drop their indexes
    // and ask for the rows again.
    beginResetModel();
    endResetModel();
}

TGridLine TBillLineModel::line(int row) const
{
    return row >= 0 && row < rowCount() ? GridLineFromRecord(m_lines->record(row)) : TGridLine{};
}

void TBillLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    // Only this model offers line(), so an index from another one, such as a proxy, gets the
    // standard painting.
    const auto* model = qobject_cast<const TBillLineModel*>(index.model());
    if (!model) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem cell(option);
    initStyleOption(&cell, index);
    const TCellLook look = LineCellLook(model->line(index.row()), index.column(), index.row(),
                                        option.rect.width(), option.state.testFlag(QStyle::State_Selected));
    if (look.selectedFill) {
        // The orange alone: no highlight, hover or focus drawn over it.
        cell.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        cell.backgroundBrush = QColor(255, 147, 58);
    }
    QColor ink = cell.palette.color(QPalette::Text);
    if (look.ink == TLineInk::Red)
        ink = QColor(Qt::red);
    else if (look.ink == TLineInk::Green)
        ink = QColor(Qt::green);
    cell.palette.setColor(QPalette::Text, ink);
    // HighlightedText is what the style uses for selected items, so red and green ink survive a
    // selection only when it is set as well.
    cell.palette.setColor(QPalette::HighlightedText, ink);
    if (!look.tickBox)
        cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // The style then paints just background and tick box; with the text left in, it would appear
    // twice, once here and once at the offset below.
    if (!look.drawn.isEmpty())
        cell.text.clear();
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    if (look.drawn.isEmpty())
        return;
    painter->save();
    painter->setPen(ink);
    painter->setFont(cell.font);
    painter->drawText(option.rect.adjusted(look.offset.x(), look.offset.y(), 0, 0),
                      Qt::AlignLeft | Qt::AlignTop, look.drawn);
    painter->restore();
}
