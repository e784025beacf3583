/*
 * Asks for an administrator's login name and password before a forced discount. The answer leaves
 * in two forms, the modal result and GintForcedDiscountAuthorised, and FormShow sets the latter to
 * 0 at the start. A touch pad sends simulated keys to whichever entry has the focus, so both
 * entries work without a keyboard.
 */
#include "wnForDiscout.h"

#include "AdminCheck.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"

#include <QGridLayout>
#include <QLabel>

TfrmForDiscout* frmForDiscout = nullptr;

TfrmForDiscout::TfrmForDiscout(QWidget* parent)
    : TForm(parent), edczybh(new QLineEdit(this)), edczymm(new QLineEdit(this)),
      btfjz(new QPushButton(QStringLiteral("确定"), this)),
      btqx(new QPushButton(QStringLiteral("取消"), this)), panlsz(new QWidget(this))
{
    setObjectName(QStringLiteral("frmForDiscout"));
    setWindowTitle(QStringLiteral("整单强制折扣"));
    edczybh->setObjectName(QStringLiteral("edczybh"));
    edczymm->setObjectName(QStringLiteral("edczymm"));
    edczymm->setEchoMode(QLineEdit::Password);
    btfjz->setObjectName(QStringLiteral("btfjz"));
    btqx->setObjectName(QStringLiteral("btqx"));
    panlsz->setObjectName(QStringLiteral("panlsz"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("管理员登录名"), this), 0, 0);
    layout->addWidget(edczybh, 0, 1);
    layout->addWidget(new QLabel(QStringLiteral("管理员口令"), this), 1, 0);
    layout->addWidget(edczymm, 1, 1);
    layout->addWidget(panlsz, 2, 0, 1, 2);

    // number only goes into the object name; key is the virtual key code to send. The digits can
    // be written as characters because their virtual key codes equal the character codes.
    struct Pad
    {
        int number;
        const char* caption;
        int key;
    };
    const Pad pads[] = {{1, "1", '1'},      {2, "2", '2'},         {3, "3", '3'},
                        {4, "4", '4'},      {5, "5", '5'},         {6, "6", '6'},
                        {7, "7", '7'},      {8, "8", '8'},         {9, "9", '9'},
                        {10, "0", '0'},     {15, "退格", VK_BACK}, {16, "回车", VK_RETURN},
                        {11, "←", VK_LEFT}, {12, "→", VK_RIGHT}};
    auto* pad = new QGridLayout(panlsz);
    pad->setContentsMargins(0, 0, 0, 0);
    int index = 0;
    for (const Pad& p : pads) {
        auto* button = new QPushButton(QString::fromUtf8(p.caption), panlsz);
        button->setObjectName(QStringLiteral("suiButton%1").arg(p.number));
        button->setFocusPolicy(Qt::NoFocus); // the pad types into the entry that has the focus
        button->setMinimumSize(64, 48);
        // Four buttons to a row: the backspace key at index 10 lands in row 2, column 2, both
        // counted from 0.
        pad->addWidget(button, index / 4, index % 4);
        // The code is copied into the handler because p refers to a local array that is gone once
        // the constructor ends.
        connect(button, &QPushButton::clicked, this, [key = p.key] { SimulateKey(key); });
        padButtons.append(button);
        ++index;
    }
    layout->addWidget(btfjz, 3, 0);
    layout->addWidget(btqx, 3, 1);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Enter moves from the name to the password and there confirms; the pad's own return key sends
    // VK_RETURN and so takes the same path.
    connect(edczybh, &QLineEdit::returnPressed, edczymm, qOverload<>(&QWidget::setFocus));
    connect(edczymm, &QLineEdit::returnPressed, this, &TfrmForDiscout::btfjzClick);
    connect(btfjz, &QPushButton::clicked, this, &TfrmForDiscout::btfjzClick);
    connect(btqx, &QPushButton::clicked, this, &TfrmForDiscout::btqxClick);
}

void TfrmForDiscout::FormShow()
{
    edczybh->clear();
    edczymm->clear();
    edczybh->setFocus();
    // Clears an approval left from an earlier use, so closing the dialog without confirming cannot
    // pass it on.
    GintForcedDiscountAuthorised = 0;
}

void TfrmForDiscout::btfjzClick()
{
    // Spaces alone count as empty, but the name is passed to the check as typed, untrimmed.
    if (edczybh->text().trimmed().isEmpty()) {
        Dialogs::information(QStringLiteral("请输入管理员编号!"), GMessageTexts[0]);
        edczybh->setFocus();
        return;
    }
    // After a failed check the dialog stays open with both entries kept, and the authorisation is
    // not set.
    if (Result checked = CheckAdministratorRow(edczybh->text(), edczymm->text()); !checked) {
        Dialogs::information(checked.message(), GMessageTexts[0]);
        return;
    }
    GintForcedDiscountAuthorised = 1;
    setModalResultAndClose(mrOk);
}

void TfrmForDiscout::btqxClick()
{
    GintForcedDiscountAuthorised = 0;
    setModalResultAndClose(mrCancel);
}
