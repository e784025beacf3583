#pragma once

#include "VclForm.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTimer>

class QSoundEffect;

// The printer reminder "未打印任务提醒": a small window on top in the bottom-left corner naming the printers
// on which queued print tasks cannot be printed. Shown without waiting; closes itself when no printer is
// left.
class TfrmPrinterRemind : public TForm
{
    Q_OBJECT

public:
    explicit TfrmPrinterRemind(QWidget* parent = nullptr);

    QPushButton* RzURLLabel1; // the message, clicked as a link
    QCheckBox* cbxNoRemind;
    QTimer* tmrclose;

    void RzURLLabel1Click();
    void cbxNoRemindClick();
    void tmrcloseTimer();

protected:
    void FormShow() override;

private:
    void playSound();

    QSoundEffect* m_sound = nullptr;
};

extern TfrmPrinterRemind* frmPrinterRemind;
