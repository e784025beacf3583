#pragma once

// The waiting tasks of one printer, each of which the cashier may delete.

#include "VclForm.h"

#include <QPushButton>
#include <QTableWidget>

class TfrmDetails : public TForm
{
    Q_OBJECT

public:
    explicit TfrmDetails(QWidget* parent = nullptr);

    QString FstrPrintName;

    QTableWidget* grdTasks;
    QPushButton* btnClear;
    QPushButton* btnReturn;

    void btnClearClick();
    void btnReturnClick();

protected:
    void FormShow() override;

private:
    void reload();
};

extern TfrmDetails* frmDetails;
