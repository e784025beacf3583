#pragma once

// "添加口味": flavours from kw, and typed ones, for one bill line. Long-lived; the caller fills txtcm, labkw
// and Fintzj and shows it; "确定" writes the line, the caller reloads.

#include "LstvData.h"
#include "PhraseChoice.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TPhraseGrid;
class TQuery;
class TTakeAwayCaller;
class TfrmAccountDetails;

class Ttjkwfom : public TForm
{
    Q_OBJECT

public:
    explicit Ttjkwfom(QWidget* parent = nullptr);

    QLabel* txtcm;
    QLabel* labkw;
    TPhraseGrid* grdkw;
    QPushButton* suiButton17;
    QPushButton* suiButton18;
    QPushButton* suiButton20;
    QPushButton* suiButton13;
    QPushButton* blskw;
    QLineEdit* edlskw;
    QPushButton* bxz;
    QPushButton* bqx;
    TQuery* qkw;

    qint64 Fintzj = 0;
    PLstvData FLstvDataForTjkw = nullptr;
    TfrmAccountDetails* FfrmAccountDetailsForTjkw = nullptr;
    TTakeAwayCaller* FfrmTakeAwayForTjkw = nullptr;
    bool FboolClear = false;

    void bxzClick();
    void blskwClick();
    void suiButton17Click();
    void suiButton18Click();
    void suiButton20Click();
    void suiButton13Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    TPhraseChoice m_choice;
};

extern Ttjkwfom* tjkwfom;
