/*
 * Collects a reason and, when FboolshowNum is set, a quantity, and leaves them in FstrRetreat and
 * FdouRetreatNum for the caller to read after the dialog closes. FormShow resets those results and
 * keeps a copy of the starting quantity in the hidden lblNumbuff. Input is checked in three
 * stages: the event filter judges single keys, edtNumChange the changed text, and bqdClick the
 * final quantity against that copy. A refused quantity keeps the dialog open.
 */
#include "tcfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "ReturnReasons.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

Ttcfom* tcfom = nullptr;

Ttcfom::Ttcfom(QWidget* parent)
    : TForm(parent), lblNum(new QLabel(QStringLiteral("退菜数量"), this)), edtNum(new QLineEdit(this)),
      Combtcly(new QComboBox(this)), lblNumbuff(new QLabel(this)),
      bqd(new QPushButton(QStringLiteral("确定"), this)), bqx(new QPushButton(QStringLiteral("取消"), this))
{
    setObjectName(QStringLiteral("tcfom"));
    setWindowTitle(QStringLiteral("退菜窗口"));
    lblNum->setObjectName(QStringLiteral("lblNum"));
    edtNum->setObjectName(QStringLiteral("edtNum"));
    Combtcly->setObjectName(QStringLiteral("Combtcly"));
    lblNumbuff->setObjectName(QStringLiteral("lblNumbuff"));
    bqd->setObjectName(QStringLiteral("bqd"));
    bqx->setObjectName(QStringLiteral("bqx"));
    Combtcly->setEditable(false);
    lblNumbuff->hide();
    for (QWidget* w : std::initializer_list<QWidget*>{edtNum, Combtcly, bqd, bqx})
        w->setMinimumHeight(48);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("退菜理由"), this), 0, 0);
    fields->addWidget(Combtcly, 0, 1);
    fields->addWidget(lblNum, 1, 0);
    fields->addWidget(edtNum, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bqd);
    buttons->addWidget(bqx);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(lblNumbuff);
    layout->addLayout(buttons);
    setMinimumWidth(360);

    // Both input fields are watched so that Enter and Escape work as OK and Cancel whichever of
    // them has the focus.
    Combtcly->installEventFilter(this);
    edtNum->installEventFilter(this);
    connect(bqd, &QPushButton::clicked, this, &Ttcfom::bqdClick);
    connect(bqx, &QPushButton::clicked, this, &Ttcfom::bqxClick);
    connect(edtNum, &QLineEdit::textChanged, this, &Ttcfom::edtNumChange);
}

void Ttcfom::FormShow()
{
    FstrRetreat.clear();
    FdouRetreatNum = 0;
    Combtcly->clear();
    auto reasons = ReturnReasons();
    if (!reasons)
        Dialogs::error(reasons.message(), GMessageTexts[0]);
    // When the reasons can't be read, the list gets the single NoReason entry, so a return can
    // still be confirmed after the message.
    Combtcly->addItems(reasons.valueOr(QStringList{ReturnDialogText::NoReason}));
    Combtcly->setCurrentIndex(0);
    Combtcly->setFocus();
    lblNum->setVisible(FboolshowNum);
    edtNum->setVisible(FboolshowNum);
    // edtNum isn't filled here: it must hold the starting quantity before the showing. The copy is
    // taken now because the user is about to overwrite the edit, and bqdClick needs both values.
    if (FboolshowNum)
        lblNumbuff->setText(edtNum->text());
}

void Ttcfom::bqdClick()
{
    // Lowered at the start of each attempt and raised again on a refusal, so after an accepted OK
    // it is false even if an earlier try failed.
    fboolIsDeleteForAccountDetails = false;
    FstrRetreat = Combtcly->currentText();
    if (FboolshowNum) {
        auto quantity = CheckReturnQuantity(edtNum->text(), lblNumbuff->text());
        if (!quantity) {
            Dialogs::information(quantity.message(), GMessageTexts[0]);
            // The focus returns to the edit just for the negative case; other refusals leave it
            // where it was.
            if (quantity.message() == ReturnDialogText::Negative)
                edtNum->setFocus();
            fboolIsDeleteForAccountDetails = true;
            // Only OK hands a reason back.
            FstrRetreat.clear();
            return;
        }
        // Set only when a quantity was asked; otherwise the 0 from FormShow stands.
        FdouRetreatNum = quantity.value();
    }
    setModalResultAndClose(mrOk);
}

void Ttcfom::bqxClick()
{
    FstrRetreat.clear();
    setModalResultAndClose(mrCancel);
}

void Ttcfom::edtNumChange()
{
    if (ReturnQuantityTooLarge(edtNum->text())) {
        Dialogs::information(ReturnDialogText::TooLarge, GMessageTexts[0]);
        // clear() emits textChanged again, so this slot runs a second time with an empty text.
        edtNum->clear();
    }
}

bool Ttcfom::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && (watched == Combtcly || watched == edtNum)) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter) {
            // Going through click() keeps the keyboard on the same path as the button. Returning
            // true stops the key from also reaching the field.
            bqd->click();
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            bqx->click();
            return true;
        }
        // The check gets the text as it is before the key takes effect, plus the new character.
        // Keys without text, such as the arrows, pass; Backspace does carry a control character
        // and has to be exempted by name.
        if (watched == edtNum && !key->text().isEmpty() && key->key() != Qt::Key_Backspace &&
            !ReturnQuantityKeyAccepted(edtNum->text(), key->text().front()))
            return true;
    }
    return TForm::eventFilter(watched, event);
}
