#pragma once

// The card issue "会员办卡", page "单张办卡": a new member number, a new card, a card type and the holder's
// data; the card is created in the cloud, logged in czjl and its receipt printed.

#include "VclForm.h"
#include "transferInfoService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

class Tqtbkfom : public TForm
{
    Q_OBJECT

public:
    explicit Tqtbkfom(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1; // "单张办卡"
    QLineEdit* edbh;
    QLabel* labkh;
    QLineEdit* edkh;
    QComboBox* combkl;
    QGroupBox* GroupBox1; // "卡信息"
    QComboBox* combsfcz;
    QComboBox* combzk;
    QLineEdit* edzkl;
    QComboBox* combsfjf;
    QLineEdit* edjfjs;
    QComboBox* combsfxc;
    QLineEdit* edxycs;
    QComboBox* combhyj;
    QGroupBox* GroupBox2; // "基本资料"
    QLineEdit* edxm;
    QComboBox* combxb;
    QLineEdit* edgddh;
    QLineEdit* edyddh;
    QDateEdit* dtyxq;
    QComboBox* combzt;
    QLineEdit* edsfz;
    QCheckBox* CheckBox1;
    QWidget* Panelmm;
    QLineEdit* edmm;
    QLineEdit* edmmqr;
    QGroupBox* GroupBox3; // "其他资料"
    QLineEdit* eddz;
    QDateEdit* dtsr;
    QLineEdit* edah;
    QLineEdit* edbz;
    QCheckBox* Checksrtx;
    QLineEdit* Edycje;
    QLineEdit* Edysjf;
    QLineEdit* Edywybh;
    QLineEdit* Edywymc;
    QComboBox* Combdyxp;
    QPushButton* bbk;
    QPushButton* btc;
    TTransferInfoService HTTPRIO1;

    bool FboolTerminate = false;

    void edbhEnter();
    void edkhEnter();
    void combklChange();
    void CheckBox1Click();
    void EdywybhEnter();
    void bbkClick();
    void btcClick();

protected:
    void FormShow() override;

private:
    void clearTypeSettings();
    void resetForNextCard();
};

extern Tqtbkfom* qtbkfom;
