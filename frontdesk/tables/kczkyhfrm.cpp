/*
 * Offers five ways to change one order line, each on its own tab, and leads them all into act:
 * check, question, write, refresh of the caller's query, close. Typed text is filtered per key in
 * eventFilter and per edit in editTextChanged, while act has the complete request judged. The
 * keypad sends simulated keys, so touch and keyboard input take the same path. FintZjforzk must
 * name the line before a button is pressed; Fqkcmx may be null.
 */
#include "kczkyhfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "TemporaryDish.h"
#include "dhkxzfrm.h"
#include "untDataBase.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QStyle>
#include <QVBoxLayout>

Tkczkyhfom* kczkyhfom = nullptr;

namespace {

const QString Hint = QStringLiteral("回车确认，<ESC>取消");

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Keeps Qt from choosing this button for Enter when its window is a dialog; eventFilter
    // decides which button Enter presses.
    b->setAutoDefault(false);
    b->setMinimumSize(100, 48);
    return b;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(40);
    return e;
}

// A page: the edit (if any) with its hint above the two buttons.
QWidget* page(QLineEdit* input, QPushButton* ok, QPushButton* back)
{
    // The page has no parent until addTab gives it one. Its layout moves the edit and the buttons,
    // created as children of the form, onto the page.
    auto* w = new QWidget;
    auto* layout = new QVBoxLayout(w);
    if (input) {
        layout->addWidget(input);
        layout->addWidget(new QLabel(Hint, w));
    }
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(back);
    layout->addLayout(buttons);
    return w;
}

// Asks through the shared question form and reads the answer from GintConfirmResult. Only 1 counts
// as consent, and a missing question form counts as a refusal.
bool confirmed(const QString& question)
{
    if (!dhkxzfom)
        return false;
    dhkxzfom->dh->setText(question);
    dhkxzfom->ShowModal();
    return GintConfirmResult == 1;
}

} // namespace

Tkczkyhfom::Tkczkyhfom(QWidget* parent)
    : TForm(parent), txtsp(new QLabel(this)), RzPageControl1(new QTabWidget(this)), edzk(edit(this, "edzk")),
      bzk(button(this, "bzk", QStringLiteral("确定"))), bfh1(button(this, "bfh1", QStringLiteral("返回"))),
      edyh(edit(this, "edyh")), byh(button(this, "byh", QStringLiteral("确定"))),
      bfh2(button(this, "bfh2", QStringLiteral("返回"))), bzs(button(this, "bzs", QStringLiteral("确定"))),
      bfh3(button(this, "bfh3", QStringLiteral("返回"))), edbj(edit(this, "edbj")),
      bbj(button(this, "bbj", QStringLiteral("确定"))), bfh4(button(this, "bfh4", QStringLiteral("返回"))),
      suiButton13(button(this, "suiButton13", QStringLiteral("确定"))),
      suiButton14(button(this, "suiButton14", QStringLiteral("返回"))), panlsz(new QWidget(this))
{
    setObjectName(QStringLiteral("kczkyhfom"));
    setWindowTitle(SingleItemText::Caption);
    txtsp->setObjectName(QStringLiteral("txtsp"));
    RzPageControl1->setObjectName(QStringLiteral("RzPageControl1"));
    panlsz->setObjectName(QStringLiteral("panlsz"));
    RzPageControl1->addTab(page(edzk, bzk, bfh1), QStringLiteral("折扣"));
    RzPageControl1->addTab(page(edyh, byh, bfh2), QStringLiteral("优惠"));
    RzPageControl1->addTab(page(nullptr, bzs, bfh3), QStringLiteral("赠送"));
    RzPageControl1->addTab(page(edbj, bbj, bfh4), QStringLiteral("变价"));
    RzPageControl1->addTab(page(nullptr, suiButton13, suiButton14), QStringLiteral("执行原价"));

    // The keypad types into the focused edit.
    auto* pad = new QGridLayout(panlsz);
    // The digits use their character codes, which equal the Windows virtual key codes of the same
    // digits. The two keys with empty captions get icons below.
    const std::pair<const char*, int> keys[] = {
        {"1", '1'}, {"2", '2'}, {"3", '3'}, {"4", '4'}, {"5", '5'}, {"6", '6'}, {"7", '7'},
        {"8", '8'}, {"9", '9'}, {"0", '0'}, {"·", VK_OEM_PERIOD}, {"Del", VK_DELETE}, {"", VK_BACK},
        {"", VK_RETURN}};
    int index = 0;
    for (const auto& [caption, code] : keys) {
        auto* key = new QPushButton(QString::fromUtf8(caption), panlsz);
        // A keypad button that took the focus would draw it away from the edit, and the simulated
        // key would miss its target.
        key->setFocusPolicy(Qt::NoFocus);
        key->setMinimumSize(56, 48);
        if (code == VK_BACK)
            key->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
        else if (code == VK_RETURN)
            key->setIcon(style()->standardIcon(QStyle::SP_DialogApplyButton));
        // Four keys to a row: index 9, the "0", lands in row 2, column 1.
        pad->addWidget(key, index / 4, index % 4);
        connect(key, &QPushButton::clicked, this, [code] { SimulateKey(code); });
        ++index;
    }

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtsp);
    auto* body = new QHBoxLayout;
    body->addWidget(RzPageControl1, 1);
    body->addWidget(panlsz);
    layout->addLayout(body);

    for (QLineEdit* e : {edzk, edyh, edbj}) {
        e->installEventFilter(this);
        // textEdited is not raised by changes made in code, so the clear() in editTextChanged does
        // not call the check again.
        connect(e, &QLineEdit::textEdited, this, [this, e] { editTextChanged(e); });
    }
    connect(RzPageControl1, &QTabWidget::currentChanged, this, &Tkczkyhfom::pageShown);
    connect(bzk, &QPushButton::clicked, this, &Tkczkyhfom::bzkClick);
    connect(byh, &QPushButton::clicked, this, &Tkczkyhfom::byhClick);
    connect(bzs, &QPushButton::clicked, this, &Tkczkyhfom::bzsClick);
    connect(bbj, &QPushButton::clicked, this, &Tkczkyhfom::bbjClick);
    connect(suiButton13, &QPushButton::clicked, this, &Tkczkyhfom::suiButton13Click);
    for (QPushButton* back : {bfh1, bfh2, bfh3, bfh4, suiButton14})
        connect(back, &QPushButton::clicked, this, &Tkczkyhfom::bfhClick);
}

void Tkczkyhfom::FormShow()
{
    // When the first page is already current, currentChanged does not fire and pageShown does not
    // run, so the rate is cleared and focused here too.
    RzPageControl1->setCurrentIndex(0);
    edzk->clear();
    edzk->setFocus();
}

void Tkczkyhfom::pageShown(int page)
{
    QLineEdit* input = page == 0 ? edzk : page == 1 ? edyh : page == 3 ? edbj : nullptr;
    if (!input)
        return;
    input->clear();
    input->setFocus();
}

void Tkczkyhfom::editTextChanged(QLineEdit* e)
{
    const QString text = e->text();
    QString refusal;
    if (e == edzk && RateOverLimit(text))
        refusal = SingleItemText::RateRange;
    else if (e == edyh && PriceOverLimit(text))
        refusal = SingleItemText::ReductionLimit;
    else if (e == edbj && PriceOverLimit(text))
        refusal = SingleItemText::PriceLimit;
    if (refusal.isEmpty())
        return;
    // A figure over its limit is wiped whole, not cut back to the last accepted digit.
    Dialogs::information(refusal, GMessageTexts[0]);
    e->clear();
}

bool Tkczkyhfom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == edzk || watched == edyh || watched == edbj)) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Enter presses the button that belongs to the edit and is consumed here, so the window
        // does not act on it a second time.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            (watched == edzk ? bzk : watched == edyh ? byh : bbj)->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            bfhClick();
            return true;
        }
        // Backspace and the arrow keys carry no printable character and pass on to the edit.
        const QString typed = key->text();
        if (typed.size() == 1 && typed.front().isPrint()) {
            const QChar c = typed.front();
            // The rate takes digits alone. The two amounts depend on what is already typed, so
            // AcceptsNumberChar gets the present text along with the new character.
            if (watched == edzk ? !c.isDigit() : !AcceptsNumberChar(static_cast<QLineEdit*>(watched)->text(), c))
                return true;
        }
    }
    return TForm::eventFilter(watched, event);
}

void Tkczkyhfom::act(const TSingleItemRequest& request, const QString& question, QLineEdit* input)
{
    // The rights are read once, so the check and the write judge by the same set although a
    // question lies between them.
    const TOfferRights rights = LoggedInOfferRights();
    // Checking first spares the cashier a question about an offer that would be refused. The write
    // can still refuse on its own.
    if (Result allowed = CheckSingleItemOfferAt(FintZjforzk, request, rights); !allowed) {
        Dialogs::information(allowed.message(), GMessageTexts[0]);
        if (input)
            input->setFocus();
        return;
    }
    if (!confirmed(question))
        return;
    if (Result written = WriteSingleItemOffer(FintZjforzk, request, rights); !written) {
        Dialogs::information(written.message(), GMessageTexts[0]);
        return;
    }
    // The offer is already written here, so a failed refresh is reported and the dialog still
    // closes.
    if (Fqkcmx && Fqkcmx->active())
        if (Result reloaded = Fqkcmx->refresh(); !reloaded)
            Dialogs::error(reloaded.message(), GMessageTexts[0]);
    Close();
}

void Tkczkyhfom::bzkClick()
{
    act({TSingleItemAction::Discount, edzk->text()}, SingleItemText::DiscountQuestion, edzk);
}

void Tkczkyhfom::byhClick()
{
    act({TSingleItemAction::Reduction, edyh->text()}, SingleItemText::ReductionQuestion, edyh);
}

void Tkczkyhfom::bzsClick()
{
    // A gift needs no figure: the request carries no text, and there is no edit to focus after a
    // refusal.
    act({TSingleItemAction::Gift, {}}, SingleItemText::GiftQuestion, nullptr);
}

void Tkczkyhfom::bbjClick()
{
    act({TSingleItemAction::NewPrice, edbj->text()}, SingleItemText::PriceQuestion, edbj);
}

void Tkczkyhfom::suiButton13Click()
{
    act({TSingleItemAction::Restore, {}}, SingleItemText::RestoreQuestion, nullptr);
}

void Tkczkyhfom::bfhClick()
{
    Close();
}
