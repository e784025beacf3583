#pragma once

// The dine-in checkout dialog: the bill of one table, its payments by the shop's methods, the change or the
// amount still owed, the surcharge and signed-credit tabs, the free order and the confirm that settles the
// bill. One long-lived instance; the bill screen fills the public fields, shows it modally and reads
// FboolCheckOutOk. The money and database work is the checkout library's; the handlers read the controls,
// call it and show what it answers.

#include "CheckOutTotals.h"
#include "DeskAccountData.h"
#include "LstvData.h"
#include "MemberTab.h"
#include "PaymentMethodButtons.h"
#include "WholeBillDiscount.h"
#include "VclForm.h"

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
class Tfrmmain;
class TQuery;

namespace CheckOutFormText {
inline const QString MoreMethods = QStringLiteral("更多结账方式");
} // namespace CheckOutFormText

// The tabs of pcjz, in order.
namespace CheckOutTab {
inline constexpr int Payment = 0;
inline constexpr int Member = 1;
inline constexpr int Discount = 2;
inline constexpr int SignedCredit = 3;
inline constexpr int Surcharge = 4;
inline constexpr int Remark = 5; // never visible
} // namespace CheckOutTab

class TfrmCheckOut : public TForm
{
    Q_OBJECT

public:
    explicit TfrmCheckOut(QWidget* parent = nullptr);
    ~TfrmCheckOut() override;

    // Set by the caller before the show; FboolCheckOutOk is the result.
    PLstvData FLstvDataCheckOut = nullptr;
    TfrmAccountDetails* FfrmAccountDetailsForCheckOut = nullptr;
    Tfrmmain* FfrmMainForCheckOut = nullptr;
    bool FboolCheckOutOk = false;

    int FintPaymentMethod = 0; // 0 none, 1-3 the quick buttons, 4 the "more" button
    QString strPaymentMoreiniCation;
    bool FboolOneTimeCreate = true;
    bool FboolIsCheckout = false;
    bool FboolFreeOrder = false;
    bool FboolForFreeShow = false;
    bool FbooljfdxEnab = false;
    TfrmKeyBoardDoc* FfrmKeyBoardDoc = nullptr;
    int Fint = 1; // the edit the keypad's timer focuses: 1 edtPay, 2 edtDiscountYHMoney, 3 edtDiscountMoney

    // Reloads the bill screen's line query with every open line of the bill.
    void refreshQryXsmx();
    // The bill screen's totals labels.
    void RefreshMoneyAndPaidIn();
    void ShowDbgridData();
    // True while the confirm, a removal or the leaving runs (their cloud calls wait with the events running):
    // the dialog takes no input and cannot be closed meanwhile.
    bool busy() const { return m_busy; }

    // Handlers.
    void btninFrmiCheckClick();
    void btnbfkzlClick();
    void btnIncMoneyClick();
    void btnCheckoutClick();
    void btnCancelAClick();
    void btnPaymentMethodClick(int method);
    void btnPaymentMethodMoreClick();
    void pmPayItemClick(QAction* item);
    void bjsfkClick();
    void suiImageButton1Click();
    void pcjzChange(int index);
    void tmrTimer();
    void cbbJsChange();
    void btnMoneysClick();
    void btnBlClick();
    void bqdkhClick();
    void btnAddClick();
    void bqdqrClick();
    void btnFreeOrderClick();
    // Member tab.
    void btskClick();
    void rbCardClick();
    void rbMobileClick();
    void bskqrClick();
    void btqxClick();
    void btzwClick();
    void btnZdzkClick();
    void btnZdyhClick();
    void bqzzkClick();
    void bskclClick();
    void bqzzkMouseDown();

    QWidget* pnlSetAccounts;
    QWidget* pnlDeskInfo;
    QWidget* pnlShowDishes;
    QLabel* Label1;
    QLabel* RzPanel1;
    QLabel* lblGuestNumber;
    QLabel* RzPanel3;
    QLabel* LabelOddNumbers;
    QLabel* RzPanel5;

    QLineEdit* edtMoney;
    QLineEdit* edtPaidIn;
    QLabel* lblyfje;
    QLineEdit* edtyfje;
    QLabel* rzpnltxtzl;
    QLineEdit* edtshowPay;
    QLineEdit* edtPay;

    QTabWidget* pcjz;
    QWidget* pask;
    QTableWidget* dbgrdhMoneyM;
    TQuery* qryMoneyM;
    QPushButton* btnPaymentMethod1;
    QPushButton* btnPaymentMethod2;
    QPushButton* btnPaymentMethod3;
    QPushButton* btnPaymentMethodMore;
    QMenu* pmPay;
    QCheckBox* ckbPrintingPaid;
    QPushButton* suiButton1;
    QPushButton* suiImageButton1;
    QPushButton* btnCheckout;
    QPushButton* btnCancelA;

    // The other tabs' ways back: "暂不结账" and "返回付款".
    QPushButton* btnCancelHy;
    QPushButton* btnBackHy;
    QPushButton* btnCancelZk;
    QPushButton* btnBackZk;
    QPushButton* btnCancelQd;
    QPushButton* btnBackQd;
    QPushButton* btnCancelJs;
    QPushButton* btnBackJs;

    // Discount tab.
    QPushButton* btnFreeOrder;
    // Member tab: the entry panel pask (card or mobile, the password), the points entry, the member shown.
    QLabel* Label3 = nullptr;
    QLineEdit* Edsk = nullptr;
    QLabel* lblMobile = nullptr;
    QLineEdit* edtMobile = nullptr;
    QRadioButton* rbCard = nullptr;
    QRadioButton* rbMobile = nullptr;
    QLabel* Label5 = nullptr;
    QWidget* pamm = nullptr;
    QLineEdit* edmm = nullptr;
    QWidget* panljfdx = nullptr;
    QLineEdit* edjfdx = nullptr;
    QLineEdit* Edhykl = nullptr;
    QLineEdit* Edhybh = nullptr;
    QLineEdit* Edhyxm = nullptr;
    QComboBox* Combxb = nullptr;
    QLineEdit* Edhyye = nullptr;
    QLineEdit* Edhyjf = nullptr;
    QLineEdit* Edhyxycs = nullptr;
    QComboBox* Combsfcz = nullptr;
    QComboBox* Combzkxs = nullptr;
    QLineEdit* Edhyzkl = nullptr;
    QComboBox* Combsfjf = nullptr;
    QLineEdit* Edhyjfjs = nullptr;
    QComboBox* Combsfxc = nullptr;
    QLineEdit* edhysycs = nullptr;
    QComboBox* combsfhyj = nullptr;
    QPushButton* bskqr = nullptr;
    QPushButton* btsk = nullptr;
    QPushButton* btqx = nullptr;
    QPushButton* btzw = nullptr;
    QPushButton* bqx2 = nullptr; // the member tab's "暂不结账"
    TMemberTab* memberTab = nullptr;
    QLineEdit* edtDiscountMoney = nullptr;   // 折扣率, whole percents
    QLineEdit* edtDiscountYHMoney = nullptr; // 优惠金额
    QPushButton* btnZdzk = nullptr;
    QPushButton* btnZdyh = nullptr;
    QPushButton* bqzzk = nullptr;
    QLabel* lblZk = nullptr; // this opening's discount factor
    QLabel* lblYH = nullptr; // this opening's reductions
    QPushButton* bskcl = nullptr; // never shown: lowers the card payments by GdouCardPayExcess
    // Signed-credit tab.
    QLineEdit* edqdkh;
    QPushButton* bqdkh;
    QPushButton* btnAdd;
    QPushButton* bqdqr;
    // Surcharge tab.
    QComboBox* cbbJs;
    QLineEdit* edtjsje;
    QPushButton* btnMoneys;
    QLineEdit* edtjsbl;
    QPushButton* btnBl;

    // Never shown: the operations the handlers click.
    QWidget* pnlHidden;
    QPushButton* btninFrmiCheck;
    QPushButton* btnbfkzl;
    QPushButton* btnIncMoney;
    QPushButton* bjsfk;

    QTimer* tmr;

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPaymentTab(QWidget* page);
    void buildCreditTab(QWidget* page);
    void buildSurchargeTab(QWidget* page);
    // The shared member tab with this dialog's routes; its controls also stay reachable as this dialog's.
    TMemberTab* buildMemberTab();
    TMemberTabRoutes memberTabRoutes();
    void clearMemberFields();
    void buildDiscountTab(QWidget* page);
    QWidget* tabWithWaysBack(QWidget* content, QPushButton* cancel, QPushButton* back);

    TCheckOutBill bill() const;
    TPaymentMethodButtons methodButtons() const;
    QString chosenMethod() const;
    void showTotals(const TCheckOutTotals& totals, bool billScreenLabels);
    // Reloads the payment list; the row of selectKey, else the one selected before, else the last is
    // selected.
    void loadPayments(qint64 selectKey = 0);
    QString selectedPaymentKey() const;
    bool payEditKey(QKeyEvent* event);
    void payEditChanged();
    void openKeypad();
    void closeKeypad();
    void focusPay();
    void leaveToPayment();
    void reportFailure(const QString& text, QWidget* focus = nullptr);
    void addSurcharge(ResultOf<TDeskAccountData> line, QWidget* entry);
    void holdInput(bool held);
    void applyPickedCustomer(const QString& mode, bool addCustomer);
    // The discount tab over the whole-bill routines.
    TDiscountDialog discountDialog() const;
    TDiscountState discountState(double holderNoNumber) const;
    void discountRefused(const QString& text, QLineEdit* entry);
    void discountGiven(const TDiscountDone& done, QLineEdit* entry, const QString& doneText);
    // Refused or given, as the give routine answered.
    void discountOutcome(const ResultOf<TDiscountDone>& done, QLineEdit* entry, const QString& doneText);
    bool discountEditKey(QLineEdit* entry, QKeyEvent* key);
    void discountEditPressed(QLineEdit* entry);
    void openKeypadOver(QLineEdit* entry);

    bool m_busy = false;
    bool m_leftByCancel = false; // "暂不结账" has done the leaving work already
    bool m_uploadingOnShow = false;
    bool m_dialogOpenOnShow = false;
    QList<QAction*> m_moreItems;
};

extern TfrmCheckOut* frmCheckOut;

// The bill screen's route to the dialog: fills its fields for that screen's table, shows it and gives
// FboolCheckOutOk. Without the dialog nothing is settled.
bool ShowCheckOutForBillScreen(TfrmAccountDetails& billScreen);
