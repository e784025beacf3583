/*
 * Checks saving and showing the parameters of one workstation across the places they live in: the
 * gzz row, sn.ini, the process globals, the local xtcs row and the cloud. SetUp downloads the
 * shop's parameters, writes two gzz rows and resets the globals, so each test starts from known
 * values. The tests then call SaveParameterSettings directly or through the csszfom form and read
 * each place back with devicesOf, iniKey, localModel and cloudModel. cloudModel goes last, because
 * its download overwrites the local row that localModel reads.
 */
#include "csszfrm.h"

#include "CloudShopDb.h"
#include "ConfigDownload.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "ParameterSettings.h"
#include "ScriptedResponder.h"
#include "SystemParameters.h"
#include "untDataBase.h"
#include "untPublicConst.h"

#include <gtest/gtest.h>

namespace {

const QString Machine = QStringLiteral("003");
const QString FailedText = QStringLiteral("默认经营模式设置失败！");

// The order here is a contract: devicesOf joins the values in it, and the SqlParams lists in SetUp
// bind by position. The list 2, 1, 1, COM2, 3, 1 therefore reads back as "2|1|1|COM2|3|1".
const QStringList DeviceColumns = {QStringLiteral("GuXinExport"),     QStringLiteral("GuXin"),
                                   QStringLiteral("OrderMode"),       QStringLiteral("OpenMoneyBoxExport"),
                                   QStringLiteral("ElectronicScale"), QStringLiteral("OpenAccountBox")};

// The devices of the machine's row as text, "|"-joined.
QString devicesOf(const QString& machine)
{
    auto rows = OpenQuery(QStringLiteral("select * from gzz where SerialNumber = ?"), {machine});
    // A failed query returns its message as the text, so the comparison in the test fails and
    // shows the reason.
    if (!rows)
        return rows.message();
    QStringList values;
    for (const QString& column : DeviceColumns)
        values.append(rows.value()->fieldString(column));
    return values.join(QLatin1Char('|'));
}

// The devices differ from the stored row in three places (2 to 3, COM2 to LPT2, 3 to 4), so an
// unsaved row is noticed. The machine switches 1, 1, 0, 0, 0, 1 are the values expected in sn.ini,
// in the same sequence.
ParameterSettings chosen(int model)
{
    ParameterSettings s;
    s.devices = {3, 1, 1, QStringLiteral("LPT2"), 4, 1};
    s.machine = {1, 1, 0, 0, 0, 1};
    s.businessModel = model;
    return s;
}

// A shop with two workstations; the first row is not this machine's, so a form that showed the first row and
// saved this machine's would mix them.
class ParameterSettingsTest : public CloudShopDbTest
{
protected:
    void SetUp() override
    {
        CloudShopDbTest::SetUp();
        // A skip or fatal failure in the base SetUp returns from that function only, so it must be
        // checked before the database is used.
        if (!setUpFinished())
            return;
        ASSERT_TRUE(UpDbdatasystemInfo(rio)); // the shop's parameters, model 0
        // Rows already in gzz would break the two-workstation setup.
        ASSERT_TRUE(ExecSql(QStringLiteral("delete from gzz")));
        for (const auto& [machine, devices] :
             {std::pair{QStringLiteral("002"), SqlParams{1, 0, 0, QStringLiteral("COM1"), 1, 0}},
              std::pair{Machine, SqlParams{2, 1, 1, QStringLiteral("COM2"), 3, 1}}}) {
            ASSERT_TRUE(InsertRecord(QStringLiteral("gzz"),
                                     QStringList{QStringLiteral("SerialNumber")} + DeviceColumns,
                                     SqlParams{machine} + devices));
        }
        // The globals outlive a test and a successful save changes them, so each is set again
        // here. Gintclwldd starts at 1 because chosen() saves 0, which makes the change visible.
        GstrMachineNo = Machine;
        GintTakeawayMode = 0;
        Gintjzdgs = 0;
        Gintjzddy = 0;
        Gintclwldd = 1;
        GintNumZeroPring = 1;
    }

    // A failed read gives -1, which equals neither of the models 0 and 1 used here, so it can't
    // pass for an unchanged model.
    int localModel() const
    {
        return GetFieldInteger(QStringLiteral("select TakeawayMode from xtcs"), {},
                               QStringLiteral("TakeawayMode"))
            .valueOr(-1);
    }
    // Opens the file anew on each call, so the answer comes from sn.ini and not from the IniFile
    // object a test handed to the save.
    QString iniKey(const char* key) const
    {
        return OpenSnIni(folder.file(QStringLiteral("sn.ini")))
            .readString(SetingsSection(), QString::fromLatin1(key));
    }
    // The model the cloud holds, brought back with the shop's parameters.
    int cloudModel()
    {
        // The download replaces the local model, so check localModel() before calling this.
        EXPECT_TRUE(UpDbdatasystemInfo(rio));
        return localModel();
    }

    TTransferInfoService rio;
};

TEST_P(ParameterSettingsTest, SavingWritesThisMachinesRowTheFileAndTheModel)
{
    IniFile ini = OpenSnIni(folder.file(QStringLiteral("sn.ini")));
    ASSERT_TRUE(SaveParameterSettings(rio, ini, Machine, chosen(1)));
    EXPECT_EQ(devicesOf(Machine), QStringLiteral("3|1|1|LPT2|4|1"));
    // The other workstation's row keeps its SetUp values, which shows that the update is limited
    // to one SerialNumber.
    EXPECT_EQ(devicesOf(QStringLiteral("002")), QStringLiteral("1|0|0|COM1|1|0"));
    EXPECT_EQ(localModel(), 1);
    for (const auto& [key, value] : {std::pair{"jzdgs", "1"},
                                     {"jzddy", "1"},
                                     {"clwldd", "0"},
                                     {"NumZeroPring", "0"},
                                     {"DbUpdate", "0"},
                                     {"OrderM", "1"}})
        EXPECT_EQ(iniKey(key), QString::fromLatin1(value)) << key;
    // The running program takes over the new switches at once, without reading the file again.
    EXPECT_EQ(Gintjzdgs, 1);
    EXPECT_EQ(Gintjzddy, 1);
    EXPECT_EQ(Gintclwldd, 0);
    EXPECT_EQ(cloudModel(), 1);
}

// No row for this machine: the cashier is told and nothing is saved anywhere, the cloud included.
TEST_P(ParameterSettingsTest, AMissingRowSavesNothing)
{
    // Neither row of SetUp has this number, so the save finds nothing to update.
    GstrMachineNo = QStringLiteral("009");
    IniFile ini = OpenSnIni(folder.file(QStringLiteral("sn.ini")));
    const Result saved = SaveParameterSettings(rio, ini, GstrMachineNo, chosen(1));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), MissingWorkstationText(QStringLiteral("009")));
    EXPECT_EQ(devicesOf(Machine), QStringLiteral("2|1|1|COM2|3|1"));
    EXPECT_EQ(devicesOf(QStringLiteral("002")), QStringLiteral("1|0|0|COM1|1|0"));
    EXPECT_TRUE(iniKey("jzdgs").isEmpty());
    EXPECT_EQ(localModel(), 0);
    EXPECT_EQ(Gintjzdgs, 0);
    EXPECT_EQ(cloudModel(), 0);
}

// The cloud fails, refuses, answers garbled or too late: the model here stays as it was (the rest is
// written).
TEST_P(ParameterSettingsTest, ACloudFailureKeepsTheShopsModel)
{
    // A failing call, a well-formed refusal with result 2, and a reply that isn't JSON. All three
    // must end in the same FailedText; the cloud's own message isn't passed on.
    const char* controls[] = {
        R"({"fail":["alterSystemParameter"]})",
        R"({"reply":{"alterSystemParameter":"{\"result\":\"2\",\"message\":\"门店不存在\"}"}})",
        R"({"reply":{"alterSystemParameter":"not json"}})",
    };
    for (const char* control : controls) {
        // The order matters: reset, download, then arm the failure. The download thus runs against
        // a cloud in its initial state and puts the local model back to 0 before the save is
        // tried.
        ASSERT_TRUE(cloud.control(R"({"reset":true})"));
        ASSERT_TRUE(UpDbdatasystemInfo(rio));
        ASSERT_TRUE(cloud.control(control));
        IniFile ini = OpenSnIni(folder.file(QStringLiteral("sn.ini")));
        const Result saved = SaveParameterSettings(rio, ini, Machine, chosen(1));
        ASSERT_FALSE(saved) << control;
        EXPECT_EQ(saved.message(), FailedText) << control;
        EXPECT_EQ(devicesOf(Machine), QStringLiteral("3|1|1|LPT2|4|1")) << control;
        EXPECT_EQ(iniKey("OrderM"), QStringLiteral("1")) << control;
        EXPECT_EQ(localModel(), 0) << control;
        EXPECT_EQ(GintTakeawayMode, 0) << control;
        // The switches are in sn.ini by now, but the globals keep their old values when the model
        // can't be set.
        EXPECT_EQ(Gintjzdgs, 0) << control;
    }
    ASSERT_TRUE(cloud.control(R"({"reset":true})"));
    EXPECT_EQ(cloudModel(), 0);

    // An answer that comes after the time-out counts as none.
    cloud.useAsCloud(500);
    // The answer is delayed by 3000 against a time-out of 500, so the save has given up long
    // before it arrives.
    ASSERT_TRUE(cloud.control(R"({"slow":{"alterSystemParameter":3000}})"));
    // Created after the shorter time-out is set, unlike the fixture's rio.
    TTransferInfoService impatient;
    IniFile ini = OpenSnIni(folder.file(QStringLiteral("sn.ini")));
    const Result saved = SaveParameterSettings(impatient, ini, Machine, chosen(1));
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.message(), FailedText);
    EXPECT_EQ(localModel(), 0);
    EXPECT_EQ(GintTakeawayMode, 0);
}

// The form shows this machine's row and the file's switches (a value that is no number as its default,
// written back); its save asks first and tells a missing row.
TEST_P(ParameterSettingsTest, TheFormShowsAndSavesThisMachinesRow)
{
    {
        IniFile ini = OpenSnIni(folder.file(QStringLiteral("sn.ini")));
        // Both values must be in the file before the form loads. "abc" turns into the default 1
        // and "x1" into the default 0; the digit in "x1" is not picked out.
        ASSERT_TRUE(ini.writeString(SetingsSection(), QStringLiteral("DbUpdate"), QStringLiteral("abc")));
        ASSERT_TRUE(ini.writeString(SetingsSection(), QStringLiteral("OrderM"), QStringLiteral("x1")));
    }
    CreateForm(csszfom);
    ScriptedResponder script;
    // The lambda runs while ShowModal is active, and the dialogs scripted below answer the clicks
    // made inside it. The whole script must therefore stand before ShowModal is called.
    script.expectModal(QStringLiteral("csszfom"), [&](TForm& form) {
        auto& f = static_cast<Tcsszfom&>(form);
        EXPECT_EQ(f.labbh->text(), Machine);
        EXPECT_EQ(f.Combgxk->currentText(), QStringLiteral("COM2"));
        EXPECT_EQ(f.Combgx->currentIndex(), 1);
        // The blank at the end belongs to the item's text.
        EXPECT_EQ(f.combdc->currentText(), QStringLiteral("双击点菜 "));
        EXPECT_EQ(f.combkqxk->currentText(), QStringLiteral("COM2"));
        // The stored number 3 is shown as COM3. The index works as the port number, which is why
        // choosing index 5 further down saves 5.
        EXPECT_EQ(f.combdzck->currentText(), QStringLiteral("COM3"));
        EXPECT_EQ(f.combkqx->currentText(), QStringLiteral("是"));
        EXPECT_EQ(f.cbbDateDown->currentIndex(), 1);
        EXPECT_EQ(f.cbbDcfs->currentIndex(), 0);
        EXPECT_EQ(iniKey("DbUpdate"), QStringLiteral("1"));
        EXPECT_EQ(iniKey("OrderM"), QStringLiteral("0"));
        EXPECT_FALSE(f.suiButtonNetOrder->isHidden());
        // "否" hides the online-order settings; "是" shows them and opens them at once.
        f.combclwldd->setCurrentIndex(0);
        f.combclwlddChange();
        EXPECT_TRUE(f.suiButtonNetOrder->isHidden());
        f.combclwldd->setCurrentIndex(1);
        f.combclwlddChange();
        EXPECT_FALSE(f.suiButtonNetOrder->isHidden());
        // The business model saved is the one chosen last.
        f.cbbBusinessModel->setCurrentIndex(1);
        f.businessModelChange();
        EXPECT_EQ(f.settings().businessModel, 1);
        f.bbc->click(); // answered Cancel
        EXPECT_EQ(devicesOf(Machine), QStringLiteral("2|1|1|COM2|3|1"));
        // The form stays open on this failure, and neither the file nor the model is touched
        // although the question was answered with OK.
        GstrMachineNo = QStringLiteral("009");
        f.bbc->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_TRUE(iniKey("jzdgs").isEmpty());
        EXPECT_EQ(localModel(), 0);
        // Saved, the program ends so that every setting is loaded afresh.
        GstrMachineNo = Machine;
        f.Combgxk->setCurrentIndex(5);
        f.bbc->click();
        EXPECT_EQ(devicesOf(Machine), QStringLiteral("5|1|1|COM2|3|1"));
        EXPECT_EQ(localModel(), 1);
        f.bqx->click();
        return f.ModalResult;
    });
    // Raised by combclwlddChange when index 1 is chosen. The three confirmations after it belong
    // to the three clicks on bbc: cancelled, then accepted for machine 009 with the error, then
    // accepted for this machine with the success text.
    script.expect(Dialogs::Kind::Information, QStringLiteral("该功能暂未开放"));
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要保存参数吗?"), false);
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要保存参数吗?"), true);
    script.expect(Dialogs::Kind::Error, MissingWorkstationText(QStringLiteral("009")));
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("确定要保存参数吗?"), true);
    script.expect(Dialogs::Kind::Information, SettingsSavedText());
    csszfom->ShowModal();
    delete csszfom;
    // The pointer is global, so it must not keep pointing to the deleted form.
    csszfom = nullptr;
}

PELLAGO_ON_BOTH_ENGINES(ParameterSettingsTest);

} // namespace
