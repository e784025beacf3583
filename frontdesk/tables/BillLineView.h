#pragma once

// The bill screen's line grid as a view over its line query: the model reads the query's rows, the delegate
// draws them by the grid's drawing rules (BillLineGrid.h). Nothing is edited in place: ticks go through the
// screen's touch handler.

#include "BillLineGrid.h"

#include <QAbstractTableModel>
#include <QStyledItemDelegate>

class TQuery;

class TBillLineModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TBillLineModel(TQuery* lines, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                       int role = Qt::EditRole) override;

    void setLines(TQuery* lines);
    // What the drawing and the touch rules read of a row.
    TGridLine line(int row) const;
    // The query was reopened: the rows are read again.
    void reload();

private:
    TQuery* m_lines;
    QString m_tickTitle;
};

class TBillLineDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
