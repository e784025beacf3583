#pragma once

// The delivery collection "送餐收款": the money a courier brings back for a delivery this workstation sent
// out, paid by the shop's methods and settled with the counter's routines on this workstation's lines and
// payment rows. One long-lived instance; the delivery list fills the captions and shows it modally.

#include "CheckOutTotals.h"
#include "VclForm.h"
#include "WholeBillDiscount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>

class TDeliveryCounter;
class TMemberTab;
class TQuery;

class Tscjzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tscjzfom(QWidget* parent = nullptr);

    // Set by the caller before the show: the take-away screen behind the delivery list, or nullptr.
    TDeliveryCounter* FfrmTakeAwayForScjz = nullptr;
    bool FboolFreeOrder = false;
    bool busy() const { return m_busy; }

    void bfkzlClick();
    void btjfkClick();
    void bjsfkClick();
    void bjzClick();
    void bqxClick();
    void panlszKey(const QString& key);
    // The discount tab.
    void bzdzkClick();
    void bzdyhClick();
    void btnFreeOrderClick();

    // Filled by the caller.
    QLabel* txtjzdh;
    QLabel* txtrls;

    QLineEdit* edys;
    QLineEdit* edss;
    QLineEdit* edyfje;
    QLabel* txtzl;
    QLineEdit* edzl;
    QLineEdit* edje;

    QTabWidget* pcjz;
    TQuery* qfkfs;
    QTableWidget* DBGridEh1;
    QComboBox* Combfkfs;
    QPushButton* btjfk;
    QPushButton* bjsfk;
    QPushButton* bjz;
    QPushButton* bqx;
    QWidget* panlsz;

    // Never shown: the invoice box, the ticket choice and the recompute.
    QCheckBox* checkfp;
    QRadioButton* r3;
    QRadioButton* r1;
    QPushButton* bfkzl;

    // The member tab "会员消费[F2]", with its "暂不结账" (bqx2) and "返回付款".
    TMemberTab* memberTab = nullptr;
    QPushButton* bfhHy = nullptr;

    // The discount tab "折扣优惠[F3]": rate, reduction, free order and the ways back.
    QLineEdit* edzkl;
    QLineEdit* edyhje;
    QPushButton* bzdzk;
    QPushButton* bzdyh;
    QPushButton* btnFreeOrder;
    QPushButton* bqxZk;
    QPushButton* bfhZk;

protected:
    void FormShow() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TCheckOutBill bill() const;
    TDiscountDialog discountDialog() const;
    QWidget* buildMemberTab();
    void loadPayments();
    QString selectedPaymentKey() const;
    void holdInput(bool held);
    bool confirmed(const QString& question) const;
    void refusal(const QString& text, QWidget* focus);
    static bool askAdministrator();
    void discountRefused(const QString& text, QLineEdit* entry);
    void discountGiven(const TDiscountDone& done, QLineEdit* entry, const QString& doneText);

    QString m_bill;
    bool m_busy = false;
    bool m_done = false; // collected or left by "暂不收款": nothing left to drop
};

extern Tscjzfom* scjzfom;

// The collection's tabs by number.
namespace CollectionTab {
inline constexpr int Payment = 0;
inline constexpr int Member = 1;
inline constexpr int Discount = 2;
} // namespace CollectionTab

namespace CollectionText {
inline const QString CancelQuestion = QStringLiteral("确定取消收款吗?");
} // namespace CollectionText
