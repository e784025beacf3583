#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QPushButton>

// The screen lock "屏幕锁定": covers the front desk until the cashier's login password is typed again.
class Tspfom : public TForm
{
    Q_OBJECT

public:
    explicit Tspfom(QWidget* parent = nullptr);

    QLabel* txtsky;
    QLineEdit* edmm;
    QLabel* labcw;
    QList<QPushButton*> digits; // b0 ... b9
    QPushButton* bb;
    QPushButton* be;
    QPushButton* bjs;
    QPushButton* btc;

    void bjsClick();
    void btcClick();

protected:
    void FormShow() override;
    bool FormCloseQuery() override;

private:
    void refuse();
};

// Whether the typed text unlocks the screen: the password given at login.
bool UnlocksScreen(const QString& typed);

extern Tspfom* spfom;
