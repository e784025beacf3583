/*
 * Exercises the customer search, the adding of customers and the picker dialog against a shop
 * database filled anew for each test. The dialog tests set the mode in GstrCustomerPickMode, queue
 * handlers in a ScriptedResponder and then call ShowModal, which runs those handlers in place of a
 * user. Handlers have to be queued before the step that opens their dialog. After the show, the
 * tests compare the picker's result fields, the texts written to the caller and the rows of kh.
 */
#include "CustomerList.h"
#include "CustomerPickCaller.h"
#include "khxzfrm.h"
#include "wnsigncust.h"

#include "GlobalVal.h"
#include "PrintGrid.h"
#include "ScriptedResponder.h"
#include "ShopDb.h"
#include "dhkxzfrm.h"
#include "untDataBase.h"

#include <QApplication>
#include <QTest>

namespace {

// What a dialog that opened the picker was written by it.
class RecordingCaller : public TCustomerPickCaller
{
public:
    // The prefix tells which of the two write-backs ran, so one list of strings checks kind, order
    // and content together.
    void WriteSignedCustomer(const QString& khNames) override { writes.append(u"kc:" + khNames); }
    void WriteDeliveryCustomer(const TCustomer& c) override
    {
        // Joined in the order name, telephone, mobile, address, which is also the order of
        // results(), so one expected string can serve both.
        writes.append(u"sc:" + QStringList{c.khNames, c.Tel, c.MobileTel, c.Address}.join(u'|'));
    }
    QStringList writes;
};

// A shop with three customers: one with a quote in its name, one whose name holds the LIKE wildcards and the
// escape character, one in Latin letters.
class CustomerPickerTest : public ShopDbTest
{
protected:
    void SetUp() override
    {
        ShopDbTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns to this method, so it has to be
        // checked here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The rows get the keys 1 to 4 in this order. Tests rely on that: key 4 is Li Ming, and
        // lists in key order start with 张三.
        addRow("K001", "张三", "010-88886666", "13800001111", "北京路1号", "老客户");
        addRow("K002", "O'Neil", "020-5550000", "", "Garden Road 5", "");
        addRow("", "100%_\\好", "0755-1234", "13912345678", "深圳", "");
        addRow("", "Li Ming", "", "13700000000", "", "");
        CreateForm(dhkxzfom);
        CreateForm(khxzfom);
    }
    // GoogleTest calls TearDown even when SetUp returned early, so the forms may not exist here;
    // deleting a null pointer does nothing.
    void TearDown() override
    {
        delete khxzfom;
        delete dhkxzfom;
        // The forms are globals that outlive the test object. Without the reset, a following test
        // that skips in SetUp would delete the same form again.
        khxzfom = nullptr;
        dhkxzfom = nullptr;
        ShopDbTest::TearDown();
    }

    static void addRow(const char* no, const char* name, const char* tel, const char* mobile,
                       const char* address, const char* remarks)
    {
        // ASSERT_TRUE leaves addRow alone, not SetUp, so the next rows are still tried; the
        // recorded fatal failure then keeps the test body from running.
        ASSERT_TRUE(InsertRecord(
            QStringLiteral("kh"),
            {QStringLiteral("SerialNumber"), QStringLiteral("khNames"), QStringLiteral("Tel"),
             QStringLiteral("MobileTel"), QStringLiteral("Address"), QStringLiteral("remarks")},
            {QString::fromUtf8(no), QString::fromUtf8(name), QString::fromUtf8(tel),
             QString::fromUtf8(mobile), QString::fromUtf8(address), QString::fromUtf8(remarks)}));
    }
    // Returns the names in the order the query delivers them, so comparing with a list checks the
    // sorting too. It uses EXPECT because ASSERT cannot be used in a function that returns a
    // value.
    static QStringList names(TQuery& query)
    {
        EXPECT_TRUE(query.open().ok());
        QStringList all;
        for (query.first(); !query.eof(); query.next())
            all.append(query.fieldString(QStringLiteral("khNames")));
        return all;
    }
    static QStringList search(const QString& text)
    {
        TQuery query;
        SetCustomerSearch(query, text);
        return names(query);
    }
    // Reads the text of column 0, the name, as the grid shows it, so the tests check what the user
    // sees and not the query behind it.
    static QStringList gridNames(const Tkhxzfom& picker)
    {
        QStringList all;
        for (int row = 0; row < picker.DBGridEh1->rowCount(); ++row)
            all.append(GridText(picker.DBGridEh1, row, 0));
        return all;
    }
    static QString currentName(const Tkhxzfom& picker)
    {
        return GridText(picker.DBGridEh1, picker.DBGridEh1->currentRow(), 0);
    }
    static QStringList results(const Tkhxzfom& picker)
    {
        return {picker.FstrNames, picker.FstrTel, picker.FstrMobileTel, picker.FstrAddress};
    }
    // Sorting by zj puts the newest row last, which lets a test read an added customer with
    // last(). Empty fields stay as empty parts: a row without a customer number starts with "|".
    static QStringList khRows()
    {
        TQuery rows(QStringLiteral("select * from kh order by zj"), {});
        EXPECT_TRUE(rows.open().ok());
        QStringList all;
        for (rows.first(); !rows.eof(); rows.next()) {
            const TCustomer c = CustomerFromQuery(rows);
            all.append(
                QStringList{c.SerialNumber, c.khNames, c.Tel, c.MobileTel, c.Address, c.remarks}.join(u'|'));
        }
        return all;
    }
    // Builds a handler for the question that follows a choice in the picker. It checks the
    // question's text, presses one of the two buttons and hands back the result that the click
    // left in the form.
    static std::function<int(TForm&)> answer(bool ok)
    {
        return [ok](TForm& f) {
            // The cast is unchecked, so this handler may only be queued under the name dhkxzfom.
            auto& question = static_cast<Tdhkxzfom&>(f);
            EXPECT_EQ(question.dh->text(), QStringLiteral("确定选择此客户吗?"));
            (ok ? question.bqd : question.bqx)->click();
            return f.ModalResult;
        };
    }
    // Answers the add-customer dialog: fills the five edits and presses "确定", or leaves with "返回".
    static std::function<int(TForm&)> addCustomer(const QString& name, bool confirm = true)
    {
        // Captured by value, because the handler runs after addCustomer has returned and its
        // parameters are gone.
        return [name, confirm](TForm& f) {
            auto& d = static_cast<TfrmSignCust&>(f);
            EXPECT_EQ(d.windowTitle(), QStringLiteral("添加签单客户"));
            // The blanks around the texts are deliberate: the stored row must hold them trimmed,
            // so " 021-666 " ends up as "021-666".
            d.edtName->setText(u"  " + name + u" ");
            d.edtTel->setText(QStringLiteral(" 021-666 "));
            // Thirteen digits go into an edit that takes eleven, so 1350000111122 is expected to
            // be stored as 13500001111.
            QTest::keyClicks(d.edtMobileTel, QStringLiteral("1350000111122"));
            d.edtremarks->setText(QStringLiteral("新客 "));
            d.edtAddress->setText(QStringLiteral(" 南京路 "));
            (confirm ? d.bqd : d.bfh)->click();
            EXPECT_FALSE(d.isVisible());
            return f.ModalResult;
        };
    }
};

TEST_P(CustomerPickerTest, SearchMatchesTheTextLiterallyInFourColumnsWithoutCase)
{
    TQuery all;
    // The unfiltered list is the yardstick: four names in key order.
    SetAllCustomers(all);
    const QStringList everyone = {QStringLiteral("张三"), QStringLiteral("O'Neil"),
                                  QString::fromUtf8("100%_\\好"), QStringLiteral("Li Ming")};
    EXPECT_EQ(names(all), everyone);

    // Most texts are picked so that a wrong match would show. As a wildcard, "%" or "_" would find
    // all four customers, and "1%0" would match "100%_\好"; taken literally, "1%0" occurs nowhere.
    // "1234" occurs in the telephone and the mobile number of one row, which must still be listed
    // once.
    struct Case
    {
        const char* text;
        QStringList found;
    } cases[] = {
        {"%", {QString::fromUtf8("100%_\\好")}},
        {"_", {QString::fromUtf8("100%_\\好")}},
        {"\\", {QString::fromUtf8("100%_\\好")}},
        {"0%_", {QString::fromUtf8("100%_\\好")}},
        {"1%0", {}},                                // "%" is no wildcard
        {"'", {QStringLiteral("O'Neil")}},          // a quote is a character like any other
        {"o'n", {QStringLiteral("O'Neil")}},        // without case
        {" 8888 ", {QStringLiteral("张三")}},       // part of a telephone number, trimmed
        {"1234", {QString::fromUtf8("100%_\\好")}}, // telephone and mobile both
        {"-5550", {QStringLiteral("O'Neil")}},
        {"13700", {QStringLiteral("Li Ming")}}, // mobile
        {"GARDEN", {QStringLiteral("O'Neil")}}, // address
        {"北京", {QStringLiteral("张三")}},
        {"li m", {QStringLiteral("Li Ming")}},
        {"老客户", {}}, // remarks are not searched
        {"K001", {}},   // nor the customer number
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(QString::fromUtf8(c.text)), c.found) << c.text;

    // A key given besides is listed in key order after the search's rows.
    TQuery withKey;
    // "8888" finds 张三 alone, and key 4 belongs to Li Ming, whose row does not contain the text.
    // The second name can therefore come only from the key.
    SetCustomerSearch(withKey, QStringLiteral("8888"), 4);
    EXPECT_EQ(names(withKey), (QStringList{QStringLiteral("张三"), QStringLiteral("Li Ming")}));
}

TEST_P(CustomerPickerTest, AddingACustomerChecksTheNameAndAppendsTheRow)
{
    TCustomer fresh;
    // The quote inside the name shows that it reaches the table as data and not as part of the
    // SQL; the blanks around it must go.
    fresh.khNames = QStringLiteral("  王'五 ");
    fresh.Tel = QStringLiteral(" 1 ");
    auto key = AddCustomer(fresh);
    ASSERT_TRUE(key.ok()) << key.message().toStdString();
    // Reading the row back through the returned key proves that the key belongs to the row just
    // written.
    auto row = OpenQuery(QStringLiteral("select * from kh where zj = ?"), {key.value()});
    ASSERT_TRUE(row.ok());
    EXPECT_EQ(row.value()->fieldString(QStringLiteral("khNames")), QStringLiteral("王'五"));
    EXPECT_EQ(row.value()->fieldString(QStringLiteral("Tel")), QStringLiteral("1"));
    // Empty texts are stored as empty text, the customer number included.
    EXPECT_EQ(
        GetFieldInteger(QStringLiteral("select count(*) as n from kh where zj = ? and SerialNumber = '' "
                                       "and MobileTel = '' and Address = '' and remarks = ''"),
                        {key.value()}, QStringLiteral("n"))
            .valueOr(-1),
        1);
    // Keys 1 to 4 are taken by the rows from SetUp.
    EXPECT_GT(key.value(), 4);

    // The first name is the one added above, the second is taken once its blanks are trimmed, and
    // the third contains a quote. So the check for a taken name has to trim and to cope with
    // quotes.
    for (const char* name : {"王'五", " 张三 ", "O'Neil"}) {
        TCustomer again;
        again.khNames = QString::fromUtf8(name);
        EXPECT_EQ(AddCustomer(again).message(), CustomerText::NameExists) << name;
    }
    // A name of blanks counts as empty, and a telephone number does not make up for it.
    for (const char* name : {"", "   "}) {
        TCustomer nameless;
        nameless.khNames = QString::fromUtf8(name);
        nameless.Tel = QStringLiteral("123");
        EXPECT_EQ(AddCustomer(nameless).message(), CustomerText::NameEmpty);
    }
    // Four rows from SetUp and the one added: the five refused calls wrote nothing.
    EXPECT_EQ(khRows().size(), 5);
}

// Every mode of the picker with each way of leaving it: what the opening dialog was written, the four results
// and whether they carry a customer.
TEST_P(CustomerPickerTest, ModesByWayOfLeaving)
{
    enum class Way
    {
        Chosen,
        Added,
        Returned
    };
    // Used twice in the "sc" case: whole, as the text written to the caller, and split at "|", as
    // the four results.
    const QString zhang = QStringLiteral("张三|010-88886666|13800001111|北京路1号");
    struct Case
    {
        const char* mode;
        Way way;
        QStringList writes;
        QStringList results; // name, telephone, mobile, address
        bool chosen;
    };
    const QStringList none = {{}, {}, {}, {}};
    const auto named = [](const QString& n) { return QStringList{n, {}, {}, {}}; };
    // Four modes by three ways of leaving. On a choice, "kc" writes the name, "sc" writes all four
    // values and "zz" writes nothing but still returns the name. "CheckOutzz" returns a customer
    // only when one was added, and the other modes only when one was chosen.
    const Case cases[] = {
        {"kc", Way::Chosen, {QStringLiteral("kc:张三")}, named(QStringLiteral("张三")), true},
        {"zz", Way::Chosen, {}, named(QStringLiteral("张三")), true},
        {"sc", Way::Chosen, {u"sc:" + zhang}, zhang.split(u'|'), true},
        {"CheckOutzz", Way::Chosen, {}, none, false},
        {"kc", Way::Added, {}, none, false},
        {"zz", Way::Added, {}, none, false},
        {"sc", Way::Added, {}, none, false},
        {"CheckOutzz", Way::Added, {}, named(QStringLiteral("新客CheckOutzz")), true},
        {"kc", Way::Returned, {}, none, false},
        {"zz", Way::Returned, {}, none, false},
        {"sc", Way::Returned, {}, none, false},
        {"CheckOutzz", Way::Returned, {}, none, false},
    };
    for (const Case& c : cases) {
        const QString mode = QString::fromLatin1(c.mode);
        // All rounds share one database, so the mode becomes part of the name; a repeated name
        // would be refused as already taken.
        const QString newName = u"新客" + mode;
        SCOPED_TRACE(c.mode + std::string(" ") + std::to_string(int(c.way)));
        RecordingCaller caller;
        // The recorder lives for one round, so the pointer has to be set again before each show.
        khxzfom->FCaller = &caller;
        GstrCustomerPickMode = mode;
        // A result of an earlier showing never comes back.
        khxzfom->FstrNames = khxzfom->FstrTel = khxzfom->FstrMobileTel = khxzfom->FstrAddress =
            QStringLiteral("旧");
        khxzfom->FboolChosen = true;
        // The dine-in checkout's "新增客户" opens the picker to add at once; the others add with "增加".
        const bool addAtOnce = c.way == Way::Added && mode == u"CheckOutzz";
        khxzfom->fboolClickbtnAddCur = addAtOnce;
        // Counted in each round because the added customers stay: the list grows from 4 to 8 over
        // the four adding rounds.
        const int before = int(khRows().size());

        ScriptedResponder script;
        // Capturing by reference works because ShowModal runs the handler within this round, while
        // the locals still exist.
        script.expectModal(QStringLiteral("khxzfom"), [&](TForm& f) {
            auto& picker = static_cast<Tkhxzfom&>(f);
            EXPECT_EQ(f.windowTitle(), QStringLiteral("客户选择"));
            // Nothing is clicked in this branch. Waiting runs the event loop, which the picker
            // needs to open the add dialog and then close itself; five seconds is the limit.
            if (addAtOnce) {
                // The add-customer dialog came and went during the show; the picker closes itself after it.
                EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
                return f.ModalResult;
            }
            // The old values set before the show must be gone by now, not just when the picker
            // closes.
            EXPECT_TRUE(results(picker).join(QString()).isEmpty());
            EXPECT_FALSE(picker.FboolChosen);
            EXPECT_TRUE(picker.panlsz->isVisible());
            EXPECT_FALSE(picker.panlzm->isVisible());
            EXPECT_EQ(gridNames(picker).size(), before);
            switch (c.way) {
            case Way::Chosen:
                // Row 0 is 张三, as the full list is in key order.
                picker.DBGridEh1->selectRow(0);
                picker.bxz->click(); // answered Cancel: nothing written, still open
                EXPECT_TRUE(f.isVisible());
                EXPECT_TRUE(caller.writes.isEmpty());
                EXPECT_FALSE(picker.FboolChosen);
                // The second click meets the second queued answer, which confirms. Now the caller
                // is written to and the picker closes.
                picker.bxz->click();
                break;
            case Way::Added:
                // The search comes first so that the list is narrowed when the customer is added.
                // The new row has 021-666 and 13500001111, neither of which contains 8888, so it
                // can appear only because it was added.
                picker.edcx->setText(QStringLiteral("8888"));
                picker.bcz->click();
                EXPECT_EQ(gridNames(picker), QStringList{QStringLiteral("张三")});
                picker.btnAddCur->click();
                // Listed and current, though the search does not find it; not chosen.
                EXPECT_EQ(gridNames(picker), (QStringList{QStringLiteral("张三"), newName}));
                EXPECT_EQ(currentName(picker), newName);
                EXPECT_TRUE(f.isVisible());
                // Adding in this mode only lists the customer. Leaving without a choice must
                // therefore return empty results.
                picker.bfh->click();
                break;
            case Way::Returned:
                picker.bfh->click();
                break;
            }
            EXPECT_FALSE(f.isVisible());
            return f.ModalResult;
        });
        if (c.way == Way::Chosen) {
            // The two answers are used in the order they are queued: first Cancel, then OK.
            script.expectModal(QStringLiteral("dhkxzfom"), answer(false));
            script.expectModal(QStringLiteral("dhkxzfom"), answer(true));
        }
        if (c.way == Way::Added)
            script.expectModal(QStringLiteral("frmSignCust"), addCustomer(newName));
        // Returns once the picker is closed; by then the handlers queued above have done their
        // checks.
        khxzfom->ShowModal();

        EXPECT_EQ(caller.writes, c.writes);
        EXPECT_EQ(results(*khxzfom), c.results);
        EXPECT_EQ(khxzfom->FboolChosen, c.chosen);
        // The flag works for one show. If it stayed set, the next plain opening would go straight
        // to the add dialog.
        EXPECT_FALSE(khxzfom->fboolClickbtnAddCur);
        EXPECT_EQ(GstrCustomerPickMode, mode);
        const QStringList rows = khRows();
        if (c.way == Way::Added) {
            ASSERT_EQ(rows.size(), before + 1);
            // The leading "|" is the empty customer number. The other parts are the texts typed by
            // addCustomer, trimmed, with the mobile number cut to eleven digits.
            EXPECT_EQ(rows.last(), u"|" + newName + u"|021-666|13500001111|南京路|新客");
        } else {
            EXPECT_EQ(rows.size(), before);
        }
    }
}

// "新增客户" left with "返回" in the add-customer dialog: nothing added, nothing chosen, and the picker still
// closes itself.
TEST_P(CustomerPickerTest, AddingAtOnceAndLeavingChoosesNothing)
{
    GstrCustomerPickMode = QStringLiteral("CheckOutzz");
    khxzfom->fboolClickbtnAddCur = true;
    ScriptedResponder script;
    // The handler presses nothing, so a picker that waited for the user after the add dialog would
    // fail here after five seconds.
    script.expectModal(QStringLiteral("khxzfom"), [](TForm& f) {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !f.isVisible(); }, 5000));
        return f.ModalResult;
    });
    // The edits are filled before "返回" is pressed, so the test also shows that typed text is
    // dropped on leaving.
    script.expectModal(QStringLiteral("frmSignCust"), addCustomer(QStringLiteral("王五"), false));
    khxzfom->ShowModal();
    EXPECT_TRUE(khxzfom->FstrNames.isEmpty());
    EXPECT_FALSE(khxzfom->FboolChosen);
    EXPECT_FALSE(khxzfom->fboolClickbtnAddCur);
    EXPECT_EQ(khRows().size(), 4);
}

TEST_P(CustomerPickerTest, SearchBoxPadsAndTheEmptySearch)
{
    GstrCustomerPickMode = QStringLiteral("zz");
    ScriptedResponder script;
    script.expectModal(QStringLiteral("khxzfom"), [&](TForm& f) {
        auto& picker = static_cast<Tkhxzfom&>(f);
        picker.activateWindow();
        // The pads type into the edit that has the focus. Their buttons are checked to take no
        // focus themselves, or a click would move it away from edcx.
        picker.edcx->setFocus();
        // Presses the pad's button with the given caption. A caption that is not found presses
        // nothing, which shows up in the later checks of the text.
        const auto key = [&picker](QWidget* pad, const QString& text) {
            for (auto* button : pad->findChildren<QPushButton*>())
                if (button->text() == text) {
                    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
                    button->click();
                }
            // Delivers events that the click posted rather than sent, so that the next check sees
            // their effect.
            QCoreApplication::sendPostedEvents();
        };
        // findChildren returns the buttons in child order, so the comparisons fix the order of the
        // keys as well as their captions.
        QStringList digitKeys, letterKeys;
        for (auto* button : picker.panlsz->findChildren<QPushButton*>())
            digitKeys << button->text();
        for (auto* button : picker.panlzm->findChildren<QPushButton*>())
            letterKeys << button->text();
        EXPECT_EQ(digitKeys, QString::fromUtf8("1 2 3 4 5 6 7 8 9 0 ↑ ↓ ≮ ┗┛ · Del Enter 字母").split(u' '));
        EXPECT_EQ(
            letterKeys,
            QString::fromUtf8("A B C D E F G H I J K L M N O P Q R S T U V W X Y Z ≮ 数字").split(u' '));

        // An empty search text, spaces only, is refused; the list stays.
        script.expect(Dialogs::Kind::Information, QStringLiteral("请输入查询内容！"));
        // This key types one space, which gives a search text that is not empty but has nothing in
        // it once trimmed.
        key(picker.panlsz, QStringLiteral("┗┛"));
        EXPECT_EQ(picker.edcx->text(), QStringLiteral(" "));
        key(picker.panlsz, QStringLiteral("Enter"));
        EXPECT_EQ(script.shownCaptions.value(0), QStringLiteral("系统提示"));
        EXPECT_EQ(gridNames(picker).size(), 4);
        EXPECT_EQ(QApplication::focusWidget(), picker.edcx);

        // Letters type as capitals; the search ignores case; Enter of the pad searches.
        key(picker.panlsz, QStringLiteral("字母"));
        EXPECT_FALSE(picker.panlsz->isVisible());
        EXPECT_TRUE(picker.panlzm->isVisible());
        for (const char* letter : {"L", "I", "≮", "I"})
            key(picker.panlzm, QString::fromUtf8(letter));
        EXPECT_EQ(picker.edcx->text(), QStringLiteral(" LI"));
        key(picker.panlzm, QStringLiteral("数字"));
        EXPECT_TRUE(picker.panlsz->isVisible());
        key(picker.panlsz, QStringLiteral("Enter"));
        EXPECT_EQ(gridNames(picker), QStringList{QStringLiteral("Li Ming")});

        // Digits, the point and the keys that edit.
        picker.edcx->clear();
        // "88·" loses its point through "≮", then two more digits make 8888.
        for (const char* k : {"8", "8", "·", "≮", "8", "8"})
            key(picker.panlsz, QString::fromUtf8(k));
        EXPECT_EQ(picker.edcx->text(), QStringLiteral("8888"));
        // The Return key of a real keyboard must search just as the pad's Enter does.
        QTest::keyClick(picker.edcx, Qt::Key_Return);
        EXPECT_EQ(gridNames(picker), QStringList{QStringLiteral("张三")});
        picker.bfh->click();
        return f.ModalResult;
    });
    khxzfom->ShowModal();
    EXPECT_FALSE(khxzfom->FboolChosen);
}

TEST_P(CustomerPickerTest, TheAddDialogRefusesAMissingOrTakenName)
{
    GstrCustomerPickMode = QStringLiteral("zz");
    ScriptedResponder script;
    // The first click returns only after the add dialog has been answered by the handler queued
    // below, so the picker is left with no dialog above it.
    script.expectModal(QStringLiteral("khxzfom"), [](TForm& f) {
        static_cast<Tkhxzfom&>(f).btnAddCur->click();
        static_cast<Tkhxzfom&>(f).bfh->click();
        return f.ModalResult;
    });
    script.expectModal(QStringLiteral("frmSignCust"), [&script](TForm& f) {
        auto& d = static_cast<TfrmSignCust&>(f);
        EXPECT_EQ(d.edtMobileTel->maxLength(), 11);
        d.edtTel->setText(QStringLiteral("123"));
        // Each message is announced just before the click that raises it, because the click shows
        // the message before it returns.
        script.expect(Dialogs::Kind::Information, QStringLiteral("客户名称不能为空!"));
        d.edtName->setText(QStringLiteral("   "));
        d.bqd->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.edtName);

        script.expect(Dialogs::Kind::Information, QStringLiteral("客户名称已存在，请重新输入!"));
        d.edtName->setText(QStringLiteral(" O'Neil "));
        d.bqd->click();
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(QApplication::focusWidget(), d.edtName);
        // The name is trimmed for the comparison only. The edit keeps the text as typed and
        // selects all of it, so that the next key replaces it.
        EXPECT_EQ(d.edtName->selectedText(), QStringLiteral(" O'Neil "));
        EXPECT_EQ(script.shownCaptions, QStringList(2, QStringLiteral("系统信息")));
        EXPECT_EQ(khRows().size(), 4);
        d.bfh->click();
        // After two refusals and "返回" the dialog hands no name back, so the picker has nothing to
        // add to its list.
        EXPECT_TRUE(d.FstrbackName.isEmpty());
        return f.ModalResult;
    });
    khxzfom->ShowModal();
    EXPECT_EQ(khRows().size(), 4);
    EXPECT_TRUE(khxzfom->FstrNames.isEmpty());
}

// TEST_P bodies run only for the parameters they are instantiated with, so this line is what makes
// the tests above run.
PELLAGO_ON_BOTH_ENGINES(CustomerPickerTest);

} // namespace
