#pragma once

#include "LstvData.h"
#include "VclForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QKeyEvent;
class TDeskBoard;

// The reservation dialog: created for one use by the main window, which holds the lock of the table selected
// on the board around it (the table chosen in the list may be another).
class TfrmScheduleAccount : public TForm
{
    Q_OBJECT

public:
    explicit TfrmScheduleAccount(QWidget* parent = nullptr);

    PLstvData FLstvData = nullptr;    // in: the table selected on the board, or none
    TDeskBoard* Ffrmmain = nullptr;   // in: the main window's board, which finds the table records
    PLstvData FcurLstvData = nullptr; // out: the record of the table reserved
    bool Fboolresult = false;         // true only when a reservation was stored

    QComboBox* combzh;
    QLineEdit* edtGuestNumber;
    QLineEdit* edtServicerNo;
    QLineEdit* edtGuestInfo;
    QLabel* lblScheduleTimeValue;
    QDateEdit* dtpSchedule;
    QLineEdit* medtSchedule;
    QPushButton* btydqr;
    QPushButton* btqx;
    QPushButton* b1;
    QPushButton* b2;
    QPushButton* b3;
    QPushButton* b4;
    QPushButton* b5;
    QPushButton* b6;
    QPushButton* b7;
    QPushButton* b8;
    QPushButton* b9;
    QPushButton* b0;
    QPushButton* bb;
    QPushButton* be;

    void btydqrClick();
    void btqxClick();
    void combzhChange();
    void edtGuestNumberChange();
    void dtpScheduleChange();
    void medtScheduleChange();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Key handling of the edits: true when the key is taken here and goes no further.
    bool keyPress(QObject* watched, QKeyEvent* key);
    PLstvData chosenRecord() const;
};
