#pragma once

// The first window of the front desk: the start-up checks with their status line. The start-up block shows it
// modally and then reads isNeedRestart, FisNeedInteger and FisNeedIntegerTimeError, first match wins.

#include "StartupChecks.h"
#include "VclForm.h"

#include <QLabel>
#include <QTimer>

#include <functional>
#include <memory>

class IniFile;

class TfrmInitDate : public TForm
{
    Q_OBJECT

public:
    // Empty folders: the program folder of the run and a private temporary folder.
    explicit TfrmInitDate(QString programDir = {}, QString tempDir = {}, QWidget* parent = nullptr);
    ~TfrmInitDate() override;

    QLabel* lblIFCap;
    QLabel* lblInit;
    QLabel* lblUpdate;
    QTimer* Timer1;

    QString Modulepath;
    bool finished = false;
    QString FDestFileName;
    bool isNeedRestart = false;
    int FisNeedInteger = 0;
    int FisNeedIntegerTimeError = 0;

    // For the start-up block, after the modal show; a failure is reported to the cashier.
    void ProcessSelfUpgrade();
    void restart();

    void Timer1Timer();
    // The work behind the window; exists after FormCreate. Tests replace its launcher and waits here.
    TStartupChecks& checks() { return *m_checks; }
    // The moment the date check reads back; the clock of the system unless a test sets it.
    std::function<QDateTime()> now;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    void processMessages();
    void wait(int ms);

    std::unique_ptr<IniFile> FIniSettings;
    std::unique_ptr<TStartupChecks> m_checks;
    QString m_tempDir;
};

extern TfrmInitDate* frmInitDate;
