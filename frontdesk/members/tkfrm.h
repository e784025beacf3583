#pragma once

// The card refund "退款": money paid back out of a stored-value card, up to its balance, booked in the cloud
// and logged in czjl, with its receipt.

#include "Currency.h"
#include "VclForm.h"
#include "transferInfoService.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Ttkfom : public TForm
{
    Q_OBJECT

public:
    explicit Ttkfom(QWidget* parent = nullptr);

    QRadioButton* rbsk;
    QRadioButton* rbbh;
    QLabel* labkh;
    QLineEdit* edkh;
    QLabel* labbh;
    QLineEdit* edbh;
    QWidget* Panel2;
    QLineEdit* edkl;
    QLineEdit* edbhxx;
    QLineEdit* edxm;
    QComboBox* combsfcz;
    QLineEdit* edye;
    QComboBox* combsfjf;
    QLineEdit* edjf;
    QComboBox* combzk;
    QLineEdit* edzkl;
    QComboBox* combsfxc;
    QLineEdit* edcs;
    QLineEdit* edjfjs;
    QLabel* labelkh;
    QLineEdit* edtk;
    QComboBox* Combdyxp;
    QPushButton* b1;
    QPushButton* b2;
    QPushButton* bbhcx;
    TTransferInfoService HTTPRIO1;

    bool FboolTerminate = false;

    bool QueryVipMember(const QString& cardNo, const QString& vipNo);
    void rbskClick();
    void rbbhClick();
    void edkhEnter();
    void edbhEnter();
    void bbhcxClick();
    void edtkEnter();
    void b1Click();
    void b2Click();

protected:
    void FormShow() override;

private:
    void clearMember();
    QLineEdit* entry() const;

    QString m_cardNo;
    QString m_vipNo;
    Currency m_balance;
};

extern Ttkfom* tkfom;
