#pragma once

#include "CreditBills.h"
#include "VclForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <optional>

// "营业欠款结帐": the debts of a period, their lines, the export, the repayment of the ticked debts and the
// partial repayment of one. Created for each use.
class Txsjzfom : public TForm
{
    Q_OBJECT

public:
    explicit Txsjzfom(QWidget* parent = nullptr);

    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QComboBox* ComboBox1;
    QLineEdit* Edit1;
    QComboBox* Combfkfs;
    QPushButton* btnQuery;
    QPushButton* btnExport;
    QPushButton* btnSettleAll;
    QPushButton* btnPartial;
    QPushButton* btnExit;
    QTableWidget* grd;
    QLabel* lblFooter;
    QTableWidget* DBGridEh2;
    QFrame* RzPanel2;
    QLineEdit* Eddh;
    QLineEdit* edzh;
    QLineEdit* Edkh;
    QLineEdit* Edqkje;
    QLineEdit* edsj;
    QLineEdit* edfkfs;
    QLineEdit* edfkje;
    QPushButton* btnPartialOk;
    QPushButton* btnPartialReturn;

    void btnQueryClick();
    void btnExportClick();
    void btnSettleAllClick();
    void btnPartialClick();
    void btnPartialOkClick();
    void btnPartialReturnClick();
    void btnExitClick();
    // A click on a row of the list, and on the title of its tick column.
    void grdCellClick(int row);
    void grdTitleClick();

    bool queried() const { return m_condition.has_value(); }
    const QList<TCreditRow>& rows() const { return m_rows; }

protected:
    void FormShow() override;

private:
    void closeQueries();
    void reopenList();
    void showList();
    void showDetail();
    void fillPanel();
    const TCreditRow* currentRow() const;

    std::optional<TCreditCondition> m_condition;
    QList<TCreditRow> m_rows;
};
