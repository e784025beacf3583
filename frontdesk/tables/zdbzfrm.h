#pragma once

// "整单备注": one remark from the phrases of kw and typed ones on the open lines of an order. Long-lived; the
// caller sets FstrOddNumbers, itself and fboolIsTakeAway and shows it; "确认" writes and reloads the caller.

#include "PhraseChoice.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class TPhraseGrid;
class TQuery;
class TTakeAwayCaller;
class TfrmAccountDetails;

class Tzdbzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tzdbzfom(QWidget* parent = nullptr);

    QLabel* labzdbz;
    TPhraseGrid* grdzdbz;
    QPushButton* suiButton17;
    QPushButton* suiButton18;
    QPushButton* suiButton20;
    QPushButton* suiButton13;
    QPushButton* blsBz;
    QLineEdit* edlsBz;
    QPushButton* bxz;
    QPushButton* bqx;
    TQuery* qzdbz;

    QString FstrOddNumbers;
    bool fboolIsTakeAway = false;
    TfrmAccountDetails* FfrmAccountDetailsForzdbz = nullptr;
    TTakeAwayCaller* FfrmTakeAwayForzdbz = nullptr;
    bool FboolClear = false;

    void bxzClick();
    void blsBzClick();
    void suiButton17Click();
    void suiButton18Click();
    void suiButton20Click();
    void suiButton13Click();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    TQuery* callerLines() const;
    void reloadCaller();

    TPhraseChoice m_choice;
};

extern Tzdbzfom* zdbzfom;
