/*
 * Builds the login window, checks the cashier's password against a list read when the form is
 * shown, and changes that password through the cloud. FormShow fills the cashier box together with
 * the matching digest lines in FstrlSkyAndPwd, and schedules the cloud check only when there are
 * no local sales. A login compares with that list, or with a password changed during this showing,
 * and closes with mrOk once LogInCashier succeeds. FboolTerminate is the shared stop flag: it ends
 * the cloud wait and makes FormShow close the form. lblRemindPwd carries the messages while the
 * change panel is hidden, lblmessagelogins while it is open.
 */
#include "untLogin.h"

#include "AdminCheck.h"
#include "CashierLogin.h"
#include "Clock.h"
#include "CloudWrappers.h"
#include "Dialogs.h"
#include "GetCodeThread.h"
#include "GlobalVal.h"
#include "untPublicConst.h"
#include "untSalesArchive.h"
#include "untSchemaUpgrade.h"
#include "wnCommon.h"
#include "wnCommonRoutines.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

const QString TraceFile = QStringLiteral("debugLogin.txt");

void trace(const QString& step) { AppendDebugLog(TraceFile, step + Clock::nowText()); }

QLineEdit* passwordEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    edit->setMinimumHeight(40);
    return edit;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(44);
    return b;
}

} // namespace

// Members are initialised in the order the header declares them, so pnlChangePWD must stay
// declared before the fields, label and buttons that take it as their parent. The Qt parents own
// the widgets and the timer, so nothing is deleted by hand.
TfrmLogin::TfrmLogin(QWidget* parent)
    : TForm(parent), lblLoginfrmCation(new QLabel(this)), cbbLoginUser(new QComboBox(this)),
      lblPWD(new QLabel(QStringLiteral("密    码:"), this)), edtLoginPwd(passwordEdit(this, "edtLoginPwd")),
      btnLogin(button(this, "btnLogin", QStringLiteral("登录"))), lblRemindPwd(new QLabel(this)),
      Label4(button(this, "Label4", QStringLiteral("进入云端后台"))), btnClose(button(this, "btnClose", QStringLiteral("退出"))),
      btnMin(button(this, "btnMin", QStringLiteral("最小化"))),
      suiImageButton1(button(this, "suiImageButton1", QStringLiteral("网上商城"))),
      suiImageButton2(button(this, "suiImageButton2", QStringLiteral("修改密码"))),
      suiImageButton3(button(this, "suiImageButton3", QStringLiteral("帮助中心"))),
      suiImageButton4(button(this, "suiImageButton4", QStringLiteral("产品介绍"))),
      suiImageButton5(button(this, "suiImageButton5", QStringLiteral("键盘"))), pnlChangePWD(new QFrame(this)),
      edtOrgPwd(passwordEdit(pnlChangePWD, "edtOrgPwd")), edtNewPwd(passwordEdit(pnlChangePWD, "edtNewPwd")),
      edtNewPwdOk(passwordEdit(pnlChangePWD, "edtNewPwdOk")), lblmessagelogins(new QLabel(pnlChangePWD)),
      siok(button(pnlChangePWD, "siok", QStringLiteral("确定"))),
      siCancel(button(pnlChangePWD, "siCancel", QStringLiteral("取消"))), Timer1(new QTimer(this))
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Velmora餐饮管理-登录"));
    lblLoginfrmCation->setObjectName(QStringLiteral("lblLoginfrmCation"));
    lblLoginfrmCation->setAlignment(Qt::AlignCenter);
    QFont title = lblLoginfrmCation->font();
    title.setBold(true);
    title.setPointSize(title.pointSize() + 4);
    lblLoginfrmCation->setFont(title);
    lblLoginfrmCation->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lblLoginfrmCation->setMinimumHeight(64);
    cbbLoginUser->setObjectName(QStringLiteral("cbbLoginUser"));
    cbbLoginUser->setEditable(true);
    cbbLoginUser->setMinimumHeight(40);
    lblPWD->setObjectName(QStringLiteral("lblPWD"));
    lblRemindPwd->setObjectName(QStringLiteral("lblRemindPwd"));
    lblmessagelogins->setObjectName(QStringLiteral("lblmessagelogins"));
    for (QLabel* line : {lblRemindPwd, lblmessagelogins})
        line->setStyleSheet(QStringLiteral("color: red;"));
    // Set before the height is fixed below, so that sizeHint measures the label with a real text
    // in it.
    lblRemindPwd->setText(InitialPasswordReminder());
    // The message line keeps its one line of space, shown or not and whatever it says: it appears as the
    // password field loses focus, often to a press on "登录", which must not move away under the pointer.
    QSizePolicy messageLine(QSizePolicy::Ignored, QSizePolicy::Fixed);
    messageLine.setRetainSizeWhenHidden(true);
    // The ignored width keeps a long message from widening the whole form.
    lblRemindPwd->setSizePolicy(messageLine);
    lblRemindPwd->setFixedHeight(lblRemindPwd->sizeHint().height());
    lblmessagelogins->setText(InitialPasswordChangeNote());
    Label4->setFlat(true);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(2000);

    pnlChangePWD->setObjectName(QStringLiteral("pnlChangePWD"));
    pnlChangePWD->setFrameShape(QFrame::StyledPanel);
    auto* change = new QGridLayout(pnlChangePWD);
    const std::pair<const char*, QLineEdit*> changeRows[] = {
        {"旧 密 码:", edtOrgPwd}, {"新 密 码:", edtNewPwd}, {"再输一次:", edtNewPwdOk}};
    // After the three password rows, row is 3: the message line takes row 3 across all three
    // columns, and the two buttons share row 4 under the fields.
    int row = 0;
    for (const auto& [caption, edit] : changeRows) {
        change->addWidget(new QLabel(QString::fromUtf8(caption), pnlChangePWD), row, 0);
        change->addWidget(edit, row++, 1, 1, 2);
    }
    change->addWidget(lblmessagelogins, row++, 0, 1, 3);
    change->addWidget(siok, row, 1);
    change->addWidget(siCancel, row, 2);
    pnlChangePWD->hide();

    auto* login = new QGridLayout;
    login->addWidget(new QLabel(QStringLiteral("收款员:"), this), 0, 0);
    login->addWidget(cbbLoginUser, 0, 1);
    login->addWidget(lblPWD, 1, 0);
    login->addWidget(edtLoginPwd, 1, 1);
    login->addWidget(btnLogin, 2, 1);
    auto* tools = new QHBoxLayout;
    for (QPushButton* b : {suiImageButton2, suiImageButton5, btnMin, btnClose})
        tools->addWidget(b);
    auto* links = new QHBoxLayout;
    for (QPushButton* b : {Label4, suiImageButton1, suiImageButton3, suiImageButton4})
        links->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblLoginfrmCation);
    layout->addLayout(login);
    layout->addWidget(lblRemindPwd);
    layout->addWidget(pnlChangePWD);
    layout->addLayout(tools);
    layout->addLayout(links);
    setMinimumWidth(520);

    // eventFilter needs the focus events of these four fields to remember where the cashier was
    // typing; a field left out here would not be found again by refocus.
    for (QLineEdit* edit : {edtOrgPwd, edtNewPwd, edtNewPwdOk, edtLoginPwd})
        edit->installEventFilter(this);
    connect(btnLogin, &QPushButton::clicked, this, &TfrmLogin::btnLoginClick);
    connect(edtLoginPwd, &QLineEdit::returnPressed, this, &TfrmLogin::btnLoginClick);
    connect(suiImageButton2, &QPushButton::clicked, this, &TfrmLogin::suiImageButton2Click);
    connect(siok, &QPushButton::clicked, this, &TfrmLogin::siokClick);
    connect(edtNewPwdOk, &QLineEdit::returnPressed, this, &TfrmLogin::siokClick);
    connect(siCancel, &QPushButton::clicked, this, &TfrmLogin::siCancelClick);
    // Enter walks through the panel: old password, new password, repetition, and from the last
    // field straight into siokClick.
    connect(edtOrgPwd, &QLineEdit::returnPressed, edtNewPwd, [this] { edtNewPwd->setFocus(); });
    connect(edtNewPwd, &QLineEdit::returnPressed, edtNewPwdOk, [this] { edtNewPwdOk->setFocus(); });
    connect(suiImageButton5, &QPushButton::clicked, this, &TfrmLogin::suiImageButton5Click);
    connect(btnClose, &QPushButton::clicked, this, &TfrmLogin::btnCloseClick);
    connect(btnMin, &QPushButton::clicked, this, &QWidget::showMinimized);
    // activated fires only for a choice made by the user, so filling the box in loadCashierList
    // does not run the handler.
    connect(cbbLoginUser, &QComboBox::activated, this, &TfrmLogin::cbbLoginUserChange);
    connect(Timer1, &QTimer::timeout, this, &TfrmLogin::Timer1Timer);
    // The address is read at the moment of the click, not when the form is built.
    connect(Label4, &QPushButton::clicked, this, [] { Dialogs::shellOpen(InstallSettings::backOfficeUrl()); });
    connect(suiImageButton1, &QPushButton::clicked, this, [] { Dialogs::shellOpen(InstallSettings::webShopUrl()); });
    connect(suiImageButton3, &QPushButton::clicked, this, [] { Dialogs::shellOpen(InstallSettings::helpUrl()); });
    connect(suiImageButton4, &QPushButton::clicked, this, [] { Dialogs::shellOpen(InstallSettings::productUrl()); });
}

void TfrmLogin::FormCreate()
{
    trace(QStringLiteral("create01："));
    if (GstrRunMode == u"n" && !GboolDbConnected) {
        Dialogs::warning(QStringLiteral("连接数据库失败即将退出系统，请检查数据库连接！"), GMessageTexts[0]);
        Dialogs::shellOpen(GstrProgramDir + QStringLiteral("datacon.udl"));
    }
}

void TfrmLogin::FormShow()
{
    pnlChangePWD->hide();
    // Both flags are reset before loadCashierList runs, because that call may set FboolTerminate
    // again and the end of this method relies on it.
    FboolLoginSuccess = false;
    FboolTerminate = false;
    lblmessagelogins->clear();
    trace(QStringLiteral("show----------01："));

    lblLoginfrmCation->setText(GMessageTexts[3] + u'(' + GstrVersion + QStringLiteral(")-") + GMessageTexts[6]);
    GstrAppDir = GstrProgramDir;
    // Forgets a password changed during an earlier showing; from here the digests read below
    // decide, until siokClick succeeds again.
    FstrSkyNameNewNo.clear();
    FstrSkyNameNewPwd.clear();
    trace(QStringLiteral("show----------02："));

    loadCashierList();
    GboolFirstRun = ReadFirstRunFlag();
    GstrWorkstationNo.clear();
    if (GstrRunMode != u"n" || GstrMachineNo == GstrWorkstationNo)
        RebuildWaterNumbers();

    trace(QStringLiteral("show----------03："));
    GboolHasSales = HasLocalSales();
    trace(QStringLiteral("show----------04："));
    LoadWorkstation();
    trace(QStringLiteral("show----------05"));
    trace(QStringLiteral("show----------06"));

    lblPWD->show();
    // The shop, help and product links appear only for an installation without an agent code.
    setLinksVisible(GstrAgentCode.isEmpty());
    edtLoginPwd->setFocus();
    Timer1->start();
    // A missing cashier list has set the flag by now. The close is queued so that it runs from the
    // event loop after this handler has returned, and the early return skips the cloud check.
    if (FboolTerminate) {
        QTimer::singleShot(0, this, &TfrmLogin::Close);
        return;
    }
    // The cloud is asked once the window is on screen, so the cashier sees the form and can close it meanwhile.
    if (!GboolHasSales)
        QTimer::singleShot(0, this, &TfrmLogin::askCloudForData);
}

void TfrmLogin::askCloudForData()
{
    // The form may have been closed between queuing this call and running it; then no cloud thread
    // is started.
    if (FboolTerminate || !isVisible())
        return;
    GboolHasSales = CheckCloudHasData();
}

void TfrmLogin::FormClose()
{
    // Stops the pending focus timer and raises the flag first, so a cloud wait still running can
    // end while the closing work goes on.
    Timer1->stop();
    FboolTerminate = true;
    ArchiveUploadedSales(300);
    UpgradeSchema();
}

void TfrmLogin::loadCashierList()
{
    QFile::remove(GstrProgramDir + QStringLiteral("null"));
    cbbLoginUser->clear();
    FstrlSkyAndPwd.clear();
    const auto cashiers = ReadCashierList();
    // A failed read and an empty list are treated alike: without a cashier nobody can log in, so
    // the program ends. Past this point the list has at least one entry, which the first() call
    // below needs.
    if (!cashiers || cashiers.value().isEmpty()) {
        terminateApplication();
        return;
    }
    for (const CashierListEntry& entry : cashiers.value()) {
        cbbLoginUser->addItem(entry.item);
        // Keeps the box text and the digest in one line, for example "7|Li" and "abc" become
        // "7|Li=abc". storedDigest finds it again by exactly the text shown in the box.
        FstrlSkyAndPwd.append(entry.item + u'=' + entry.digest);
    }
    cbbLoginUser->setCurrentIndex(0);
    // The text is loaded even when the label is then hidden, because eventFilter shows the label
    // with whatever it holds as soon as the password field loses focus.
    lblRemindPwd->setText(InitialPasswordReminder());
    // Entry 0 has just been selected, so its digest decides whether the reminder is visible at
    // once.
    lblRemindPwd->setVisible(IsInitialPasswordDigest(cashiers.value().first().digest));
}

// Looks the item up by its full text and gives a null string when no line matches, as for a text
// typed into the editable box.
QString TfrmLogin::storedDigest(const QString& item) const
{
    for (const QString& line : FstrlSkyAndPwd) {
        // Splitting at the last equals sign lets a cashier name contain one: "7|A=B=abc" gives the
        // item "7|A=B" and the digest "abc". The digest itself must therefore hold none.
        const qsizetype equals = line.lastIndexOf(u'=');
        if (line.left(equals) == item)
            return line.mid(equals + 1);
    }
    return QString();
}

// Replaces the digest in place, so a later password change in the same showing checks the old
// password against the new value. An unknown item changes nothing.
void TfrmLogin::setStoredDigest(const QString& item, const QString& digest)
{
    for (QString& line : FstrlSkyAndPwd) {
        const qsizetype equals = line.lastIndexOf(u'=');
        if (line.left(equals) == item)
            line = item + u'=' + digest;
    }
}

// Blocks its caller until RunCloudThread returns. The lambda hands over FboolTerminate, which
// FormClose and terminateApplication set, as the condition for giving up.
bool TfrmLogin::CheckCloudHasData()
{
    GboolThreadDone = false;
    return RunCloudThread(std::make_unique<TcheckDataFromServerThread>(GstrStoreCode), 100,
                          [this] { return FboolTerminate; });
}

// The text is stored in any case but shown only while the change panel is hidden. Code that leaves
// the panel must hide it before calling this, or the message stays invisible.
void TfrmLogin::showMessage(const QString& text)
{
    lblRemindPwd->setText(text);
    lblRemindPwd->setVisible(!pnlChangePWD->isVisible());
}

void TfrmLogin::btnLoginClick()
{
    FboolLoginSuccess = false;
    showMessage(lblRemindPwd->text());
    const QString item = cbbLoginUser->currentText().trimmed();
    if (item.isEmpty()) {
        cbbLoginUser->setFocus();
        showMessage(QStringLiteral("请选择收款员！"));
        return;
    }
    // The change panel trims its fields too, so spaces around a password never count in either
    // place.
    const QString password = edtLoginPwd->text().trimmed();
    if (password.isEmpty()) {
        edtLoginPwd->setFocus();
        showMessage(QStringLiteral("登录密码不能为空！"));
        return;
    }
    const auto cashier = SplitCashierItem(item);
    bool accepted = false;
    // For the cashier whose password was changed in this showing, the typed text is compared with
    // the new password itself; any other cashier goes through the stored digest. If number 7
    // changed it, 7 takes the first branch and 8 the second.
    if (cashier && !FstrSkyNameNewNo.isEmpty() && cashier->no == FstrSkyNameNewNo)
        accepted = password == FstrSkyNameNewPwd;
    else if (cashier)
        accepted = CashierPasswordMatches(password, storedDigest(item));
    // An item that cannot be split leaves accepted false and ends here, so cashier holds a value
    // when it is dereferenced below.
    if (!accepted) {
        showMessage(QStringLiteral("登录密码错误！"));
        edtLoginPwd->clear();
        edtLoginPwd->setFocus();
        return;
    }
    // A failure here leaves the form open with the password still typed, so the cashier can try
    // again; mrOk is set only after success.
    if (const Result opened = LogInCashier(*cashier, password); !opened) {
        Dialogs::error(opened.message(), GMessageTexts[0]);
        return;
    }
    FboolLoginSuccess = true;
    lblRemindPwd->clear();
    setModalResultAndClose(mrOk);
}

// Label4 is not part of this group; the methods that open and close the change panel switch it
// themselves.
void TfrmLogin::setLinksVisible(bool visible)
{
    for (QPushButton* link : {suiImageButton1, suiImageButton3, suiImageButton4})
        link->setVisible(visible);
}

// Opens the change panel with empty fields and hides the password caption and the links while it
// is open. siCancelClick is the way back without a change.
void TfrmLogin::suiImageButton2Click()
{
    for (QLineEdit* edit : {edtOrgPwd, edtNewPwd, edtNewPwdOk})
        edit->clear();
    Label4->hide();
    pnlChangePWD->setFixedWidth(513);
    pnlChangePWD->show();
    lblPWD->hide();
    edtOrgPwd->setFocus();
    lblmessagelogins->show();
    setLinksVisible(false);
}

// Reports a refused change inside the panel, which stays open. A field is focused with its text
// selected for retyping; a null edit means that the cashier box is at fault and gets the focus.
void TfrmLogin::changeFailed(QLineEdit* edit, const QString& text)
{
    lblmessagelogins->setText(text);
    lblmessagelogins->show();
    if (edit) {
        edit->selectAll();
        edit->setFocus();
    } else {
        cbbLoginUser->setFocus();
    }
}

// Runs the checks in the order of the fields and stops at the first that fails. The cloud is asked
// before any local state changes, so a refusal leaves the old password in force here.
void TfrmLogin::siokClick()
{
    const QString item = cbbLoginUser->currentText().trimmed();
    const auto cashier = SplitCashierItem(item);
    if (item.isEmpty() || !cashier)
        return changeFailed(nullptr, QStringLiteral("请选择收款员！"));
    const QString oldPassword = edtOrgPwd->text().trimmed();
    if (oldPassword.isEmpty())
        return changeFailed(edtOrgPwd, QStringLiteral("原密码不能为空！"));
    // Kept in a variable because setStoredDigest overwrites the list entry before
    // RecordCashierPasswordChange needs the old value.
    const QString oldDigest = storedDigest(item);
    if (!CashierPasswordMatches(oldPassword, oldDigest))
        return changeFailed(edtOrgPwd, QStringLiteral("旧密码错误！"));
    const QString newPassword = edtNewPwd->text().trimmed();
    if (newPassword.isEmpty())
        return changeFailed(edtNewPwd, QStringLiteral("新密码不能为空！"));
    if (edtNewPwdOk->text().trimmed().isEmpty())
        return changeFailed(edtNewPwdOk, QStringLiteral("新密码再输一次不能为空！"));
    if (edtNewPwdOk->text().trimmed() != newPassword)
        return changeFailed(edtNewPwdOk, QStringLiteral("新密码两次输入不一致！"));

    const QString newDigest = CashierPasswordDigest(newPassword);
    TTransferInfoService rio;
    QString message;
    if (!ResetCashierPassword(rio, cashier->no, CashierPasswordDigest(oldPassword), newDigest, message))
        return changeFailed(edtNewPwd, QStringLiteral("密码修改失败：") + message);

    // The panel must be hidden before showMessage below, which shows nothing while it is visible.
    pnlChangePWD->hide();
    Label4->show();
    lblPWD->show();
    FstrSkyNameNewNo = cashier->no;
    FstrSkyNameNewPwd = newPassword;
    setStoredDigest(item, newDigest);
    edtLoginPwd->clear();
    edtLoginPwd->setFocus();
    // The cloud has already accepted the new password at this point. If the local record fails,
    // its message replaces the success text, but the new password still works for a login in this
    // showing.
    const Result recorded = RecordCashierPasswordChange(*cashier, oldDigest, newDigest);
    showMessage(recorded ? QStringLiteral("密码修改成功！") : recorded.message());
}

void TfrmLogin::siCancelClick()
{
    pnlChangePWD->hide();
    lblPWD->show();
    edtLoginPwd->clear();
    edtLoginPwd->setFocus();
    setLinksVisible(GstrAgentCode.isEmpty());
    // Passing the label its own text changes nothing in it; the call makes the line visible again
    // now that the panel is hidden.
    showMessage(lblRemindPwd->text());
    Label4->show();
}

void TfrmLogin::refocus()
{
    // With the panel hidden its fields cannot take the focus, so a remembered index of 1 to 3 is
    // replaced by 5, the login password.
    if (!pnlChangePWD->isVisible())
        FintfosIndex = 5;
    switch (FintfosIndex) {
    case 1: edtOrgPwd->setFocus(); break;
    case 2: edtNewPwd->setFocus(); break;
    case 3: edtNewPwdOk->setFocus(); break;
    default: edtLoginPwd->setFocus(); break;
    }
}

void TfrmLogin::suiImageButton5Click()
{
    OpenScreenKeyboard(this);
    // Pressing the button may take the focus from the field. The filter records only the four
    // password fields, so the index still names the one used last.
    refocus();
}

// Raises the flag besides asking Qt to exit, because exit has no effect while no event loop runs;
// the waiting code and FormShow look at the flag.
void TfrmLogin::terminateApplication()
{
    FboolTerminate = true;
    QCoreApplication::exit(0);
}

void TfrmLogin::btnCloseClick()
{
    terminateApplication();
    Close();
}

void TfrmLogin::cbbLoginUserChange()
{
    // What was typed belonged to the cashier selected before.
    edtLoginPwd->clear();
    edtLoginPwd->setFocus();
}

void TfrmLogin::Timer1Timer()
{
    // A QTimer repeats by default; stopping it here gives one focus correction, two seconds after
    // the form is shown.
    Timer1->stop();
    edtLoginPwd->setFocus();
}

// Only observes: the event always goes on to the base class, so the fields behave as usual.
bool TfrmLogin::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == edtOrgPwd)
            FintfosIndex = 1;
        else if (watched == edtNewPwd)
            FintfosIndex = 2;
        else if (watched == edtNewPwdOk)
            FintfosIndex = 3;
        else if (watched == edtLoginPwd)
            FintfosIndex = 5;
    } else if (event->type() == QEvent::FocusOut && watched == edtLoginPwd && !pnlChangePWD->isVisible()) {
        lblRemindPwd->show();
    }
    return TForm::eventFilter(watched, event);
}
