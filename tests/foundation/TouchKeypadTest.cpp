/*
 * Clicks the buttons of two on-screen keypads and checks which text and how many Enter keys reach
 * a line edit. Opening a keypad runs it as a modal form, so a test first registers a script that
 * acts while the form is open, then opens it and examines the edit afterwards. Keys go to the
 * widget in the global GKeyTargetHandle.
 */
#include "untKeyBoardForNum.h"
#include "wnKeyBoardDoc.h"

#include "GlobalVal.h"
#include "ScriptedResponder.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class TouchKeypadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The global outlives a single test, so a target left by the one before must be cleared.
        GKeyTargetHandle = nullptr;
        auto* layout = new QVBoxLayout(&host);
        layout->addWidget(edit);
        host.show();
        QApplication::setActiveWindow(&host);
        QObject::connect(edit, &QLineEdit::returnPressed, [this] { ++enters; });
    }

    // Clicks the keypad's buttons by caption, letting each posted key arrive.
    static void press(TForm& keypad, const QStringList& captions)
    {
        for (const QString& caption : captions) {
            for (QPushButton* button : keypad.findChildren<QPushButton*>()) {
                if (button->text() == caption) {
                    button->click();
                    // The keys are posted, not sent directly. Processing events after each click
                    // delivers them in order before the next button is pressed.
                    QCoreApplication::processEvents();
                    break;
                }
            }
        }
    }

    QWidget host;
    // Declared after host, which must exist to become its parent and which also deletes it.
    QLineEdit* edit = new QLineEdit(&host);
    int enters = 0;
    ScriptedResponder script;
};

TEST_F(TouchKeypadTest, TheDocumentKeypadTypesIntoItsEditAndClosesOnEnter)
{
    edit->setText(QStringLiteral("99"));
    TfrmKeyBoardDoc* keypad = nullptr;
    script.expectModal(QStringLiteral("frmKeyBoardDoc"), [&](TForm& f) {
        EXPECT_EQ(GKeyTargetHandle, edit); // taken over although the cashier touched the keypad first
        EXPECT_EQ(f.pos(), QPoint(300 - 145, 200 + 20));
        // A window of the opener's window: the opener, modal, leaves its keys free.
        EXPECT_EQ(f.parentWidget(), &host);
        EXPECT_TRUE(f.isWindow());
        // Typing 1 2 · 5 gives "12.5", the delete key leaves "12." and 8 makes "12.8". The middle
        // dot arrives as a decimal point.
        press(f, {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("·"), QStringLiteral("5"),
                  QStringLiteral("删除"), QStringLiteral("8"), QStringLiteral("回车")});
        EXPECT_FALSE(f.isVisible()); // Enter closes it
        // A second touch while it is open opens nothing.
        OpenKeyBoardDoc(keypad, &host, edit, QPoint(1, 1));
        return f.ModalResult;
    });
    OpenKeyBoardDoc(keypad, &host, edit, QPoint(300, 200));
    EXPECT_EQ(edit->text(), QStringLiteral("12.8")); // the old text was selected and replaced
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(keypad, nullptr);
}

TEST_F(TouchKeypadTest, TheNumberKeypadStaysOpenOnEnter)
{
    TfrmKeyBoardForNum* keypad = nullptr;
    script.expectModal(QStringLiteral("frmKeyBoardForNum"), [&](TForm& f) {
        press(f, {QStringLiteral("0"), QStringLiteral("7"), QStringLiteral("回车")});
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.y(), 40 + 25);
        CloseTouchKeypad(keypad); // only its opener closes it
        return f.ModalResult;
    });
    OpenKeyBoardForNum(keypad, &host, edit, QPoint(10, 40));
    EXPECT_EQ(edit->text(), QStringLiteral("07"));
    EXPECT_EQ(enters, 1);
}

TEST_F(TouchKeypadTest, WithoutATargetKeysDoNothing)
{
    // Built directly instead of through OpenKeyBoardForNum, so the target stays null as SetUp left
    // it.
    TfrmKeyBoardForNum keypad;
    keypad.create();
    script.expectModal(QStringLiteral("frmKeyBoardForNum"), [&](TForm& f) {
        press(f, {QStringLiteral("5")});
        return f.ModalResult;
    });
    keypad.ShowModal();
    EXPECT_EQ(edit->text(), QString());
}

} // namespace
