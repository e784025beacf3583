#pragma once

// The board as a touch widget: one painted tile per table, coloured by state and marked with the state's
// word, with its two-line caption. A list view over the board model, so one changed table repaints one tile.

#include "DeskBoard.h"

#include <QAbstractListModel>
#include <QColor>
#include <QListView>
#include <QStyledItemDelegate>

// The tile colour of a state; one clearly distinct colour each for free, occupied, reserved, disabled,
// settled.
QColor DeskStateColor(int flag);
// The text colour that reads well on that tile.
QColor DeskStateTextColor(int flag);
// A colour given as a BGR number (0x00BBGGRR).
QColor ColorFromBgr(int bgr);

class TDeskBoardModel : public QAbstractListModel
{
    Q_OBJECT

public:
    static constexpr int FlagRole = Qt::UserRole + 1;

    explicit TDeskBoardModel(TDeskBoard* board, QObject* parent = nullptr);
    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    TDeskBoard* m_board;
};

class TDeskTileDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    static QSize tileSize();
    // The state's word the tile shows ("空闲", "占用", "预订", "停用", "结账"), so no state is told by colour
    // alone.
    static QString stateText(const QModelIndex& index);
    explicit TDeskTileDelegate(QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QFont m_nameFont;
    QFont m_detailFont;
    QFont m_stateFont;
};

// lstvdesk: the board.
class TDeskBoardView : public QListView
{
    Q_OBJECT

public:
    explicit TDeskBoardView(TDeskBoard* board, QWidget* parent = nullptr);
    // The selected item's index on the board; -1 when none.
    int selectedItem() const;
    void selectItem(int index);

private:
    TDeskBoardModel* m_model;
};
