/*
 * Shows a question with an OK and a Cancel button and leaves the answer in the global
 * GintConfirmResult, 1 or 0, as well as in the modal result. The answer is reset at each showing,
 * so callers must read it after the form closes and before the question is shown again.
 */
#include "dhkxzfrm.h"

#include "GlobalVal.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

Tdhkxzfom* dhkxzfom = nullptr;

Tdhkxzfom::Tdhkxzfom(QWidget* parent)
    : TForm(parent), dh(new QLabel(this)), bqd(new QPushButton(QStringLiteral("确定"), this)),
      bqx(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("dhkxzfom"));
    // Read once here, so the message texts must be loaded before the form is created.
    setWindowTitle(GMessageTexts[0]);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dh->setObjectName(QStringLiteral("dh"));
    bqd->setObjectName(QStringLiteral("bqd"));
    bqx->setObjectName(QStringLiteral("bqx"));
    dh->setAlignment(Qt::AlignCenter);
    dh->setWordWrap(true);
    bqd->setDefault(true);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* button : {bqd, bqx}) {
        button->setMinimumSize(120, 48);
        buttons->addWidget(button);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dh);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    connect(bqd, &QPushButton::clicked, this, &Tdhkxzfom::bqdClick);
    connect(bqx, &QPushButton::clicked, this, &Tdhkxzfom::bqxClick);
}

// Closed by any other way than OK, the question answers Cancel, never an earlier question's OK.
void Tdhkxzfom::FormShow() { GintConfirmResult = 0; }

void Tdhkxzfom::bqdClick()
{
    // Set before closing, because the caller tests it as soon as the modal call returns.
    GintConfirmResult = 1;
    setModalResultAndClose(mrOk);
}

void Tdhkxzfom::bqxClick()
{
    GintConfirmResult = 0;
    setModalResultAndClose(mrCancel);
}
