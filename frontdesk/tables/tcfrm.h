#pragma once

// "退菜窗口": asks the reason of a return and, for one line or one set meal, the quantity; the caller books
// the return. Created once at start-up, driven through its fields and ShowModal.

#include "VclForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class Ttcfom : public TForm
{
    Q_OBJECT

public:
    explicit Ttcfom(QWidget* parent = nullptr);

    // In: the bill, the caller's mark (set before every showing), whether the quantity is asked.
    QString FstrOddNumbersforTc;
    bool fboolIsDeleteForAccountDetails = false;
    bool FboolshowNum = false;
    // Out: the reason (empty when cancelled) and the quantity (0 when none was asked).
    QString FstrRetreat;
    double FdouRetreatNum = 0;

    QLabel* lblNum;
    QLineEdit* edtNum;
    QComboBox* Combtcly;
    QLabel* lblNumbuff;
    QPushButton* bqd;
    QPushButton* bqx;

    void bqdClick();
    void bqxClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edtNumChange();
};

extern Ttcfom* tcfom;
