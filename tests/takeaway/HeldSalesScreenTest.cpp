/*
 * Drives the held-sales dialog over the take-away screen, with scripted answers standing in for
 * the cashier. A dish is tapped in, the dialog holds the sale, and a second pass through the same
 * dialog takes it up again, while the test follows the bill, daily number and lines on the screen.
 * The forms are globals, created in SetUp and deleted in TearDown.
 */
#include "kcgzfrm.h"

#include "BillScreenFixture.h"
#include "GlobalVal.h"
#include "HeldSales.h"
#include "ScriptedResponder.h"
#include "WnTakeAway.h"
#include "dhkxzfrm.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// The held sales over the take-away screen, as the hub's "挂账" shows them.
class HeldSalesScreenTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        // A skip or fatal failure in the base SetUp still returns here, so the forms must not be
        // built on top of it.
        if (IsSkipped() || HasFatalFailure())
            return;
        GintTakeawayMode = 0;
        CreateForm(dhkxzfom);
        CreateForm(frmTakeAway);
        CreateForm(kcgzfom);
        frmTakeAway->show();
    }
    void TearDown() override
    {
        for (TForm* form : std::initializer_list<TForm*>{kcgzfom, frmTakeAway, dhkxzfom})
            delete form;
        // The globals outlive the test, so they must not keep pointing at deleted forms.
        kcgzfom = nullptr;
        frmTakeAway = nullptr;
        dhkxzfom = nullptr;
        GboolTakeAwayOpen = false;
        BillScreenDbTest::TearDown();
    }

    void tapDish(const QString& name)
    {
        QTableWidget* grid = frmTakeAway->grdsp;
        for (int row = 0; row < grid->rowCount(); ++row)
            for (int column = 0; column < grid->columnCount(); ++column)
                if (const QTableWidgetItem* item = grid->item(row, column);
                    item && item->text().startsWith(name)) {
                    frmTakeAway->grdspClick(row, column);
                    return;
                }
        ADD_FAILURE() << "no cell " << name.toStdString();
    }
    // The dialog opens, its button is pressed and the question answered OK.
    void press(const char* buttonName, const QString& question)
    {
        // Both answers are queued before the dialog is shown, because ShowHeldSalesFor runs it
        // modally. The click on its button then brings up the question, which is answered while
        // the first dialog is still open.
        script.expectModal(QStringLiteral("kcgzfom"), [buttonName](TForm& form) {
            form.findChild<QPushButton*>(QString::fromLatin1(buttonName))->click();
            return int(mrOk);
        });
        script.expectModal(QStringLiteral("dhkxzfom"), [question](TForm& f) {
            auto& asked = static_cast<Tdhkxzfom&>(f);
            EXPECT_EQ(asked.dh->text(), question);
            asked.bqd->click();
            return f.ModalResult;
        });
        ShowHeldSalesFor(frmTakeAway);
    }

    ScriptedResponder script;
};

// A sale is held, the screen moves on to the next bill; the held one is taken up again with its bill, daily
// number and lines.
TEST_P(HeldSalesScreenTest, ASaleIsHeldAndTakenUpAgain)
{
    TfrmTakeAway& screen = *frmTakeAway;
    tapDish(QStringLiteral("可乐"));
    ASSERT_TRUE(screen.hasLines());
    const QString bill = screen.billNumber();
    const QString daily = screen.txtrls->text();

    press("bgz", HeldSaleText::HoldQuestion);
    EXPECT_NE(screen.billNumber(), bill);
    EXPECT_EQ(screen.billNumber(), GstrFastFoodOddNumbers);
    EXPECT_FALSE(screen.hasLines());
    EXPECT_EQ(screen.txtys->text(), QStringLiteral("0"));
    EXPECT_EQ(screen.Edsl->text(), QStringLiteral("1"));
    const QString next = screen.billNumber();

    press("btg", HeldSaleText::TakeUpQuestion);
    EXPECT_EQ(screen.billNumber(), bill);
    EXPECT_EQ(screen.txtrls->text(), daily);
    EXPECT_TRUE(screen.hasLines());
    EXPECT_EQ(screen.lblDishesNum->text(), QStringLiteral("1"));
    // Taking up a held sale changes the bill on the screen but not the counter's own number, which
    // stays at the bill it had moved on to.
    EXPECT_EQ(GstrFastFoodOddNumbers, next);
}

PELLAGO_ON_BOTH_ENGINES(HeldSalesScreenTest);

} // namespace
