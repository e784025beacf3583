/*
 * Lists the deliveries OpenDeliveryList returns for this machine and starts the work on them:
 * sending out the counter's current sale, changing a delivery's customer and courier, or
 * collecting its money. Each action opens another form modally and then calls reload, so the grid
 * shows what was changed there. Grid rows and qgz records share their positions, and rowText uses
 * that to get from the selected row to its fields. The take-away screen is attached for the length
 * of a showing and may be null, which leaves out the sending of a current sale.
 */
#include "wmscfrm.h"

#include "scjzfrm.h"

#include "DeliveryCounter.h"
#include "DeliveryFormUse.h"
#include "DeliveryRecords.h"
#include "Dialogs.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "PrintGrid.h"
#include "scxxfrm.h"
#include "untDataBase.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

Twmscfom* wmscfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(110, 48);
    return b;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// These are field names of the list query, addressed by position: 1 is the bill number, 3 the
// money, 4 the paid-in amount, 7 the daily number. Reordering them changes what the buttons read.
// The grid has its own captions, which differ at position 2.
const QStringList ListColumns = {QStringLiteral("送出时间"), QStringLiteral("单号"),
                                 QStringLiteral("点餐数量"), QStringLiteral("金额合计"),
                                 QStringLiteral("实收合计"), QStringLiteral("客人信息"),
                                 QStringLiteral("送餐人"),   QStringLiteral("日流水")};

// The delivery information for a bill, shown modally.
void showDeliveryInfo(QWidget* parent, const QString& odd, const QString& daily, const QString& mode,
                      TDeliveryCounter* counter)
{
    // The labels must be filled before ShowModal because the form's FormShow loads the bill from
    // them. The counter is detached afterwards, so the delivery information keeps no pointer to a
    // take-away screen that may be gone by its next use.
    FormForUse<Tscxxfom> info(scxxfom, parent);
    info->txtdh->setText(odd);
    info->txtrls->setText(daily);
    info->txtbz->setText(mode);
    info->FfrmTakeAwayForSCXX = counter;
    info->ShowModal();
    info->FfrmTakeAwayForSCXX = nullptr;
}

} // namespace

Twmscfom::Twmscfom(QWidget* parent)
    : TForm(parent), txtkcdh(label(this, "txtkcdh")), txtrls(label(this, "txtrls")),
      DBGridEh1(PrintGrid(this, "DBGridEh1",
                          {QStringLiteral("送出时间"), QStringLiteral("单号"), QStringLiteral("数量"),
                           QStringLiteral("金额合计"), QStringLiteral("实收合计"), QStringLiteral("客人信息"),
                           QStringLiteral("送餐人"), QStringLiteral("日流水")})),
      DBGridEh1Footer(label(this, "DBGridEh1Footer")), bgz(button(this, "bgz", QStringLiteral("本单送餐"))),
      btg(button(this, "btg", QStringLiteral("信息修改"))),
      suiButton1(button(this, "suiButton1", QStringLiteral("送餐收款"))),
      bfh(button(this, "bfh", QStringLiteral("返回"))), qgz(new TQuery(this))
{
    setObjectName(QStringLiteral("wmscfom"));
    setWindowTitle(QStringLiteral("外卖送餐"));
    qgz->setObjectName(QStringLiteral("qgz"));
    // The selected row: $003A93FF.
    DBGridEh1->setStyleSheet(QStringLiteral("QTableWidget::item:selected { background-color: #FF933A; }"));
    DBGridEh1Footer->setAlignment(Qt::AlignRight);

    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("当前单号"), this));
    head->addWidget(txtkcdh);
    head->addWidget(txtrls);
    head->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bgz);
    buttons->addWidget(btg);
    buttons->addWidget(suiButton1);
    buttons->addStretch(1);
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(DBGridEh1Footer);
    layout->addLayout(buttons);
    resize(900, 600);

    connect(bgz, &QPushButton::clicked, this, &Twmscfom::bgzClick);
    connect(btg, &QPushButton::clicked, this, &Twmscfom::btgClick);
    // The signal's row and column are dropped, as btgClick takes no arguments; it works on the
    // grid's current row.
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, &Twmscfom::btgClick);
    connect(suiButton1, &QPushButton::clicked, this, &Twmscfom::suiButton1Click);
    connect(bfh, &QPushButton::clicked, this, &Twmscfom::bfhClick);
}

void Twmscfom::reload()
{
    // The query is opened again on every reload, and a failed open is reported and leaves an empty
    // grid with a footer of zero.
    OpenDeliveryList(*qgz, GstrMachineNo);
    if (!qgz->active())
        Dialogs::error(qgz->lastError(), GMessageTexts[0]);
    DBGridEh1->setRowCount(0);
    Currency paidIn;
    // One grid row is added per record in query order, which rowText depends on; sorting or
    // filtering the grid alone would break the match. The footer adds up the paid-in column: 10.00
    // and 25.50 show as 35.50.
    for (qgz->first(); qgz->active() && !qgz->eof(); qgz->next()) {
        paidIn += qgz->fieldMoney(ListColumns[4]);
        AppendGridRow(DBGridEh1,
                      {qgz->fieldString(ListColumns[0]), qgz->fieldString(ListColumns[1]),
                       QString::number(qgz->fieldDouble(ListColumns[2])),
                       qgz->fieldMoney(ListColumns[3]).toString(2),
                       qgz->fieldMoney(ListColumns[4]).toString(2), qgz->fieldString(ListColumns[5]),
                       qgz->fieldString(ListColumns[6]), qgz->fieldString(ListColumns[7])});
    }
    DBGridEh1Footer->setText(paidIn.toString(2));
    // The last row is selected, so after an action the selection does not return to the row that
    // was worked on.
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->selectRow(DBGridEh1->rowCount() - 1);
}

QString Twmscfom::rowText(const QString& column) const
{
    // Gives an empty text when the query is closed or no valid row is current, which the buttons
    // take as nothing selected. Though const, it moves the cursor of qgz to the row and leaves it
    // there.
    const int row = DBGridEh1->currentRow();
    if (!qgz->active() || row < 0 || row >= qgz->recordCount())
        return QString();
    qgz->moveTo(row);
    return qgz->fieldString(column);
}

void Twmscfom::FormShow()
{
    reload();
    // Without a take-away screen there is no current sale to send out, so the button is hidden.
    bgz->setVisible(FfrmTakeAwayForwmsc != nullptr);
    if (FfrmTakeAwayForwmsc) {
        txtkcdh->setText(FfrmTakeAwayForwmsc->CounterBillNumber());
        txtrls->setText(FfrmTakeAwayForwmsc->CounterDailyNumber());
    }
}

void Twmscfom::FormClose()
{
    qgz->close();
}

void Twmscfom::bgzClick()
{
    // The check for open lines keeps an empty sale from reaching the delivery information.
    if (!FfrmTakeAwayForwmsc || !FfrmTakeAwayForwmsc->HasOpenLines())
        return;
    showDeliveryInfo(this, txtkcdh->text(), txtrls->text(), DeliveryText::ModeSendOut, FfrmTakeAwayForwmsc);
    reload();
}

void Twmscfom::btgClick()
{
    // An empty bill number covers both no selection and a record without a number; either way
    // nothing opens.
    const QString odd = rowText(ListColumns[1]);
    if (odd.isEmpty())
        return;
    // Edit mode loads the stored customer and courier of this bill. It needs no take-away screen,
    // hence the null counter.
    showDeliveryInfo(this, odd, rowText(ListColumns[7]), DeliveryText::ModeEdit, nullptr);
    reload();
}

void Twmscfom::suiButton1Click()
{
    const QString odd = rowText(ListColumns[1]);
    if (odd.isEmpty())
        return;
    // The fields are read directly from qgz because the rowText call above has already put its
    // cursor on the selected row. Moving the cursor in between would mix the amounts of one bill
    // with the number of another.
    ShowDeliveryCollection(odd, qgz->fieldMoney(ListColumns[3]).toText(),
                           qgz->fieldMoney(ListColumns[4]).toText(), qgz->fieldString(ListColumns[7]),
                           FfrmTakeAwayForwmsc);
    reload();
}

void Twmscfom::bfhClick()
{
    Close();
}

void ShowDeliveryList(TDeliveryCounter* caller, QWidget* parent)
{
    FormForUse<Twmscfom> list(wmscfom, parent);
    // Set before ShowModal, since FormShow decides from it whether to offer the current sale and
    // takes the bill and daily numbers from it. It is reset once the list closes.
    list->FfrmTakeAwayForwmsc = caller;
    list->ShowModal();
    list->FfrmTakeAwayForwmsc = nullptr;
}

void ShowDeliveryCollection(const QString& oddNumbers, const QString& money, const QString& paidIn,
                            const QString& dailyNumber, TDeliveryCounter* caller)
{
    // Bill, amounts and daily number are handed over as text in the form's own fields before it is
    // shown. The caller is attached only for the modal showing, as with the other delivery forms
    // here.
    FormForUse<Tscjzfom> collection(scjzfom, wmscfom);
    collection->txtjzdh->setText(oddNumbers);
    collection->edys->setText(money);
    collection->edss->setText(paidIn);
    collection->txtrls->setText(dailyNumber);
    collection->FfrmTakeAwayForScjz = caller;
    collection->ShowModal();
    collection->FfrmTakeAwayForScjz = nullptr;
}
