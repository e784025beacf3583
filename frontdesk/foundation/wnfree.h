#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

// The administrator authorisation: clear GboolAdminAuthorised, show it modally, go on only when it is set.
class Tfrmfree : public TForm
{
    Q_OBJECT

public:
    explicit Tfrmfree(QWidget* parent = nullptr);

    QLineEdit* edczybh;
    QLineEdit* edczymm;
    QPushButton* btfjz;
    QPushButton* btqx;
    // suiButton1..suiButton10 type 1-9 and 0; 15 backspace, 16 Enter, 11 left, 12 right.
    QList<QPushButton*> padButtons;

    bool FboolResult = false;

    void btfjzClick();
    void btqxClick();

protected:
    void FormShow() override;
};

extern Tfrmfree* frmfree;
