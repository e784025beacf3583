/*
 * Exercises two small windows: the reminder about printers that cannot be reached, and the
 * settings hub that leads on to other forms. The reminder takes its names from the global
 * GOfflinePrinterList and checks them against FakePrinters each time it is shown. The hub is
 * driven inside its modal loop by ScriptedResponder, which answers the notices and child forms its
 * buttons raise. Forms and flags are global, so the tests create, delete and reset them
 * themselves.
 */
#include "untPrinterRemind.h"
#include "untSet.h"

#include "ShopDb.h"
#include "cfdyfrm.h"
#include "csszfrm.h"
#include "gqspfrm.h"

#include "FakePrinters.h"
#include "GlobalVal.h"
#include "PrintConsumer.h"
#include "PrinterRemindLabel.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "SettingsRoutes.h"

#include <QTest>

#include <gtest/gtest.h>

namespace {

const QString NotOpen = QStringLiteral("该功能暂未开放");

// The reminder keeps only the printers that still do not open, trimmed and once each, and closes itself at
// once when none is left.
TEST(PrinterRemindTest, ShowingRechecksTheListAndClosesWhenEveryPrinterIsBack)
{
    ProgramFolder folder;
    folder.init();
    FakePrinters printers;
    printers.addQueue(QStringLiteral("厨房"));
    printers.addQueue(QStringLiteral("吧台"), {}, false);
    // Four entries come down to two: 厨房 opens again once trimmed and is dropped, the two spellings
    // of 吧台 become one, and 前台 has no queue at all and stays.
    GOfflinePrinterList = QStringList{QStringLiteral(" 厨房 "), QStringLiteral("吧台 "),
                                      QStringLiteral("吧台"), QStringLiteral("前台")};
    GboolPrinterRemind = true;
    CreateForm(frmPrinterRemind);
    frmPrinterRemind->show();
    EXPECT_EQ(GOfflinePrinterList.names(), (QStringList{QStringLiteral("吧台"), QStringLiteral("前台")}));
    EXPECT_EQ(frmPrinterRemind->RzURLLabel1->text(),
              QStringLiteral(
                  "    您有打印任务无法打印\n您后台打印机名称为：吧台  前台\n请安装本地打印机驱动并改为与\n"
                  "后台相同的打印机名称"));
    EXPECT_EQ(frmPrinterRemind->size(), QSize(270, 185));
    EXPECT_TRUE(frmPrinterRemind->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Two names are left, so the closing timer must not be running.
    EXPECT_FALSE(frmPrinterRemind->tmrclose->isActive());
    // "不提示" stops the reminders; clicking the text closes the window.
    frmPrinterRemind->cbxNoRemind->click();
    EXPECT_FALSE(GboolPrinterRemind);
    frmPrinterRemind->RzURLLabel1->click();
    EXPECT_FALSE(frmPrinterRemind->isVisible());

    // 吧台 now accepts jobs and 前台 exists, so showing the same form again has to empty the list.
    printers.setAccepting(QStringLiteral("吧台"), true);
    printers.addQueue(QStringLiteral("前台"));
    frmPrinterRemind->show();
    EXPECT_TRUE(GOfflinePrinterList.isEmpty());
    // The wait keeps the event loop turning, which a timer needs to fire; it gives up after two
    // seconds.
    EXPECT_TRUE(QTest::qWaitFor([] { return !frmPrinterRemind->isVisible(); }, 2000));
    delete frmPrinterRemind;
    frmPrinterRemind = nullptr;
}

// The timer's route shows the reminder only while reminders are on and some printer failed.
TEST(PrinterRemindTest, TheTimerShowsItOnlyForFailedPrintersWhileRemindersAreOn)
{
    ProgramFolder folder;
    folder.init();
    FakePrinters printers;
    CreateForm(frmPrinterRemind);
    // In the last case 厨房 was never added to the fake printers, so the check on showing keeps it
    // and the window stays open.
    struct Case
    {
        bool remind;
        QStringList failed;
        bool shown;
    } cases[] = {
        {true, {}, false}, {false, {QStringLiteral("厨房")}, false}, {true, {QStringLiteral("厨房")}, true}};
    for (const Case& c : cases) {
        GboolPrinterRemind = c.remind;
        GOfflinePrinterList = c.failed;
        ShowPrinterRemind();
        EXPECT_EQ(frmPrinterRemind->isVisible(), c.shown) << c.remind << c.failed.size();
        // The form is shared by the cases, so it is hidden to keep one result from counting as the
        // next one's.
        frmPrinterRemind->hide();
    }
    delete frmPrinterRemind;
    frmPrinterRemind = nullptr;
    // The second case leaves no lasting change only because the flag is set back here; other tests
    // read the same global.
    GboolPrinterRemind = true;
}

TEST(PrinterRemindTest, TheStoredTextKeepsItsLineBreaks)
{
    // The built text breaks lines with "\n\r", while the label in the test above holds a plain
    // "\n". The names are joined by two spaces in both.
    EXPECT_EQ(
        PrinterRemindLabelText({QStringLiteral("厨房"), QStringLiteral("吧台")}),
        QStringLiteral(
            "    您有打印任务无法打印\n\r您后台打印机名称为：厨房  吧台\n\r请安装本地打印机驱动并改为与\n\r"
            "后台相同的打印机名称"));
}

// The hub names its credit button after the screen that opened it; the functions whose forms come later tell
// the cashier so, and "编辑票样" shows the print service with its designer buttons.
TEST(SettingsHubTest, WaitingFunctionsShowTheNoticeAndTheTemplateEditorOpens)
{
    ProgramFolder folder;
    folder.init();
    CreateForm(frmSet);
    CreateForm(cfdyfom);
    // The hub is created once and shown twice, so its button text must be chosen on showing and
    // not on creation.
    for (bool takeAway : {false, true}) {
        GboolTakeAwayOpen = takeAway;
        ScriptedResponder script;
        script.expectModal(QStringLiteral("frmSet"), [&](TForm& form) {
            auto& hub = static_cast<TfrmSet&>(form);
            EXPECT_EQ(hub.suibtnPayOrGua->text(),
                      takeAway ? QStringLiteral("挂账") : QStringLiteral("欠款设置"));
            hub.suibtnPayOrGua->click();
            hub.suiButton5->click();
            EXPECT_TRUE(hub.isVisible());
            hub.suiButton4->click(); // the handheld menu export closes the hub
            EXPECT_FALSE(hub.isVisible());
            return hub.ModalResult;
        });
        // The answers follow the clicks: a notice for suibtnPayOrGua, the template editor for
        // suiButton5, and a notice for suiButton4.
        script.expect(Dialogs::Kind::Information, NotOpen);
        script.expectModal(QStringLiteral("cfdyfom"), [](TForm& form) {
            EXPECT_FALSE(form.findChild<QPushButton*>(QStringLiteral("bbdc"))->isHidden());
            return int(mrCancel);
        });
        script.expect(Dialogs::Kind::Information, NotOpen);
        frmSet->ShowModal();
        EXPECT_EQ(script.shownTexts, (QStringList{NotOpen, NotOpen}));
    }
    GboolTakeAwayOpen = false;
    delete cfdyfom;
    cfdyfom = nullptr;
    delete frmSet;
    frmSet = nullptr;
}

// The hub's own buttons open the sold-out list and the parameter settings, and "返回" closes it.
class SettingsHubDbTest : public ShopDbTest
{
};

TEST_P(SettingsHubDbTest, ItsButtonsOpenTheirForms)
{
    CreateForm(frmSet);
    CreateForm(gqspfom);
    CreateForm(csszfom);
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmSet"), [&](TForm& form) {
        auto& hub = static_cast<TfrmSet&>(form);
        // This body runs only inside ShowModal below, so the two child forms expected further down
        // are already registered when the first click comes.
        hub.bgq->click();
        hub.bcssz->click();
        EXPECT_TRUE(hub.isVisible());
        hub.btc->click();
        EXPECT_FALSE(hub.isVisible());
        return hub.ModalResult;
    });
    script.expectModal(QStringLiteral("gqspfom"), [](TForm& form) { return form.ModalResult; });
    script.expectModal(QStringLiteral("csszfom"), [](TForm& form) { return form.ModalResult; });
    frmSet->ShowModal();
    // A function that is not open yet would have left its notice here, so an empty list shows that
    // both buttons went straight to their forms.
    EXPECT_TRUE(script.shownTexts.isEmpty()) << script.shownTexts.join(u'\n').toStdString();
    delete csszfom;
    csszfom = nullptr;
    delete gqspfom;
    gqspfom = nullptr;
    delete frmSet;
    frmSet = nullptr;
}

PELLAGO_ON_BOTH_ENGINES(SettingsHubDbTest);

} // namespace
