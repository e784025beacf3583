#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QList>
#include <QPushButton>
#include <QTableWidget>

class TQuery;

// The sold-out list "估清菜品设置": today's sold-out dishes, marked through the dish picker, removed after a
// question. Long-lived; each showing purges the rows of earlier days.
class Tgqspfom : public TForm
{
    Q_OBJECT

public:
    explicit Tgqspfom(QWidget* parent = nullptr);

    QTableWidget* DBGridEh2;
    QLabel* lblCount; // the footer of "名称": the row count
    QPushButton* bxz;
    QPushButton* bsc;
    QPushButton* bfh;
    TQuery* qgqsp;

    void bxzClick();
    void bscClick();
    void bfhClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    // Reopens the list and selects the row of the dish number, else the first row.
    void reload(const QString& productNo = {});
};

extern Tgqspfom* gqspfom;
