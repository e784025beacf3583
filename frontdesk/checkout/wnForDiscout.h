#pragma once

#include "VclForm.h"

#include <QLineEdit>
#include <QList>
#include <QPushButton>
#include <QWidget>

// The administrator's signature for a forced discount: shown modally; GintForcedDiscountAuthorised is 1
// afterwards when an administrator signed in, else 0.
class TfrmForDiscout : public TForm
{
    Q_OBJECT

public:
    explicit TfrmForDiscout(QWidget* parent = nullptr);

    QLineEdit* edczybh;
    QLineEdit* edczymm;
    QPushButton* btfjz;
    QPushButton* btqx;
    // suiButton1..suiButton10 type 1-9 and 0; 11 left, 12 right, 15 backspace, 16 Enter.
    QWidget* panlsz;
    QList<QPushButton*> padButtons;

    void btfjzClick();
    void btqxClick();

protected:
    void FormShow() override;
};

extern TfrmForDiscout* frmForDiscout;
