/*
 * Lists a table's settled bills when the form is shown and hands the chosen one to a callback.
 * Fstrzh and onChosen are to be set beforehand; FormShow loads m_rows and fills the grid from it,
 * and btnOkClick maps the selected grid row back to m_rows by index. Sorting the grid on its own
 * would break that mapping.
 */
#include "UwnSelectOrder.h"

#include "BoardOperations.h"
#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"

#include <QGridLayout>
#include <QHeaderView>

TfrmSelectOrder* frmSelectOrder = nullptr;

TfrmSelectOrder::TfrmSelectOrder(QWidget* parent)
    : TForm(parent), grid(new QTableWidget(this)), footer(new QLabel(this)),
      btnOk(new QPushButton(QStringLiteral("确认"), this)),
      btnCancel(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("frmSelectOrder"));
    setWindowTitle(QStringLiteral("选择单号"));
    grid->setObjectName(QStringLiteral("grid"));
    footer->setObjectName(QStringLiteral("footer"));
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    grid->setColumnCount(4);
    grid->setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("桌号"),
                                     QStringLiteral("点菜数量"), QStringLiteral("合计金额")});
    const int widths[] = {180, 80, 100, 100};
    for (int c = 0; c < 4; ++c)
        grid->setColumnWidth(c, widths[c]);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background: rgb(255, 147, 58); color: black; }"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(grid, 0, 0, 1, 2);
    layout->addWidget(footer, 1, 0, 1, 2);
    layout->addWidget(btnOk, 2, 0);
    layout->addWidget(btnCancel, 2, 1);
    resize(520, 360);

    connect(btnOk, &QPushButton::clicked, this, &TfrmSelectOrder::btnOkClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmSelectOrder::btnCancelClick);
}

void TfrmSelectOrder::FormShow()
{
    // The form is reused, so the previous rows go before the query. If that fails, m_rows stays
    // empty and the footer shows zero bills.
    m_rows.clear();
    grid->setRowCount(0);
    auto bills = SettledBillsOfLastDay(Fstrzh, Clock::now());
    if (!bills)
        Dialogs::information(bills.result().message(), GMessageTexts[0]);
    else
        m_rows = bills.value();
    Currency numbers;
    Currency paidIns;
    grid->setRowCount(int(m_rows.size()));
    for (int r = 0; r < m_rows.size(); ++r) {
        const TSettledBillRow& row = m_rows[r];
        const QString texts[] = {row.oddNumbers, row.serialNumber, row.numbers.toText(),
                                 row.paidIns.toText()};
        for (int c = 0; c < 4; ++c)
            grid->setItem(r, c, new QTableWidgetItem(texts[c]));
        numbers = numbers + row.numbers;
        paidIns = paidIns + row.paidIns;
    }
    // The first arg fills %1, the lowest marker; the arg with two texts then fills %2 and %3 in
    // one pass.
    footer->setText(QStringLiteral("共 %1 单    点菜数量 %2    合计金额 %3")
                        .arg(m_rows.size())
                        .arg(numbers.toText(), paidIns.toText()));
    if (!m_rows.isEmpty())
        grid->selectRow(0);
}

void TfrmSelectOrder::btnOkClick()
{
    const int r = grid->currentRow();
    // currentRow is -1 when nothing is selected. A bill without a number is passed over silently
    // as well.
    if (m_rows.isEmpty() || r < 0 || r >= m_rows.size() || m_rows[r].oddNumbers.isEmpty())
        return;
    const TSettledBillRow& row = m_rows[r];
    // The window stays open after this message, so another bill can be picked.
    if (IsOnlineOrderPriceMode(row.priceMode)) {
        Dialogs::information(QStringLiteral("网络订单不能反结账！"), GMessageTexts[0]);
        return;
    }
    // An empty std::function would throw when called. The callback gets a reference into m_rows,
    // which the next FormShow refills, so a receiver that keeps the bill must copy it.
    if (onChosen)
        onChosen(row);
    Close();
}

void TfrmSelectOrder::btnCancelClick()
{
    Close();
}
