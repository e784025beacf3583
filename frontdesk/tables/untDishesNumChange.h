#pragma once

// "数量修改": a new quantity for one unsent line of a bill or take-away order, typed or on the keypad; the
// caller reloads its lines afterwards. Its fields are set before every showing.

#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPoint>
#include <QPushButton>
#include <QWidget>

class TTakeAwayCaller;

class TfrmDishesNumChange : public TForm
{
    Q_OBJECT

public:
    explicit TfrmDishesNumChange(QWidget* parent = nullptr);

    // In: the line (zj as decimal text) of the bill, the touch point, the caller and the caption.
    QString FstrZjForNumChange;
    QString FstrOddNumbersforNumChange;
    QPoint FpointCursor;
    bool FboolIsTakeAway = false;
    TTakeAwayCaller* FfrmTakeAwayForNumChange = nullptr;
    QString FstrCaption;
    // Out: set false at every showing.
    bool FboolRetreatFoodForfrmDNumChange = false;

    QLineEdit* edtNumber;
    QLabel* lblHint;
    QLabel* lblorgNum;
    QWidget* panlsz;
    QPushButton* btnok;
    QPushButton* btnBack;

    void btnokClick();
    void btnBackClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edtNumberChange();
    void placeAtTouch();
    void refuse(const QString& text);

    double FdouNumOrg = 0;
    bool FboolLoaded = false;
};

extern TfrmDishesNumChange* frmDishesNumChange;
