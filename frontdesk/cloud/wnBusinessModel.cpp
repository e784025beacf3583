/*
 * Asks for the shop's main business model with two large buttons and stores the answer through
 * m_rio. Both click handlers lead to chooseModel, which differs only in the mode it is given: 0
 * for 正餐模式, 1 for 快餐模式. A stored answer closes the form, while a failure shows its message and
 * leaves the form open for another try. Fint carries the outcome to the program block after the
 * form has closed.
 */
#include "wnBusinessModel.h"

#include "BusinessModel.h"
#include "Dialogs.h"
#include "GlobalVal.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

TfrmBusinessModel* frmBusinessModel = nullptr;

// Each widget takes the form as its parent, so Qt deletes them with it and no destructor is
// needed.
TfrmBusinessModel::TfrmBusinessModel(QWidget* parent)
    : TForm(parent), lblQuestion(new QLabel(QStringLiteral("请选择您餐厅的主要经营模式"), this)),
      lblHint(new QLabel(QStringLiteral("在通用“参数设置”中可以进行修改"), this)),
      suiImageButton2(new QPushButton(QStringLiteral("正餐模式"), this)),
      suiImageButton1(new QPushButton(QStringLiteral("快餐模式"), this)),
      btnClose(new QPushButton(QStringLiteral("关闭"), this))
{
    setObjectName(QStringLiteral("frmBusinessModel"));
    // A window of its own (task-bar button) without a frame.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(590, 444);
    lblQuestion->setObjectName(QStringLiteral("lblQuestion"));
    lblHint->setObjectName(QStringLiteral("lblHint"));
    suiImageButton2->setObjectName(QStringLiteral("suiImageButton2"));
    suiImageButton1->setObjectName(QStringLiteral("suiImageButton1"));
    btnClose->setObjectName(QStringLiteral("btnClose"));

    lblQuestion->setAlignment(Qt::AlignCenter);
    QFont questionFont = lblQuestion->font();
    questionFont.setPointSize(18);
    lblQuestion->setFont(questionFont);
    lblHint->setAlignment(Qt::AlignCenter);
    // Hidden widgets take no room in the layout, so the question and the two buttons stay centred
    // between the stretches.
    lblHint->hide();
    btnClose->hide();
    for (QPushButton* button : {suiImageButton2, suiImageButton1})
        button->setMinimumSize(200, 120);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(suiImageButton2);
    buttons->addSpacing(40);
    buttons->addWidget(suiImageButton1);
    buttons->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(btnClose, 0, Qt::AlignRight);
    layout->addStretch();
    layout->addWidget(lblQuestion);
    layout->addSpacing(30);
    layout->addLayout(buttons);
    layout->addSpacing(20);
    layout->addWidget(lblHint);
    layout->addStretch();

    connect(suiImageButton2, &QPushButton::clicked, this, &TfrmBusinessModel::suiImageButton2Click);
    connect(suiImageButton1, &QPushButton::clicked, this, &TfrmBusinessModel::suiImageButton1Click);
    connect(btnClose, &QPushButton::clicked, this, &TForm::Close);
}

void TfrmBusinessModel::FormCreate() { Fint = 0; }

void TfrmBusinessModel::FormShow() { setWindowTitle(GMessageTexts[3]); }

void TfrmBusinessModel::suiImageButton2Click() { chooseModel(0); }

void TfrmBusinessModel::suiImageButton1Click() { chooseModel(1); }

void TfrmBusinessModel::chooseModel(int mode)
{
    // Set before the store is tried, so Fint records that a button was pressed, not that the mode
    // was stored.
    Fint = 1;
    // The call processes events while it waits; a second tap must not start another.
    setEnabled(false);
    const Result stored = StoreBusinessModel(m_rio, mode);
    setEnabled(true);
    // The form is enabled again by now, so after the message the user can press either button once
    // more.
    if (!stored) {
        Dialogs::information(stored.message(), GMessageTexts[0]);
        return;
    }
    Close();
}
