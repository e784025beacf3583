/*
 * Builds the widgets of the checkout pages and moves payment rows from a query into a table. Each
 * builder hands its widget to the given parent, which deletes it, so callers keep plain pointers.
 * showPaymentRows stores a row's key under Qt::UserRole in column 0 and selectedPaymentKey reads
 * it back from there, so the two must agree on that place.
 */
#include "CheckOutControls.h"

#include "CheckOutTotals.h"
#include "FkdData.h"
#include "untDataBase.h"

#include <QHeaderView>

namespace CheckOutControls {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Push buttons in a QDialog are auto-default, so without this Enter in an amount field could
    // press one of them.
    b->setAutoDefault(false);
    b->setMinimumSize(96, 48);
    return b;
}

QLabel* label(QWidget* parent, const char* name, const QString& text)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* plainEdit(QWidget* parent, const char* name, bool readOnly)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(40);
    e->setReadOnly(readOnly);
    return e;
}

QLineEdit* edit(QWidget* parent, const char* name, bool readOnly)
{
    QLineEdit* e = plainEdit(parent, name, readOnly);
    QFont font = e->font();
    font.setPixelSize(20);
    e->setFont(font);
    return e;
}

QRadioButton* radio(QWidget* parent, const char* name, const QString& text)
{
    auto* r = new QRadioButton(text, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}

QComboBox* combo(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    // lineEdit() is null until the combo is editable, so setEditable(true) has to come first.
    c->lineEdit()->setReadOnly(true);
    c->setMinimumHeight(40);
    return c;
}

QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers)
{
    auto* g = new QTableWidget(0, int(headers.size()), parent);
    g->setObjectName(QString::fromLatin1(name));
    g->setHorizontalHeaderLabels(headers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->verticalHeader()->hide();
    g->horizontalHeader()->setStretchLastSection(true);
    return g;
}

void showPaymentRows(QTableWidget& grid, TQuery& rows, const QString& keepKey)
{
    const int count = rows.active() ? rows.recordCount() : 0;
    grid.setRowCount(count);
    // With three rows keyed 7, 8 and 9, keepKey 8 selects row 1, while an empty or vanished key
    // leaves row 2, the last. With no rows this is -1 and nothing is selected.
    int select = count - 1;
    for (int row = 0; row < count; ++row) {
        rows.moveTo(row);
        const TPaymentRow payment = PaymentRowFromQuery(rows);
        auto* method = new QTableWidgetItem(payment.PaymentMethod);
        method->setData(Qt::UserRole, payment.zj);
        grid.setItem(row, 0, method);
        grid.setItem(row, 1, new QTableWidgetItem(ShownMoney(payment.PaymentMoney)));
        grid.setItem(row, 2, new QTableWidgetItem(QString::number(payment.Checkout)));
        if (!keepKey.isEmpty() && QString::number(payment.zj) == keepKey)
            select = row;
    }
    if (select >= 0)
        grid.selectRow(select);
}

QString selectedPaymentKey(const QTableWidget& grid)
{
    // currentRow() is -1 when no cell is current, and a cell without an item yields a null
    // pointer; both give the empty key.
    const int row = grid.currentRow();
    if (row < 0 || row >= grid.rowCount() || !grid.item(row, 0))
        return {};
    return grid.item(row, 0)->data(Qt::UserRole).toString();
}

} // namespace CheckOutControls
