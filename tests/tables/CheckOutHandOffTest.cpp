/*
 * Tests what the checkout button of the bill screen does before it hands over to the checkout: the
 * user's right is tested, then unsent lines are offered for placing, and only then does the
 * checkout's box appear. The screen runs modally, so each test scripts its boxes in advance and
 * clicks the buttons from inside the screen's own handler. WatchingResponder looks at the screen
 * and the database at the moment a box comes up, which cannot be seen once the call has returned.
 */
#include "wnAccountDetails.h"

#include "BillScreenFixture.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "ScriptedResponder.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

namespace {

// Watches each box as it is shown, to see the screen behind it.
class WatchingResponder : public ScriptedResponder
{
public:
    // The hook runs before the scripted answer is given, so it sees the state the box was opened
    // in.
    bool message(Dialogs::Kind kind, const QString& text, const QString& caption) override
    {
        if (onMessage)
            onMessage(text);
        return ScriptedResponder::message(kind, text, caption);
    }
    std::function<void(const QString&)> onMessage;
};

// "结账" on the bill screen of table 0100, placing here only marks the lines sent (no tickets).
class CheckOutHandOffTest : public BillScreenDbTest
{
protected:
    void SetUp() override
    {
        BillScreenDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        GintIsKitchenPrint = 0;
        GintPrintMemuCopy = 0;
        CreateForm(frmAccountDetails);
    }
    void TearDown() override
    {
        // The form is a global, so it is deleted and its pointer cleared before the base class
        // takes down what the form works on.
        delete frmAccountDetails;
        frmAccountDetails = nullptr;
        GboolUploading = false;
        BillScreenDbTest::TearDown();
    }

    // The update finds the line by its dish name, so each name may be used only once until the
    // lines are deleted.
    void addDishLine(const QString& name, int isOrder)
    {
        addLine(desk.strSerialNumber, desk.strOddNumbers, name, "12.5", 1, 0, 5);
        ASSERT_TRUE(ExecSql(QStringLiteral("update xsmx set IsOrder = ?, Flag = '点菜' where ProductName = ?"),
                            {isOrder, name}));
    }
    int unsentLines() { return count(QStringLiteral("select count(*) as n from xsmx where IsOrder = 0"), {}); }
};

TEST_P(CheckOutHandOffTest, TheRightAndTheUnsentLinesComeBeforeTheCheckout)
{
    // In the first case placeThem is true but plays no part: without the right the question is not
    // asked before the checkout. In the last the checkout is shown and the screen stays open,
    // unlike after a placing.
    const struct
    {
        const char* name;
        bool allowed;
        bool unsent;
        bool placeThem;
        bool shownCheckout;
        bool closesAfter;
    } cases[] = {
        {"without the right", false, true, true, false, false},
        {"unsent lines placed", true, true, true, true, true},
        {"unsent lines kept", true, true, false, false, false},
        {"every line sent", true, false, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from xsmx")));
        addDishLine(QStringLiteral("宫保鸡丁"), 1);
        addDishLine(QStringLiteral("水煮鱼"), c.unsent ? 0 : 1);
        GintIsAllowed = c.allowed ? 1 : 0;

        WatchingResponder script;
        bool screenBehindCheckout = false;
        // Starts at -1, so a checkout box that did not come up cannot pass for zero unsent lines.
        int unsentAtCheckout = -1;
        script.onMessage = [&](const QString& text) {
            if (text == FunctionNotOpenText) {
                screenBehindCheckout = frmAccountDetails->isVisible();
                unsentAtCheckout = unsentLines();
            }
        };
        bool closedByCheckout = false;
        script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
            // The expectations are laid down in the order the boxes must appear, ahead of the
            // click that raises them.
            if (!c.allowed)
                script.expectModal(QStringLiteral("dhkqdfom"), [&](TForm& notice) {
                    EXPECT_EQ(notice.findChild<QLabel*>(QStringLiteral("dh"))->text(),
                              QStringLiteral("0001 - 张三没有结账权限！"));
                    return int(mrOk);
                });
            else if (c.unsent)
                script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), c.placeThem);
            if (c.shownCheckout)
                script.expect(Dialogs::Kind::Information, FunctionNotOpenText);
            f.findChild<QPushButton*>(QStringLiteral("btnCheckOutok"))->click();
            closedByCheckout = !f.isVisible();
            if (!closedByCheckout) {
                // Closing with the lines still unsent asks about them once more.
                if (c.unsent && (!c.allowed || !c.placeThem))
                    script.expect(Dialogs::Kind::Confirm, QStringLiteral("此单有未下单菜品，要下单吗？"), false);
                // When the checkout has not closed the screen it is closed here, as ShowForDesk
                // returns only after that.
                f.findChild<QPushButton*>(QStringLiteral("suiButton1"))->click();
            }
            return f.ModalResult;
        });
        frmAccountDetails->ShowForDesk(&desk, nullptr);

        EXPECT_EQ(closedByCheckout, c.closesAfter);
        EXPECT_EQ(script.shownTexts.count(FunctionNotOpenText), c.shownCheckout ? 1 : 0);
        if (c.shownCheckout) {
            // The checkout opens over the screen, after the placing.
            EXPECT_TRUE(screenBehindCheckout);
            EXPECT_EQ(unsentAtCheckout, 0);
        }
        // The line stays unsent unless the user had the right and agreed: 1 in the first and third
        // case, 0 in the others.
        EXPECT_EQ(unsentLines(), c.unsent && !(c.allowed && c.placeThem) ? 1 : 0);
    }
}

// The right is taken away here too, and still no notice is expected: a bill without lines ends the
// click before the right is looked at. Closing asks nothing either.
TEST_P(CheckOutHandOffTest, WithoutLinesNothingHappens)
{
    GintIsAllowed = 0;
    ScriptedResponder script;
    script.expectModal(QStringLiteral("frmAccountDetails"), [&](TForm& f) {
        f.findChild<QPushButton*>(QStringLiteral("btnCheckOutok"))->click();
        EXPECT_TRUE(f.isVisible());
        f.findChild<QPushButton*>(QStringLiteral("suiButton1"))->click();
        return f.ModalResult;
    });
    frmAccountDetails->ShowForDesk(&desk, nullptr);
    EXPECT_TRUE(script.shownTexts.isEmpty());
}

PELLAGO_ON_BOTH_ENGINES(CheckOutHandOffTest);

} // namespace
