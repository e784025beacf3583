/*
 * Asks for an administrator's name and password, typed on a keyboard or on the form's own key pad.
 * The pad sends simulated keys to the edit that has the focus, so both ways of typing share the
 * same handlers. Confirming runs CheckAdministrator; success sets GboolAdminAuthorised and closes
 * the form, while a refusal keeps it open for another try.
 */
#include "wnfree.h"

#include "AdminCheck.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"

#include <QGridLayout>

Tfrmfree* frmfree = nullptr;

Tfrmfree::Tfrmfree(QWidget* parent)
    : TForm(parent), edczybh(new QLineEdit(this)), edczymm(new QLineEdit(this)),
      btfjz(new QPushButton(QStringLiteral("确定"), this)), btqx(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("frmfree"));
    setWindowTitle(QStringLiteral("输入管理员密码"));
    edczybh->setObjectName(QStringLiteral("edczybh"));
    edczymm->setObjectName(QStringLiteral("edczymm"));
    edczymm->setEchoMode(QLineEdit::Password);
    btfjz->setObjectName(QStringLiteral("btfjz"));
    btqx->setObjectName(QStringLiteral("btqx"));

    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("管理员登录名"), this), 0, 0);
    layout->addWidget(edczybh, 0, 1, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("管理员口令"), this), 1, 0);
    layout->addWidget(edczymm, 1, 1, 1, 3);

    // The number goes into the object name, while the order in the array decides the place on the
    // grid.
    struct Pad
    {
        int number;
        const char* caption;
        int key;
    };
    const Pad pads[] = {{1, "1", '1'},  {2, "2", '2'},  {3, "3", '3'},           {4, "4", '4'},
                        {5, "5", '5'},  {6, "6", '6'},  {7, "7", '7'},           {8, "8", '8'},
                        {9, "9", '9'},  {10, "0", '0'}, {15, "退格", VK_BACK},   {16, "回车", VK_RETURN},
                        {11, "←", VK_LEFT}, {12, "→", VK_RIGHT}};
    int index = 0;
    for (const Pad& pad : pads) {
        auto* button = new QPushButton(QString::fromUtf8(pad.caption), this);
        button->setObjectName(QStringLiteral("suiButton%1").arg(pad.number));
        button->setFocusPolicy(Qt::NoFocus); // the pad types into the edit that has the focus
        button->setMinimumSize(64, 48);
        // Four pads to a row below the two edits: index 13, the last, lands in row 5, which leaves
        // row 6 for the two closing buttons.
        layout->addWidget(button, 2 + index / 4, index % 4);
        // The key code is captured by value because the array is gone by the time of a click.
        connect(button, &QPushButton::clicked, this, [key = pad.key] { SimulateKey(key); });
        padButtons.append(button);
        ++index;
    }
    layout->addWidget(btfjz, 6, 0, 1, 2);
    layout->addWidget(btqx, 6, 2, 1, 2);

    // Enter moves from the name to the password and there confirms.
    connect(edczybh, &QLineEdit::returnPressed, edczymm, qOverload<>(&QWidget::setFocus));
    connect(edczymm, &QLineEdit::returnPressed, this, &Tfrmfree::btfjzClick);
    connect(btfjz, &QPushButton::clicked, this, &Tfrmfree::btfjzClick);
    connect(btqx, &QPushButton::clicked, this, &Tfrmfree::btqxClick);
}

// Empties both edits, so a reused form does not show the previous entry. GboolAdminAuthorised is
// not reset here.
void Tfrmfree::FormShow()
{
    edczybh->clear();
    edczymm->clear();
    edczybh->setFocus();
    FboolResult = false;
}

void Tfrmfree::btfjzClick()
{
    Result checked = CheckAdministrator(edczybh->text(), edczymm->text());
    if (!checked) {
        Dialogs::information(checked.message(), GMessageTexts[0]);
        // After the message the focus goes to the edit to correct: the name when it is blank,
        // otherwise the password.
        if (edczybh->text().trimmed().isEmpty())
            edczybh->setFocus();
        else
            edczymm->setFocus();
        return;
    }
    GboolAdminAuthorised = true;
    FboolResult = true;
    setModalResultAndClose(mrOk);
}

// Cancelling leaves GboolAdminAuthorised as it was, so the caller has to clear it before showing
// the form.
void Tfrmfree::btqxClick() { setModalResultAndClose(mrCancel); }
