#pragma once

// The held sales of the counter "挂账操作": the take-away screen's current sale held, or a held sale taken up
// again while the current one is empty. One long-lived instance, shown from the settings hub's "挂账" while
// the take-away screen is open.

#include "VclForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

class TfrmTakeAway;
class TQuery;
struct TCounterSaleShown;

class Tkcgzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tkcgzfom(QWidget* parent = nullptr);

    // Set by the caller before the show: the take-away screen and its query of the current sale's lines.
    TfrmTakeAway* FfrmTakeAwayForKcgz = nullptr;
    TQuery* FqkcmxForKcgzfom = nullptr;

    void bgzClick();
    void btgClick();
    void bfhClick();

    QLabel* txtkcdh;
    QLabel* txtrls;
    TQuery* qgz;
    QTableWidget* DBGridEh1;
    QPushButton* bgz;
    QPushButton* btg;
    QPushButton* bfh;

protected:
    void FormShow() override;

private:
    void reload();
    bool confirmed(const QString& question) const;
    // The screen shows the sale: its bill, daily number, totals and table captions, its lines reopened.
    void showOnScreen(const TCounterSaleShown& sale);
};

extern Tkcgzfom* kcgzfom;

// The hub's "挂账" for the take-away screen: the dialog over its current sale.
void ShowHeldSalesFor(TfrmTakeAway* screen);
