#pragma once

#include "LstvData.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QKeyEvent;

// The open-table dialog: created for one use by the main window, which holds the table lock around it.
class TfrmOpenAccount : public TForm
{
    Q_OBJECT

public:
    explicit TfrmOpenAccount(QWidget* parent = nullptr);

    PLstvData FLstvData = nullptr; // in; holds the opened table's state afterwards
    bool Fboolresult = false;      // true only when the table was opened

    QLabel* lblDesknames;
    QLabel* lblStartTimeValue;
    QLabel* Label1;
    QLabel* lblScheduleTimeValue;
    QLabel* Label2;
    QLabel* lblRetentionTime;
    QLineEdit* edtGuestNumber;
    QLineEdit* edtServicerNo;
    QLineEdit* edtGuestInfo;
    QPushButton* btnOpenDesk;
    QPushButton* btnCancel;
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
    QPushButton* btnBackspace;
    QPushButton* btnEnter;

    void btnOpenDeskClick();
    void btnCancelClick();
    void edtGuestNumberChange();
    // Key filters: true when the key is taken here and goes no further.
    bool edtGuestNumberKeyPress(QKeyEvent* key);
    bool edtServicerNoKeyPress(QKeyEvent* key);
    bool edtGuestInfoKeyPress(QKeyEvent* key);

protected:
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setReservationVisible(bool visible);
};
