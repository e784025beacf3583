#include "wnBusinessModel.h"

#include "ConfigDownload.h"
#include "GlobalVal.h"
#include "CloudShopDb.h"
#include "ProgramFolder.h"
#include "ScriptedResponder.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <functional>

#include <gtest/gtest.h>

namespace {

const QString FormName = QStringLiteral("frmBusinessModel");
const QString FailedText = QStringLiteral("默认经营模式设置失败！");

QPushButton* button(TForm& form, const char* name)
{
    return form.findChild<QPushButton*>(QString::fromLatin1(name));
}

// Creates the form as the program block does, shows it with the cashier's actions and gives back its Fint;
// the message boxes the actions bring up are the informations given, in order.
int runForm(const std::function<void(TForm&)>& cashier, const QStringList& informations = {})
{
    ScriptedResponder script;
    CreateForm(frmBusinessModel);
    script.expectModal(FormName, [&](TForm& form) {
        cashier(form);
        return form.ModalResult;
    });
    for (const QString& text : informations)
        script.expect(Dialogs::Kind::Information, text);
    frmBusinessModel->ShowModal();
    const int chosen = frmBusinessModel->Fint;
    delete frmBusinessModel;
    frmBusinessModel = nullptr;
    return chosen;
}

class BusinessModelTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        if (!setUpFinished())
            return;
        ASSERT_TRUE(UpDbdatasystemInfo(rio)); // the shop's parameters, model 0
        ASSERT_EQ(localModel(), 0);
        GintTakeawayMode = 0;
    }

    int localModel() const
    {
        return GetFieldInteger(QStringLiteral("select TakeawayMode from xtcs"), {},
                               QStringLiteral("TakeawayMode"))
            .valueOr(-1);
    }

    TTransferInfoService rio;
};

TEST_P(BusinessModelTest, EachButtonStoresItsModelHereAndInTheCloud)
{
    struct Case
    {
        const char* button;
        int mode;
    } cases[] = {{"suiImageButton1", 1}, {"suiImageButton2", 0}};
    for (const Case& c : cases) {
        const int chosen = runForm([&](TForm& form) {
            EXPECT_EQ(form.windowTitle(), GMessageTexts[3]);
            button(form, c.button)->click();
            EXPECT_FALSE(form.isVisible()) << c.button; // closed on success
        });
        EXPECT_EQ(chosen, 1) << c.button;
        EXPECT_EQ(GintTakeawayMode, c.mode) << c.button;
        EXPECT_EQ(localModel(), c.mode) << c.button;
        // The cloud brings the same model back with the shop's parameters.
        ASSERT_TRUE(UpDbdatasystemInfo(rio));
        EXPECT_EQ(localModel(), c.mode) << c.button;
    }
}

TEST_P(BusinessModelTest, AFailedUploadKeepsTheModelAndTheFormOpen)
{
    struct Case
    {
        const char* name;
        std::function<void()> breakCloud;
    } cases[] = {
        {"refused",
         [&] {
             ASSERT_TRUE(cloud.control(
                 R"({"reply":{"alterSystemParameter":"{\"result\":\"2\",\"message\":\"门店不存在\"}"}})"));
         }},
        {"fault", [&] { ASSERT_TRUE(cloud.control(R"({"fail":["alterSystemParameter"]})")); }},
        {"down",
         [] {
             SnIni().writeString(QStringLiteral("Install"), QStringLiteral("ServicesUrl"),
                                 QStringLiteral("http://127.0.0.1:1/VelmoraPlatform/services/"));
         }},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(cloud.control(R"({"reset":true})"));
        cloud.useAsCloud();
        c.breakCloud();
        const int chosen = runForm(
            [&](TForm& form) {
                button(form, "suiImageButton1")->click();
                EXPECT_TRUE(form.isVisible()) << c.name;
                EXPECT_TRUE(form.isEnabled()) << c.name;
                form.Close();
            },
            {FailedText});
        EXPECT_EQ(chosen, 1) << c.name; // start-up goes on, in the model the shop had
        EXPECT_EQ(GintTakeawayMode, 0) << c.name;
        EXPECT_EQ(localModel(), 0) << c.name;
    }
}

TEST_P(BusinessModelTest, AnotherTryAfterARefusalStoresTheModel)
{
    ASSERT_TRUE(cloud.control(R"({"fail":["alterSystemParameter"]})"));
    runForm(
        [&](TForm& form) {
            button(form, "suiImageButton1")->click();
            ASSERT_TRUE(cloud.control(R"({"reset":true})"));
            button(form, "suiImageButton1")->click();
            EXPECT_FALSE(form.isVisible());
        },
        {FailedText});
    EXPECT_EQ(GintTakeawayMode, 1);
    EXPECT_EQ(localModel(), 1);
}

// The cloud took the model but this machine could not keep it: the main window would open in the old model
// with no word, so the cashier is told and the model here stays as it was.
TEST_P(BusinessModelTest, AFailedLocalWriteIsReported)
{
    ASSERT_TRUE(ExecSql(QStringLiteral("drop table xtcs")));
    runForm(
        [&](TForm& form) {
            button(form, "suiImageButton1")->click();
            EXPECT_TRUE(form.isVisible());
            form.Close();
        },
        {FailedText});
    EXPECT_EQ(GintTakeawayMode, 0);
}

PELLAGO_ON_BOTH_ENGINES(BusinessModelTest);

TEST(BusinessModelFormTest, ClosingWithoutAChoiceLeavesFintZero)
{
    ProgramFolder folder;
    folder.init();
    const int chosen = runForm([](TForm& form) {
        EXPECT_TRUE(button(form, "suiImageButton2")->isVisible());
        EXPECT_TRUE(button(form, "suiImageButton1")->isVisible());
        EXPECT_FALSE(button(form, "btnClose")->isVisible());
        form.Close(); // the window's close command
    });
    EXPECT_EQ(chosen, 0);
}

} // namespace
