// The member tab of the dine-in checkout dialog: the handlers over the member step of the checkout library.

#include "wnCheckOut.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "MemberPayment.h"
#include "transferInfoService.h"

#include <QKeyEvent>

namespace {

TMemberConfirmSite dineInMemberSite(TLstvData& desk)
{
    TMemberConfirmSite site;
    site.oddNumbers = desk.strOddNumbers;
    site.rowDeskNo = desk.strSerialNumber;
    site.desk = &desk;
    site.stepLog = true;
    return site;
}

void inform(const QString& text)
{
    Dialogs::information(text, GMessageTexts[0]);
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

void TfrmCheckOut::focusSwipeEntry()
{
    QLineEdit* entry = edtMobile->isHidden() ? Edsk : edtMobile;
    entry->setFocus();
}

void TfrmCheckOut::btskClick()
{
    Edsk->clear();
    Edhybh->clear();
    Edhyxm->clear();
    Label3->show();
    Edsk->show();
    lblMobile->hide();
    edtMobile->hide();
    edtMobile->clear();
    pamm->hide();
    edmm->clear();
    if (Result right = CheckSwipeRight(); !right) {
        inform(right.message());
        pamm->hide();
        Edsk->clear();
        pcjz->setCurrentIndex(CheckOutTab::Payment);
        return;
    }
    pask->show();
    rbCard->setChecked(true);
    Edsk->setFocus();
}

void TfrmCheckOut::rbCardClick()
{
    rbCard->setChecked(true);
    lblMobile->hide();
    edtMobile->hide();
    Label3->show();
    Edsk->show();
    Edsk->clear();
    Edhybh->clear();
    edtMobile->clear();
    Edsk->setFocus();
    pamm->hide();
    edmm->clear();
}

void TfrmCheckOut::rbMobileClick()
{
    rbMobile->setChecked(true);
    Label3->hide();
    Edsk->hide();
    lblMobile->show();
    edtMobile->show();
    edtMobile->clear();
    Edsk->clear();
    Edhybh->clear();
    edtMobile->setFocus();
    pamm->hide();
    edmm->clear();
}

void TfrmCheckOut::memberLookUp()
{
    if (m_busy)
        return;
    TTransferInfoService rio;
    holdInput(true);
    const TSwipeOutcome out = SwipeMember(rio, {rbMobile->isChecked(), Edsk->text(), edtMobile->text()});
    holdInput(false);
    for (const QString& message : out.messages)
        inform(message);
    switch (out.step) {
    case TSwipeStep::Stopped:
        return;
    case TSwipeStep::Refused:
        Edhybh->clear();
        Edsk->clear();
        edtMobile->clear();
        focusSwipeEntry();
        return;
    case TSwipeStep::Password:
        showMember();
        Edsk->clear();
        pamm->show();
        edmm->clear();
        edmm->setFocus();
        return;
    case TSwipeStep::Accepted:
        showMember();
        pask->hide();
        return;
    }
}

void TfrmCheckOut::showMember()
{
    const TVipMemberData& m = GVipMember;
    Edhykl->setText(m.strTypeName);
    Edhybh->setText(m.strVipNo);
    Edhyxm->setText(m.strVipName);
    Combsfjf->setCurrentText(m.strCreditsCard);
    Edhyjf->setText(m.douSurplusCredists.toText());
    Combsfcz->setCurrentText(m.strValueCard);
    Edhyye->setText(m.douSurplusMoney.toText());
    Edhyzkl->setText(QString::number(m.douDiscountRate * 100));
    Combzkxs->setCurrentText(m.strDiscountCard);
    Combsfxc->setCurrentText(m.strUsetimeCard);
    Edhyxycs->setText(QString::number(m.intLimitTime));
    Edhyjfjs->setText(QString::number(m.douCreditsRate));
    edhysycs->setText(QString::number(m.intUseTime));
    combsfhyj->setCurrentText(m.strVipPrice);
    Combxb->setCurrentText(m.strSex);
    edjfdx->clear();
    panljfdx->setVisible(m.strCreditsCard == MemberText::Yes && GintIntegralToMoney == 1);
}

void TfrmCheckOut::clearMemberFields()
{
    for (QLineEdit* e : {Edhykl, Edhybh, Edhyxm, Edhyjf, Edhyye, Edhyzkl, Edhyxycs, Edhyjfjs, edhysycs})
        e->clear();
    for (QComboBox* c : {Combsfjf, Combsfcz, Combzkxs, Combsfxc, Combxb})
        c->setCurrentText(QString());
}

void TfrmCheckOut::bskqrClick()
{
    if (m_busy || !FLstvDataCheckOut)
        return;
    const TMemberConfirmSite site = dineInMemberSite(*FLstvDataCheckOut);
    const TMemberTabState tab{Edhybh->text(), !pask->isHidden() && !pamm->isHidden(), edmm->text(),
                              edjfdx->text()};
    auto points = CheckMemberConfirm(site, tab, GVipMember);
    if (!points) {
        inform(points.message());
        if (points.message() == MemberText::PointsAboveCard || points.message() == MemberText::PointsAboveDue)
            edjfdx->setFocus();
        return;
    }
    if (!Dialogs::confirm(MemberText::ConfirmQuestion, GMessageTexts[0]))
        return;
    holdInput(true);
    auto done = ConfirmMemberPayment(site, GVipMember, points.value());
    holdInput(false);
    if (!done) {
        Dialogs::error(done.message(), GMessageTexts[0]);
        loadPayments();
        btnbfkzl->click();
        return;
    }
    for (const QString& notice : done.value().notices)
        inform(notice);
    edtMoney->setText(ShownMoney(done.value().money));
    edtPaidIn->setText(ShownMoney(done.value().paidIn));
    edtyfje->setText(ShownMoney(done.value().paid));
    pcjz->setCurrentIndex(CheckOutTab::Payment);
    refreshQryXsmx();
    loadPayments();
    btnbfkzl->click();
    clearMemberFields();
}

void TfrmCheckOut::btqxClick()
{
    if (!Dialogs::confirm(MemberText::CancelQuestion, GMessageTexts[0]))
        return;
    Edhybh->clear();
    pask->show();
    pamm->hide();
    Edsk->clear();
    edtMobile->clear();
    focusSwipeEntry();
}

void TfrmCheckOut::btzwClick()
{
    if (Result usable = CheckFingerprint(); !usable)
        inform(usable.message());
}

// Keys in the card, mobile, password and points entries: F1-F3 pick the tab in all of them.
bool TfrmCheckOut::memberEditKey(QObject* watched, QKeyEvent* key)
{
    const int k = key->key();
    if (k >= Qt::Key_F1 && k <= Qt::Key_F3) {
        pcjz->setCurrentIndex(k - Qt::Key_F1);
        return true;
    }
    const QString text = key->text();
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (watched == edmm) {
        if (isEnter(k)) {
            if (Result matched = CheckCardPassword(edmm->text(), false); !matched) {
                inform(matched.message());
                edmm->clear();
                edmm->setFocus();
            } else {
                pask->hide();
            }
            return true;
        }
        if (k == Qt::Key_Escape) {
            btqx->click();
            return true;
        }
        return false;
    }
    if (watched == edjfdx) {
        if (isEnter(k)) {
            bskqr->click();
            return true;
        }
        return printable && !PointsKeyAccepted(text.at(0));
    }
    // The card and mobile entries.
    if (isEnter(k)) {
        memberLookUp();
        return true;
    }
    if (k == Qt::Key_Escape) {
        bqx2->click();
        return true;
    }
    if (k == Qt::Key_Backspace) {
        if (rbCard->isChecked() && edtDiscountYHMoney->text().isEmpty())
            pcjz->setCurrentIndex(CheckOutTab::Payment);
        return false;
    }
    return printable && !SwipeKeyAccepted(text.at(0));
}
