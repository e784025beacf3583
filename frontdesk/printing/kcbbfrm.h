#pragma once

// The sales report form "销售报表": the cashier's choice of report, cashiers, classes and period, handed to
// the print service's report buttons as report parameters. Tab "当日报表" covers today; tab "报表" a period,
// always previewed and over every class.

#include "SalesReportChoice.h"
#include "VclForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

class Tkcbbfom : public TForm
{
    Q_OBJECT

public:
    explicit Tkcbbfom(QWidget* parent = nullptr);

    QTabWidget* PageControl1;
    // Tab "当日报表".
    QLabel* txttime;
    QTimer* t1;
    QRadioButton* r1;
    QRadioButton* r2;
    QCheckBox* ckyl1;
    QComboBox* combfl1;
    QComboBox* combzzfl1;
    QPushButton* btnCwbb1;
    QPushButton* btnDpbb1;
    QPushButton* btnFlbb1;
    QPushButton* btnZzflbb1;
    QPushButton* btnBpdy1;
    QPushButton* btnClose;
    // Tab "报表".
    QRadioButton* r3;
    QRadioButton* r4;
    QDateEdit* d1;
    QDateEdit* d2;
    QLineEdit* et1;
    QLineEdit* et2;
    QPushButton* btnCwbb2;
    QPushButton* btnDpbb2;
    QPushButton* btnFlbb2;
    QPushButton* btnZzflbb2;
    QPushButton* btnBpdy2;
    QList<QPushButton*> padKeys; // 1-6, then 7, 8, 9, 0, Backspace, Enter
    // Hidden: they keep the values given at show.
    QCheckBox* ckyl2;
    QComboBox* combfl2;
    QComboBox* combzzfl2;

    void t1Timer();
    void ckyl1Click();
    // A report button of a tab: the choice read from that tab's controls goes to the print service.
    void reportClick(SalesReportKind report, ReportTab tab);
    void btnBpdy1Click();
    void btnBpdy2Click();
    void btnCloseClick();

    // The tab's controls as a choice.
    ReportFormChoice choice(ReportTab tab) const;

protected:
    void FormShow() override;
    void FormClose() override;
};

// The long-lived instance of the take-away screen; the main window makes one per use.
extern Tkcbbfom* kcbbfom;
