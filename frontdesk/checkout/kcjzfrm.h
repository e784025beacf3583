#pragma once

// The fast-food checkout dialog: one counter sale of the take-away screen, paid by the shop's methods, with
// the discount, signed-credit, surcharge, free-order and remark tabs, and the confirm that settles it and
// moves the screen on to the next sale. One long-lived instance; the take-away screen fills the captions and
// fields and shows it modally. The money and database work is the checkout library's (the counter sale of its
// routines).

#include "CheckOutTotals.h"
#include "CustomerPickCaller.h"
#include "DeskAccountData.h"
#include "LstvData.h"
#include "PaymentMethodButtons.h"
#include "VclForm.h"
#include "WholeBillDiscount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

class TfrmAccountDetails;
class TfrmKeyBoardDoc;
class TfrmTakeAway;
class TMemberTab;
class TQuery;
struct TFastFoodCheckoutHandOff;
struct TSettlementOutcome;

// The tabs of pcjz, in order.
namespace FastFoodTab {
inline constexpr int Payment = 0;
inline constexpr int Member = 1;
inline constexpr int Discount = 2;
inline constexpr int SignedCredit = 3;
inline constexpr int Surcharge = 4;
inline constexpr int Remark = 5;
} // namespace FastFoodTab

class Tkcjzfom : public TForm, public TCustomerPickCaller
{
    Q_OBJECT

public:
    explicit Tkcjzfom(QWidget* parent = nullptr);
    ~Tkcjzfom() override;

    // Set by the caller before the show.
    TfrmTakeAway* FfrmTakeAway = nullptr;
    bool FboolIsTakeAway = false;
    TfrmAccountDetails* FfrmAccountDetailsCheckOut = nullptr;
    PLstvData FLstvDataCheckOut = nullptr;

    int FintPaymentMethod = 0; // 0 none, 1-3 the quick buttons, 4 the "more" button
    QString strPaymentMoreiniCation;
    bool FboolOneTimeCreate = true;
    bool FboolFreeOrder = false;
    TfrmKeyBoardDoc* FfrmKeyBoardDoc = nullptr;
    int Fint = 1;      // the edit the keypad's timer focuses: 1 edje, 2 edyhje, 3 edzkl
    Currency FdouYHje; // the reductions of this opening (shown in labyh)
    QString FstrNames; // the customer the picker chose

    // The customer picker's mode "kc" writes the chosen customer here.
    void WriteSignedCustomer(const QString& khNames) override;
    void WriteDeliveryCustomer(const TCustomer&) override {}

    // The take-away screen's and the dialog's totals of the sale (after a surcharge, a discount, a leaving).
    void RefreshSaleTotals();
    bool busy() const { return m_busy; }

    // Handlers.
    void bfkzlClick();
    void btjfkClick();
    void bjzClick();
    void bqxClick();
    void bjsfkClick();
    void btnPaymentMethodClick(int method);
    void btnPaymentMethodMoreClick();
    void pmpayItemClick(QAction* item);
    void pcjzChange(int index);
    void tmrTimer();
    void cashButtonClick(const QString& amount);
    void panlszKey(const QString& key);
    // Remark tab.
    void grdzdbzClick();
    void grdzdbzDblClick();
    void bxzClick();
    void suiButton20Click();
    void pageUpClick();
    void pageDownClick();
    void suiButton13Click();
    void suiButton14Click();
    // Surcharge, signed-credit and free-order tabs.
    void combjsChange();
    void bjsxmClick();
    void bjsblClick();
    void bqdkhClick();
    void bqdqrClick();
    void btnFreeOrderClick();
    // Discount tab.
    void bzdzkClick();
    void bzdyhClick();
    void bqzzkClick();
    void bskclClick();

    // The captions the caller fills.
    QLabel* txtjzdh;
    QLabel* txtrls;
    QLabel* txtjzdqzz;
    QLabel* RzFieldStatusGuestNumber;

    QWidget* pnlAmounts;
    QLineEdit* edys;
    QLineEdit* edss;
    QLineEdit* edyfje;
    QLabel* txtzl;
    QLineEdit* edzl;
    QLineEdit* edje;

    QTabWidget* pcjz;
    QWidget* pask;
    TQuery* qfkfs;
    QTableWidget* DBGridEh1;
    QPushButton* btnPaymentMethod1;
    QPushButton* btnPaymentMethod2;
    QPushButton* btnPaymentMethod3;
    QPushButton* btnPaymentMethodMore;
    QMenu* pmpay;
    QComboBox* Combfkfs;
    QPushButton* suiButton19;
    QPushButton* bjz;
    QPushButton* bqx;
    QLabel* pal;
    QWidget* panlsz;

    // Never shown: the invoice box, the ticket choice and the cash buttons.
    QWidget* pnlOldSave;
    QCheckBox* checkfp;
    QRadioButton* r3;
    QRadioButton* r1;
    QRadioButton* r2;
    QPushButton* bgdzk;
    QPushButton* b10;
    QPushButton* b20;
    QPushButton* b50;
    QPushButton* b100;

    // The other tabs' ways back: "暂不结账" and "返回付款".
    QPushButton* bqxZk;
    QPushButton* bfhZk;
    QPushButton* bqxQd;
    QPushButton* bfhQd;
    QPushButton* bqxJs;
    QPushButton* bfhJs;

    // Member tab, with its "暂不结账" (bqx2) and "返回付款".
    TMemberTab* memberTab = nullptr;
    QPushButton* bfhHy = nullptr;

    // Discount tab.
    QLineEdit* edzkl;
    QLineEdit* edyhje;
    QPushButton* bzdzk;
    QPushButton* bzdyh;
    QPushButton* bqzzk;
    QPushButton* btnFreeOrder;
    QLabel* labzk;
    QLabel* labyh;
    QPushButton* bskcl;
    // Signed-credit tab.
    QLineEdit* edqdkh;
    QPushButton* bqdkh;
    QPushButton* bqdqr;
    // Surcharge tab.
    QComboBox* combjs;
    QLineEdit* edjsje;
    QPushButton* bjsxm;
    QLineEdit* edjsbl;
    QPushButton* bjsbl;
    // Remark tab.
    QTableWidget* grdzdbz;
    QLabel* labzdbz;
    TQuery* qzdbz;
    QPushButton* bxz;
    QPushButton* suiButton20;
    QPushButton* btnPageUp;
    QPushButton* btnPageDown;
    QPushButton* suiButton13;
    QPushButton* suiButton14;

    // Never shown: the operations the handlers click.
    QWidget* pnlHidden;
    QPushButton* bfkzl;
    QPushButton* btjfk;
    QPushButton* bjsfk;

    QTimer* tmr;

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPaymentTab(QWidget* page);
    QWidget* buildMemberTab();
    void buildDiscountTab(QWidget* page);
    void buildCreditTab(QWidget* page);
    void buildSurchargeTab(QWidget* page);
    void buildRemarkTab(QWidget* page);
    void buildKeypad();
    QWidget* tabWithWaysBack(QWidget* content, QPushButton* cancel, QPushButton* back);
    void wire();

    TCheckOutBill bill() const;
    QString billNumber() const;
    TPaymentMethodButtons methodButtons() const;
    QString chosenMethod() const;
    void loadMethods();
    void loadPayments(qint64 selectKey = 0);
    QString selectedPaymentKey() const;
    void showTotals(const TCheckOutTotals& totals);
    bool editKey(QKeyEvent* key);
    void edjeChange();
    void openKeypad();
    void closeKeypad();
    void focusPay();
    void leaveToPayment();
    void holdInput(bool held);
    void refusal(const QString& text, QWidget* focus = nullptr);
    bool confirmed(const QString& question) const;
    void moveTakeAwayOn(const TSettlementOutcome& done);
    void reopenTakeAwayLines();
    void addSurcharge(ResultOf<TDeskAccountData> line, QWidget* entry);
    void loadRemarkWords();
    void pickRemarkWord();
    TDiscountDialog discountDialog() const;
    TDiscountState discountState(double holderNoNumber) const;
    void discountRefused(const QString& text, QLineEdit* entry);
    void discountGiven(const TDiscountDone& done, QLineEdit* entry, const QString& doneText);
    // Refused or given, as the give routine answered.
    void discountOutcome(const ResultOf<TDiscountDone>& done, QLineEdit* entry, const QString& doneText);

    bool m_busy = false;
    bool m_settled = false;
    bool m_uploadingOnShow = false;
    QList<QAction*> m_moreItems;
    QString m_bill; // the sale the show opened on
};

extern Tkcjzfom* kcjzfom;

// The take-away screen's route to the dialog: fills the captions and fields from the hand-over and shows it.
void ShowFastFoodCheckoutDialog(const TFastFoodCheckoutHandOff& handOff);
