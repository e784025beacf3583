#pragma once

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStringList>
#include <QTableWidget>

class TQuery;

// The controls the checkout dialogs build their pages from, each with its object name set.
namespace CheckOutControls {

// A touch-sized button that never takes the dialog's default.
QPushButton* button(QWidget* parent, const char* name, const QString& text);
QLabel* label(QWidget* parent, const char* name, const QString& text = {});
// A touch-high entry field; the amount fields use the dialogs' large type.
QLineEdit* plainEdit(QWidget* parent, const char* name, bool readOnly = false);
QLineEdit* edit(QWidget* parent, const char* name, bool readOnly = false);
QRadioButton* radio(QWidget* parent, const char* name, const QString& text);
// A read-only drop-down showing one of the member's yes/no or mode values.
QComboBox* combo(QWidget* parent, const char* name);
// A read-only grid choosing whole rows, one at a time.
QTableWidget* grid(QWidget* parent, const char* name, const QStringList& headers);

// The payment list: the query's rows as method, amount and settled columns, each row's key on its first cell; the
// row of keepKey is selected again, else the last.
void showPaymentRows(QTableWidget& grid, TQuery& rows, const QString& keepKey = {});
// The key of the selected payment row; empty when none.
QString selectedPaymentKey(const QTableWidget& grid);

} // namespace CheckOutControls
