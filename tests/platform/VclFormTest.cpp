/*
 * Tests how a form opens, closes and reports its result, how modal forms and message boxes reach a
 * scripted responder, and what the Enter key clicks. A small probe form counts its own event
 * hooks, and the tests compare those counts after each step. Where a box or modal form would wait
 * for a person, a ScriptedResponder on the stack gives the answer and records what was shown. The
 * key tests send real key events, so their forms must be shown and active first.
 */
#include "VclForm.h"

#include "Dialogs.h"
#include "ScriptedResponder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Counts the calls of the form's hooks, and allowClose decides what FormCloseQuery answers, so a
// test can refuse a close and later let it through.
class ProbeForm : public TForm
{
public:
    ProbeForm() { setObjectName(QStringLiteral("frmProbe")); }
    int created = 0;
    int shown = 0;
    int closed = 0;
    bool allowClose = true;

protected:
    void FormCreate() override { ++created; }
    void FormShow() override { ++shown; }
    bool FormCloseQuery() override { return allowClose; }
    void FormClose() override { ++closed; }
};

TEST(VclFormTest, LifeCycleRunsInOrder)
{
    ProbeForm* form = nullptr;
    CreateForm(form);
    // After CreateForm and create() together the count must be 1: FormCreate may not run once for
    // each of them.
    form->create();
    EXPECT_EQ(form->created, 1);

    form->show();
    EXPECT_EQ(form->shown, 1);
    // A refused close must stop before FormClose: the form stays visible and closed stays 0.
    form->allowClose = false;
    form->Close();
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->closed, 0);

    form->allowClose = true;
    form->Close();
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(form->closed, 1);
    // No result was set before Close(), so a plain close has to count as a cancel.
    EXPECT_EQ(form->ModalResult, mrCancel);
    delete form;
}

TEST(VclFormTest, ShowModalGoesThroughTheRoute)
{
    ProbeForm form;
    ScriptedResponder script;
    // The lambda plays the user while the form is open. It sees the form already visible, and the
    // number it returns becomes the result of ShowModal(), which hides the form again.
    script.expectModal(QStringLiteral("frmProbe"), [](TForm& f) {
        EXPECT_TRUE(f.isVisible());
        return int(mrOk);
    });
    EXPECT_EQ(form.ShowModal(), mrOk);
    EXPECT_EQ(form.shown, 1);
    EXPECT_FALSE(form.isVisible());
}

TEST(VclFormTest, MessageRouteRecordsTextsAndAnswers)
{
    ScriptedResponder script;
    Dialogs::setDefaultCaption(QStringLiteral("系统信息"));
    // Each expected text is only a part of the real one: 退出 is found inside the longer question.
    // The false is the answer that confirm() hands back.
    script.expect(Dialogs::Kind::Confirm, QStringLiteral("退出"), false)
        .expect(Dialogs::Kind::Information, QStringLiteral("完成"));
    EXPECT_FALSE(Dialogs::confirm(QStringLiteral("确定要退出系统吗?")));
    Dialogs::information(QStringLiteral("完成"), QStringLiteral("提示"));
    Dialogs::shellOpen(QStringLiteral("/tmp/datacon.udl"));
    // confirm() is given no caption and shows the default one, while information() brings its own;
    // the order is that of the calls.
    EXPECT_EQ(script.shownCaptions, QStringList({QStringLiteral("系统信息"), QStringLiteral("提示")}));
    EXPECT_EQ(script.opened, QStringList({QStringLiteral("/tmp/datacon.udl")}));
}

// Enter in an edit runs the edit's own handler and clicks only the form's chosen default button; on a button
// it clicks that button.
TEST(VclFormTest, EnterClicksOnlyTheChosenOrFocusedButton)
{
    for (const bool withDefault : {false, true}) {
        ProbeForm form;
        auto* edit = new QLineEdit(&form);
        auto* first = new QPushButton(QStringLiteral("甲"), &form);
        auto* chosen = new QPushButton(QStringLiteral("乙"), &form);
        chosen->setDefault(withDefault);
        int edits = 0;
        int firsts = 0;
        int chosens = 0;
        QObject::connect(edit, &QLineEdit::returnPressed, [&edits] { ++edits; });
        QObject::connect(first, &QPushButton::clicked, [&firsts] { ++firsts; });
        QObject::connect(chosen, &QPushButton::clicked, [&chosens] { ++chosens; });
        form.show();
        // Qt gives keyboard focus only within the active window, so this has to come before
        // setFocus().
        QApplication::setActiveWindow(&form);
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Return);
        EXPECT_EQ(edits, 1);
        EXPECT_EQ(firsts, 0) << withDefault;
        EXPECT_EQ(chosens, withDefault ? 1 : 0);
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Return);
        EXPECT_EQ(firsts, 1) << withDefault;
    }
}

// An edit's Enter handler that moves the focus onto a button (as a login that switches panels does) must not
// make the same Enter click that button too.
TEST(VclFormTest, EnterInAnEditDoesNotClickTheButtonItsHandlerFocused)
{
    ProbeForm form;
    auto* edit = new QLineEdit(&form);
    auto* close = new QPushButton(QStringLiteral("×"), &form);
    int closes = 0;
    QObject::connect(close, &QPushButton::clicked, [&closes] { ++closes; });
    // The handler moves the focus while the key press is still being handled, which is the moment
    // when the same Enter could reach the button.
    QObject::connect(edit, &QLineEdit::returnPressed, close, [close] { close->setFocus(); });
    form.show();
    QApplication::setActiveWindow(&form);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(close->hasFocus());
    EXPECT_EQ(closes, 0);
    // A second Enter does click, so the zero above does not come from a button that ignores the
    // key.
    QTest::keyClick(close, Qt::Key_Return);
    EXPECT_EQ(closes, 1);
}

} // namespace
