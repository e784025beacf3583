/*
 * Lists the waiting tasks of one printer in a table and deletes the selected one after a
 * confirmation. The caller sets FstrPrintName before it shows the form, because FormShow fills the
 * table from that name through reload. A successful deletion runs reload again, so the table shows
 * what is stored rather than a row removed by hand.
 */
#include "wnDetails.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "PrintConsumer.h"
#include "PrintGrid.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmDetails* frmDetails = nullptr;

namespace {
// The order must match both the titles given to PrintGrid and the values appended in reload.
// ColKey holds zj as text, which btnClearClick turns back into a number.
enum Column { ColPrinter, ColType, ColOdd, ColKey, ColReason };
}

TfrmDetails::TfrmDetails(QWidget* parent)
    : TForm(parent), grdTasks(PrintGrid(this, "grdTasks",
                                         {QStringLiteral("打印机名称"), QStringLiteral("打印类型"), QStringLiteral("单号"),
                                          QStringLiteral("主键"), QStringLiteral("原因")})),
      btnClear(new QPushButton(QStringLiteral("清除任务"), this)), btnReturn(new QPushButton(QStringLiteral("返回"), this))
{
    setObjectName(QStringLiteral("frmDetails"));
    setWindowTitle(QStringLiteral("详情"));
    grdTasks->setToolTip(QStringLiteral("双击任务删除"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnReturn->setObjectName(QStringLiteral("btnReturn"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {btnClear, btnReturn}) {
        b->setMinimumSize(120, 48);
        buttons->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grdTasks);
    layout->addLayout(buttons);
    resize(640, 420);
    connect(btnClear, &QPushButton::clicked, this, &TfrmDetails::btnClearClick);
    connect(btnReturn, &QPushButton::clicked, this, &TfrmDetails::btnReturnClick);
}

void TfrmDetails::FormShow() { reload(); }

void TfrmDetails::reload()
{
    // Emptied before the query, so a failed read leaves an empty table and no old row that could
    // still be chosen for deletion.
    grdTasks->setRowCount(0);
    auto tasks = WaitingTasksOf(FstrPrintName);
    if (!tasks) {
        Dialogs::error(tasks.message());
        return;
    }
    for (const WaitingTask& t : tasks.value())
        AppendGridRow(grdTasks, {t.printer, t.printType, t.oddNumbers, QString::number(t.zj), t.remarks});
    // With the first row current, the clear button has a task to work on before the cashier
    // touches the table.
    if (grdTasks->rowCount() > 0)
        grdTasks->setCurrentCell(0, 0);
}

void TfrmDetails::btnClearClick()
{
    const int row = grdTasks->currentRow();
    // The row is -1 when nothing is current, and a row without a bill number is not offered for
    // deletion.
    if (row < 0 || GridText(grdTasks, row, ColOdd).trimmed().isEmpty())
        return;
    if (!Dialogs::confirm(QStringLiteral("清除当前点击的打印任务,将导致未完成打印的单据无法打印，\r确定要清除吗?"), GMessageTexts[0]))
        return;
    if (const Result r = DeleteWaitingTask(GridText(grdTasks, row, ColKey).toLongLong()); !r) {
        Dialogs::error(r.message());
        return;
    }
    reload();
    Dialogs::information(QStringLiteral("清除完成!"), GMessageTexts[0]);
}

void TfrmDetails::btnReturnClick() { Close(); }
