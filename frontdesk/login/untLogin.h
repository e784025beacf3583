#pragma once

#include "VclForm.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTimer>

// The cashier login. Showing it prepares the run (water numbers, first-run flags, the workstation's devices) and,
// without local sales, then asks the cloud whether the store has business data while the form waits on screen;
// logging in opens a shift; the password can be changed through the cloud. Closing it archives old sales and
// upgrades the schema.
class TfrmLogin : public TForm
{
    Q_OBJECT

public:
    explicit TfrmLogin(QWidget* parent = nullptr);

    QLabel* lblLoginfrmCation;
    QComboBox* cbbLoginUser;
    QLabel* lblPWD;
    QLineEdit* edtLoginPwd;
    QPushButton* btnLogin;
    QLabel* lblRemindPwd;
    QPushButton* Label4;
    QPushButton* btnClose;
    QPushButton* btnMin;
    QPushButton* suiImageButton1;
    QPushButton* suiImageButton2;
    QPushButton* suiImageButton3;
    QPushButton* suiImageButton4;
    QPushButton* suiImageButton5;

    QFrame* pnlChangePWD;
    QLineEdit* edtOrgPwd;
    QLineEdit* edtNewPwd;
    QLineEdit* edtNewPwdOk;
    QLabel* lblmessagelogins;
    QPushButton* siok;
    QPushButton* siCancel;

    QTimer* Timer1;

    QStringList FstrlSkyAndPwd; // "number|name=digest"
    QString FstrSkyNameNewNo;
    QString FstrSkyNameNewPwd;
    int FintfosIndex = 5;
    bool FboolTerminate = false;
    bool FboolLoginSuccess = false;

    void btnLoginClick();
    void suiImageButton2Click();
    void siokClick();
    void siCancelClick();
    void suiImageButton5Click();
    void btnCloseClick();
    void cbbLoginUserChange();
    void Timer1Timer();

    // Whether the store already has business data in the cloud; the wait ends when the form is closed.
    bool CheckCloudHasData();

protected:
    void FormCreate() override;
    void FormShow() override;
    void FormClose() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cloud check of the show step, run from the event loop once the window is shown.
    void askCloudForData();
    void loadCashierList();
    QString storedDigest(const QString& item) const;
    void setStoredDigest(const QString& item, const QString& digest);
    void showMessage(const QString& text);
    void changeFailed(QLineEdit* edit, const QString& text);
    void setLinksVisible(bool visible);
    void refocus();
    void terminateApplication();
};
