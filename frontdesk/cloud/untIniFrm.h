#pragma once

// The first-run set-up form: registration, cloud login, and the download of the store's configuration.
// Created at every start; the program block shows it only when FboolIsNeedShowModal is set and ends the
// program when FboolInifrmTerminate is set afterwards.

#include "CloudSetup.h"
#include "VclForm.h"

#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include <memory>

class TIniFrm : public TForm
{
    Q_OBJECT

public:
    explicit TIniFrm(QWidget* parent = nullptr);
    ~TIniFrm() override;

    QLabel* lblInifrmCation;
    QPushButton* btnClose;

    QFrame* RzPanelWelcom;
    QPushButton* suiImageButton2; // 注 册
    QLabel* Label5;               // 配置

    QFrame* pnlreg;
    QLineEdit* edtEnterPriseName;
    QLineEdit* edtpassword;
    QLineEdit* edtpasswordok;
    QComboBox* cbbProvince;
    QComboBox* cbbCity;
    QComboBox* cbbArea;
    QLineEdit* edtaddress;
    QLineEdit* edtAgent;
    QLineEdit* edtemail;
    QLineEdit* edtMobile;
    QLineEdit* edtSMSCode;
    QLabel* lblgetCode;
    QPushButton* btnreg;
    QPushButton* suiImageButton1; // 取 消
    QPushButton* suiImageButton9; // 键盘
    QLabel* lblMessage;

    QFrame* pnlregok;
    QPushButton* btnregok;
    QLabel* lblEnterpriseNo;
    QLabel* lblloginnameregok;

    QFrame* pnlSettings;
    QLineEdit* edtEnterpriseNo;
    QComboBox* cbbLoginUsers;
    QLineEdit* edtLoginPwd;
    QLabel* Label11; // 找回账号密码
    QPushButton* btnOk;
    QPushButton* btnqx;
    QPushButton* suiImageButton4; // 键盘
    QProgressBar* sprgrsbrDownload;
    QLabel* lblmessagelogin;
    QLabel* lblServerInfo;

    QFrame* pnlCover;
    QProgressBar* spbCover;

    QTimer* tmrDo;
    QTimer* tmrTime;

    // Public results.
    bool FboolIsNeedShowModal = true;
    bool FboolInifrmTerminate = false;

    bool FboolTerminate = false;
    bool FboolClick = false;
    bool FboolVerOld = false;
    int FintTime = 60;
    int FintfosIndex = 0;
    // How long the registration-success panel waits before it goes on by itself.
    int FintRegOkWaitMs = 5000;
    QString loginName;
    QString password;
    QString enterpriseName, address, email, mobile, verifyCode;
    QString FstrAlldateOrg;
    QString FstrAlldate;

    TTransferInfoService HTTPRIO1;

    // Handlers.
    void suiImageButton2Click();
    void Label5Click();
    void cbbProvinceChange();
    void cbbCityChange();
    void edtpasswordokExit();
    void edtAgentExit();
    void lblgetCodeClick();
    void tmrTimeTimer();
    void btnregClick();
    void suiImageButton1Click();
    void btnregokClick();
    void edtEnterpriseNoChange();
    void edtEnterpriseNoExit();
    void btnOkClick();
    void btnqxClick();
    void Label11Click();
    void KeyboardClick();
    void tmrDoTimer();
    void btnCloseClick();

    IniPanel visiblePanel() const;

protected:
    void FormCreate() override;
    void FormShow() override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildWelcome();
    void buildRegistration();
    void buildRegistrationOk();
    void buildLogin();
    void buildCover();
    void showPanel(IniPanel panel);
    void focusField(RegistrationField field);
    QWidget* fieldWidget(RegistrationField field) const;
    void setBars(int value);
    void advanceBars(int by);
    RegistrationInput registrationInput() const;
    // Shows what a login step gave; returns true when the form closed.
    bool showOutcome(const SetupOutcome& outcome, bool automatic);
    void closeAndContinue();

    std::unique_ptr<TCloudSetup> m_setup;
    AddressBook m_addresses;
    bool m_automaticLogin = false;
};

extern TIniFrm* IniFrm;
