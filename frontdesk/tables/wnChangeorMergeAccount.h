#pragma once

#include "ChangeorMergeAccount.h"
#include "LstvData.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

class QKeyEvent;
class TDeskBoard;

// The change and merge dialog: created for one use by the main window with the selected table and the mode.
class TfrmChangeorMergeAccount : public TForm
{
    Q_OBJECT

public:
    // board: the main window's table records, looked up by the typed numbers.
    explicit TfrmChangeorMergeAccount(TDeskBoard* board, QWidget* parent = nullptr);

    PLstvData FLstvData = nullptr;              // in: the source; the record the source edit names afterwards
    PLstvData FlstvDataChangeorMerge = nullptr; // out: the target
    bool Fboolresult = false;                   // true when the table was changed or merged
    int FintChangeOrMergeOrCopy = 0;            // 0 change, 1 merge

    QLineEdit* edtSerialNumberold;
    QLabel* lblDeskvalueOld;
    QLineEdit* edtSerialNumberNew;
    QLabel* lblDeskvalueNew;
    QPushButton* btnChangeorMerge;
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

    void btnChangeorMergeClick();
    void btqxClick();
    // Key filters: true when the key is taken here and goes no further.
    bool edtSerialNumberoldKeyPress(QKeyEvent* key);
    bool edtSerialNumberNewKeyPress(QKeyEvent* key);

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDeskMoveMode mode() const;
    // The table number and the name of its zzgl row ("number|name").
    QString deskValue(const QString& serialNumber) const;
    // Reloads the record and tells whether another till holds it; a failure is shown and counts as held.
    bool heldByOther(PLstvData data);
    void refuse(const QString& text);
    // Queues the change/merge ticket of the move through the print service; a failure is shown.
    void printTicket(const TDeskMoveDone& done);

    TDeskBoard* m_board;
};
