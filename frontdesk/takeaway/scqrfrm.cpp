#include "scqrfrm.h"

#include "CheckOutExtras.h"
#include "CheckOutTotals.h"
#include "DeliveryCounter.h"
#include "DeliveryRecords.h"
#include "DeliverySendOut.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "PrintGrid.h"
#include "SendOutAdjustments.h"
#include "TemporaryDish.h"
#include "jichengfrm.h"
#include "untDataBase.h"
#include "wnKeyBoardDoc.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTabBar>
#include <QVBoxLayout>

Tscqrfom* scqrfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(110, 48);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(36);
    return e;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

bool confirmed(const QString& question)
{
    return Dialogs::confirm(question, GMessageTexts[0]);
}

} // namespace

Tscqrfom::Tscqrfom(QWidget* parent)
    : TForm(parent), txtjzdh(label(this, "txtjzdh")), txtrls(label(this, "txtrls")), edys(edit(this, "edys")),
      edss(edit(this, "edss")), edkh(edit(this, "edkh")), eddh(edit(this, "eddh")), edsj(edit(this, "edsj")),
      eddz(edit(this, "eddz")), edscr(edit(this, "edscr")), labfwybh(label(this, "labfwybh")),
      labzk(label(this, "labzk")), labyh(label(this, "labyh")), labzdbz(label(this, "labzdbz")),
      combjs(new QComboBox(this)), edzkl(edit(this, "edzkl")), edyhje(edit(this, "edyhje")),
      edjsje(edit(this, "edjsje")), edjsbl(edit(this, "edjsbl")), pcjz(new QTabWidget(this)),
      bqx(button(this, "bqx", QStringLiteral("暂不送出"))),
      bzdyh(button(this, "bzdyh", QStringLiteral("优惠"))),
      bzdzk(button(this, "bzdzk", QStringLiteral("折扣"))),
      bjz(button(this, "bjz", QStringLiteral("送出确认"))),
      bjsxm(button(this, "bjsxm", QStringLiteral("添加"))),
      bjsbl(button(this, "bjsbl", QStringLiteral("添加"))),
      bqr5(button(this, "bqr5", QStringLiteral("送出确认"))),
      bqx5(button(this, "bqx5", QStringLiteral("暂不送出"))),
      grdzdbz(PrintGrid(this, "grdzdbz", {QStringLiteral("名称"), QStringLiteral("编号")})),
      bsfy(button(this, "bsfy", QStringLiteral("上翻页"))),
      bxfy(button(this, "bxfy", QStringLiteral("下翻页"))), bxz(button(this, "bxz", QStringLiteral("选择"))),
      bqc(button(this, "bqc", QStringLiteral("清除"))), bqr(button(this, "bqr", QStringLiteral("确认"))),
      bqx6(button(this, "bqx6", QStringLiteral("暂不送出"))), panlsz(new QWidget(this)), qkw(new TQuery(this))
{
    setObjectName(QStringLiteral("scqrfom"));
    setWindowTitle(QStringLiteral("送餐确认"));
    combjs->setObjectName(QStringLiteral("combjs"));
    pcjz->setObjectName(QStringLiteral("pcjz"));
    panlsz->setObjectName(QStringLiteral("panlsz"));
    qkw->setObjectName(QStringLiteral("qkw"));
    edys->setReadOnly(true);
    edss->setReadOnly(true);
    edscr->setReadOnly(true);
    for (QWidget* hidden :
         std::initializer_list<QWidget*>{edkh, eddh, edsj, eddz, edscr, labfwybh, labzk, labyh, bxz})
        hidden->hide();
    labzdbz->setWordWrap(true);
    for (QLineEdit* e : {edzkl, edyhje, edjsje, edjsbl})
        e->installEventFilter(this);
    grdzdbz->installEventFilter(this);

    auto* discountTab = new QWidget(pcjz);
    auto* discount = new QGridLayout(discountTab);
    discount->addWidget(new QLabel(QStringLiteral("折扣率%"), discountTab), 0, 0);
    discount->addWidget(edzkl, 0, 1);
    discount->addWidget(bzdzk, 0, 2);
    discount->addWidget(new QLabel(QStringLiteral("优惠金额"), discountTab), 1, 0);
    discount->addWidget(edyhje, 1, 1);
    discount->addWidget(bzdyh, 1, 2);
    discount->addWidget(bqx, 2, 1);
    discount->addWidget(bjz, 2, 2);
    pcjz->addTab(discountTab, QStringLiteral("折扣优惠"));

    auto* surchargeTab = new QWidget(pcjz);
    auto* surcharge = new QGridLayout(surchargeTab);
    surcharge->addWidget(new QLabel(QStringLiteral("加收项目"), surchargeTab), 0, 0);
    surcharge->addWidget(combjs, 0, 1);
    surcharge->addWidget(new QLabel(QStringLiteral("加收金额"), surchargeTab), 1, 0);
    surcharge->addWidget(edjsje, 1, 1);
    surcharge->addWidget(bjsxm, 1, 2);
    surcharge->addWidget(new QLabel(QStringLiteral("加收比例%"), surchargeTab), 2, 0);
    surcharge->addWidget(edjsbl, 2, 1);
    surcharge->addWidget(bjsbl, 2, 2);
    surcharge->addWidget(bqx5, 3, 1);
    surcharge->addWidget(bqr5, 3, 2);
    pcjz->addTab(surchargeTab, QStringLiteral("加收项目"));

    auto* remarkTab = new QWidget(pcjz);
    auto* remark = new QGridLayout(remarkTab);
    remark->addWidget(labzdbz, 0, 0, 1, 4);
    remark->addWidget(grdzdbz, 1, 0, 1, 4);
    remark->addWidget(bsfy, 2, 0);
    remark->addWidget(bxfy, 2, 1);
    remark->addWidget(bxz, 2, 2);
    remark->addWidget(bqc, 2, 3);
    remark->addWidget(bqr, 3, 2);
    remark->addWidget(bqx6, 3, 3);
    pcjz->addTab(remarkTab, QStringLiteral("整单备注"));

    buildPad();
    auto* head = new QHBoxLayout;
    head->addWidget(new QLabel(QStringLiteral("单号"), this));
    head->addWidget(txtjzdh);
    head->addWidget(txtrls);
    head->addWidget(new QLabel(QStringLiteral("应收金额"), this));
    head->addWidget(edys);
    head->addWidget(new QLabel(QStringLiteral("实收金额"), this));
    head->addWidget(edss);
    auto* body = new QHBoxLayout;
    body->addWidget(pcjz, 1);
    body->addWidget(panlsz);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(head);
    layout->addLayout(body, 1);
    resize(860, 560);

    connect(bzdzk, &QPushButton::clicked, this, &Tscqrfom::bzdzkClick);
    connect(bzdyh, &QPushButton::clicked, this, &Tscqrfom::bzdyhClick);
    connect(bqx, &QPushButton::clicked, this, &Tscqrfom::bqxClick);
    connect(bjz, &QPushButton::clicked, this, &Tscqrfom::bjzClick);
    connect(bjsxm, &QPushButton::clicked, this, &Tscqrfom::bjsxmClick);
    connect(bjsbl, &QPushButton::clicked, this, &Tscqrfom::bjsblClick);
    connect(combjs, &QComboBox::activated, this, &Tscqrfom::combjsChange);
    connect(bqr5, &QPushButton::clicked, this, [this] {
        pcjz->setCurrentIndex(0);
        bjz->click();
    });
    for (QPushButton* later : {bqx5, bqx6})
        connect(later, &QPushButton::clicked, this, [this] {
            pcjz->setCurrentIndex(0);
            bqx->click();
        });
    connect(bqr, &QPushButton::clicked, this, &Tscqrfom::bqrClick);
    connect(bqc, &QPushButton::clicked, this, &Tscqrfom::bqcClick);
    connect(bsfy, &QPushButton::clicked, this, &Tscqrfom::bsfyClick);
    connect(bxfy, &QPushButton::clicked, this, &Tscqrfom::bxfyClick);
    connect(bxz, &QPushButton::clicked, this, [this] { chooseRemark(grdzdbz->currentRow()); });
    connect(grdzdbz, &QTableWidget::cellClicked, this, [this](int row) {
        if (GintOrderMode == 0)
            chooseRemark(row);
    });
    connect(grdzdbz, &QTableWidget::cellDoubleClicked, this, [this](int row) {
        if (GintOrderMode == 1)
            chooseRemark(row);
    });
    connect(pcjz->tabBar(), &QTabBar::tabBarClicked, this, [this] { closeKeyBoard(); });
    connect(pcjz, &QTabWidget::currentChanged, this, [this](int index) {
        if (index != 2)
            return;
        auto remarks = BillOrderRemarks(txtjzdh->text().trimmed());
        if (!remarks)
            Dialogs::error(remarks.message(), GMessageTexts[0]);
        labzdbz->setText(remarks.valueOr(QString()));
    });
}

void Tscqrfom::buildPad()
{
    struct Key
    {
        QString text;
        int code;
    };
    const QList<Key> keys = {{QStringLiteral("1"), '1'},        {QStringLiteral("2"), '2'},
                             {QStringLiteral("3"), '3'},        {QStringLiteral("4"), '4'},
                             {QStringLiteral("5"), '5'},        {QStringLiteral("6"), '6'},
                             {QStringLiteral("7"), '7'},        {QStringLiteral("8"), '8'},
                             {QStringLiteral("9"), '9'},        {QStringLiteral("0"), '0'},
                             {QStringLiteral("·"), VK_DECIMAL}, {QStringLiteral("Del"), VK_DELETE},
                             {QStringLiteral("≮"), VK_BACK},    {QStringLiteral("Enter"), VK_RETURN}};
    auto* grid = new QGridLayout(panlsz);
    for (int i = 0; i < keys.size(); ++i) {
        auto* key = new QPushButton(keys[i].text, panlsz);
        key->setMinimumSize(56, 48);
        key->setFocusPolicy(Qt::NoFocus);
        grid->addWidget(key, i / 3, i % 3);
        connect(key, &QPushButton::clicked, this, [this, code = keys[i].code] {
            closeKeyBoard();
            SimulateKey(code);
        });
    }
}

void Tscqrfom::closeKeyBoard()
{
    if (FfrmKeyBoardDoc) {
        CloseTouchKeypad(FfrmKeyBoardDoc);
        FfrmKeyBoardDoc = nullptr;
    }
}

bool Tscqrfom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TForm::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == grdzdbz) {
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            chooseRemark(grdzdbz->currentRow());
            return true;
        }
        return TForm::eventFilter(watched, event);
    }
    auto* input = qobject_cast<QLineEdit*>(watched);
    if (!input)
        return TForm::eventFilter(watched, event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (input == edzkl)
            bzdzk->setFocus();
        else if (input == edyhje)
            bzdyh->setFocus();
        else if (input == edjsje)
            bjsxm->click();
        else if (input == edjsbl)
            bjsbl->click();
        return true;
    }
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Left ||
        key->key() == Qt::Key_Right)
        return TForm::eventFilter(watched, event);
    const QString typed = key->text();
    if (typed.isEmpty())
        return TForm::eventFilter(watched, event);
    const QChar c = typed.front();
    const bool accepted = input == edzkl ? c.isDigit() : AcceptsNumberChar(input->text(), c);
    return !accepted || typed.size() > 1;
}

void Tscqrfom::FormShow()
{
    GboolCheckoutDialogOpen = true;
    combjs->clear();
    auto items = SurchargeItems();
    if (!items)
        Dialogs::error(items.message(), GMessageTexts[0]);
    combjs->addItems(items.valueOr({}));
    combjs->setCurrentIndex(-1);
    ReopenQuery(*qkw, QStringLiteral("select Names, SerialNumber from kw order by SerialNumber"));
    grdzdbz->setRowCount(0);
    for (qkw->first(); qkw->active() && !qkw->eof(); qkw->next())
        AppendGridRow(grdzdbz, {qkw->fieldString(QStringLiteral("Names")),
                                qkw->fieldString(QStringLiteral("SerialNumber"))});
    pcjz->setCurrentIndex(0);
    for (QLineEdit* e : {edyhje, edzkl, edjsje, edjsbl})
        e->clear();
    labzdbz->clear();
    labyh->setText(QStringLiteral("0"));
    labzk->setText(QStringLiteral("1"));
    edzkl->setFocus();
}

void Tscqrfom::FormClose()
{
    qkw->close();
    // Left set, the new-order reminder would stay silent for the rest of the run.
    GboolCheckoutDialogOpen = false;
    closeKeyBoard();
}

void Tscqrfom::showTotals(const QString& money, const QString& paidIn)
{
    edys->setText(money);
    edss->setText(paidIn);
    if (FfrmTakeAwayForScqr)
        FfrmTakeAwayForScqr->ShowDeliveryTotals(money, paidIn);
}

namespace {

TShowingAdjustments showingOf(const QLabel* zk, const QLabel* yh)
{
    TShowingAdjustments showing;
    bool ok = false;
    const double rate = zk->text().toDouble(&ok);
    showing.discount = ok ? rate : 1;
    showing.reduction = Currency::parse(yh->text().trimmed()).value_or(Currency());
    return showing;
}

} // namespace

void Tscqrfom::bzdzkClick()
{
    closeKeyBoard();
    auto done =
        GiveSendOutDiscount(txtjzdh->text().trimmed(), showingOf(labzk, labyh), edzkl->text(), confirmed);
    if (!done) {
        Dialogs::information(done.message(), GMessageTexts[0]);
        if (GintDiscount != 0)
            edzkl->setFocus();
        return;
    }
    if (!done.value().applied)
        return;
    showTotals(ShownMoney(done.value().money), ShownMoney(done.value().paidIn));
    labzk->setText(QString::number(done.value().showing.discount));
    edzkl->clear();
    edzkl->setFocus();
}

void Tscqrfom::bzdyhClick()
{
    closeKeyBoard();
    auto done =
        GiveSendOutReduction(txtjzdh->text().trimmed(), showingOf(labzk, labyh), edyhje->text(), confirmed);
    if (!done) {
        Dialogs::information(done.message(), GMessageTexts[0]);
        if (GintDiscountYH != 0)
            edyhje->setFocus();
        return;
    }
    if (!done.value().applied)
        return;
    showTotals(ShownMoney(done.value().money), ShownMoney(done.value().paidIn));
    labyh->setText(done.value().showing.reduction.toText());
    edyhje->clear();
    edyhje->setFocus();
}

void Tscqrfom::bqxClick()
{
    closeKeyBoard();
    if (!confirmed(AdjustText::UndoQuestion))
        return;
    auto done = UndoSendOutDiscounts(txtjzdh->text().trimmed(), showingOf(labzk, labyh));
    if (!done) {
        Dialogs::error(done.message(), GMessageTexts[0]);
        return;
    }
    labzk->setText(QString::number(done.value().showing.discount));
    showTotals(ShownMoney(done.value().money), ShownMoney(done.value().paidIn));
    Close();
}

void Tscqrfom::combjsChange()
{
    auto amount = SurchargeDefaultAmount(combjs->currentText());
    if (!amount) {
        Dialogs::error(amount.message(), GMessageTexts[0]);
        return;
    }
    edjsje->setText(amount.value().toText());
}

namespace {

TSendOutSurcharge surchargeOf(const Tscqrfom& form, bool byRate)
{
    TSendOutSurcharge s;
    s.oddNumbers = form.txtjzdh->text().trimmed();
    if (form.FfrmTakeAwayForScqr) {
        s.tableNumber = form.FfrmTakeAwayForScqr->TableNumber();
        s.tableName = form.FfrmTakeAwayForScqr->TableName();
    }
    s.itemText = form.combjs->currentText();
    s.amountText = byRate ? form.edjsbl->text() : form.edjsje->text();
    s.shownPaidIn = form.edss->text();
    s.byRate = byRate;
    return s;
}

} // namespace

void Tscqrfom::bjsxmClick()
{
    auto done = AddSendOutSurcharge(surchargeOf(*this, false), showingOf(labzk, labyh), confirmed);
    if (!done) {
        Dialogs::information(done.message(), GMessageTexts[0]);
        (done.message() == ExtrasText::ChooseItem ? static_cast<QWidget*>(combjs) : edjsje)->setFocus();
        return;
    }
    if (!done.value().applied)
        return;
    showTotals(ShownMoney(done.value().money), ShownMoney(done.value().paidIn));
    combjs->setCurrentIndex(-1);
    edjsje->clear();
}

void Tscqrfom::bjsblClick()
{
    auto done = AddSendOutSurcharge(surchargeOf(*this, true), showingOf(labzk, labyh), confirmed);
    if (!done) {
        Dialogs::information(done.message(), GMessageTexts[0]);
        (done.message() == ExtrasText::ChooseItem ? static_cast<QWidget*>(combjs) : edjsbl)->setFocus();
        return;
    }
    if (!done.value().applied)
        return;
    showTotals(ShownMoney(done.value().money), ShownMoney(done.value().paidIn));
    combjs->setCurrentIndex(-1);
    edjsbl->clear();
}

void Tscqrfom::chooseRemark(int row)
{
    if (row < 0 || row >= grdzdbz->rowCount() || !grdzdbz->item(row, 0))
        return;
    const QString name = grdzdbz->item(row, 0)->text() + u' ';
    if (!labzdbz->text().contains(name))
        labzdbz->setText(labzdbz->text() + name);
}

void Tscqrfom::bqcClick()
{
    labzdbz->clear();
}

void Tscqrfom::bsfyClick()
{
    grdzdbz->setFocus();
    const int rows = grdzdbz->rowCount();
    if (rows == 0)
        return;
    const int page =
        qMax(1, grdzdbz->viewport()->height() / qMax(1, grdzdbz->verticalHeader()->defaultSectionSize()));
    const int current = grdzdbz->currentRow();
    grdzdbz->selectRow(current <= 0 ? rows - 1 : qMax(0, current - page));
}

void Tscqrfom::bxfyClick()
{
    grdzdbz->setFocus();
    const int rows = grdzdbz->rowCount();
    if (rows == 0)
        return;
    const int page =
        qMax(1, grdzdbz->viewport()->height() / qMax(1, grdzdbz->verticalHeader()->defaultSectionSize()));
    const int current = grdzdbz->currentRow();
    grdzdbz->selectRow(current >= rows - 1 ? 0 : qMin(rows - 1, current + page));
}

void Tscqrfom::bjzClick()
{
    closeKeyBoard();
    sendOut(false);
}

void Tscqrfom::bqrClick()
{
    sendOut(true);
}

void Tscqrfom::sendOut(bool withRemark)
{
    if (!confirmed(SendOutText::Question))
        return;
    TCounterSendOut sale;
    sale.oddNumbers = txtjzdh->text().trimmed();
    sale.customer = edkh->text();
    sale.tel = eddh->text();
    sale.mobile = edsj->text();
    sale.address = eddz->text();
    sale.courierNo = labfwybh->text();
    sale.courierName = edscr->text();
    sale.shownMoney = edys->text();
    sale.shownPaidIn = edss->text();
    if (withRemark)
        sale.orderRemarks = labzdbz->text().trimmed();
    auto done = SendOutCounterSale(sale);
    if (!done) {
        Dialogs::error(done.message(), GMessageTexts[0]);
        return;
    }
    // A counter that could not move on was named in the notice.
    if (FfrmTakeAwayForScqr && !done.value().counter.oddNumbers.isEmpty())
        FfrmTakeAwayForScqr->ShowCounterBill(done.value().counter, ShownMoney(GeneralRounding(Currency())));
    if (!done.value().notice.isEmpty())
        Dialogs::warning(done.value().notice, GMessageTexts[0]);
    if (GintGuXinExport > 0 && jichengfom) {
        jichengfom->Edit1->setText(done.value().change.toString(2));
        jichengfom->Button1->click();
        jichengfom->Edit2->setText(QStringLiteral("4"));
        jichengfom->Button2->click();
    }
    Close();
}
