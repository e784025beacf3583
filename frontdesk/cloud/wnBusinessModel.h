#pragma once

#include "VclForm.h"
#include "transferInfoService.h"

#include <QLabel>
#include <QPushButton>

// The first-run question of the shop's main business model. Fint is 1 once a button has been pressed; the
// program block ends the program when the form closes with Fint still 0.
class TfrmBusinessModel : public TForm
{
    Q_OBJECT

public:
    explicit TfrmBusinessModel(QWidget* parent = nullptr);

    int Fint = 0;

    QLabel* lblQuestion;
    QLabel* lblHint;
    QPushButton* suiImageButton2; // 正餐模式
    QPushButton* suiImageButton1; // 快餐模式
    QPushButton* btnClose;

    void suiImageButton2Click();
    void suiImageButton1Click();

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void chooseModel(int mode);

    TTransferInfoService m_rio;
};

extern TfrmBusinessModel* frmBusinessModel;
