#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

class TQuery;

// The dish picker "菜品选择": the class tree, the dish list and its search. Shown by the sold-out list under
// the pick mode "gqsp", where choosing a dish marks it sold out today. Long-lived.
class Tspxzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tspxzfom(QWidget* parent = nullptr);

    QTreeWidget* Tv1;
    QLabel* Label1; // "当前选择 菜品分类"
    QLabel* Label2; // the current class
    QTableWidget* DBGridEh2;
    QLabel* lblCount; // the footer of "品名": the row count
    QLineEdit* edtcx;
    QPushButton* bcx;
    QPushButton* bxz;
    QPushButton* bfh;
    QLabel* Label3;
    QLabel* Label4;
    TQuery* qsp;

    // The dish number the last showing marked; empty when it closed without one.
    QString FstrChosenProductNo;

    void Tv1Click(QTreeWidgetItem* node);
    void bcxClick();
    void bxzClick();
    void bgbClick();

protected:
    void FormShow() override;

private:
    void buildTree();
    void openDishes();
};

extern Tspxzfom* spxzfom;
