/*
 * Runs print routines by button: a button's object name selects the routine, and the form's edits
 * are its input. The click handlers all go through run, which stores the notice and returns the
 * failure. Other code fills the edits, calls a handler and deals with the result itself, while a
 * press of the button goes through the lambda made in button(), which shows the messages. The
 * edits and the two optional line choices are shared by all handlers, so they must be set before
 * the call.
 */
#include "cfdyfrm.h"

#include "Dialogs.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "ReportPreview.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QVBoxLayout>

Tcfdyfom* cfdyfom = nullptr;

namespace {

// The text is real content and not a placeholder hint, so input() returns it, such as "单号" for
// eddh, until something replaces it.
QLineEdit* edit(QWidget* parent, const char* name, const QString& text)
{
    auto* result = new QLineEdit(text, parent);
    result->setObjectName(QString::fromLatin1(name));
    return result;
}

} // namespace

// Called from the constructor's initialiser list, while other members are not yet set. That works
// because the handler is only stored here and first runs on a click, when the form is complete.
QPushButton* Tcfdyfom::button(const char* name, const QString& caption, Result (Tcfdyfom::*handler)())
{
    auto* result = new QPushButton(caption, this);
    result->setObjectName(QString::fromLatin1(name));
    result->setMinimumSize(120, 48);
    // A person clicking the button sees the failure or the notice; a caller clicking the handler gets them
    // back. A button whose printout is not built yet says so.
    connect(result, &QPushButton::clicked, this, [this, result, handler] {
        // run passes this same name to RunPrintRoutine, so renaming a button changes which routine
        // it finds.
        if (!HasPrintRoutine(result->objectName())) {
            ShowFunctionNotOpen();
            return;
        }
        // run clears FstrNotice before it does anything else, so a notice found after this call
        // belongs to this click.
        if (const Result r = (this->*handler)(); !r)
            Dialogs::error(r.message(), GMessageTexts[0]);
        else if (!FstrNotice.isEmpty())
            Dialogs::information(FstrNotice, GMessageTexts[0]);
    });
    return result;
}

Tcfdyfom::Tcfdyfom(QWidget* parent)
    : TForm(parent), eddh(edit(this, "eddh", QStringLiteral("单号"))), edzh(edit(this, "edzh", QStringLiteral("桌号"))),
      edkd(new QComboBox(this)), edch(edit(this, "edch", QStringLiteral("菜号"))),
      edzj(edit(this, "edzj", QStringLiteral("主键"))), eddcdfb(edit(this, "eddcdfb", QStringLiteral("点菜单副本"))),
      bcf(button("bcf", QStringLiteral("厨打下单"), &Tcfdyfom::bcfClick)),
      bdcfb(button("bdcfb", QStringLiteral("划菜单副本"), &Tcfdyfom::bdcfbClick)),
      bcc(button("bcc", QStringLiteral("催菜"), &Tcfdyfom::bccClick)),
      bdpcc(button("bdpcc", QStringLiteral("单品催菜"), &Tcfdyfom::bdpccClick)),
      bdc(button("bdc", QStringLiteral("划菜单"), &Tcfdyfom::bdcClick)),
      bzd(button("bzd", QStringLiteral("预结单"), &Tcfdyfom::bzdClick)),
      bfkd(button("bfkd", QStringLiteral("付款单"), &Tcfdyfom::bfkdClick)),
      bkcjzd(button("bkcjzd", QStringLiteral("快餐结账单"), &Tcfdyfom::bkcjzdClick)),
      bhtbtd(button("bhtbtd", QStringLiteral("换台并台单"), &Tcfdyfom::bhtbtdClick)),
      bwmscd(button("bwmscd", QStringLiteral("外卖送餐单"), &Tcfdyfom::bwmscdClick)),
      bkccwbb(button("bkccwbb", QStringLiteral("财务报表"), &Tcfdyfom::bkccwbbClick)),
      bkcdpbb(button("bkcdpbb", QStringLiteral("单品报表"), &Tcfdyfom::bkcdpbbClick)),
      bkcflbb(button("bkcflbb", QStringLiteral("分类报表"), &Tcfdyfom::bkcflbbClick)),
      bzzflbb(button("bzzflbb", QStringLiteral("桌帐分类报表"), &Tcfdyfom::bzzflbbClick)),
      bbk(button("bbk", QStringLiteral("办卡"), &Tcfdyfom::bbkClick)),
      bcz(button("bcz", QStringLiteral("充值"), &Tcfdyfom::bczClick)),
      btk(button("btk", QStringLiteral("退款"), &Tcfdyfom::btkClick))
{
    setObjectName(QStringLiteral("cfdyfom"));
    setWindowTitle(QStringLiteral("厨房打印"));
    edkd->setObjectName(QStringLiteral("edkd"));
    // Being editable lets setCurrentText take a width that is not in the list; a fixed list would
    // ignore it.
    edkd->setEditable(true);
    edkd->addItems({QStringLiteral("44"), QStringLiteral("58"), QStringLiteral("76"), QStringLiteral("80"),
                    QStringLiteral("120")});
    edkd->setCurrentText(QStringLiteral("58"));
    // These get no place in the layout and would otherwise be drawn over the form's corner.
    // Hidden, they still work: input() reads the three edits, and the handlers of the three
    // buttons can be called.
    for (QWidget* hidden : std::initializer_list<QWidget*>{edch, edzj, eddcdfb, bbk, bcz, btk})
        hidden->setVisible(false);

    auto* edits = new QFormLayout;
    edits->addRow(QStringLiteral("单号"), eddh);
    edits->addRow(QStringLiteral("桌号"), edzh);
    edits->addRow(QStringLiteral("宽度"), edkd);
    auto* buttons = new QGridLayout;
    const QList<QPushButton*> shown{bcf,    bdcfb,  bcc,     bdpcc,   bdc,     bzd,    bfkd,
                                    bkcjzd, bhtbtd, bwmscd, bkccwbb, bkcdpbb, bkcflbb, bzzflbb};
    // Four buttons to a row: the last one, index 13, lands in row 3, column 1.
    for (int i = 0; i < shown.size(); ++i)
        buttons->addWidget(shown[i], i / 4, i % 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(edits);
    layout->addLayout(buttons);
}

// The values are matched to the fields of PrintServiceInput by position, so the order here must
// follow that struct. Both line choices go along whichever button is used, as long as they are
// set.
PrintServiceInput Tcfdyfom::input() const
{
    return {eddh->text(), edzh->text(),    edkd->currentText(), edch->text(),
            edzj->text(), eddcdfb->text(), FPreBillLine, FKitchenLines};
}

Result Tcfdyfom::run(const QPushButton* button)
{
    // Clearing first means that a failed run leaves no notice from an earlier click.
    FstrNotice.clear();
    auto queued = RunPrintRoutine(button->objectName(), input());
    if (!queued)
        return queued.result();
    FstrNotice = queued.value().notice;
    // Not every routine returns a preview; without one, success shows nothing here.
    if (queued.value().preview)
        ShowReportPreview(*queued.value().preview, queued.value().previewCaption);
    return Result::success();
}

Result Tcfdyfom::bcfClick() { return run(bcf); }
Result Tcfdyfom::bdcfbClick() { return run(bdcfb); }
Result Tcfdyfom::bccClick() { return run(bcc); }
Result Tcfdyfom::bdpccClick() { return run(bdpcc); }
Result Tcfdyfom::bdcClick() { return run(bdc); }
// The result is held so that the choice is cleared after input() has read it, and after a failure
// too. A second attempt at a single-item pre-bill must therefore set FPreBillLine again.
Result Tcfdyfom::bzdClick()
{
    const Result r = run(bzd);
    // The single-item choice holds for this one pre-bill only.
    FPreBillLine.reset();
    return r;
}
Result Tcfdyfom::bfkdClick() { return run(bfkd); }
Result Tcfdyfom::bkcjzdClick() { return run(bkcjzd); }
Result Tcfdyfom::bhtbtdClick() { return run(bhtbtd); }
Result Tcfdyfom::bwmscdClick() { return run(bwmscd); }
Result Tcfdyfom::bkccwbbClick() { return run(bkccwbb); }
Result Tcfdyfom::bkcdpbbClick() { return run(bkcdpbb); }
Result Tcfdyfom::bkcflbbClick() { return run(bkcflbb); }
Result Tcfdyfom::bzzflbbClick() { return run(bzzflbb); }
Result Tcfdyfom::bbkClick() { return run(bbk); }
Result Tcfdyfom::bczClick() { return run(bcz); }
Result Tcfdyfom::btkClick() { return run(btk); }
