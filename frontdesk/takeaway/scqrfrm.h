#pragma once

#include "VclForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

class TDeliveryCounter;
class TQuery;
class TfrmKeyBoardDoc;

// The send-out confirmation "送餐确认": the last discount, reduction, surcharge or whole-order remark of a
// counter sale, then its send-out. Long-lived; every showing starts without an applied discount or reduction.
class Tscqrfom : public TForm
{
    Q_OBJECT

public:
    explicit Tscqrfom(QWidget* parent = nullptr);

    QLabel* txtjzdh;
    QLabel* txtrls;
    QLineEdit* edys;
    QLineEdit* edss;
    QLineEdit* edkh;
    QLineEdit* eddh;
    QLineEdit* edsj;
    QLineEdit* eddz;
    QLineEdit* edscr;
    QLabel* labfwybh;
    QLabel* labzk;
    QLabel* labyh;
    QLabel* labzdbz;
    QComboBox* combjs;
    QLineEdit* edzkl;
    QLineEdit* edyhje;
    QLineEdit* edjsje;
    QLineEdit* edjsbl;
    QTabWidget* pcjz;
    QPushButton* bqx;
    QPushButton* bzdyh;
    QPushButton* bzdzk;
    QPushButton* bjz;
    QPushButton* bjsxm;
    QPushButton* bjsbl;
    QPushButton* bqr5;
    QPushButton* bqx5;
    QTableWidget* grdzdbz;
    QPushButton* bsfy;
    QPushButton* bxfy;
    QPushButton* bxz;
    QPushButton* bqc;
    QPushButton* bqr;
    QPushButton* bqx6;
    QWidget* panlsz;
    TQuery* qkw;

    // The take-away screen whose sale is sent out.
    TDeliveryCounter* FfrmTakeAwayForScqr = nullptr;
    // A pop-up keypad of the screen; this form only closes it.
    TfrmKeyBoardDoc* FfrmKeyBoardDoc = nullptr;

    void bzdzkClick();
    void bzdyhClick();
    void bqxClick();
    void combjsChange();
    void bjsxmClick();
    void bjsblClick();
    void bjzClick();
    void bqrClick();
    void bqcClick();
    void bsfyClick();
    void bxfyClick();
    // Chooses the remark grid's row: its name and a blank join labzdbz once.
    void chooseRemark(int row);

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildPad();
    void closeKeyBoard();
    void showTotals(const QString& money, const QString& paidIn);
    void sendOut(bool withRemark);
};

extern Tscqrfom* scqrfom;
