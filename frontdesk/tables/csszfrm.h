#pragma once

#include "ParameterSettings.h"
#include "VclForm.h"
#include "transferInfoService.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include <memory>

class IniFile;

// The parameter settings "参数设置" of this workstation: its devices, the machine's switches and the shop's
// business model. A successful save ends the program, so every setting is loaded afresh at the next start.
class Tcsszfom : public TForm
{
    Q_OBJECT

public:
    explicit Tcsszfom(QWidget* parent = nullptr);
    ~Tcsszfom() override;

    QLabel* labbh;
    QComboBox* Combgxk;
    QComboBox* Combgx;
    QComboBox* combdc;
    QComboBox* combkqxk;
    QComboBox* combdzck;
    QComboBox* combkqx;
    QComboBox* combjzdgs;
    QComboBox* combjzddy;
    QComboBox* combclwldd;
    QComboBox* cbbNumZeroPring;
    QComboBox* cbbDateDown;
    QComboBox* cbbDcfs;
    QComboBox* cbbBusinessModel;
    QPushButton* bbc;
    QPushButton* bqx;
    QPushButton* suiButtonNetOrder;

    int FintcbbBusinessModelItemIndex = 0;
    std::unique_ptr<IniFile> FIniSetCssz;

    void bbcClick();
    void bqxClick();
    void suiButtonNetOrderClick();
    void combclwlddChange();
    void businessModelChange();

    // What the controls hold, as saving takes it.
    ParameterSettings settings() const;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    TTransferInfoService m_rio;
};

// The online-order download settings behind "网络订单下载参数配置"; their form comes with the online orders.
void ShowNetOrderSet();

extern Tcsszfom* csszfom;
