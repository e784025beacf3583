/*
 * Fills a grid from one query over today's sold-out rows and lets the cashier add dishes through
 * the picker or delete one after a question. A grid row and the query record at the same position
 * stand for the same dish, because reload rebuilds the grid in query order; deletion relies on
 * this to find the key. Adding and deleting both end in reload, and closing the form drops the
 * query's data and the grid rows together.
 */
#include "gqspfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "PrintGrid.h"
#include "SoldOutList.h"
#include "dhkxzfrm.h"
#include "spxzfrm.h"
#include "untDataBase.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

Tgqspfom* gqspfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(120, 48);
    return b;
}

} // namespace

Tgqspfom::Tgqspfom(QWidget* parent)
    : TForm(parent),
      DBGridEh2(PrintGrid(this, "DBGridEh2",
                          {QStringLiteral("编号"), QStringLiteral("名称"), QStringLiteral("单位")})),
      lblCount(new QLabel(this)), bxz(button(this, "bxz", QStringLiteral("选择菜品"))),
      bsc(button(this, "bsc", QStringLiteral("删除"))), bfh(button(this, "bfh", QStringLiteral(" 返回"))),
      qgqsp(new TQuery(this))
{
    setObjectName(QStringLiteral("gqspfom"));
    setWindowTitle(QStringLiteral("估清菜品设置"));
    lblCount->setObjectName(QStringLiteral("lblCount"));
    qgqsp->setObjectName(QStringLiteral("qgqsp"));
    DBGridEh2->setColumnWidth(0, 120);
    DBGridEh2->setColumnWidth(1, 240);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bxz);
    buttons->addWidget(bsc);
    buttons->addStretch(1);
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGridEh2, 1);
    layout->addWidget(lblCount);
    layout->addLayout(buttons);
    resize(560, 480);

    connect(bxz, &QPushButton::clicked, this, &Tgqspfom::bxzClick);
    connect(bsc, &QPushButton::clicked, this, &Tgqspfom::bscClick);
    connect(bfh, &QPushButton::clicked, this, &Tgqspfom::bfhClick);
}

void Tgqspfom::FormShow()
{
    // A failed purge is reported, but the list is still loaded.
    Result purged = PurgeEarlierSoldOut();
    if (!purged)
        Dialogs::error(purged.message(), GMessageTexts[0]);
    reload();
}

void Tgqspfom::FormClose()
{
    qgqsp->close();
    DBGridEh2->setRowCount(0);
}

void Tgqspfom::reload(const QString& productNo)
{
    SetTodaySoldOut(*qgqsp);
    Result opened = qgqsp->open();
    if (!opened)
        Dialogs::error(opened.message(), GMessageTexts[0]);
    DBGridEh2->setRowCount(0);
    int current = 0;
    for (qgqsp->first(); !qgqsp->eof(); qgqsp->next()) {
        const QString no = qgqsp->fieldString(QStringLiteral("ProductNo"));
        // recNo is taken directly as the grid row. Without a match, or with an empty number,
        // current stays 0 and the first row is selected.
        if (!productNo.isEmpty() && no == productNo)
            current = qgqsp->recNo();
        AppendGridRow(DBGridEh2, {no, qgqsp->fieldString(QStringLiteral("ProductName")),
                                  qgqsp->fieldString(QStringLiteral("Unit"))});
    }
    lblCount->setText(QString::number(qgqsp->recordCount()));
    if (DBGridEh2->rowCount() > 0)
        DBGridEh2->selectRow(current);
}

void Tgqspfom::bxzClick()
{
    GstrDishPickMode = QStringLiteral("gqsp");
    if (!spxzfom)
        return;
    spxzfom->ShowModal();
    // The list is read again however the picker was left.
    reload(spxzfom->FstrChosenProductNo);
}

void Tgqspfom::bscClick()
{
    const int row = DBGridEh2->currentRow();
    // The current row is -1 when nothing is selected; the bounds keep moveTo inside the open
    // query.
    if (!qgqsp->active() || qgqsp->isEmpty() || row < 0 || row >= qgqsp->recordCount())
        return;
    dhkxzfom->dh->setText(SoldOutText::DeleteQuestion);
    dhkxzfom->ShowModal();
    if (GintConfirmResult == 0)
        return;
    // The loop in reload leaves the query at its end, so it must be moved to the grid's row before
    // the key zj is read.
    qgqsp->moveTo(row);
    Result removed = UnmarkSoldOut(qgqsp->value(QStringLiteral("zj")).toLongLong());
    if (!removed)
        Dialogs::error(removed.message(), GMessageTexts[0]);
    // reload selects the first row, so the selection is set again below: after deleting index 4 of
    // five rows, min(4, 3) selects index 3.
    reload();
    // The row after the removed one becomes the current row, as in a dataset.
    if (DBGridEh2->rowCount() > 0)
        DBGridEh2->selectRow(std::min(row, DBGridEh2->rowCount() - 1));
}

void Tgqspfom::bfhClick()
{
    Close();
}
