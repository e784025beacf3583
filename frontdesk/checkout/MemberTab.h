#pragma once

// The member tab "会员消费[F2]" of a checkout dialog as one widget: the card or mobile entry with its
// look-up, the card password, the member shown, the points entry and the confirm that books the card's share,
// over the member step of the checkout library. What differs between the dialogs comes in through its routes.

#include "MemberPayment.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QWidget>

#include <functional>

class QKeyEvent;

struct TMemberTabRoutes
{
    std::function<TMemberConfirmSite()> site;
    std::function<void(const QString&)> inform;  // a message to the cashier
    std::function<bool(const QString&)> confirm; // a question; false stops
    std::function<void(bool)> hold;              // the dialog takes no input while a cloud call runs
    std::function<void(int)> showTab;            // a tab of the dialog by number
    std::function<bool()> backspaceLeaves;       // Backspace in an empty card entry goes to the payment tab
    std::function<void(const TMemberConfirmed&)> confirmed; // the dialog's totals after a confirm
    bool trimPassword = false;
    bool escapeEmptiesCard = false;
    bool passwordTakesF3 = true; // F3 in the password entry picks the discount tab (the delivery ignores it)
    bool largeEntries = false;                         // the entries in the dialog's large type
    std::function<bool()> confirmBlocked;              // when set and true, the confirm does nothing
    std::function<void(const QString&)> confirmFailed; // when set, a failed confirm's text goes here
};

class TMemberTab : public QWidget
{
    Q_OBJECT

public:
    TMemberTab(TMemberTabRoutes routes, QPushButton* leave, QWidget* parent = nullptr);

    // Handlers.
    void btskClick();
    void rbCardClick();
    void rbMobileClick();
    void bskqrClick();
    void btqxClick();
    void btzwClick();
    void clearMemberFields();

    QWidget* pask;
    QLabel* Label3;
    QLineEdit* Edsk;
    QLabel* lblMobile;
    QLineEdit* edtMobile;
    QRadioButton* rbCard;
    QRadioButton* rbMobile;
    QLabel* Label5;
    QWidget* pamm;
    QLineEdit* edmm;
    QWidget* panljfdx;
    QLineEdit* edjfdx;
    QLineEdit* Edhykl;
    QLineEdit* Edhybh;
    QLineEdit* Edhyxm;
    QComboBox* Combxb;
    QLineEdit* Edhyye;
    QLineEdit* Edhyjf;
    QLineEdit* Edhyxycs;
    QComboBox* Combsfcz;
    QComboBox* Combzkxs;
    QLineEdit* Edhyzkl;
    QComboBox* Combsfjf;
    QLineEdit* Edhyjfjs;
    QComboBox* Combsfxc;
    QLineEdit* edhysycs;
    QComboBox* combsfhyj;
    QPushButton* bskqr;
    QPushButton* btsk;
    QPushButton* btqx;
    QPushButton* btzw;
    QPushButton* bqx2; // the tab's "暂不结账"

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool editKey(QObject* watched, QKeyEvent* key);
    void memberLookUp();
    void showMember();
    void focusSwipeEntry();

    TMemberTabRoutes m_routes;
};
