#pragma once

#include "VclForm.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

class TCustomerPickCaller;
class TQuery;

// The customer picker "客户选择": finds a customer of kh, adds one, and hands the chosen customer back to the
// dialog that asked. The caller sets GstrCustomerPickMode ("kc", "zz", "sc", "CheckOutzz") and
// fboolClickbtnAddCur, shows it modally and, when FboolChosen, reads the results. Long-lived.
class Tkhxzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tkhxzfom(QWidget* parent = nullptr);

    QLineEdit* edcx;
    QPushButton* bcz;
    QPushButton* bxz;
    QPushButton* btnAddCur;
    QPushButton* bfh;
    QTableWidget* DBGridEh1;
    QWidget* panlsz; // digits
    QWidget* panlzm; // letters
    QTimer* tmrClose;
    TQuery* setkh;

    // True asks the picker to go straight to adding a customer; cleared after every add.
    bool fboolClickbtnAddCur = false;
    // Where the modes "kc" and "sc" write the chosen customer; null writes nothing there.
    TCustomerPickCaller* FCaller = nullptr;

    // Emptied at every show.
    QString FstrNames;
    QString FstrTel;
    QString FstrMobileTel;
    QString FstrAddress;
    // The results carry a customer: one confirmed from the list in "kc", "zz" or "sc", or one just added in
    // "CheckOutzz". Callers apply the results only then.
    bool FboolChosen = false;

    void bczClick();
    void bxzClick();
    void btnAddCurClick();
    void bfhClick();
    void tmrCloseTimer();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void buildPads();
    void showPad(bool digits);
    // Reopens setkh on the last search (everything when none) with alsoKey listed too, and makes the row of
    // currentKey current, else the first.
    void reload(qint64 alsoKey = 0, qint64 currentKey = 0);

    QString m_strSearch;
};

extern Tkhxzfom* khxzfom;
