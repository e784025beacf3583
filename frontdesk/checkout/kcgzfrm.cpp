/*
 * Puts the counter's current sale on hold or brings a held one back to the take-away screen.
 * ShowHeldSalesFor lends the dialog the screen and that screen's line query, blocks in ShowModal
 * and then takes both pointers back. Meanwhile reload fills the grid, and the two action handlers
 * ask for confirmation, call HoldCounterSale or TakeUpHeldSale and pass the returned sale to
 * showOnScreen. When either call fails, the screen keeps what it was showing.
 */
#include "kcgzfrm.h"

#include "CheckOutTotals.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "HeldSales.h"
#include "WnTakeAway.h"
#include "dhkxzfrm.h"
#include "untDataBase.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

Tkcgzfom* kcgzfom = nullptr;

namespace {

// The selected row's colour (3838975, a BGR value: orange).
const QColor SelectedColour(0xFF, 0x94, 0x3A);

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // A Qt dialog presses an auto-default button on Enter; with this off, a stray Enter cannot
    // start a hold or a take-up.
    b->setAutoDefault(false);
    b->setMinimumSize(120, 56);
    return b;
}

} // namespace

Tkcgzfom::Tkcgzfom(QWidget* parent)
    : TForm(parent), txtkcdh(new QLabel(this)), txtrls(new QLabel(this)), qgz(new TQuery(this)),
      DBGridEh1(new QTableWidget(0, 7, this)), bgz(button(this, "bgz", QStringLiteral("挂账"))),
      btg(button(this, "btg", QStringLiteral("提取挂账"))), bfh(button(this, "bfh", QStringLiteral("返回")))
{
    setObjectName(QStringLiteral("kcgzfom"));
    setWindowTitle(QStringLiteral("挂账操作"));
    txtkcdh->setObjectName(QStringLiteral("txtkcdh"));
    txtrls->setObjectName(QStringLiteral("txtrls"));
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The captions follow the order of the cells built in reload, and their number matches the 7
    // columns given to the table above.
    DBGridEh1->setHorizontalHeaderLabels({QStringLiteral("单号"), QStringLiteral("点餐数量"),
                                          QStringLiteral("金额合计"), QStringLiteral("实收合计"),
                                          QStringLiteral("桌帐编号"), QStringLiteral("桌帐名称"),
                                          QStringLiteral("日流水")});
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    // btgClick reads the bill number back from column 0, so the cells must not be editable.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->verticalHeader()->hide();
    DBGridEh1->setStyleSheet(
        QStringLiteral("QTableWidget::item:selected { background: %1; }").arg(SelectedColour.name()));

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("当前单号:"), this));
    top->addWidget(txtkcdh);
    top->addWidget(new QLabel(QStringLiteral("日流水:"), this));
    top->addWidget(txtrls);
    top->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bgz);
    buttons->addWidget(btg);
    buttons->addStretch();
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1);
    layout->addLayout(buttons);

    connect(bgz, &QPushButton::clicked, this, &Tkcgzfom::bgzClick);
    connect(btg, &QPushButton::clicked, this, &Tkcgzfom::btgClick);
    connect(bfh, &QPushButton::clicked, this, &Tkcgzfom::bfhClick);
    // The row and column of the signal are dropped: a double click has already made its cell
    // current, and btgClick works from the current row.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, [this] { btgClick(); });
}

void Tkcgzfom::FormShow()
{
    reload();
}

void Tkcgzfom::reload()
{
    auto sales = HeldSales();
    if (!sales)
        Dialogs::error(sales.message(), GMessageTexts[0]);
    // After a failed read the list is empty, so the message is followed by an empty grid rather
    // than by stale rows.
    const QList<THeldSale> list = sales.valueOr({});
    DBGridEh1->setRowCount(int(list.size()));
    for (int row = 0; row < list.size(); ++row) {
        const THeldSale& sale = list[row];
        const QStringList cells = {sale.OddNumbers,        QString::number(sale.Number),
                                   ShownMoney(sale.Money), ShownMoney(sale.PaidIn),
                                   sale.SerialNumber,      sale.DeskName,
                                   sale.DailyNumber};
        // The table owns each new item and deletes the one it replaces, so a repeated reload leaks
        // nothing.
        for (int column = 0; column < cells.size(); ++column)
            DBGridEh1->setItem(row, column, new QTableWidgetItem(cells[column]));
    }
    // Gives btgClick a current row from the start, so the first held sale can be taken up without
    // a click in the grid.
    if (!list.isEmpty())
        DBGridEh1->selectRow(0);
}

bool Tkcgzfom::confirmed(const QString& question) const
{
    if (!dhkxzfom)
        return Dialogs::confirm(question, GMessageTexts[0]);
    dhkxzfom->dh->setText(question);
    dhkxzfom->ShowModal();
    // The answer comes back through a global, so it is read directly after the modal show; only 1
    // counts as yes.
    return GintConfirmResult == 1;
}

void Tkcgzfom::showOnScreen(const TCounterSaleShown& sale)
{
    if (!FfrmTakeAwayForKcgz)
        return;
    TfrmTakeAway& screen = *FfrmTakeAwayForKcgz;
    screen.txtkcdh->setText(sale.OddNumbers);
    screen.txtrls->setText(sale.DailyNumber);
    // The new bill number is already on the screen here, so a reopen that reads the label finds
    // the new sale and not the old one.
    screen.ReopenTakeAwayLines();
    screen.txtys->setText(ShownMoney(sale.Money));
    screen.txtss->setText(ShownMoney(sale.PaidIn));
    screen.lblDishesNum->setText(QString::number(sale.DishesNum));
    screen.labzh->setText(sale.TableNumber);
    screen.labzm->setText(sale.TableName);
}

void Tkcgzfom::bgzClick()
{
    if (!confirmed(HeldSaleText::HoldQuestion))
        return;
    // The number comes from this dialog's own label, which ShowHeldSalesFor copied from the screen
    // before the show. On failure the dialog stays open and nothing on the screen has changed.
    auto next = HoldCounterSale(txtkcdh->text().trimmed());
    if (!next) {
        Dialogs::error(next.message(), GMessageTexts[0]);
        return;
    }
    showOnScreen(next.value());
    // Only a hold resets the entry fields, with the quantity back at 1; taking a sale up leaves
    // them alone.
    if (FfrmTakeAwayForKcgz) {
        FfrmTakeAwayForKcgz->edzh->clear();
        FfrmTakeAwayForKcgz->Edsl->setText(QStringLiteral("1"));
    }
    Close();
}

void Tkcgzfom::btgClick()
{
    const int row = DBGridEh1->currentRow();
    if (DBGridEh1->rowCount() == 0 || row < 0 || !DBGridEh1->item(row, 0))
        return;
    // Taking up would replace the sale on the screen, so it is refused while that sale has lines.
    // A query that is missing or closed counts as having none. The check comes before the
    // question, and the dialog closes so that the sale can be finished first.
    if (FqkcmxForKcgzfom && FqkcmxForKcgzfom->active() && !FqkcmxForKcgzfom->isEmpty()) {
        Dialogs::information(HeldSaleText::SaleNotEnded, GMessageTexts[0]);
        Close();
        return;
    }
    if (!confirmed(HeldSaleText::TakeUpQuestion))
        return;
    auto taken = TakeUpHeldSale(DBGridEh1->item(row, 0)->text());
    if (!taken) {
        Dialogs::information(taken.message(), GMessageTexts[0]);
        // The list may have changed since it was read, so a refused take-up reads it again and the
        // dialog stays open.
        reload();
        return;
    }
    showOnScreen(taken.value());
    Close();
}

void Tkcgzfom::bfhClick()
{
    qgz->close();
    Close();
}

void ShowHeldSalesFor(TfrmTakeAway* screen)
{
    if (!kcgzfom || !screen)
        return;
    // Both pointers must be set before ShowModal, which returns only after the handlers that use
    // them have run.
    kcgzfom->FfrmTakeAwayForKcgz = screen;
    kcgzfom->FqkcmxForKcgzfom = screen->qkcmx;
    kcgzfom->txtkcdh->setText(screen->txtkcdh->text());
    kcgzfom->txtrls->setText(screen->txtrls->text());
    kcgzfom->ShowModal();
    // The dialog object lives on after the show, so it must not keep pointers to a screen that may
    // be destroyed before the next one.
    kcgzfom->FfrmTakeAwayForKcgz = nullptr;
    kcgzfom->FqkcmxForKcgzfom = nullptr;
}
