#pragma once

// The member look-up "会员信息查询": the card data of a swiped card; it changes nothing. An administrator may
// close a money booking of the card that stayed undecided.

#include "VclForm.h"
#include "transferInfoService.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

class Tqtckfom : public TForm
{
    Q_OBJECT

public:
    explicit Tqtckfom(QWidget* parent = nullptr);

    QLineEdit* edkh;
    QLineEdit* edbhxx;
    QLineEdit* edxm;
    QLineEdit* edkl;
    QLineEdit* edye;
    QLineEdit* edjf;
    QComboBox* combsfcz;
    QComboBox* combsfjf;
    QComboBox* combzk;
    QLineEdit* edzkl;
    QComboBox* combsfxc;
    QLineEdit* edcs;
    QLineEdit* edjfjs;
    QPushButton* bwqr; // closes an undecided booking of the card shown (administrator)
    QPushButton* btc;

    TTransferInfoService HTTPRIO1;

    void edkhKeyPress();
    void bwqrClick();
    void btcClick();

protected:
    void FormShow() override;

private:
    void clearDisplay();
    void showMember();
    void updateBookingsButton();

    QString m_cardNo;
    QString m_vipNo;
};

extern Tqtckfom* qtckfom;
