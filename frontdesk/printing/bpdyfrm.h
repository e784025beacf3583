#pragma once

// "补票打印": the settled counter sales of the last 30 days, searched by table or dish number, and a bill
// number whose fast-food bill the print service queues again. Long-lived; shown modally by the board and the
// sales report form.

#include "ReceiptReprint.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

class Tbpdyfom : public TForm
{
    Q_OBJECT

public:
    explicit Tbpdyfom(QWidget* parent = nullptr);

    QTableWidget* DBGridEh1;
    // The grid's footer row: "合计" under 单价, the sums under 数量 and 实收.
    QTableWidget* DBGridEh1Footer;
    QLineEdit* Edzh;
    QPushButton* bzhcz;
    QPushButton* bchcz;
    QLabel* Label1;
    QLineEdit* eddh;
    QPushButton* bdy;
    QPushButton* bfh;
    // Rows of five, left to right: 1-5; 6-9, 0; Up, Down, Delete, Backspace, Enter.
    QList<QPushButton*> keypad;

    void bzhczClick();
    void bchczClick();
    void bdyClick();
    void bfhClick();

    const ReprintList& list() const { return m_list; }

protected:
    void FormShow() override;

private:
    void showList(const ResultOf<ReprintList>& list);
    void rowChosen(int row);
    void focusSelected(QLineEdit* edit);

    ReprintList m_list;
};

extern Tbpdyfom* bpdyfom;

// Shows the reprint form modally (created once, as the start-up block does).
void ShowReprintForm();
