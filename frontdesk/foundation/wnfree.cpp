#include "wnfree.h"

#include "AdminCheck.h"
#include "Dialogs.h"
#include "GlobalVal.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>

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

    struct Pad
    {
        int number;
        const char* caption;
        int key;
    };
    const Pad pads[] = {{1, "1", Qt::Key_1},  {2, "2", Qt::Key_2},  {3, "3", Qt::Key_3},      {4, "4", Qt::Key_4},
                        {5, "5", Qt::Key_5},  {6, "6", Qt::Key_6},  {7, "7", Qt::Key_7},      {8, "8", Qt::Key_8},
                        {9, "9", Qt::Key_9},  {10, "0", Qt::Key_0}, {15, "退格", Qt::Key_Backspace},
                        {16, "回车", Qt::Key_Return}, {11, "←", Qt::Key_Left}, {12, "→", Qt::Key_Right}};
    int index = 0;
    for (const Pad& pad : pads) {
        auto* button = new QPushButton(QString::fromUtf8(pad.caption), this);
        button->setObjectName(QStringLiteral("suiButton%1").arg(pad.number));
        button->setFocusPolicy(Qt::NoFocus); // the pad types into the edit that has the focus
        button->setMinimumSize(64, 48);
        layout->addWidget(button, 2 + index / 4, index % 4);
        connect(button, &QPushButton::clicked, this, [this, key = pad.key] { padClick(key); });
        padButtons.append(button);
        ++index;
    }
    layout->addWidget(btfjz, 6, 0, 1, 2);
    layout->addWidget(btqx, 6, 2, 1, 2);

    connect(edczybh, &QLineEdit::returnPressed, edczymm, qOverload<>(&QWidget::setFocus));
    connect(edczymm, &QLineEdit::returnPressed, this, &Tfrmfree::btfjzClick);
    connect(btfjz, &QPushButton::clicked, this, &Tfrmfree::btfjzClick);
    connect(btqx, &QPushButton::clicked, this, &Tfrmfree::btqxClick);
}

void Tfrmfree::FormShow()
{
    edczybh->clear();
    edczymm->clear();
    edczybh->setFocus();
    FboolResult = false;
}

void Tfrmfree::padClick(int key)
{
    QWidget* target = focusWidget();
    if (!target)
        return;
    const QString text = key >= Qt::Key_0 && key <= Qt::Key_9 ? QString(QChar(u'0' + (key - Qt::Key_0))) : QString();
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
}

void Tfrmfree::btfjzClick()
{
    Result checked = CheckAdministrator(edczybh->text(), edczymm->text());
    if (!checked) {
        Dialogs::information(checked.message(), GMessageTexts[0]);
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

void Tfrmfree::btqxClick() { setModalResultAndClose(mrCancel); }
