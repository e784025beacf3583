/*
 * Runs the set-up window in which a shop registers with the cloud, logs in with a cloud account
 * and gets its configuration downloaded, one panel at a time. FormCreate loads the stored identity
 * and decides whether the window is needed; FormShow then opens the welcome page or starts tmrDo,
 * whose handler tries the automatic login. Buttons and timer hand the long work to m_setup, which
 * reports back through hooks; its SetupOutcome either closes the window with mrOk or leaves it on
 * a panel with a message. FboolInifrmTerminate means the user is leaving and is polled by the
 * running work, so it must be cleared before each new attempt.
 */
#include "untIniFrm.h"

#include "CloudWrappers.h"
#include "ConfigDownload.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "TextCodec.h"
#include "untDataBase.h"
#include "untPublicConst.h"
#include "wnCommonRoutines.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QKeyEvent>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QThread>
#include <QUrl>

TIniFrm* IniFrm = nullptr;

namespace {

const QString ProductTitle = QStringLiteral("VelmoraPellago·云餐饮管理系统");
const QString GetCodeText = QStringLiteral("获取短信验证码");

// Room for the registration's nine rows of touch-sized fields below the title.
constexpr int FormWidth = 640;
constexpr int FormHeight = 600;
constexpr int TitleHeight = 48;
// Every field, button and link is at least this high, so a finger hits it.
constexpr int TouchHeight = 40;

QLabel* label(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Hands the same pointer back, so a widget is created, named and stored in one expression. The
// name matters at run time: eventFilter finds the focused field by it.
template <typename T>
T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

// A QLabel has no clicked signal, so a link works only after its creator installs the form as
// event filter and eventFilter has a branch for it.
QLabel* linkLabel(const QString& text, QWidget* parent, const char* name)
{
    auto* l = named(new QLabel(text, parent), name);
    l->setCursor(Qt::PointingHandCursor);
    l->setMinimumHeight(TouchHeight);
    l->setStyleSheet(QStringLiteral("QLabel { color: #1a5fb4; text-decoration: underline; }"
                                    "QLabel:disabled { color: gray; }"));
    return l;
}

// The parent owns the validator, so it goes when its field goes. While the text does not match the
// whole pattern, the QLineEdit emits no returnPressed either.
QValidator* pattern(const QString& expression, QObject* parent)
{
    return new QRegularExpressionValidator(QRegularExpression(expression), parent);
}

// js.txt as installed: UTF-8, or GBK as older installations carry it.
QString readScript(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QByteArray bytes = file.readAll();
    // The decoder remembers whether it met an invalid sequence, so hasError() means something only
    // after the bytes have been decoded into text. One bad sequence sends the whole file through
    // GBK instead. A file that cannot be opened gives an empty text.
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(bytes);
    return utf8.hasError() ? TextCodec::fromGbk(bytes) : text;
}

} // namespace

// The order counts: panels and their widgets first, then the timers, then the hooks that reach
// into those widgets, and last the pass over all children that sets their height.
TIniFrm::TIniFrm(QWidget* parent) : TForm(parent)
{
    setObjectName(QStringLiteral("IniFrm"));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(FormWidth, FormHeight);

    lblInifrmCation = named(new QLabel(this), "lblInifrmCation");
    lblInifrmCation->setGeometry(16, 6, FormWidth - 80, TitleHeight - 12);
    btnClose = named(new QPushButton(QStringLiteral("×"), this), "btnClose");
    btnClose->setToolTip(QStringLiteral("关闭"));
    btnClose->setGeometry(FormWidth - 50, 4, 44, TouchHeight);
    connect(btnClose, &QPushButton::clicked, this, &TIniFrm::btnCloseClick);

    buildWelcome();
    buildRegistration();
    buildRegistrationOk();
    buildLogin();
    buildCover();

    // Started by FormShow and fires once, 200 ms later, so the window and its cover panel can
    // appear before the automatic login begins.
    tmrDo = named(new QTimer(this), "tmrDo");
    tmrDo->setInterval(200);
    tmrDo->setSingleShot(true);
    connect(tmrDo, &QTimer::timeout, this, &TIniFrm::tmrDoTimer);
    tmrTime = named(new QTimer(this), "tmrTime");
    tmrTime->setInterval(1000);
    connect(tmrTime, &QTimer::timeout, this, &TIniFrm::tmrTimeTimer);

    // The only way m_setup touches this form. The lambdas keep a bare this, so m_setup must not
    // outlive the form, which holds as the form owns it.
    SetupHooks hooks;
    hooks.advance = [this](int by) { advanceBars(by); };
    hooks.resetBars = [this] { setBars(0); };
    hooks.showBars = [this] {
        sprgrsbrDownload->show();
        spbCover->show();
    };
    hooks.finishBars = [this] { setBars(100); };
    hooks.serverInfo = [this](const QString& text) { lblServerInfo->setText(text); };
    // Called when the set-up starts its work: the cover takes the place of the input panels, so no
    // field can be edited meanwhile.
    hooks.working = [this] { showPanel(IniPanel::Cover); };
    // Polled by the set-up to learn that the user has left. A flag still true from an earlier
    // closing would cancel the next run at once, hence its resets in FormShow and btnOkClick.
    hooks.cancelled = [this] { return FboolInifrmTerminate; };
    m_setup = std::make_unique<TCloudSetup>(HTTPRIO1, std::move(hooks));

    // Must come after the build methods, as findChildren sees only widgets that exist. The larger
    // value wins: a button built with 44 keeps 44, a field with 0 gets 40.
    for (QWidget* w : findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QPushButton*>(w))
            w->setMinimumHeight(std::max(TouchHeight, w->minimumHeight()));
}

// Defined here, where TCloudSetup is a complete type, which the unique_ptr needs to destroy it.
TIniFrm::~TIniFrm() = default;

void TIniFrm::buildWelcome()
{
    RzPanelWelcom = named(new QFrame(this), "RzPanelWelcom");
    // The five panels share this one rectangle below the title, so showPanel switches between them
    // by visibility alone.
    RzPanelWelcom->setGeometry(0, TitleHeight, FormWidth, FormHeight - TitleHeight);
    auto* grid = new QGridLayout(RzPanelWelcom);
    grid->addWidget(new QLabel(QStringLiteral("欢迎您使用"), RzPanelWelcom), 0, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(new QLabel(ProductTitle, RzPanelWelcom), 1, 0, 1, 2, Qt::AlignCenter);
    grid->addWidget(label(QStringLiteral("首次使用请"), RzPanelWelcom), 2, 0);
    suiImageButton2 = named(new QPushButton(QStringLiteral("注 册"), RzPanelWelcom), "suiImageButton2");
    suiImageButton2->setMinimumSize(120, 44);
    grid->addWidget(suiImageButton2, 2, 1, Qt::AlignLeft);
    grid->addWidget(label(QStringLiteral("已有账号请"), RzPanelWelcom), 3, 0);
    Label5 = linkLabel(QStringLiteral("配置"), RzPanelWelcom, "Label5");
    Label5->installEventFilter(this);
    grid->addWidget(Label5, 3, 1, Qt::AlignLeft);
    connect(suiImageButton2, &QPushButton::clicked, this, &TIniFrm::suiImageButton2Click);
}

void TIniFrm::buildRegistration()
{
    pnlreg = named(new QFrame(this), "pnlreg");
    pnlreg->setGeometry(0, TitleHeight, FormWidth, FormHeight - TitleHeight);
    auto* grid = new QGridLayout(pnlreg);
    auto edit = [this](const char* name) { return named(new QLineEdit(pnlreg), name); };
    edtEnterPriseName = edit("edtEnterPriseName");
    edtpassword = edit("edtpassword");
    edtpasswordok = edit("edtpasswordok");
    edtpassword->setEchoMode(QLineEdit::Password);
    edtpasswordok->setEchoMode(QLineEdit::Password);
    cbbProvince = named(new QComboBox(pnlreg), "cbbProvince");
    cbbCity = named(new QComboBox(pnlreg), "cbbCity");
    cbbArea = named(new QComboBox(pnlreg), "cbbArea");
    edtaddress = edit("edtaddress");
    edtAgent = edit("edtAgent");
    edtAgent->setMaxLength(5);
    edtemail = edit("edtemail");
    edtMobile = edit("edtMobile");
    edtMobile->setMaxLength(11);
    edtSMSCode = edit("edtSMSCode");
    lblgetCode = linkLabel(GetCodeText, pnlreg, "lblgetCode");
    lblgetCode->installEventFilter(this);
    btnreg = named(new QPushButton(QStringLiteral("提 交"), pnlreg), "btnreg");
    suiImageButton1 = named(new QPushButton(QStringLiteral("取 消"), pnlreg), "suiImageButton1");
    suiImageButton9 = named(new QPushButton(QStringLiteral("⌨"), pnlreg), "suiImageButton9");
    suiImageButton9->setToolTip(QStringLiteral("键盘"));
    // The key must not take the focus: the field being edited would otherwise get a focus-out, run
    // its exit check and lose its place.
    suiImageButton9->setFocusPolicy(Qt::NoFocus);
    lblMessage = named(new QLabel(pnlreg), "lblMessage");
    lblMessage->setStyleSheet(QStringLiteral("color: red;"));

    for (QLineEdit* e : {edtEnterPriseName, edtpassword, edtpasswordok, edtaddress, edtemail})
        e->setValidator(pattern(RefusedTextPattern(), e));
    for (QLineEdit* e : {edtMobile, edtAgent})
        e->setValidator(pattern(NumberFieldPattern(), e));

    auto* area = new QHBoxLayout;
    area->addWidget(cbbProvince);
    area->addWidget(cbbCity);
    area->addWidget(cbbArea);
    // Makes a new mark for each row, as a widget can sit in only one cell of a layout.
    const auto required = [this] {
        auto* mark = new QLabel(QStringLiteral("*"), pnlreg);
        mark->setStyleSheet(QStringLiteral("color: red;"));
        return mark;
    };
    int row = 0;
    // Adds one row and moves row on, which is captured by reference. When a layout is given it
    // fills the cell and field is ignored, so those calls pass nullptr. The nine calls take rows 0
    // to 8, which puts lblMessage in row 9 and the buttons in row 10.
    auto addRow = [&](const QString& caption, QWidget* field, bool isRequired, QLayout* layout = nullptr) {
        grid->addWidget(label(caption, pnlreg), row, 0);
        if (layout)
            grid->addLayout(layout, row, 1);
        else
            grid->addWidget(field, row, 1);
        if (isRequired)
            grid->addWidget(required(), row, 2);
        ++row;
    };
    addRow(QStringLiteral("门店名称："), edtEnterPriseName, true);
    addRow(QStringLiteral("  密码："), edtpassword, true);
    addRow(QStringLiteral("确认密码："), edtpasswordok, true);
    addRow(QStringLiteral("所在地区："), nullptr, true, area);
    addRow(QStringLiteral("详细地址："), edtaddress, true);
    addRow(QStringLiteral("代理人编号："), edtAgent, false);
    addRow(QStringLiteral("邮箱："), edtemail, false);
    addRow(QStringLiteral("手机："), edtMobile, true);
    auto* code = new QHBoxLayout;
    code->addWidget(edtSMSCode);
    code->addWidget(lblgetCode);
    addRow(QStringLiteral("短信验证码："), nullptr, false, code);
    grid->addWidget(lblMessage, row++, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnreg);
    buttons->addWidget(suiImageButton1);
    buttons->addWidget(suiImageButton9);
    grid->addLayout(buttons, row, 0, 1, 3);

    // Enter moves on through the fields in their order.
    const QList<QWidget*> order = {edtEnterPriseName, edtpassword, edtpasswordok, cbbProvince, cbbCity, cbbArea,
                                   edtaddress,        edtAgent,    edtemail,      edtMobile,   edtSMSCode};
    // Connects only the line edits, since a combo box has no returnPressed; Enter in the three
    // region boxes is handled in eventFilter. Both places must follow the same order when a field
    // is added.
    for (int i = 0; i + 1 < order.size(); ++i) {
        QWidget* next = order[i + 1];
        if (auto* e = qobject_cast<QLineEdit*>(order[i]))
            connect(e, &QLineEdit::returnPressed, next, [next] { next->setFocus(); });
    }
    // Runs after the loop's connection for the same signal, as slots are called in the order they
    // were connected. The focus is therefore already on edtSMSCode, and lblgetCodeClick may send
    // it back to the number.
    connect(edtMobile, &QLineEdit::returnPressed, this, [this] {
        if (lblgetCode->isEnabled())
            lblgetCodeClick();
    });
    connect(edtSMSCode, &QLineEdit::returnPressed, this, [this] {
        if (btnreg->isEnabled())
            btnregClick();
    });
    // Lets eventFilter note which field has the focus, run the exit checks and handle Enter in the
    // combo boxes.
    for (QWidget* w : order)
        w->installEventFilter(this);

    // currentIndexChanged also fires when code clears or fills the box, which is why the methods
    // that refill these lists block the signals first.
    connect(cbbProvince, &QComboBox::currentIndexChanged, this, &TIniFrm::cbbProvinceChange);
    connect(cbbCity, &QComboBox::currentIndexChanged, this, &TIniFrm::cbbCityChange);
    connect(btnreg, &QPushButton::clicked, this, &TIniFrm::btnregClick);
    connect(suiImageButton1, &QPushButton::clicked, this, &TIniFrm::suiImageButton1Click);
    connect(suiImageButton9, &QPushButton::clicked, this, &TIniFrm::KeyboardClick);
}

void TIniFrm::buildRegistrationOk()
{
    pnlregok = named(new QFrame(this), "pnlregok");
    pnlregok->setGeometry(0, TitleHeight, FormWidth, FormHeight - TitleHeight);
    auto* grid = new QGridLayout(pnlregok);
    grid->addWidget(new QLabel(QStringLiteral("恭喜您注册成功"), pnlregok), 0, 0, Qt::AlignCenter);
    btnregok = named(new QPushButton(QStringLiteral("立即进入前台收银"), pnlregok), "btnregok");
    btnregok->setMinimumSize(200, 48);
    grid->addWidget(btnregok, 1, 0, Qt::AlignCenter);
    lblEnterpriseNo = named(new QLabel(pnlregok), "lblEnterpriseNo");
    lblloginnameregok = named(new QLabel(pnlregok), "lblloginnameregok");
    // Never shown: the two labels only hold the values of the new registration, and btnregokClick
    // falls back on lblloginnameregok when loginName is blank.
    lblEnterpriseNo->hide();
    lblloginnameregok->hide();
    connect(btnregok, &QPushButton::clicked, this, &TIniFrm::btnregokClick);
}

void TIniFrm::buildLogin()
{
    pnlSettings = named(new QFrame(this), "pnlSettings");
    pnlSettings->setGeometry(0, TitleHeight, FormWidth, FormHeight - TitleHeight);
    auto* grid = new QGridLayout(pnlSettings);
    edtEnterpriseNo = named(new QLineEdit(pnlSettings), "edtEnterpriseNo");
    edtEnterpriseNo->setToolTip(QStringLiteral("输入手机号码回车"));
    edtEnterpriseNo->setValidator(pattern(LoginMobilePattern(), edtEnterpriseNo));
    cbbLoginUsers = named(new QComboBox(pnlSettings), "cbbLoginUsers");
    cbbLoginUsers->setEditable(false);
    edtLoginPwd = named(new QLineEdit(pnlSettings), "edtLoginPwd");
    edtLoginPwd->setEchoMode(QLineEdit::Password);
    Label11 = linkLabel(QStringLiteral("找回账号密码"), pnlSettings, "Label11");
    Label11->installEventFilter(this);
    btnOk = named(new QPushButton(QStringLiteral("登 录"), pnlSettings), "btnOk");
    btnqx = named(new QPushButton(QStringLiteral("返 回"), pnlSettings), "btnqx");
    suiImageButton4 = named(new QPushButton(QStringLiteral("⌨"), pnlSettings), "suiImageButton4");
    suiImageButton4->setToolTip(QStringLiteral("键盘"));
    suiImageButton4->setFocusPolicy(Qt::NoFocus);
    sprgrsbrDownload = named(new QProgressBar(pnlSettings), "sprgrsbrDownload");
    sprgrsbrDownload->setRange(0, 100);
    // Stays hidden until the set-up calls the showBars hook.
    sprgrsbrDownload->hide();
    lblmessagelogin = named(new QLabel(pnlSettings), "lblmessagelogin");
    lblServerInfo = named(new QLabel(pnlSettings), "lblServerInfo");

    grid->addWidget(label(QStringLiteral("手机号："), pnlSettings), 0, 0);
    grid->addWidget(edtEnterpriseNo, 0, 1);
    grid->addWidget(label(QStringLiteral("用户名："), pnlSettings), 1, 0);
    grid->addWidget(cbbLoginUsers, 1, 1);
    grid->addWidget(label(QStringLiteral("密  码："), pnlSettings), 2, 0);
    grid->addWidget(edtLoginPwd, 2, 1);
    grid->addWidget(Label11, 2, 2);
    grid->addWidget(lblmessagelogin, 3, 0, 1, 3);
    grid->addWidget(sprgrsbrDownload, 4, 0, 1, 3);
    grid->addWidget(lblServerInfo, 5, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnOk);
    buttons->addWidget(btnqx);
    buttons->addWidget(suiImageButton4);
    grid->addLayout(buttons, 6, 0, 1, 3);

    for (QWidget* w : std::initializer_list<QWidget*>{edtEnterpriseNo, cbbLoginUsers, edtLoginPwd})
        w->installEventFilter(this);
    // textChanged fires for setText as well as for typing. Code that sets the number must
    // therefore fill cbbLoginUsers afterwards, or the account it added is wiped again.
    connect(edtEnterpriseNo, &QLineEdit::textChanged, this, &TIniFrm::edtEnterpriseNoChange);
    // textEdited comes only from the user's own edits, so a number filled in by code moves no
    // focus. With 10 characters nothing happens; the 11th sends the focus to the password, and the
    // focus-out of the number then runs edtEnterpriseNoExit, which queries the accounts.
    connect(edtEnterpriseNo, &QLineEdit::textEdited, this, [this](const QString& text) {
        lblServerInfo->clear();
        // After the change is complete (textChanged comes after textEdited and empties the accounts), so that
        // leaving the number loads them.
        if (text.trimmed().size() > 10)
            QTimer::singleShot(0, edtLoginPwd, [this] { edtLoginPwd->setFocus(); });
    });
    // activated is emitted only when the user picks an entry, so filling the list from code does
    // not pull the focus away.
    connect(cbbLoginUsers, &QComboBox::activated, this, [this] { edtLoginPwd->setFocus(); });
    connect(edtLoginPwd, &QLineEdit::returnPressed, this, &TIniFrm::btnOkClick);
    connect(btnOk, &QPushButton::clicked, this, &TIniFrm::btnOkClick);
    connect(btnqx, &QPushButton::clicked, this, &TIniFrm::btnqxClick);
    connect(suiImageButton4, &QPushButton::clicked, this, &TIniFrm::KeyboardClick);
}

void TIniFrm::buildCover()
{
    pnlCover = named(new QFrame(this), "pnlCover");
    pnlCover->setGeometry(0, TitleHeight, FormWidth, FormHeight - TitleHeight);
    auto* grid = new QGridLayout(pnlCover);
    spbCover = named(new QProgressBar(pnlCover), "spbCover");
    spbCover->setRange(0, 100);
    grid->addWidget(spbCover, 0, 0);
}

// Prepares everything the later steps rely on: run mode, stored identity, cloud time-out, region
// data and FboolIsNeedShowModal. The loginName and password set here are what tmrDoTimer logs in
// with.
void TIniFrm::FormCreate()
{
    // Seconds until a new SMS code may be asked for, counted down by tmrTimeTimer.
    FintTime = 60;
    GstrAgent.clear();
    FboolClick = false;
    GboolFreeOrderMethod = false;
    m_setup->FboolhaveDb = false;

    // The stored identity first: the initialisation question depends on the store code.
    IniFile& ini = SnIni();
    GstrRunMode = ini.readString(QStringLiteral("Network"), QStringLiteral("SingleVersion")).trimmed();
    // An entry that is present but blank counts as "s" too, and is written back so that the file
    // holds a definite mode.
    if (GstrRunMode.isEmpty()) {
        GstrRunMode = QStringLiteral("s");
        ini.writeString(QStringLiteral("Network"), QStringLiteral("SingleVersion"), GstrRunMode);
    }
    const StoredCloudIdentity identity = ReadStoredCloudIdentity(ini);
    // Only run mode "s" touches the database file here; with any other mode neither the compaction
    // nor the clearing of tables can happen.
    if (GstrRunMode == u"s") {
        const bool debugFolder = QDir(GstrDebugDir).exists();
        if (!debugFolder && EnsureDataModule())
            (void)CompactDatabaseFile(); // a failed compaction changes nothing
        // The order of the three conditions keeps the clearing behind the user's consent: the
        // question is asked only when it is due, and the data module is needed only after a yes.
        if (MustAskDatabaseInitialisation(GstrRunMode, debugFolder, identity.storeCode)
            && Dialogs::confirm(DatabaseInitialisationQuestion(), QStringLiteral("系统参数")) && EnsureDataModule())
            ClearAllTables(true);
    }

    FboolIsNeedShowModal = true;
    ApplyStoredCloudIdentity(identity);
    loginName = identity.loginName;
    password = identity.loginPwd;
    HTTPRIO1.setTimeoutMs(InstallSettings::cloudTimeoutMs());

    // The number goes in before the account, because its textChanged handler empties
    // cbbLoginUsers.
    edtEnterpriseNo->setText(GstrEnterpriseNo);
    cbbLoginUsers->clear();
    if (!loginName.isEmpty())
        cbbLoginUsers->addItem(loginName);
    edtLoginPwd->clear();

    const QString script = GstrProgramDir + QStringLiteral("report/js.txt");
    // Without the script the region data stays unset, and suiImageButton2Click then leaves the
    // three region boxes as they are.
    if (QFile::exists(script)) {
        FstrAlldateOrg = readScript(script);
        FstrAlldate = ExtractAddressData(FstrAlldateOrg);
        m_addresses = AddressBook(FstrAlldateOrg);
    }
    showPanel(IniPanel::Login);

    // The connection test is passed as a function rather than as a result, so the network call
    // happens only if DecideShowModal asks for it. Its message is dropped; the text to show comes
    // from the decision.
    const ShowDecision decision = DecideShowModal(identity, [this] {
        QString message;
        return CheckCloudConnection(HTTPRIO1, message);
    });
    FboolIsNeedShowModal = decision.show;
    lblServerInfo->setText(decision.serverInfo);
}

// Chooses how the window opens. On a first run it stays on the welcome page and waits for the
// user, and tmrDo is not started; otherwise the cover appears and tmrDo starts the automatic
// login.
void TIniFrm::FormShow()
{
    lblInifrmCation->setText(ProductTitle + u'(' + GstrVersion + QStringLiteral(")-") + QStringLiteral("参数配置"));
    // Both flags may still be set from an earlier showing and would cancel the login or the agent
    // check at once.
    FboolInifrmTerminate = false;
    FboolTerminate = false;
    lblMessage->clear();
    lblmessagelogin->clear();
    const StoredCloudIdentity identity = ReadStoredCloudIdentity(SnIni());
    // Remembered for tmrDoTimer, which migrates credentials in the old format instead of logging
    // in with them.
    FboolVerOld = identity.isOldFormat();
    if (identity.first == u"1") {
        showPanel(IniPanel::Welcome);
        SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("clwldd"), QStringLiteral("1"));
        return;
    }
    showPanel(IniPanel::Cover);
    tmrDo->start();
}

void TIniFrm::closeEvent(QCloseEvent* event)
{
    // The window's own close command ends the program, as the close button does.
    if (event->spontaneous())
        FboolInifrmTerminate = true;
    TForm::closeEvent(event);
}

void TIniFrm::reject()
{
    // Escape belongs to the edits here; only the close button leaves the set-up.
}

// Returns true only for the Enter keys it handles itself; every other event goes on to its widget,
// so normal editing and painting are untouched.
bool TIniFrm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* link = qobject_cast<QLabel*>(watched);
        // A disabled link ignores the click. lblgetCode relies on this while a code is being
        // requested and during the countdown after it.
        if (link && link->isEnabled()) {
            if (link == Label5)
                Label5Click();
            else if (link == lblgetCode)
                lblgetCodeClick();
            else if (link == Label11)
                Label11Click();
        }
        return false;
    }
    if (event->type() == QEvent::FocusIn) {
        // Maps object names to field numbers, so the names must match those given in the build
        // methods; a changed name would simply stop being recorded. A watched widget that is not
        // listed leaves FintfosIndex at the last field, which KeyboardClick returns to.
        static const QList<std::pair<const char*, RegistrationField>> fields = {
            {"edtEnterpriseNo", FieldLoginMobile}, {"cbbLoginUsers", FieldLoginUser}, {"edtLoginPwd", FieldLoginPwd},
            {"edtEnterPriseName", FieldStoreName}, {"edtpassword", FieldPassword},   {"edtpasswordok", FieldPasswordOk},
            {"cbbProvince", FieldProvince},        {"cbbCity", FieldCity},           {"cbbArea", FieldArea},
            {"edtaddress", FieldAddress},          {"edtemail", FieldEmail},         {"edtMobile", FieldMobile},
            {"edtSMSCode", FieldSmsCode},          {"edtAgent", FieldAgent}};
        for (const auto& [name, field] : fields)
            if (watched->objectName() == QString::fromLatin1(name))
                FintfosIndex = field;
        return false;
    }
    if (event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Switching to another window or opening a popup, such as a combo box list or a context
        // menu, does not count as leaving the field. Without this test each switch would start the
        // checks below, two of which call a service.
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
            return false;
        if (watched == edtpasswordok)
            edtpasswordokExit();
        else if (watched == edtAgent)
            edtAgentExit();
        else if (watched == edtEnterpriseNo)
            edtEnterpriseNoExit();
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        const int keyCode = static_cast<QKeyEvent*>(event)->key();
        const bool enter = keyCode == Qt::Key_Return || keyCode == Qt::Key_Enter;
        if (enter && watched == cbbProvince)
            cbbCity->setFocus();
        else if (enter && watched == cbbCity)
            cbbArea->setFocus();
        else if (enter && watched == cbbArea)
            edtaddress->setFocus();
        else if (enter && watched == cbbLoginUsers)
            edtLoginPwd->setFocus();
        else
            return false;
        // Enter is used up here, so neither the combo box nor its parents act on it as well.
        return true;
    }
    return false;
}

// Asks isHidden() rather than isVisible(), because a child of a window not yet on screen is never
// visible even when its panel has been chosen.
IniPanel TIniFrm::visiblePanel() const
{
    const std::pair<QFrame*, IniPanel> panels[] = {{RzPanelWelcom, IniPanel::Welcome},
                                                   {pnlreg, IniPanel::Registration},
                                                   {pnlregok, IniPanel::RegistrationOk},
                                                   {pnlSettings, IniPanel::Login},
                                                   {pnlCover, IniPanel::Cover}};
    for (const auto& [frame, panel] : panels)
        if (!frame->isHidden())
            return panel;
    return IniPanel::None;
}

// Every change of panel goes through here, which keeps at most one of them shown; IniPanel::None
// hides all five.
void TIniFrm::showPanel(IniPanel panel)
{
    RzPanelWelcom->setVisible(panel == IniPanel::Welcome);
    pnlreg->setVisible(panel == IniPanel::Registration);
    pnlregok->setVisible(panel == IniPanel::RegistrationOk);
    pnlSettings->setVisible(panel == IniPanel::Login);
    pnlCover->setVisible(panel == IniPanel::Cover);
}

QWidget* TIniFrm::fieldWidget(RegistrationField field) const
{
    switch (field) {
    case FieldLoginMobile: return edtEnterpriseNo;
    case FieldLoginUser: return cbbLoginUsers;
    case FieldLoginPwd: return edtLoginPwd;
    case FieldStoreName: return edtEnterPriseName;
    case FieldPassword: return edtpassword;
    case FieldPasswordOk: return edtpasswordok;
    case FieldProvince: return cbbProvince;
    case FieldCity: return cbbCity;
    case FieldArea: return cbbArea;
    case FieldAddress: return edtaddress;
    case FieldEmail: return edtemail;
    case FieldMobile: return edtMobile;
    case FieldSmsCode: return edtSMSCode;
    case FieldAgent: return edtAgent;
    // Values that stand for no field give nullptr, and focusField then does nothing. KeyboardClick
    // depends on this when no field has had the focus yet.
    default: return nullptr;
    }
}

void TIniFrm::focusField(RegistrationField field)
{
    QWidget* widget = fieldWidget(field);
    if (!widget)
        return;
    widget->setFocus();
    // With the old text selected, the next key replaces it.
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->selectAll();
}

void TIniFrm::setBars(int value)
{
    sprgrsbrDownload->setValue(value);
    spbCover->setValue(value);
}

// Adds to the bars and stops at 100: from 95, a step of 10 gives 100. The cover's bar moves only
// while its panel is chosen, whereas setBars always sets both.
void TIniFrm::advanceBars(int by)
{
    sprgrsbrDownload->setValue(std::min(100, sprgrsbrDownload->value() + by));
    if (!pnlCover->isHidden())
        spbCover->setValue(std::min(100, spbCover->value() + by));
}

// The values fill the members of RegistrationInput by position. All eleven are plain strings, so
// the compiler would not notice two of them swapped; keep this list in the order of the struct.
RegistrationInput TIniFrm::registrationInput() const
{
    return {edtEnterPriseName->text(), edtpassword->text(), edtpasswordok->text(), cbbProvince->currentText(),
            cbbCity->currentText(),    cbbArea->currentText(),  edtaddress->text(),  edtAgent->text(),
            edtemail->text(),          edtMobile->text(),       edtSMSCode->text()};
}

// The regular way out: mrOk together with a cleared FboolInifrmTerminate tells the opener to carry
// on, while the ways that abandon the set-up leave the flag true.
void TIniFrm::closeAndContinue()
{
    FboolInifrmTerminate = false;
    setModalResultAndClose(mrOk);
}

void TIniFrm::suiImageButton2Click()
{
    showPanel(IniPanel::Registration);
    // suiImageButton1Click sets this flag to stop a running agent check; left set, it would cancel
    // the first check of the new attempt.
    FboolTerminate = false;
    if (!FstrAlldateOrg.isEmpty()) {
        {
            // Clearing and filling would fire cbbProvinceChange and cbbCityChange on half-filled
            // lists. The blockers end with the inner block, after which changes made by the user
            // arrive as usual.
            const QSignalBlocker blockProvince(cbbProvince);
            const QSignalBlocker blockCity(cbbCity);
            cbbProvince->clear();
            cbbCity->clear();
            cbbArea->clear();
            cbbProvince->addItems(m_addresses.provinces());
            cbbCity->addItem(AddressBook::NoCity);
            cbbArea->addItem(AddressBook::NoArea);
            cbbProvince->setCurrentIndex(0);
            cbbCity->setCurrentIndex(0);
        }
        cbbArea->setCurrentIndex(0);
    }
    edtAgent->setEnabled(true);
    lblgetCode->setEnabled(true);
    edtEnterPriseName->setFocus();
}

void TIniFrm::Label5Click()
{
    FboolTerminate = false;
    showPanel(IniPanel::Login);
    pnlSettings->setEnabled(true);
    btnOk->setEnabled(true);
    lblMessage->clear();
    lblmessagelogin->clear();
    lblServerInfo->clear();
    lblmessagelogin->setStyleSheet(QStringLiteral("color: red;"));
    edtEnterpriseNo->setFocus();
}

// Refills the lists below the province. The city's signals are blocked meanwhile, so the areas are
// not rebuilt for each step of the refill.
void TIniFrm::cbbProvinceChange()
{
    const QString province = cbbProvince->currentText();
    {
        const QSignalBlocker blockCity(cbbCity);
        cbbCity->clear();
        cbbArea->clear();
        if (province == AddressBook::NoProvince) {
            cbbCity->addItem(AddressBook::NoCity);
            cbbArea->addItem(AddressBook::NoArea);
        } else {
            cbbCity->addItems(m_addresses.cities(province));
        }
        cbbCity->setCurrentIndex(0);
        cbbArea->setCurrentIndex(0);
    }
    // The blocked setCurrentIndex announced nothing, so the areas of the first city are loaded by
    // a direct call. For the "no city" entry the placeholder area is already in place.
    if (cbbCity->currentText() != AddressBook::NoCity)
        cbbCityChange();
}

void TIniFrm::cbbCityChange()
{
    cbbArea->clear();
    cbbArea->addItems(m_addresses.areas(cbbProvince->currentText(), cbbCity->currentText()));
    cbbArea->setCurrentIndex(0);
}

// Only reports a mismatch and does not hold the user in the field. Spaces at either end are
// ignored, so "abc " matches "abc"; an empty confirmation is passed over without a message.
void TIniFrm::edtpasswordokExit()
{
    if (edtpasswordok->text().isEmpty())
        return;
    if (edtpasswordok->text().trimmed() != edtpassword->text().trimmed()) {
        lblMessage->setText(QStringLiteral("确认密码与密码不一致！"));
        edtpasswordok->selectAll();
        return;
    }
    lblMessage->clear();
}

// The agent number is optional, so a blank one only clears the message. Any other is checked
// online, and a refused one has to be corrected or deleted.
void TIniFrm::edtAgentExit()
{
    if (edtAgent->text().trimmed().isEmpty()) {
        lblMessage->clear();
        return;
    }
    // Locked so that the number cannot change while it is being checked.
    edtAgent->setEnabled(false);
    // The check polls this condition, so it ends early both when the registration is cancelled and
    // when the window is closed.
    const CloudAnswer checked =
        CheckAgentCode(edtAgent->text(), [this] { return FboolTerminate || FboolInifrmTerminate; });
    if (checked.ok) {
        edtAgent->setEnabled(true);
        lblMessage->clear();
        edtemail->setFocus();
        return;
    }
    lblMessage->setText(checked.message + QStringLiteral("请删除代理人编号！"));
    // If the user left the registration during the check, the hidden field gets no focus and stays
    // locked here; suiImageButton1Click and suiImageButton2Click both unlock it.
    if (!pnlreg->isHidden()) {
        edtAgent->setEnabled(true);
        edtAgent->selectAll();
        edtAgent->setFocus();
    }
}

void TIniFrm::lblgetCodeClick()
{
    edtSMSCode->selectAll();
    edtSMSCode->setFocus();
    if (edtMobile->text().trimmed().isEmpty()) {
        lblMessage->setText(QStringLiteral("请输入手机号码！"));
        edtMobile->setFocus();
        return;
    }
    lblMessage->clear();
    // Disabled before the request so that a second click cannot send another code. After a success
    // it stays disabled until tmrTimeTimer has counted down; after a failure it is enabled again
    // at once.
    lblgetCode->setEnabled(false);
    const CloudAnswer sent = RequestSmsCode(edtMobile->text());
    lblMessage->setText(sent.message);
    if (sent.ok) {
        tmrTime->start();
        edtSMSCode->setFocus();
        return;
    }
    lblgetCode->setEnabled(true);
    edtMobile->setFocus();
}

// Ticks once a second after a code was sent. From 60 the first tick shows 59; the 60th brings the
// count to 0, restores the caption and the link, stops the timer and sets 60 for the next request.
void TIniFrm::tmrTimeTimer()
{
    --FintTime;
    lblgetCode->setText(QString::number(FintTime) + QStringLiteral("秒获取"));
    if (FintTime > 0)
        return;
    lblgetCode->setText(GetCodeText);
    lblgetCode->setEnabled(true);
    tmrTime->stop();
    FintTime = 60;
}

void TIniFrm::btnregClick()
{
    // Enter in the SMS field can also lead here, so a registration already running is not started
    // twice.
    if (!btnreg->isEnabled())
        return;
    btnreg->setEnabled(false);
    const RegistrationInput input = registrationInput();
    const InputCheck checked = CheckRegistrationInput(input);
    if (!checked.ok()) {
        lblMessage->setText(checked.message);
        focusField(checked.field);
        btnreg->setEnabled(true);
        return;
    }
    password = input.passwordOk.trimmed();
    enterpriseName = input.enterpriseName.trimmed();
    address = input.address.trimmed();
    email = input.email.trimmed();
    mobile = input.mobile.trimmed();
    verifyCode = input.verifyCode.trimmed();

    const CloudAnswer registered = RegisterShop(input, [this] { return FboolInifrmTerminate; });
    // Cancelled means the window is being closed, so nothing on it is changed any more and the
    // button stays disabled.
    if (registered.cancelled)
        return;
    btnreg->setEnabled(true);
    if (!registered.ok) {
        lblMessage->setText(registered.message);
        return;
    }
    showPanel(IniPanel::RegistrationOk);
    lblEnterpriseNo->setText(GstrEnterpriseNo);
    lblloginnameregok->setText(GstrCloudLoginName);
    // Again the number before the account, since changing the number empties the list. The login
    // panel is thus filled in, should the step after this one fail and end there.
    edtEnterpriseNo->setText(GstrEnterpriseNo);
    cbbLoginUsers->clear();
    cbbLoginUsers->addItem(GstrCloudLoginName);
    edtLoginPwd->setText(password);
    loginName = GstrCloudLoginName;
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("Ver"), ScrambleCredential(GstrVersionNo));
    SnIni().writeString(QStringLiteral("Setings"), QStringLiteral("AutoTarvik"), QStringLiteral("0"));

    // The cashier may go on at once; otherwise the form goes on by itself.
    QElapsedTimer waited;
    waited.start();
    // Waits without freezing the window: processEvents delivers a click on btnregok, whose handler
    // runs inside this loop and sets FboolClick. A wait time of 0 or less skips the loop and goes
    // on at once.
    while (!FboolClick && !FboolInifrmTerminate && waited.elapsed() < FintRegOkWaitMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 100);
        // Sleeps 100 ms at most and never past the end of the wait: with 30 ms left it sleeps 30,
        // and once the time is over the inner maximum turns a negative rest into 0.
        if (!FboolClick)
            QThread::msleep(std::min<qint64>(100, std::max<qint64>(0, FintRegOkWaitMs - waited.elapsed())));
    }
    // Goes on by itself only if the wait ran out; after a click btnregokClick has already run, and
    // after a closing it must not.
    if (!FboolClick && !FboolInifrmTerminate)
        btnregokClick();
}

void TIniFrm::suiImageButton1Click()
{
    showPanel(IniPanel::Welcome);
    for (QLineEdit* e : {edtEnterPriseName, edtpassword, edtpasswordok, edtaddress, edtAgent, edtemail, edtMobile,
                         edtSMSCode})
        e->clear();
    lblMessage->clear();
    edtAgent->setEnabled(true);
    // Stops an agent check that is still waiting; opening the registration or the login panel
    // clears the flag again.
    FboolTerminate = true;
}

void TIniFrm::btnregokClick()
{
    // Set before anything else, as it ends the wait in btnregClick, which would otherwise start
    // this step a second time.
    FboolClick = true;
    btnregok->setEnabled(false);
    showPanel(IniPanel::Cover);
    lblServerInfo->clear();
    btnOk->setEnabled(false);
    setBars(0);
    if (loginName.trimmed().isEmpty())
        loginName = lblloginnameregok->text();
    const SetupOutcome outcome = m_setup->ContinueRegistration(loginName, edtpasswordok->text());
    switch (outcome.kind) {
    case SetupOutcome::Kind::Done:
        btnOk->setEnabled(true);
        closeAndContinue();
        return;
    // The user has closed the window; the panels are left as they are.
    case SetupOutcome::Kind::Cancelled:
        return;
    case SetupOutcome::Kind::LoginFailed:
        setBars(0);
        btnregok->setEnabled(true);
        break;
    default:
        btnOk->setEnabled(true);
        break;
    }
    lblServerInfo->setText(outcome.message);
    showPanel(IniPanel::Login);
}

// The listed accounts belong to the previous number. The empty list is also the sign for
// edtEnterpriseNoExit that it has to query again.
void TIniFrm::edtEnterpriseNoChange() { cbbLoginUsers->clear(); }

void TIniFrm::edtEnterpriseNoExit()
{
    const QString number = edtEnterpriseNo->text().trimmed();
    // Accounts already listed belong to the current number, because any change to it clears them,
    // so leaving the field again costs no further call.
    if (!cbbLoginUsers->currentText().isEmpty() || number.isEmpty())
        return;
    const CloudAnswer users = QueryLoginUsers(number);
    lblmessagelogin->setText(users.message);
    if (!users.ok) {
        edtEnterpriseNo->selectAll();
        edtEnterpriseNo->setFocus();
        return;
    }
    cbbLoginUsers->clear();
    cbbLoginUsers->addItems(users.lines);
    cbbLoginUsers->setCurrentIndex(0);
    edtLoginPwd->setFocus();
}

// Turns the result of a login into what the user sees, and returns true when the form has been
// closed to go on. automatic marks the login made at start-up; only then does a failed login offer
// to continue without the server.
bool TIniFrm::showOutcome(const SetupOutcome& outcome, bool automatic)
{
    switch (outcome.kind) {
    case SetupOutcome::Kind::Done:
    case SetupOutcome::Kind::LoggedInOnly:
        btnOk->setEnabled(true);
        closeAndContinue();
        return true;
    case SetupOutcome::Kind::NoDatabase:
        btnOk->setEnabled(true);
        lblmessagelogin->setText(outcome.message);
        // Opens the data link file with the program registered for it, so the connection can be
        // set there, while the form itself closes with mrOk.
        Dialogs::shellOpen(GstrProgramDir + QStringLiteral("datacon.udl"));
        closeAndContinue();
        return true;
    case SetupOutcome::Kind::Cancelled:
        return false;
    case SetupOutcome::Kind::Refused:
        lblmessagelogin->setText(outcome.message);
        showPanel(IniPanel::Login);
        return false;
    case SetupOutcome::Kind::DownloadFailed:
        lblServerInfo->setText(outcome.message);
        // The reason goes to lblServerInfo here, so the login message is hidden to keep an older
        // text from standing beside it.
        lblmessagelogin->hide();
        btnOk->setEnabled(true);
        showPanel(IniPanel::Login);
        return false;
    case SetupOutcome::Kind::LoginFailed:
        break;
    }
    setBars(0);
    // The panel comes before the focus, as a field on a hidden panel cannot take it.
    showPanel(IniPanel::Login);
    // Result codes 1 and 2 lead back to the mobile number, 3 and 4 to the account; with other
    // codes the focus stays where it is.
    if (outcome.resultCode == 1 || outcome.resultCode == 2)
        focusField(FieldLoginMobile);
    else if (outcome.resultCode == 3 || outcome.resultCode == 4)
        focusField(FieldLoginUser);
    // btnOkClick hides this label before the login starts, so the text would not be seen without
    // showing it again.
    lblmessagelogin->show();
    lblmessagelogin->setText(outcome.message);
    btnOk->setEnabled(true);
    if (automatic && Dialogs::question(QStringLiteral("登录服务器失败！是否继续运行软件？"), QStringLiteral("提示"))) {
        closeAndContinue();
        return true;
    }
    return false;
}

void TIniFrm::btnOkClick()
{
    // Enter in the password field calls this method directly, even while the button is disabled,
    // so this test is what prevents a second login during the first.
    if (!btnOk->isEnabled())
        return;
    lblmessagelogin->show();
    lblServerInfo->clear();
    btnOk->setEnabled(false);
    // A field that is filled in gets nullptr, a missing one its message. The loop reports only the
    // first gap: with account and password both empty, the account is named and gets the focus.
    const std::pair<QWidget*, const char16_t*> required[] = {
        {edtEnterpriseNo, edtEnterpriseNo->text().trimmed().isEmpty() ? u"手机号不能为空！" : nullptr},
        {cbbLoginUsers, cbbLoginUsers->currentText().trimmed().isEmpty() ? u"用户名不能为空！" : nullptr},
        {edtLoginPwd, edtLoginPwd->text().trimmed().isEmpty() ? u"密码不能为空！" : nullptr},
    };
    for (const auto& [field, message] : required) {
        if (!message)
            continue;
        lblmessagelogin->setText(QString::fromUtf16(message));
        field->setFocus();
        btnOk->setEnabled(true);
        showPanel(IniPanel::Login);
        return;
    }
    GstrEnterpriseNo = edtEnterpriseNo->text().trimmed();
    loginName = cbbLoginUsers->currentText().trimmed();
    // Holds the typed text, which is hashed only for the call below. In tmrDoTimer the same member
    // holds the stored value from FormCreate and is passed on unhashed.
    password = edtLoginPwd->text();
    setBars(0);
    lblmessagelogin->hide();
    // The cancelled hook reads this flag, so it must be false before the login starts.
    FboolInifrmTerminate = false;
    const QString app = InstallSettings::cloudAppValue();
    showOutcome(m_setup->ApplyCloudLogin(app, app, GstrEnterpriseNo, loginName, CloudPasswordMd5(password),
                                         GstrStoreCode, GstrVersionNo),
                false);
}

void TIniFrm::btnqxClick()
{
    showPanel(IniPanel::Welcome);
    btnOk->setEnabled(true);
}

// Keeps the scheme, host and port of the registration page and replaces only its path. The null
// QString removes the query together with its question mark.
void TIniFrm::Label11Click()
{
    QUrl page(InstallSettings::registerUrl());
    page.setPath(QStringLiteral("/company/resetWd.do"));
    page.setQuery(QString());
    Dialogs::shellOpen(page.toString());
}

// Returns the focus to the field that had it last, as recorded by eventFilter, so the screen
// keyboard types there. focusField also selects that field's text, so the first key replaces it.
void TIniFrm::KeyboardClick()
{
    OpenScreenKeyboard(this);
    focusField(RegistrationField(FintfosIndex));
}

// Tries the stored credentials in a fixed order: the old format first, then a cloud account, then
// the store's own login, which needs both store code and branch password. With none of them the
// welcome page opens. Only the first match is tried; a failure does not fall through to the next.
void TIniFrm::tmrDoTimer()
{
    tmrDo->stop();
    EnsureDataModule();
    const QString app = InstallSettings::cloudAppValue();
    if (FboolVerOld) {
        showOutcome(m_setup->MigrateOldCredentials(), true);
        return;
    }
    if (!loginName.trimmed().isEmpty()) {
        showOutcome(m_setup->ApplyCloudLogin(app, app, GstrEnterpriseNo, loginName, password, GstrStoreCode), true);
        return;
    }
    if (!GstrStoreCode.isEmpty() && !GstrCloudBranchPwd.isEmpty()) {
        setBars(0);
        const SetupOutcome outcome = m_setup->ApplyStoreLogin(app, app, GstrStoreCode, GstrCloudBranchName,
                                                              GstrCloudBranchPwd, GstrMachineNo);
        if (outcome.kind == SetupOutcome::Kind::Cancelled)
            return;
        btnOk->setEnabled(true);
        if (outcome.kind == SetupOutcome::Kind::Done) {
            closeAndContinue();
            return;
        }
        lblServerInfo->setText(outcome.message);
        showPanel(IniPanel::Login);
        // A refused or failed login ends here on the login panel. Only a failed download asks
        // whether to go on, since the login itself is then not what failed.
        if (outcome.kind != SetupOutcome::Kind::DownloadFailed)
            return;
        if (Dialogs::question(QStringLiteral("下载服务器配置信息失败！是否继续运行软件？"), QStringLiteral("提示"))) {
            closeAndContinue();
            return;
        }
        // Close() from code is not a spontaneous close, so closeEvent would not set the flag; it
        // has to be set here for the refusal to end the program.
        FboolInifrmTerminate = true;
        Close();
        return;
    }
    showPanel(IniPanel::Welcome);
}

void TIniFrm::btnCloseClick()
{
    // Set before Close(), so that set-up work still polling the flag sees it and stops instead of
    // continuing behind a closed window.
    FboolInifrmTerminate = true;
    Close();
}
