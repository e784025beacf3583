/*
 * Builds the member menu and passes each button's click on to the matching Show routine, so the
 * menu itself knows no card operation. It also holds the openers of the menu and of the cancel,
 * loss, loss undo and replacement forms, which show a form through its global pointer.
 */
#include "hyczfrm.h"

#include "CardStatusForm.h"
#include "MemberForms.h"

#include <QGridLayout>

// Null until a menu is created and assigned; ShowMemberMenu does nothing before that.
Thyczfom* hyczfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(140, 64);
    // In a Qt dialog an auto-default button can be triggered by Enter; switching this off leaves
    // the buttons to a click or their own key press.
    b->setAutoDefault(false);
    return b;
}

// Makes a hidden combo that merely holds a text. It must be editable before the text is set, since
// a combo without items ignores setCurrentText otherwise. It is in no layout, so if visible it
// would lie over the buttons.
QComboBox* sizeText(QWidget* parent, const char* name, const QString& text)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setCurrentText(text);
    c->setVisible(false);
    return c;
}

// Takes the form type as a template parameter, so one null check serves the different form
// classes.
template <typename T> void showModal(T* form)
{
    if (form)
        form->ShowModal();
}

} // namespace

void ShowMemberMenu()
{
    showModal(hyczfom);
}

void ShowCardCancel()
{
    showModal(zxfom);
}

void ShowCardLoss()
{
    showModal(gsfom);
}

void ShowCardLossUndo()
{
    showModal(jgfom);
}

void ShowCardReplace()
{
    showModal(hkfom);
}

Thyczfom::Thyczfom(QWidget* parent)
    : TForm(parent), bhybk(button(this, "bhybk", QStringLiteral("办卡"))),
      bhycz(button(this, "bhycz", QStringLiteral("充值"))),
      bhycx(button(this, "bhycx", QStringLiteral("查询"))),
      bjffh(button(this, "bjffh", QStringLiteral("积分返还"))),
      suiButton3(button(this, "suiButton3", QStringLiteral("退款"))),
      suiButton4(button(this, "suiButton4", QStringLiteral("换卡"))),
      suiButton5(button(this, "suiButton5", QStringLiteral("注销"))),
      suiButton6(button(this, "suiButton6", QStringLiteral("挂失"))),
      suiButton7(button(this, "suiButton7", QStringLiteral("解挂"))),
      btc(button(this, "btc", QStringLiteral("返回"))), combk(sizeText(this, "combk", QStringLiteral("800"))),
      combg(sizeText(this, "combg", QStringLiteral("600")))
{
    setObjectName(QStringLiteral("hyczfom"));
    setWindowTitle(QStringLiteral("会员管理"));
    auto* layout = new QGridLayout(this);
    int cell = 0;
    for (QPushButton* b :
         {bhybk, bhycz, bhycx, bjffh, suiButton3, suiButton4, suiButton5, suiButton6, suiButton7, btc}) {
        // Five buttons fill a row, in the order of the list: suiButton4 is cell 5 and starts the
        // second row at column 0.
        layout->addWidget(b, cell / 5, cell % 5);
        ++cell;
    }
    // Ties the window to the size the layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(bhybk, &QPushButton::clicked, this, &Thyczfom::bhybkClick);
    connect(bhycz, &QPushButton::clicked, this, &Thyczfom::bhyczClick);
    connect(bhycx, &QPushButton::clicked, this, &Thyczfom::bhycxClick);
    connect(bjffh, &QPushButton::clicked, this, &Thyczfom::bjffhClick);
    connect(suiButton3, &QPushButton::clicked, this, &Thyczfom::suiButton3Click);
    connect(suiButton4, &QPushButton::clicked, this, &Thyczfom::suiButton4Click);
    connect(suiButton5, &QPushButton::clicked, this, &Thyczfom::suiButton5Click);
    connect(suiButton6, &QPushButton::clicked, this, &Thyczfom::suiButton6Click);
    connect(suiButton7, &QPushButton::clicked, this, &Thyczfom::suiButton7Click);
    connect(btc, &QPushButton::clicked, this, &Thyczfom::btcClick);
}

void Thyczfom::bhybkClick()
{
    ShowCardIssue();
}

void Thyczfom::bhyczClick()
{
    ShowCardTopUp();
}

void Thyczfom::bhycxClick()
{
    ShowMemberLookup();
}

void Thyczfom::bjffhClick()
{
    ShowPointsReturn();
}

void Thyczfom::suiButton3Click()
{
    ShowCardRefund();
}

void Thyczfom::suiButton4Click()
{
    ShowCardReplace();
}

void Thyczfom::suiButton5Click()
{
    ShowCardCancel();
}

void Thyczfom::suiButton6Click()
{
    ShowCardLoss();
}

void Thyczfom::suiButton7Click()
{
    ShowCardLossUndo();
}

void Thyczfom::btcClick()
{
    Close();
}
