/*
 * Shows the board's items as fixed-size painted tiles in an icon-mode list. The model keeps no
 * copy of the items: it reads caption and flag from the TDeskBoard whenever it is asked, and turns
 * the board's signals into model resets and one-row changes. The delegate paints from those two
 * values alone, and the view translates between its selection and board indexes. A row is an index
 * into the board's list, so a relisting has to be bracketed by aboutToRelist and relisted.
 */
#include "DeskBoardView.h"

#include "LstvData.h"

#include <QPainter>
#include <QPainterPath>
#include <QScroller>
#include <QTextOption>

#include <algorithm>

namespace {

// In pixels, margin included: the coloured area is 128 by 104, and two neighbouring tiles stand 8
// apart.
constexpr int TileWidth = 136;
constexpr int TileHeight = 112;
constexpr int TileMargin = 4;
// The state's word sits in a pill at the tile's top left; the caption below it.
constexpr int StateHeight = 20;

// The selected row colour of the list grids.
const QColor SelectedColor(255, 147, 58);

// The families are tried in order, so Chinese captions find glyphs where the first fonts are not
// installed. The size is in pixels because the tile is measured in pixels too.
QFont cjkFont(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Sans SC"),
                      QStringLiteral("WenQuanYi Micro Hei"), QStringLiteral("Sans Serif")});
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

} // namespace

QColor DeskStateColor(int flag)
{
    switch (flag) {
    case 0:
        return QColor(46, 139, 87); // free: green
    case 1:
        return QColor(200, 40, 40); // occupied: red
    case 2:
        return QColor(30, 100, 200); // reserved: blue
    case 3:
        return QColor(128, 128, 128); // out of service: grey
    case 4:
        return QColor(245, 180, 0); // settled: amber
    default:
        // A flag outside 0 to 4 still gets a visible tile, in a darker grey than out of service.
        return QColor(90, 90, 90);
    }
}

QColor DeskStateTextColor(int flag)
{
    // Amber is the one light tile colour, so it alone takes dark text.
    return flag == 4 ? QColor(30, 30, 30) : QColor(Qt::white);
}

QColor ColorFromBgr(int bgr)
{
    // Red is the lowest byte: 0x3A93FF gives red 255, green 147, blue 58. Bits above the lowest 24
    // are ignored.
    return QColor(bgr & 0xff, (bgr >> 8) & 0xff, (bgr >> 16) & 0xff);
}

TDeskBoardModel::TDeskBoardModel(TDeskBoard* board, QObject* parent)
    : QAbstractListModel(parent), m_board(board)
{
    // The reset must open before the board's list changes and close after it, because views drop
    // their indexes and selection with it.
    connect(board, &TDeskBoard::aboutToRelist, this, &TDeskBoardModel::beginResetModel);
    connect(board, &TDeskBoard::relisted, this, &TDeskBoardModel::endResetModel);
    connect(board, &TDeskBoard::itemChanged, this, [this](int row) {
        const QModelIndex changed = index(row);
        emit dataChanged(changed, changed);
    });
}

int TDeskBoardModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: items have no children, so a valid parent has to report none.
    return parent.isValid() ? 0 : int(m_board->items().size());
}

QVariant TDeskBoardModel::data(const QModelIndex& index, int role) const
{
    // Checked against the live list, as an index kept by a caller can point past the end after a
    // shorter relisting.
    if (!index.isValid() || index.row() >= m_board->items().size())
        return {};
    const TDeskItem& item = m_board->items()[index.row()];
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
        return item.caption;
    if (role == FlagRole)
        return item.flag;
    return {};
}

QSize TDeskTileDelegate::tileSize()
{
    return QSize(TileWidth, TileHeight);
}

TDeskTileDelegate::TDeskTileDelegate(QObject* parent)
    : QStyledItemDelegate(parent), m_nameFont(cjkFont(16, true)), m_detailFont(cjkFont(14, false)),
      m_stateFont(cjkFont(13, true))
{
}

QString TDeskTileDelegate::stateText(const QModelIndex& index)
{
    // An index without data reads as flag 0, since an empty variant converts to 0.
    return DeskState::statusText(index.data(TDeskBoardModel::FlagRole).toInt());
}

QSize TDeskTileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    // Has to agree with the grid size the view sets, which comes from the same function.
    return tileSize();
}

void TDeskTileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const
{
    const int flag = index.data(TDeskBoardModel::FlagRole).toInt();
    const QString caption = index.data(Qt::DisplayRole).toString();
    const QRectF tile = QRectF(option.rect).adjusted(TileMargin, TileMargin, -TileMargin, -TileMargin);
    const bool selected = option.state.testFlag(QStyle::State_Selected);

    // The painter is shared with the other tiles; font, pen and render hint are put back by the
    // restore at the end.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(tile, 8, 8);
    painter->fillPath(path, DeskStateColor(flag));
    if (selected) {
        // The pen is centred on the outline, so 2 of its 4 pixels fall outside the tile and stay
        // within the margin.
        painter->setPen(QPen(SelectedColor, 4));
        painter->drawPath(path);
    }

    // The state's word: the tile's colour on the caption's colour.
    const QString state = stateText(index);
    if (!state.isEmpty()) {
        painter->setFont(m_stateFont);
        // The font must be set before this, because the metrics are those of the painter's current
        // font. The 12 leaves 6 pixels on each side of the word.
        const qreal width = painter->fontMetrics().horizontalAdvance(state) + 12;
        const QRectF pill(tile.left() + 6, tile.top() + 5, width, StateHeight);
        QPainterPath pillPath;
        pillPath.addRoundedRect(pill, StateHeight / 2.0, StateHeight / 2.0);
        painter->fillPath(pillPath, DeskStateTextColor(flag));
        painter->setPen(DeskStateColor(flag));
        painter->drawText(pill, Qt::AlignCenter, state);
    }

    // First line: number and name; second line: opening time and amount. Each wraps to the tile's width.
    const QString name = caption.section(QStringLiteral("\r\n"), 0, 0);
    // For "0012|Hall", CR LF, "18:30:00    ￥56" the name is "0012|Hall" and the detail "18:30:00
    // ￥56". A short caption has no CR LF and leaves the detail empty.
    const QString detail = caption.section(QStringLiteral("\r\n"), 1)
                               .trimmed()
                               .replace(QStringLiteral("    "), QStringLiteral(" "));
    // Starts below the pill and leaves 116 by 72 pixels for the caption.
    const QRectF text = tile.adjusted(6, StateHeight + 8, -6, -4);
    // CJK names break between characters, times and amounts at the blank, anything too long anywhere.
    QTextOption wrap(Qt::AlignHCenter);
    wrap.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    painter->setPen(DeskStateTextColor(flag));
    painter->setFont(m_nameFont);
    if (detail.isEmpty()) {
        const QRectF box = painter->boundingRect(text, name, wrap);
        // Centred vertically: a box 24 high starts 24 down in the 72. A name taller than the area
        // starts at its top instead of above it.
        painter->drawText(QRectF(text.left(), text.top() + std::max(0.0, (text.height() - box.height()) / 2),
                                 text.width(), std::min(box.height(), text.height())),
                          name, wrap);
    } else {
        const QRectF nameBox = painter->boundingRect(text, name, wrap);
        // A long name gets at most 39.6 of the 72 pixels, so time and amount keep at least 30.4
        // after the gap of 2.
        const qreal nameHeight = std::min(nameBox.height(), text.height() * 0.55);
        painter->drawText(QRectF(text.left(), text.top(), text.width(), nameHeight), name, wrap);
        painter->setFont(m_detailFont);
        painter->drawText(
            QRectF(text.left(), text.top() + nameHeight + 2, text.width(), text.height() - nameHeight - 2),
            detail, wrap);
    }
    painter->restore();
}

TDeskBoardView::TDeskBoardView(TDeskBoard* board, QWidget* parent)
    : QListView(parent), m_model(new TDeskBoardModel(board, this))
{
    setObjectName(QStringLiteral("lstvdesk"));
    setModel(m_model);
    setItemDelegate(new TDeskTileDelegate(this));
    setViewMode(QListView::IconMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setMovement(QListView::Static);
    // Lets the view measure one item for the whole list, which holds only while sizeHint gives one
    // size.
    setUniformItemSizes(true);
    setGridSize(TDeskTileDelegate::tileSize());
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // A finger drag scrolls the board; mouse input is left to clicks and double clicks.
    QScroller::grabGesture(viewport(), QScroller::TouchGesture);
}

int TDeskBoardView::selectedItem() const
{
    // Asks for the selection, not the current index, which stays behind when the selection is
    // cleared.
    const QModelIndexList rows = selectionModel()->selectedIndexes();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void TDeskBoardView::selectItem(int index)
{
    if (index < 0 || index >= m_model->rowCount()) {
        clearSelection();
        return;
    }
    const QModelIndex item = m_model->index(index);
    setCurrentIndex(item);
    // Selected explicitly, so that selectedItem() reports this row whatever moving the current
    // index did.
    selectionModel()->select(item, QItemSelectionModel::ClearAndSelect);
}
