/*
 * Runs the modal customer picker: a search line and a grid over one query, an on-screen keypad,
 * and buttons to choose, add or leave. FormShow empties the results of the previous use and lists
 * every customer; a search or an added customer goes through reload, which refills the grid from
 * setkh in record order. A grid row number is therefore also a record position, and bxzClick
 * depends on that when it moves setkh to the selected row. The chosen customer leaves through the
 * public fields and, depending on GstrCustomerPickMode, through FCaller.
 */
#include "khxzfrm.h"

#include "CustomerList.h"
#include "CustomerPickCaller.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "PrintGrid.h"
#include "dhkxzfrm.h"
#include "untDataBase.h"
#include "wnsigncust.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tkhxzfom* khxzfom = nullptr;

namespace {

const QString SearchEmpty = QStringLiteral("请输入查询内容！");
const QString SearchCaption = QStringLiteral("系统提示");
const QString ChooseQuestion = QStringLiteral("确定选择此客户吗?");

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(100, 48);
    return b;
}

// A pad key: it types into the focused control, so it never takes the focus itself.
QPushButton* padKey(QWidget* pad, const QString& text)
{
    auto* key = new QPushButton(text, pad);
    key->setMinimumSize(48, 48);
    key->setFocusPolicy(Qt::NoFocus);
    return key;
}

} // namespace

Tkhxzfom::Tkhxzfom(QWidget* parent)
    : TForm(parent), edcx(new QLineEdit(this)), bcz(button(this, "bcz", QStringLiteral("查找"))),
      bxz(button(this, "bxz", QStringLiteral("选择"))),
      btnAddCur(button(this, "btnAddCur", QStringLiteral("增加"))),
      bfh(button(this, "bfh", QStringLiteral("返回"))),
      DBGridEh1(PrintGrid(this, "DBGridEh1",
                          {QStringLiteral("名称"), QStringLiteral("电话"), QStringLiteral("手机"),
                           QStringLiteral("地址"), QStringLiteral("备注")})),
      panlsz(new QWidget(this)), panlzm(new QWidget(this)), tmrClose(new QTimer(this)),
      setkh(new TQuery(this))
{
    setObjectName(QStringLiteral("khxzfom"));
    setWindowTitle(QStringLiteral("客户选择"));
    edcx->setObjectName(QStringLiteral("edcx"));
    edcx->setMinimumHeight(40);
    panlsz->setObjectName(QStringLiteral("panlsz"));
    panlzm->setObjectName(QStringLiteral("panlzm"));
    tmrClose->setObjectName(QStringLiteral("tmrClose"));
    // The single 50 ms shot lets FormShow return first: the close then comes from the event loop
    // and not from inside the show.
    tmrClose->setInterval(50);
    tmrClose->setSingleShot(true);
    setkh->setObjectName(QStringLiteral("setkh"));
    DBGridEh1->setColumnWidth(0, 140);
    DBGridEh1->setColumnWidth(1, 120);
    DBGridEh1->setColumnWidth(2, 120);
    DBGridEh1->setColumnWidth(3, 200);
    buildPads();

    auto* search = new QHBoxLayout;
    search->addWidget(edcx, 1);
    search->addWidget(bcz);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bxz);
    buttons->addWidget(btnAddCur);
    buttons->addStretch(1);
    buttons->addWidget(bfh);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(panlsz);
    layout->addWidget(panlzm);
    layout->addLayout(buttons);
    resize(760, 600);

    connect(edcx, &QLineEdit::returnPressed, this, &Tkhxzfom::bczClick);
    connect(bcz, &QPushButton::clicked, this, &Tkhxzfom::bczClick);
    connect(bxz, &QPushButton::clicked, this, &Tkhxzfom::bxzClick);
    connect(DBGridEh1, &QTableWidget::cellDoubleClicked, this, &Tkhxzfom::bxzClick);
    connect(btnAddCur, &QPushButton::clicked, this, &Tkhxzfom::btnAddCurClick);
    connect(bfh, &QPushButton::clicked, this, &Tkhxzfom::bfhClick);
    connect(tmrClose, &QTimer::timeout, this, &Tkhxzfom::tmrCloseTimer);
}

void Tkhxzfom::buildPads()
{
    struct Key
    {
        QString text;
        int code;
    };
    const QList<QList<Key>> rows = {
        {{QStringLiteral("1"), '1'},
         {QStringLiteral("2"), '2'},
         {QStringLiteral("3"), '3'},
         {QStringLiteral("4"), '4'},
         {QStringLiteral("5"), '5'},
         {QStringLiteral("6"), '6'},
         {QStringLiteral("7"), '7'},
         {QStringLiteral("8"), '8'},
         {QStringLiteral("9"), '9'}},
        {{QStringLiteral("0"), '0'},
         {QStringLiteral("↑"), VK_UP},
         {QStringLiteral("↓"), VK_DOWN},
         {QStringLiteral("≮"), VK_BACK},
         {QStringLiteral("┗┛"), VK_SPACE},
         {QStringLiteral("·"), VK_DECIMAL},
         {QStringLiteral("Del"), VK_DELETE},
         {QStringLiteral("Enter"), VK_RETURN}},
    };
    auto* digits = new QGridLayout(panlsz);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            QPushButton* key = padKey(panlsz, rows[r][c].text);
            digits->addWidget(key, r, c);
            // The code is copied into the lambda because rows is a local that is gone by the time
            // a key is clicked.
            connect(key, &QPushButton::clicked, this, [code = rows[r][c].code] { SimulateKey(code); });
        }
    QPushButton* toLetters = padKey(panlsz, QStringLiteral("字母"));
    toLetters->setObjectName(QStringLiteral("btnLetters"));
    digits->addWidget(toLetters, 1, int(rows[1].size()));
    connect(toLetters, &QPushButton::clicked, this, [this] { showPad(false); });

    // Letters type as capitals.
    auto* letters = new QGridLayout(panlzm);
    for (int i = 0; i < 26; ++i) {
        const int code = 'A' + i;
        QPushButton* key = padKey(panlzm, QString(QChar(code)));
        // Fourteen letters fit the first row: A to N take columns 0 to 13, O (i = 14) starts the
        // second row at column 0 and Z ends at column 11. That leaves columns 12 and 13 there for
        // Backspace and the switch to digits; a change of the split has to move those two as well.
        letters->addWidget(key, i < 14 ? 0 : 1, i < 14 ? i : i - 14);
        connect(key, &QPushButton::clicked, this, [code] { SimulateKey(code, Qt::ShiftModifier); });
    }
    QPushButton* back = padKey(panlzm, QStringLiteral("≮"));
    letters->addWidget(back, 1, 12);
    connect(back, &QPushButton::clicked, this, [] { SimulateKey(VK_BACK); });
    QPushButton* toDigits = padKey(panlzm, QStringLiteral("数字"));
    toDigits->setObjectName(QStringLiteral("btnDigits"));
    letters->addWidget(toDigits, 1, 13);
    connect(toDigits, &QPushButton::clicked, this, [this] { showPad(true); });
}

void Tkhxzfom::showPad(bool digits)
{
    panlsz->setVisible(digits);
    panlzm->setVisible(!digits);
}

// The results and the search are emptied before reload, so the list opens unfiltered, and before
// the add dialog below, which may fill FstrNames and FboolChosen again. Clearing them later would
// throw the added customer away.
void Tkhxzfom::FormShow()
{
    FstrNames.clear();
    FstrTel.clear();
    FstrMobileTel.clear();
    FstrAddress.clear();
    FboolChosen = false;
    m_strSearch.clear();
    reload();
    showPad(true);
    edcx->clear();
    edcx->setFocus();
    // click() runs the whole add dialog before it returns, so the timer starts after that dialog
    // has closed and the picker then goes away by itself. The flag is tested first because
    // btnAddCurClick clears it.
    if (fboolClickbtnAddCur) {
        btnAddCur->click();
        tmrClose->start();
    }
}

void Tkhxzfom::FormClose()
{
    setkh->close();
}

void Tkhxzfom::reload(qint64 alsoKey, qint64 currentKey)
{
    if (m_strSearch.isEmpty())
        SetAllCustomers(*setkh);
    else
        SetCustomerSearch(*setkh, m_strSearch, alsoKey);
    Result opened = setkh->open();
    // A failed open is reported without returning, so the rows of the previous list are still
    // cleared.
    if (!opened)
        Dialogs::error(opened.message(), GMessageTexts[0]);
    DBGridEh1->setRowCount(0);
    int current = 0;
    for (setkh->first(); !setkh->eof(); setkh->next()) {
        const TCustomer customer = CustomerFromQuery(*setkh);
        if (currentKey != 0 && customer.zj == currentKey)
            current = setkh->recNo();
        AppendGridRow(DBGridEh1, {customer.khNames, customer.Tel, customer.MobileTel, customer.Address,
                                  customer.remarks});
    }
    if (DBGridEh1->rowCount() > 0)
        DBGridEh1->selectRow(current);
}

void Tkhxzfom::bczClick()
{
    const QString text = edcx->text().trimmed();
    if (text.isEmpty()) {
        edcx->setFocus();
        Dialogs::information(SearchEmpty, SearchCaption);
        return;
    }
    // Kept apart from edcx so that a reload after adding a customer repeats the search last run,
    // not text typed since.
    m_strSearch = text;
    reload();
}

void Tkhxzfom::bxzClick()
{
    const int row = DBGridEh1->currentRow();
    // currentRow is -1 when the grid has no current cell; the other tests keep moveTo inside the
    // records of an open query.
    if (!setkh->active() || setkh->isEmpty() || row < 0 || row >= setkh->recordCount())
        return;
    dhkxzfom->dh->setText(ChooseQuestion);
    dhkxzfom->ShowModal();
    if (GintConfirmResult == 0)
        return;
    // reload ran setkh to its end, so the cursor has to be put on the selected record before the
    // fields are read.
    setkh->moveTo(row);
    const TCustomer customer = CustomerFromQuery(*setkh);
    // The name is all that "kc" and "zz" keep, "kc" handing it to FCaller as well; "sc" keeps
    // phone, mobile and address too. Another mode writes nothing here yet still closes with mrOk,
    // so the modal result alone does not tell that a customer was chosen.
    if (GstrCustomerPickMode == u"kc") {
        if (FCaller)
            FCaller->WriteSignedCustomer(customer.khNames);
        FstrNames = customer.khNames;
        FboolChosen = true;
    } else if (GstrCustomerPickMode == u"zz") {
        FstrNames = customer.khNames;
        FboolChosen = true;
    } else if (GstrCustomerPickMode == u"sc") {
        if (FCaller)
            FCaller->WriteDeliveryCustomer(customer);
        FstrNames = customer.khNames;
        FstrTel = customer.Tel;
        FstrMobileTel = customer.MobileTel;
        FstrAddress = customer.Address;
        FboolChosen = true;
    }
    setModalResultAndClose(mrOk);
}

void Tkhxzfom::btnAddCurClick()
{
    TfrmSignCust dialog(this);
    dialog.create();
    dialog.ShowModal();
    if (GstrCustomerPickMode == u"CheckOutzz") {
        FstrNames = dialog.FstrbackName;
        // An empty name coming back also withdraws a customer added earlier in the same show.
        FboolChosen = !FstrNames.isEmpty();
    }
    // The new customer is listed, whatever the search, and current, as a row just appended.
    if (dialog.FintbackKey != 0)
        reload(dialog.FintbackKey, dialog.FintbackKey);
    fboolClickbtnAddCur = false;
}

// FboolChosen is left as it is, so a customer added in "CheckOutzz" still counts after leaving
// with this button.
void Tkhxzfom::bfhClick()
{
    setkh->close();
    Close();
}

void Tkhxzfom::tmrCloseTimer()
{
    tmrClose->stop();
    Close();
}
