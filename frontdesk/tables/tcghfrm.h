#pragma once

// The set-meal swap dialog: the alternatives of one component group of a set, of which the chosen one
// replaces the dish of the caller's current line. One long-lived instance; its inputs are GstrSwapPackageNo,
// GstrSwapFoodGroupNo, GdouSwapPackageCount and the caller tag GstrSwapMode.

#include "VclForm.h"

#include <QPushButton>
#include <QTableWidget>

class TQuery;
class TTakeAwayCaller;
class TfrmAccountDetails;

class Ttcghfom : public TForm
{
    Q_OBJECT

public:
    explicit Ttcghfom(QWidget* parent = nullptr);

    // The bill screen whose current line is swapped when GstrSwapMode is "dc".
    TfrmAccountDetails* FfrmAccountDetailsForTcgh = nullptr;
    // The take-away screen whose current line is swapped when GstrSwapMode is "kc".
    TTakeAwayCaller* FfrmTakeAwayForTcgh = nullptr;

    QTableWidget* grdtcnrh;
    QTableWidget* grdtcnrhFooter;
    QPushButton* bjz;
    QPushButton* bqx;
    TQuery* qtcnr;

    void bjzClick();
    void bqxClick();

protected:
    void FormShow() override;

private:
    void fillGrid();
};

extern Ttcghfom* tcghfom;
