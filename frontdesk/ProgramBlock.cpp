#include "ProgramBlock.h"

#include "DbConnection.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "bpdyfrm.h"
#include "cfdyfrm.h"
#include "CardStatusForm.h"
#include "csszfrm.h"
#include "dhkxzfrm.h"
#include "gqspfrm.h"
#include "hyczfrm.h"
#include "Guidefrm.h"
#include "kcGuidefrm.h"
#include "jichengfrm.h"
#include "kcbbfrm.h"
#include "khxzfrm.h"
#include "kczkyhfrm.h"
#include "lscfrm.h"
#include "mainfrm.h"
#include "MemberForms.h"
#include "qtbkfrm.h"
#include "qtczfrm.h"
#include "qtfhfrm.h"
#include "scjzfrm.h"
#include "scqrfrm.h"
#include "scrxzfrm.h"
#include "scxxfrm.h"
#include "SettingsRoutes.h"
#include "skyjbfrm.h"
#include "spfrm.h"
#include "spxzfrm.h"
#include "tcfrm.h"
#include "tjkwfrm.h"
#include "tkfrm.h"
#include "UwnSelectOrder.h"
#include "qtckfrm.h"
#include "WnTakeAway.h"
#include "tcghfrm.h"
#include "untDataModule.h"
#include "untDishesNumChange.h"
#include "untIniFrm.h"
#include "untLogin.h"
#include "untPrinterRemind.h"
#include "untPublicConst.h"
#include "untSet.h"
#include "wnAccountDetails.h"
#include "wnBusinessModel.h"
#include "TakeAwayWaiting.h"
#include "kcgzfrm.h"
#include "kcjzfrm.h"
#include "wnCheckOut.h"
#include "wnDetails.h"
#include "wnForDiscout.h"
#include "wnInitDate.h"
#include "wnPrinter.h"
#include "wnQkCheckOut.h"
#include "wnfrmMoneyPay.h"
#include "wnfree.h"
#include "wlddscfrm.h"
#include "wmscfrm.h"
#include "wnok.h"
#include "zdbzfrm.h"
#include "zzfjzfrm.h"

#include <QApplication>

#include <functional>

const QString TProgramBlock::MutexName = QStringLiteral("Velmora餐饮管理系统前台");

namespace {

struct LongLivedForm
{
    std::function<void()> create;
    std::function<void()> release;
};

template <typename T>
LongLivedForm form(T*& variable)
{
    return {[&variable] { CreateForm(variable); },
            [&variable] {
                delete variable;
                variable = nullptr;
            }};
}

// The forms that live for the whole run, in creation order; the first becomes the main window.
const std::vector<LongLivedForm>& longLivedForms()
{
    static const std::vector<LongLivedForm> forms = {
        form(frmmain),
        form(jichengfom),
        form(frmfree),
        form(frmAccountDetails),
        form(frmCheckOut),
        form(frmSet),
        form(wlddscfom),
        form(frmPrinterRemind),
        form(zzfjzfom),
        form(frmTakeAway),
        form(cfdyfom),
        form(kcbbfom),
        form(bpdyfom),
        form(khxzfom),
        form(dhkxzfom),
        form(skyjbfom),
        form(kcjzfom),
        form(dhkqdfom),
        form(spfom),
        form(frmMoneyPay),
        form(wmscfom),
        form(scxxfom),
        form(scqrfom),
        form(scrxzfom),
        form(scjzfom),
        form(kcgzfom),
        form(frmForDiscout),
        form(frmDetails),
        form(frmPrinter),
        form(frmQkCheckOut),
        // The bill screen's dialogs.
        form(zdbzfom),
        form(tjkwfom),
        form(kczkyhfom),
        form(tcghfom),
        form(lscfom),
        form(hyczfom),
        form(gqspfom),
        form(csszfom),
        form(spxzfom),
        // The member cards' forms.
        form(qtbkfom),
        form(qtczfom),
        form(qtfhfom),
        form(qtckfom),
        form(tcfom),
        form(hkfom),
        form(gsfom),
        form(jgfom),
        form(zxfom),
        form(tkfom),
        form(frmDishesNumChange),
        form(frmSelectOrder),
    };
    return forms;
}

// A step form of the start-up: created without owner, freed after use; its variable is cleared with it.
template <typename T>
struct StepForm
{
    explicit StepForm(T*& variable) : variable(variable) { CreateForm(variable); }
    ~StepForm()
    {
        delete variable;
        variable = nullptr;
    }
    StepForm(const StepForm&) = delete;
    StepForm& operator=(const StepForm&) = delete;
    T* operator->() const { return variable; }
    T*& variable;
};

// The start-up checks; false when the program is to end (after the self-update or the restart they ask for).
bool runStartupChecks()
{
    StepForm<TfrmInitDate> init(frmInitDate);
    init->ShowModal();
    if (init->isNeedRestart)
        return false;
    if (init->FisNeedInteger == 1) {
        init->ProcessSelfUpgrade();
        return false;
    }
    if (init->FisNeedIntegerTimeError == 1) {
        init->restart();
        return false;
    }
    return true;
}

// The cloud set-up of a shop that has none yet; false when it was abandoned.
bool runCloudSetup()
{
    StepForm<TIniFrm> setup(IniFrm);
    if (setup->FboolIsNeedShowModal)
        setup->ShowModal();
    return !setup->FboolInifrmTerminate;
}

// The first run's choice of business model, then, in a shop without sales, the guide of its model; false when
// no model was chosen.
bool runFirstUse()
{
    if (!GboolFirstRun)
        return true;
    {
        StepForm<TfrmBusinessModel> model(frmBusinessModel);
        model->ShowModal();
        if (model->Fint == 0)
            return false;
    }
    if (GboolHasSales)
        return true;
    if (GintTakeawayMode == 0) {
        StepForm<Tguidefom> guide(guidefom);
        guide->ShowModal();
    } else if (GintTakeawayMode == 1) {
        StepForm<TkcGuidefom> guide(kcGuidefom);
        guide->ShowModal();
    }
    return true;
}

// The data module opens the database before the set-up, which writes the shop into it (the start-up checks have
// given sn.ini its edition when it had none); false when it cannot, after the cashier was told why. In the
// network edition the login form's creation then opens the link file for editing.
bool openDatabase()
{
    if (!dbm)
        dbm = new Tdbm();
    if (GboolDbConnected)
        return true;
    Dialogs::error(dbm->failure(), GMessageTexts[0]);
    if (GstrRunMode == u"n") {
        TfrmLogin* login = nullptr;
        StepForm<TfrmLogin> owner(login);
    }
    return false;
}

// The cashier logs in; false when nobody did.
bool logIn()
{
    TfrmLogin* login = nullptr;
    StepForm<TfrmLogin> owner(login);
    login->ShowModal();
    return login->FboolLoginSuccess;
}

} // namespace

TProgramBlock::TProgramBlock() : m_instance(MutexName) {}

TProgramBlock::~TProgramBlock() { release(); }

bool TProgramBlock::start()
{
    if (!m_instance.acquire()) {
        Dialogs::warning(QStringLiteral("Velmora餐饮系统营业管理程序已经运行,不能再次启动！"), GMessageTexts[0]);
        return false;
    }
    Dialogs::setDefaultCaption(GMessageTexts[0]);
    // A settings file that cannot be read is kept as it is, not taken for a new installation.
    if (Result settings = CheckSnIni(); !settings) {
        Dialogs::error(settings.message(), GMessageTexts[0]);
        return false;
    }

    if (!runStartupChecks() || !openDatabase() || !runCloudSetup())
        return false;
    // A database that went away is told once, through the message route, after the action that found it.
    DbConnection::setLostNotice([](const QString& text) {
        QMetaObject::invokeMethod(
            qApp, [text] { Dialogs::warning(text, GMessageTexts[0]); }, Qt::QueuedConnection);
    });
    if (!logIn() || !runFirstUse())
        return false;

    for (const LongLivedForm& f : longLivedForms())
        f.create();
    SetCheckOutDialogRoute(ShowCheckOutForBillScreen);
    SetFastFoodCheckoutRoute(ShowFastFoodCheckoutDialog);
    SetDeliveryListRoute([](TfrmTakeAway* screen) { ShowDeliveryList(screen, screen); });
    // After a confirmed shift hand-over the next cashier logs in on a new login form.
    TMainWindowRoutes mainRoutes;
    mainRoutes.ShowLogin = [] { (void)logIn(); };
    mainRoutes.ShowSettingsHub = [] { ShowSettingsHub(); };
    mainRoutes.ShowShiftHandOver = [] { ShowShiftHandOver(); };
    mainRoutes.ShowScreenLock = [] { ShowScreenLock(); };
    mainRoutes.ShowPrinterRemind = [] { ShowPrinterRemind(); };
    mainRoutes.ShowMemberMenu = [] { ShowMemberMenu(); };
    mainRoutes.ShowDeliveryList = [] { ShowDeliveryList(nullptr, frmmain); };
    mainRoutes.ShowTakeAway = [] { return ShowTakeAwayScreen(frmmain); };
    SetMainWindowRoutes(std::move(mainRoutes));
    TSettingsHubRoutes hubRoutes;
    hubRoutes.ShowMoneyPay = [] { frmMoneyPay->ShowModal(); };
    hubRoutes.ShowMemberLookup = [] { ShowMemberLookup(); };
    hubRoutes.ShowCardTopUp = [] { ShowCardTopUp(); };
    hubRoutes.ShowCardIssue = [] { ShowCardIssue(); };
    hubRoutes.ShowPointsReturn = [] { ShowPointsReturn(); };
    hubRoutes.ShowHeldSales = [] { ShowHeldSalesFor(frmTakeAway); };
    SetSettingsHubRoutes(std::move(hubRoutes));
    m_formsCreated = true;
    return true;
}

int TProgramBlock::run()
{
    if (!m_formsCreated)
        return 0;
    frmmain->show();
    return QApplication::exec();
}

void TProgramBlock::release()
{
    if (m_formsCreated) {
        SetCheckOutDialogRoute({});
        SetDeliveryListRoute({});
        SetFastFoodCheckoutRoute({});
        SetMainWindowRoutes({});
        SetSettingsHubRoutes({});
        const auto& forms = longLivedForms();
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            it->release();
        m_formsCreated = false;
    }
    DbConnection::setLostNotice({});
    delete dbm;
    dbm = nullptr;
    m_instance.release();
}

int RunProgramBlock()
{
    TProgramBlock block;
    if (!block.start())
        return 0;
    return block.run();
}
