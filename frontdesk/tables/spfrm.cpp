/*
 * Holds the screen until the text in edmm equals GstrLockPwd. The unlock button, the Enter key of
 * the pad and Return in the edit all do no more than ask the form to close; the comparison sits in
 * FormCloseQuery, which either lets the close through or calls refuse() and keeps the form up. The
 * exit button takes another path and closes the main window instead.
 */
#include "spfrm.h"

#include "GlobalVal.h"
#include "mainfrm.h"

#include <QGridLayout>
#include <QVBoxLayout>

Tspfom* spfom = nullptr;

namespace {

QPushButton* padButton(QWidget* parent, const QString& name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    b->setMinimumSize(64, 48);
    // Without focus of their own the pad buttons leave the caret in edmm, so tapped and typed
    // characters can be mixed.
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoDefault(false);
    return b;
}

} // namespace

bool UnlocksScreen(const QString& typed)
{
    return typed == GstrLockPwd;
}

Tspfom::Tspfom(QWidget* parent)
    : TForm(parent), txtsky(new QLabel(this)), edmm(new QLineEdit(this)),
      labcw(new QLabel(QStringLiteral("收款员口令错误！"), this)),
      bb(padButton(this, QStringLiteral("bb"), QStringLiteral("←"))),
      be(padButton(this, QStringLiteral("be"), QStringLiteral("←┘"))),
      bjs(padButton(this, QStringLiteral("bjs"), QStringLiteral("解锁"))),
      btc(padButton(this, QStringLiteral("btc"), QStringLiteral("退出")))
{
    setObjectName(QStringLiteral("spfom"));
    setWindowTitle(QStringLiteral("屏幕锁定"));
    // A dialog border without the title bar's buttons: only the password closes it.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    txtsky->setObjectName(QStringLiteral("txtsky"));
    edmm->setObjectName(QStringLiteral("edmm"));
    edmm->setEchoMode(QLineEdit::Password);
    edmm->setStyleSheet(QStringLiteral("lineedit-password-character: 35")); // "#"
    labcw->setObjectName(QStringLiteral("labcw"));
    labcw->setStyleSheet(QStringLiteral("color: red"));

    auto* pad = new QGridLayout;
    for (int i = 0; i < 10; ++i) {
        QPushButton* digit = padButton(this, QStringLiteral("b%1").arg(i), QString::number(i));
        digits.append(digit);
        // Digits 1 to 9 fill cells 0 to 8 and 0 goes to cell 9: 5 gives cell 4, row 1, column 1,
        // while 0 lands in row 3, column 0, beside bb and be.
        const int cell = i == 0 ? 9 : i - 1;
        pad->addWidget(digit, cell / 3, cell % 3);
        // insert() replaces a selection, so the first digit after a refusal, which selects the
        // whole text, starts a new entry.
        connect(digit, &QPushButton::clicked, this, [this, i] { edmm->insert(QString::number(i)); });
    }
    pad->addWidget(bb, 3, 1);
    pad->addWidget(be, 3, 2);
    pad->addWidget(bjs, 4, 0, 1, 2);
    pad->addWidget(btc, 4, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtsky);
    layout->addWidget(edmm);
    layout->addWidget(labcw);
    layout->addLayout(pad);

    connect(bb, &QPushButton::clicked, edmm, &QLineEdit::backspace);
    connect(be, &QPushButton::clicked, this, &Tspfom::bjsClick);
    connect(edmm, &QLineEdit::returnPressed, this, &Tspfom::bjsClick);
    connect(bjs, &QPushButton::clicked, this, &Tspfom::bjsClick);
    connect(btc, &QPushButton::clicked, this, &Tspfom::btcClick);
}

void Tspfom::FormShow()
{
    txtsky->setText(GstrCashierNo + QStringLiteral(" - ") + GstrCashierName);
    // The form object can be shown again with the text that last unlocked it still in the edit;
    // left there, the next Close() would pass at once.
    edmm->clear();
    labcw->hide();
    edmm->setFocus();
}

bool Tspfom::FormCloseQuery()
{
    if (UnlocksScreen(edmm->text()))
        return true;
    refuse();
    return false;
}

void Tspfom::bjsClick()
{
    Close();
}

// Leaving goes through the main window, which asks; a No keeps the lock on screen.
void Tspfom::btcClick()
{
    if (frmmain)
        frmmain->close();
}

void Tspfom::refuse()
{
    labcw->show();
    edmm->selectAll();
    edmm->setFocus();
}
