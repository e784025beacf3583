/*
 * Declares the top-up window: two ways to enter a member, the fields that show the member found,
 * and the entries for amount, gift and pay mode, with handlers for the clicks and keys.
 */
#pragma once

// The card top-up "会员卡充值": money paid in cash or by bank card, with an optional gift, booked in the
// cloud and logged in czjl, with its receipt.

#include "Currency.h"
#include "MemberFormParts.h"
#include "VclForm.h"
#include "transferInfoService.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Tqtczfom : public TForm
{
    Q_OBJECT

public:
    explicit Tqtczfom(QWidget* parent = nullptr);

    // None of these pointers has an initialiser, so each holds garbage until the constructor sets
    // it.
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLabel* Label1;
    QLineEdit* edbh;
    QLabel* Label2;
    QLineEdit* edkh;
    QGroupBox* GroupBox1;
    QLineEdit* edxm;
    QLineEdit* edbhxx;
    QComboBox* combxb;
    QLineEdit* edzt;
    QLineEdit* edyxq;
    QLineEdit* edkl;
    QLineEdit* edsfzxx;
    QLineEdit* edyye;
    QLineEdit* edxye;
    QLineEdit* edczje;
    QCheckBox* chekzs;
    QLineEdit* edzsje;
    QComboBox* cbbpaymode;
    QComboBox* Combdyxp;
    QPushButton* b1;
    QPushButton* b2;
    QPushButton* b3;
    TTransferInfoService HTTPRIO1;

    bool FboolTerminate = false;

    // Inside this class the name hides any free function called QueryVipMember, which then needs
    // the :: prefix.
    bool QueryVipMember(const QString& cardNo, const QString& vipNo);
    void RadioButton1Click();
    void RadioButton2Click();
    void edkhEnter();
    void edbhEnter();
    void edczjeKeyUp();
    void edzsjeKeyUp();
    void chekzsClick();
    void b1Click();
    void b2Click();
    void b3Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    MemberGroupFields memberFields() const;
    void clearMember();
    void waitForMember();
    QLineEdit* entry() const;
    void showBalanceAfter();

    // Held apart from the widgets, so a change to the text in an edit does not by itself change
    // these two.
    QString m_vipNo;
    QString m_cardNo;
};

extern Tqtczfom* qtczfom;
