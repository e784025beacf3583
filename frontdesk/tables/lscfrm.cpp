/*
 * Collects name, unit, price, quantity and remark of a dish and appends it to one of two orders.
 * Enter walks the inputs by focus number and finally presses bqr, where the whole entry is checked
 * before anything is added. The bill screen's pointer is tested first, then the take-away
 * counter's; the caller must set one of them and fill the hidden labels before showing the form.
 * Success leaves the new line in the Gxsmx globals and closes with mrOk.
 */
#include "lscfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "LstvData.h"
#include "TakeAwayCaller.h"
#include "TemporaryDish.h"
#include "wnAccountDetails.h"
#include "wnCommonRoutines.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

Tlscfom* lscfom = nullptr;

namespace {

QComboBox* editableList(QWidget* parent, const char* name)
{
    auto* list = new QComboBox(parent);
    list->setObjectName(QString::fromLatin1(name));
    list->setEditable(true);
    // A name typed and confirmed with Enter must not become an entry of the drop-down, which holds
    // just what the form loads into it.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->setMinimumHeight(40);
    return list;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    e->setMinimumHeight(40);
    return e;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumSize(80, 48);
    return b;
}

// These labels carry data rather than text for the screen: hidden and placed in no layout, they
// are read back in bqrClick.
QLabel* hiddenLabel(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->hide();
    return l;
}

} // namespace

Tlscfom::Tlscfom(QWidget* parent)
    : TForm(parent), combmc(editableList(this, "combmc")), Combdw(editableList(this, "Combdw")),
      Edsj(edit(this, "Edsj")), edsl(edit(this, "edsl")), lblbz(new QLabel(QStringLiteral("备注"), this)),
      edbz(edit(this, "edbz")), bqr(button(this, "bqr", QStringLiteral("确认"))),
      bqx(button(this, "bqx", QStringLiteral("取消"))),
      suiImageButton2(button(this, "suiImageButton2", QStringLiteral("键盘"))),
      labzh(hiddenLabel(this, "labzh")), lblWater(hiddenLabel(this, "lblWater")),
      lblBz9(hiddenLabel(this, "lblBz9")), lblOddNumbers(hiddenLabel(this, "lblOddNumbers")),
      lblStartime(hiddenLabel(this, "lblStartime")), lblDeskName(hiddenLabel(this, "lblDeskName"))
{
    setObjectName(QStringLiteral("lscfom"));
    setWindowTitle(QStringLiteral("添加临时菜"));
    lblbz->setObjectName(QStringLiteral("lblbz"));
    Combdw->addItems(TemporaryDishUnits());
    suiImageButton2->setToolTip(QStringLiteral("键盘"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("菜名"), combmc);
    fields->addRow(QStringLiteral("单位"), Combdw);
    fields->addRow(QStringLiteral("售价"), Edsj);
    fields->addRow(QStringLiteral("数量"), edsl);
    fields->addRow(lblbz, edbz);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(suiImageButton2);
    buttons->addStretch();
    buttons->addWidget(bqr);
    buttons->addWidget(bqx);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    for (int number = 1; number <= 5; ++number)
        input(number)->installEventFilter(this);
    connect(bqr, &QPushButton::clicked, this, &Tlscfom::bqrClick);
    connect(bqx, &QPushButton::clicked, this, &Tlscfom::bqxClick);
    connect(suiImageButton2, &QPushButton::clicked, this, &Tlscfom::suiImageButton2Click);
    // A price that pickRemembered fills in through setText does not raise textEdited, so it is
    // first checked when bqr is pressed.
    connect(Edsj, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (PriceOverLimit(text)) {
            Dialogs::information(TemporaryDishText::PriceLimit, GMessageTexts[0]);
            Edsj->clear();
        }
    });
    connect(edsl, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (QuantityOverLimit(text)) {
            Dialogs::information(TemporaryDishText::QuantityLimit, GMessageTexts[0]);
            edsl->clear();
        }
    });
}

// The inputs by their focus number; the lists take their keys in their edits.
QWidget* Tlscfom::input(int number) const
{
    switch (number) {
    case 1:
        return combmc->lineEdit();
    case 2:
        return Combdw->lineEdit();
    case 3:
        return Edsj;
    case 4:
        return edsl;
    default:
        return edbz;
    }
}

void Tlscfom::focusInput(int number)
{
    // Fint is set at once and not left to the FocusIn event, which arrives only when the window is
    // active.
    Fint = number;
    input(number)->setFocus();
}

void Tlscfom::FormShow()
{
    combmc->clear();
    auto names = RememberedDishNames();
    if (names)
        combmc->addItems(names.value());
    else
        Dialogs::error(names.message(), GMessageTexts[0]);
    // The remark belongs to table bills. Its visibility also decides in enterPressed whether Enter
    // leads from the quantity to the remark or straight to bqr.
    const bool tableBill = FfrmAccountDetailsForLsc != nullptr;
    lblbz->setVisible(tableBill);
    edbz->setVisible(tableBill);
    // Filling an empty combo box makes its first item current and shows its text, so the edit
    // texts are cleared after the items are in.
    combmc->setEditText(QString());
    Combdw->setEditText(QString());
    Edsj->clear();
    edsl->clear();
    // bqrClick reads the remark even when it is hidden, so text left from an earlier table bill
    // must go.
    edbz->clear();
    focusInput(1);
}

// A failed lookup is reported, an unknown name leaves unit and price as they are, and a match
// overwrites both.
void Tlscfom::pickRemembered()
{
    auto found = FindRememberedDish(combmc->currentText());
    if (!found) {
        Dialogs::error(found.message(), GMessageTexts[0]);
        return;
    }
    if (found.value()) {
        Combdw->setEditText(found.value()->Unit);
        Edsj->setText(found.value()->Price.toText());
    }
}

void Tlscfom::enterPressed(QObject* watched)
{
    if (watched == input(1)) {
        pickRemembered();
        // The focus moves on whatever the lookup gave, so a new name simply leads to typing its
        // unit.
        focusInput(2);
    } else if (watched == input(2)) {
        focusInput(3);
    } else if (watched == Edsj) {
        focusInput(4);
    } else if (watched == edsl) {
        if (edbz->isVisible())
            focusInput(5);
        else
            bqr->click();
    } else if (watched == edbz) {
        bqr->click();
    }
}

bool Tlscfom::eventFilter(QObject* watched, QEvent* event)
{
    // Tab and mouse clicks move the focus without focusInput; recording it here keeps Fint right
    // for them as well.
    if (event->type() == QEvent::FocusIn) {
        for (int number = 1; number <= 5; ++number)
            if (watched == input(number))
                Fint = number;
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            enterPressed(watched);
            return true;
        }
        const QString typed = key->text();
        if (typed.size() == 1 && typed.front().isPrint()) {
            const QChar c = typed.front();
            // Price and quantity are judged against the text already typed; name, unit and remark
            // just refuse certain characters.
            if (watched == Edsj || watched == edsl) {
                if (!AcceptsNumberChar(static_cast<QLineEdit*>(watched)->text(), c))
                    return true;
            } else if (IsRefusedDishTextChar(c)) {
                return true;
            }
        }
    }
    return TForm::eventFilter(watched, event);
}

void Tlscfom::bqrClick()
{
    TTemporaryDishEntry entry;
    entry.Name = combmc->currentText();
    entry.Unit = Combdw->currentText();
    entry.Price = Edsj->text();
    entry.Quantity = edsl->text();
    entry.Remark = edbz->text();
    // An empty Dish means a refusal; Refusal then holds the message and Field the input at fault.
    const TTemporaryDishCheck check = CheckTemporaryDish(entry);
    if (!check.Dish) {
        Dialogs::information(check.Refusal, GMessageTexts[0]);
        // A refused quantity is wiped and the focus stays where it is. Other fields keep their
        // text and get the focus: Field runs one below the focus numbers, so 0 leads to input 1.
        if (check.Field == TTemporaryDishField::Quantity)
            edsl->clear();
        else
            focusInput(int(check.Field) + 1);
        return;
    }
    if (!Dialogs::confirm(TemporaryDishText::AddQuestion, GMessageTexts[0]))
        return;
    // The starting value is a placeholder: each branch below assigns the real result or returns.
    ResultOf<TAddedTemporaryDish> added = Result::success();
    if (FfrmAccountDetailsForLsc) {
        TLstvData desk;
        desk.strSerialNumber = labzh->text();
        desk.strOddNumbers = lblOddNumbers->text().trimmed();
        // toInt gives 0 for a label that is empty or holds no number.
        desk.intWaterNo = lblWater->text().trimmed().toInt();
        desk.strStartTime = lblStartime->text().trimmed();
        desk.strDeskName = lblDeskName->text();
        auto bill = PrepareBillContext(desk);
        // A refusal here leaves the dialog open with its input intact.
        if (!bill) {
            Dialogs::information(bill.message(), GMessageTexts[0]);
            return;
        }
        added = AddTemporaryDishToBill(bill.value(), *check.Dish, GxsmxServiceMark);
    } else if (FfrmTakeAwayForLsc) {
        TTakeAwayOrder order;
        order.OddNumbers = lblOddNumbers->text();
        order.WaterNo = lblWater->text().trimmed().toInt();
        order.DailyNumber = lblBz9->text();
        order.StartTime = lblStartime->text();
        added = AddTemporaryDishToTakeAway(order, *check.Dish, GxsmxServiceMark);
    } else {
        return;
    }
    if (!added) {
        Dialogs::information(added.message(), GMessageTexts[0]);
        return;
    }
    // The globals are set before the caller's screen reloads, so they already describe the new
    // line during the reload.
    SetGxsmx(added.value().Line);
    GxsmxStock = 0;
    GxsmxSaleMode = QStringLiteral("经销");
    if (FfrmAccountDetailsForLsc)
        FfrmAccountDetailsForLsc->refreshQryXsmxOnetimes();
    else
        FfrmTakeAwayForLsc->ReloadLines();
    setModalResultAndClose(mrOk);
}

void Tlscfom::bqxClick()
{
    Close();
}

void Tlscfom::suiImageButton2Click()
{
    (void)OpenScreenKeyboard(this);
    // The click took the focus to the button; the last input gets it back, so the screen keyboard
    // types there.
    focusInput(Fint);
}
