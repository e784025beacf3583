/*
 * Takes a settled bill of a table back to the unsettled state. Showing the form fills the labels
 * with the last settled bill, and the picker may replace them with another one; btfjzClick later
 * reads the bill back from those labels. It then signs in an administrator, runs its checks and
 * questions, withdraws an uploaded bill from the cloud and only after that reopens it locally.
 * GboolUploading is held true from show to hide, and the caller must set the table record and
 * label before showing.
 */
#include "zzfjzfrm.h"

#include "AntiCheckout.h"
#include "BoardOperations.h"
#include "CloudWrappers.h"
#include "Dialogs.h"
#include "GetCodeThread.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "UwnSelectOrder.h"
#include "untPublicConst.h"

#include <QGridLayout>
#include <QHideEvent>

Tzzfjzfom* zzfjzfom = nullptr;

namespace {

void inform(const QString& text)
{
    Dialogs::information(text, GMessageTexts[0]);
}

} // namespace

Tzzfjzfom::Tzzfjzfom(QWidget* parent)
    : TForm(parent), txtzz(new QLabel(this)), labdh(new QLabel(this)), txtdcsl(new QLabel(this)),
      txthjje(new QLabel(this)), edczybh(new QLineEdit(this)), edczymm(new QLineEdit(this)),
      lblmessage(new QLabel(this)), btfjz(new QPushButton(QStringLiteral("反结账"), this)),
      btqx(new QPushButton(QStringLiteral("取消"), this)),
      suiImageButton1(new QPushButton(QStringLiteral("选择单号"), this))
{
    setObjectName(QStringLiteral("zzfjzfom"));
    setWindowTitle(QStringLiteral("整桌反结账"));
    txtzz->setObjectName(QStringLiteral("txtzz"));
    labdh->setObjectName(QStringLiteral("labdh"));
    txtdcsl->setObjectName(QStringLiteral("txtdcsl"));
    txthjje->setObjectName(QStringLiteral("txthjje"));
    edczybh->setObjectName(QStringLiteral("edczybh"));
    edczymm->setObjectName(QStringLiteral("edczymm"));
    edczymm->setEchoMode(QLineEdit::Password);
    lblmessage->setObjectName(QStringLiteral("lblmessage"));
    btfjz->setObjectName(QStringLiteral("btfjz"));
    btqx->setObjectName(QStringLiteral("btqx"));
    suiImageButton1->setObjectName(QStringLiteral("suiImageButton1"));

    auto* layout = new QGridLayout(this);
    auto* warning = new QLabel(QStringLiteral("整桌反结账将使此桌帐最后一笔已结营业处于\n"
                                              "未结状态并取消全部折扣优惠，请谨慎操作！"),
                               this);
    warning->setStyleSheet(QStringLiteral("color: red;"));
    layout->addWidget(warning, 0, 0, 1, 4);
    const std::pair<const char*, QWidget*> fields[] = {{"当前桌帐", txtzz},       {"单号", labdh},
                                                       {"点菜数量", txtdcsl},     {"合计金额", txthjje},
                                                       {"管理员登录名", edczybh}, {"管理员口令", edczymm}};
    // Rows are counted on from here: the six fields take rows 1 to 6, lblmessage row 7, and the
    // key pad starts at row 8.
    int row = 1;
    for (const auto& [caption, control] : fields) {
        layout->addWidget(new QLabel(QString::fromUtf8(caption), this), row, 0);
        layout->addWidget(control, row, 1, 1, 3);
        ++row;
    }
    layout->addWidget(lblmessage, row++, 0, 1, 4);

    struct Pad
    {
        int number;
        const char* caption;
        // The virtual-key code sent on a click; for digits it equals the character code, so '1'
        // can stand for the key.
        int key;
    };
    const Pad pads[] = {{1, "1", '1'},      {2, "2", '2'},      {3, "3", '3'},      {4, "4", '4'},
                        {5, "5", '5'},      {6, "6", '6'},      {7, "7", '7'},      {8, "8", '8'},
                        {9, "9", '9'},      {10, "0", '0'},     {15, "≮", VK_BACK}, {16, "←┘", VK_RETURN},
                        {11, "←", VK_LEFT}, {12, "→", VK_RIGHT}};
    int index = 0;
    for (const Pad& pad : pads) {
        auto* button = new QPushButton(QString::fromUtf8(pad.caption), this);
        button->setObjectName(QStringLiteral("suiButton%1").arg(pad.number));
        button->setFocusPolicy(Qt::NoFocus); // the pad types into the edit that has the focus
        button->setMinimumSize(64, 48);
        // Four buttons to a row: the last of the fourteen has index 13 and lands in pad row 13 / 4
        // = 3, column 13 % 4 = 1. The pad thus fills four rows, which is why row grows by 4
        // afterwards.
        layout->addWidget(button, row + index / 4, index % 4);
        // The key is copied into the lambda, because pad refers to a local array that is gone when
        // the button is clicked.
        connect(button, &QPushButton::clicked, this, [key = pad.key] { SimulateKey(key); });
        padButtons.append(button);
        ++index;
    }
    row += 4;
    layout->addWidget(btfjz, row, 0);
    layout->addWidget(suiImageButton1, row, 1, 1, 2);
    layout->addWidget(btqx, row, 3);

    connect(edczybh, &QLineEdit::returnPressed, edczymm, qOverload<>(&QWidget::setFocus));
    connect(edczymm, &QLineEdit::returnPressed, this, &Tzzfjzfom::btfjzClick);
    connect(btfjz, &QPushButton::clicked, this, &Tzzfjzfom::btfjzClick);
    connect(btqx, &QPushButton::clicked, this, &Tzzfjzfom::btqxClick);
    connect(suiImageButton1, &QPushButton::clicked, this, &Tzzfjzfom::suiImageButton1Click);
}

Tzzfjzfom::~Tzzfjzfom()
{
    // Must happen before the base destructor deletes the children: a picker still parented here
    // would be deleted with them and leave frmSelectOrder dangling.
    releasePicker();
}

void Tzzfjzfom::FormShow()
{
    lblmessage->clear();
    boolThreadOver = true;
    FboolReopened = false;
    // Held while shown: the upload must not send the bill between the reading of its mark and the decision.
    if (!m_holdsUploading) {
        m_uploadingOnShow = GboolUploading;
        m_holdsUploading = true;
    }
    GboolUploading = true;
    btfjz->setEnabled(true);
    if (!FLstvDataforZzfjz) {
        inform(QStringLiteral("请选择一个空闲桌帐!"));
        Close();
        return;
    }
    QString label = FstrDeskLabel;
    // What remains is cut by position later: from "0012 大厅" the picker takes the first four
    // characters, "0012", and the reopening request takes the text from position 5, "大厅".
    txtzz->setText(label.remove(QStringLiteral("桌账:"), Qt::CaseInsensitive));
    const QString serial = FLstvDataforZzfjz->strSerialNumber;
    auto bill = LastSettledBill(serial);
    if (!bill) {
        inform(bill.result().message());
    } else {
        // Three outcomes: a failed read only informs, a table without a settled bill leaves the
        // number empty, and a found bill shows its number. The label has to be set before the
        // totals are read, since they are looked up by its text.
        labdh->setText(bill.value() ? bill.value()->OddNumbers : QString());
        auto totals = SettledBillTotals(serial, labdh->text());
        if (!totals)
            inform(totals.result().message());
        txtdcsl->setText(totals ? totals.value().number.toText() : QStringLiteral("0"));
        txthjje->setText(totals ? totals.value().paidIn.toText() : QStringLiteral("0"));
    }
    edczybh->setFocus();
    FboolCancel = false;
}

void Tzzfjzfom::hideEvent(QHideEvent* event)
{
    TForm::hideEvent(event);
    // A spontaneous hide comes from the window system, such as minimising, and keeps the hold.
    // Only a hide by the program restores the saved flag, and clearing m_holdsUploading keeps a
    // second one from restoring it again.
    if (!event->spontaneous() && m_holdsUploading) {
        GboolUploading = m_uploadingOnShow;
        m_holdsUploading = false;
    }
}

void Tzzfjzfom::FormClose()
{
    releasePicker();
}

void Tzzfjzfom::releasePicker()
{
    // The parent test leaves the picker alone when another window has taken it over. Without a
    // parent it outlives this form and can be used again.
    if (frmSelectOrder && frmSelectOrder->parent() == this) {
        frmSelectOrder->hide();
        frmSelectOrder->setParent(nullptr);
    }
}

void Tzzfjzfom::btqxClick()
{
    // RunBackCheckout clears boolThreadOver while it waits for the cloud, so the dialog cannot be
    // left from this button in the middle of a withdrawal.
    if (!boolThreadOver) {
        inform(QStringLiteral("正在反结账请稍等！"));
        return;
    }
    FboolCancel = true;
    Close();
}

void Tzzfjzfom::suiImageButton1Click()
{
    if (!frmSelectOrder)
        return;
    frmSelectOrder->Fstrzh = txtzz->text().left(4).trimmed();
    // The choice replaces number, quantity and total together, because btfjzClick sends all three
    // labels on and they must describe the same bill.
    frmSelectOrder->onChosen = [this](const TSettledBillRow& row) {
        labdh->setText(row.oddNumbers);
        txtdcsl->setText(row.numbers.toText());
        txthjje->setText(row.paidIns.toText());
    };
    // A window of this modal dialog, so that it takes input while the dialog waits.
    frmSelectOrder->setParent(this, Qt::Dialog);
    frmSelectOrder->show();
}

bool Tzzfjzfom::RunBackCheckout(const QString& oddNumbers, QString& message)
{
    // Set before the wait and reset after it, as btqxClick can be entered while RunCloudThread is
    // waiting.
    boolThreadOver = false;
    lblmessage->setText(QStringLiteral("正在反结账，请稍后..."));
    const bool ok = RunCloudThread(
        std::make_unique<TBackcheckoutThread>(oddNumbers, GstrStoreCode, GstrEnterpriseNo, GstrMachineNo),
        150, [this] { return FboolCancel; });
    lblmessage->clear();
    boolThreadOver = true;
    // The reply is in a global, so it is copied out at once, before another cloud call can replace
    // it.
    message = GstrThreadReply;
    return ok;
}

void Tzzfjzfom::btfjzClick()
{
    // Enter in the password edit calls this method directly, past the disabled button, so the
    // button's state is tested here to keep a second run from starting during the first.
    if (!FLstvDataforZzfjz || !btfjz->isEnabled())
        return;
    if (edczybh->text().trimmed().isEmpty()) {
        inform(QStringLiteral("请输入管理员登录名!"));
        edczybh->setFocus();
        return;
    }
    if (edczymm->text().trimmed().isEmpty()) {
        inform(QStringLiteral("请输入密码或口令!"));
        edczymm->setFocus();
        return;
    }
    auto admin = SignInAdministrator(edczybh->text(), edczymm->text());
    if (!admin) {
        inform(admin.result().message());
        return;
    }
    TLstvData& desk = *FLstvDataforZzfjz;
    const QString bill = labdh->text().trimmed();
    // Before anything changes, the cloud included.
    if (auto column = AntiCheckoutStockColumn(); !column) {
        inform(column.result().message());
        return;
    }
    auto summary = ReadAntiCheckoutBill(desk.strSerialNumber, bill);
    if (!summary) {
        inform(summary.result().message());
        return;
    }
    // Refers into summary, which therefore has to stay alive and unchanged to the end of the
    // method.
    const TAntiCheckoutBill& b = summary.value();
    // A bill with a member log needs the cloud, so the connection is tried before the questions
    // are asked and before any data changes.
    if (b.memberLog) {
        TTransferInfoService rio;
        QString message;
        if (!CheckCloudConnection(rio, message)) {
            inform(QStringLiteral("服务器连接失败，无法对当前订单进行反结账"));
            return;
        }
    }
    // A member bill has to be uploaded before it can be reopened. Declining this question closes
    // the dialog, while declining the general one below leaves it open for another try.
    if (b.memberBill()) {
        if (!b.uploaded()) {
            inform(QStringLiteral("使用会员卡的订单未上传到后台管理系统暂不能反结账，请稍后再试！"));
            return;
        }
        if (!Dialogs::confirm(QStringLiteral("上笔交易已经使用会员卡,确定要反结账吗?"), GMessageTexts[0])) {
            Close();
            return;
        }
    }
    if (!Dialogs::confirm(QStringLiteral("确定要对此桌帐进行反结账操作吗?"), GMessageTexts[0]))
        return;
    // Disabled from here until the work ends; each failure below enables it again so that the user
    // can retry.
    btfjz->setEnabled(false);
    FboolCancel = false;
    // The cloud comes first: when the withdrawal fails, the local bill has not been touched. A
    // bill that was not uploaded skips this step.
    if (b.uploaded()) {
        QString message;
        if (!RunBackCheckout(bill, message)) {
            inform(QStringLiteral("整桌反结账失败: ") + message);
            btfjz->setEnabled(true);
            return;
        }
        inform(QStringLiteral("整桌反结账完成！"));
    }
    TAntiCheckoutRequest request;
    request.deskName = txtzz->text().mid(5);
    request.oddNumbers = bill;
    request.bill = b;
    // Quantity and total are passed as the user saw them; text that does not parse becomes a
    // default Currency.
    request.shown = {Currency::parse(txtdcsl->text()).value_or(Currency()),
                     Currency::parse(txthjje->text()).value_or(Currency())};
    request.admin = admin.value();
    if (Result reopened = ReopenSettledBill(desk, request); !reopened) {
        inform(QStringLiteral("整桌反结账失败: ") + reopened.message());
        btfjz->setEnabled(true);
        return;
    }
    FboolReopened = true;
    btfjz->setEnabled(true);
    // The callback is optional, and calling an empty std::function throws.
    if (refreshBoard)
        refreshBoard();
    FboolCancel = false;
    Close();
}
