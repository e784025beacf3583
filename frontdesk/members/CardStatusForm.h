#pragma once

// The forms that change a card without money: cancel (Tzxfom), loss report (Tgsfom), loss undo (Tjgfom) and
// replacement (Thkfom). One pattern, configured by a table of variants: find the member, check the card,
// confirm, send the change, log it in czjl.

#include "CardLog.h"
#include "Currency.h"
#include "MemberCardChecks.h"
#include "VclForm.h"
#include "transferInfoService.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

struct TCardStatusVariant;

class TCardStatusForm : public TForm
{
    Q_OBJECT

public:
    TCardStatusForm(const TCardStatusVariant& variant, QWidget* parent);

    QLabel* Label3;             // the hint lines
    QRadioButton* RadioButton1; // by member number
    QRadioButton* RadioButton2; // by card or mobile (the default)
    QLabel* Label1;
    QLineEdit* edbh;
    QLabel* Label2;
    QLineEdit* edkh;  // the cancel form's second entry
    QLineEdit* edsfz; // the others' second entry
    QGroupBox* GroupBox1;
    QLineEdit* edxm;
    QLineEdit* edbhxx;
    QLineEdit* combxb;
    QLineEdit* edzt;
    QLineEdit* edyxq;
    QLineEdit* edkl;
    QLineEdit* edsfzxx;
    QLineEdit* Edit9; // the cancel form: the balance of the member shown
    QLabel* Label11;  // the replacement: "刷新卡>>>"
    QLineEdit* edxkh; // the replacement: the new card
    QComboBox* Combdyxp;
    QPushButton* b1;
    QPushButton* b2;
    QPushButton* b3;

    TTransferInfoService HTTPRIO1;

    void RadioButton1Click();
    void RadioButton2Click();
    void edbhKeyPress();
    // The second entry's Enter (edkhKeyPress in the cancel form, edsfzKeyPress in the others).
    void secondEntryKeyPress();
    void edxkhKeyPress();
    void b1Click();
    void b2Click();
    void b3Click();

protected:
    void FormShow() override;

private:
    QLineEdit* secondEntry() const;
    QLineEdit* currentEntry() const;
    void showMode(bool byNumber);
    void clearMember();
    void refuse(QLineEdit* entry, const QString& text);
    void lookUp(QLineEdit* entry, const QString& cardNo, const QString& vipNo, const QString& personId);
    void acceptMember();
    // After the change went out without a reply: one look-up tells whether the cloud made it.
    bool changeSeenInCloud();
    void finishChange();

    const TCardStatusVariant& m_variant;
    QString FstrVipNo;
    QString FstrCardNo;
    QString FstrNewCardNo;
    Currency FcurBalance;
    bool m_memberShown = false;
};

class Tzxfom : public TCardStatusForm
{
    Q_OBJECT
public:
    explicit Tzxfom(QWidget* parent = nullptr);
};

class Tgsfom : public TCardStatusForm
{
    Q_OBJECT
public:
    explicit Tgsfom(QWidget* parent = nullptr);
};

class Tjgfom : public TCardStatusForm
{
    Q_OBJECT
public:
    explicit Tjgfom(QWidget* parent = nullptr);
};

class Thkfom : public TCardStatusForm
{
    Q_OBJECT
public:
    explicit Thkfom(QWidget* parent = nullptr);
};

extern Tzxfom* zxfom;
extern Tgsfom* gsfom;
extern Tjgfom* jgfom;
extern Thkfom* hkfom;
