/*
 * Declares the points return window: the two entry modes, the member's details, and the old, new
 * and deducted points. The public handlers react to the widgets, while the private fields hold the
 * member they act on.
 */
#pragma once

// The points return "返还": points taken off a points card when the member takes a prize, booked in the cloud
// and logged in czjl; no receipt.

#include "Currency.h"
#include "MemberFormParts.h"
#include "VclForm.h"
#include "transferInfoService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

class Tqtfhfom : public TForm
{
    Q_OBJECT

public:
    explicit Tqtfhfom(QWidget* parent = nullptr);

    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLabel* Label1;
    QLineEdit* edbh;
    QLabel* Label2;
    QLineEdit* edkh;
    // Must stay declared ahead of the edits it contains: the constructor passes it as their
    // parent, and members are initialised in declaration order.
    QGroupBox* GroupBox1;
    QLineEdit* edxm;
    QLineEdit* edbhxx;
    QComboBox* combxb;
    QLineEdit* edzt;
    QLineEdit* edyxq;
    QLineEdit* edkl;
    QLineEdit* edsfzxx;
    QLineEdit* edyjf;
    QLineEdit* edxjf;
    QLineEdit* edkcjf;
    QPushButton* b1;
    QPushButton* b2;
    QPushButton* b3;
    TTransferInfoService HTTPRIO1;

    bool FboolTerminate = false;

    void Downdata(const QString& astrCardNo, const QString& astrCardVip);
    void RadioButton1Click();
    void RadioButton2Click();
    void edbhEnter();
    void edkhEnter();
    void edkcjfKeyUp();
    void b1Click();
    void b2Click();
    void b3Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    MemberGroupFields memberFields() const;
    void clearMember();
    QLineEdit* entry() const;

    QString m_vipNo;
    QString m_cardNo;
    // Balance and points as the look-up returned them, kept as Currency so the booking does not
    // depend on displayed text.
    Currency m_balance;
    Currency m_points;
};

extern Tqtfhfom* qtfhfom;
