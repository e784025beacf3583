/*
 * Checks that simulated virtual key codes reach the focused Qt widget as the events that real
 * typing would give. The fixture shows a window with two line edits and records the key events of
 * the first through an event filter. A test simulates keys, calls deliver() to dispatch what was
 * queued, and then compares the recorded events or the resulting text. The closing tests cover the
 * helpers that raise a window and open a menu at the cursor.
 */
#include "KeySimulation.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A copy of the parts of a key event that the tests compare, needed because the QKeyEvent does not
// outlive its delivery. The defaulted comparison covers all four fields.
struct KeyRecord
{
    QEvent::Type type;
    int key;
    Qt::KeyboardModifiers modifiers;
    QString text;
    bool operator==(const KeyRecord&) const = default;
};

// Lets GoogleTest print readable records when a comparison fails. Key and modifiers appear in
// hexadecimal, as Qt defines them, and std::dec puts the stream back afterwards.
std::ostream& operator<<(std::ostream& out, const KeyRecord& r)
{
    return out << (r.type == QEvent::KeyPress ? "press " : "release ") << std::hex << r.key << " mods "
               << r.modifiers.toInt() << std::dec << " text '" << r.text.toStdString() << "'";
}

class KeyRecorder : public QObject
{
public:
    QList<KeyRecord> events;

protected:
    // Returning false passes the event on to the line edit, so recording does not stop the text
    // from being typed.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            const auto* key = static_cast<QKeyEvent*>(event);
            events.append({event->type(), key->key(), key->modifiers(), key->text()});
        }
        return false;
    }
};

class KeySimulationTest : public ::testing::Test
{
protected:
    // The window is shown and activated before the focus is set, since QApplication reports a
    // focus widget only within an active window. The final assertion stops a test whose keys would
    // have no target.
    void SetUp() override
    {
        auto* layout = new QVBoxLayout(&window);
        edit = new QLineEdit(&window);
        other = new QLineEdit(&window);
        layout->addWidget(edit);
        layout->addWidget(other);
        // Only this edit is watched, so a key that lands in the other one shows up in its text but
        // not in the records.
        edit->installEventFilter(&recorder);
        window.show();
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        edit->setFocus();
        QCoreApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }

    // Dispatches the events queued so far without running a full event loop. Call it between
    // simulating a key and looking at the outcome.
    static void deliver() { QCoreApplication::sendPostedEvents(); }

    QWidget window;
    // Both edits are children of the window and are deleted with it.
    QLineEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    KeyRecorder recorder;
};

TEST_F(KeySimulationTest, EveryKeypadKeyIsAPressAndARelease)
{
    constexpr auto none = Qt::NoModifier;
    constexpr auto keypad = Qt::KeypadModifier;
    const struct
    {
        int vk;
        Qt::KeyboardModifiers shift;
        // Tells keys with the same code apart: VK_RETURN gives Key_Return without the flag, and
        // Key_Enter with the keypad modifier when it is set.
        bool extended;
        int key;
        const char16_t* text;
        // The modifiers expected on the event, not those passed in. VK_DECIMAL, for one, is
        // simulated with none but arrives with the keypad modifier.
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {'0', none, false, Qt::Key_0, u"0", none},
        {'9', none, false, Qt::Key_9, u"9", none},
        {'A', none, false, Qt::Key_A, u"a", none},
        {'Z', none, false, Qt::Key_Z, u"z", none},
        {VK_SPACE, none, false, Qt::Key_Space, u" ", none},
        {VK_BACK, none, false, Qt::Key_Backspace, u"\b", none},
        {VK_RETURN, none, false, Qt::Key_Return, u"\r", none},
        {VK_RETURN, none, true, Qt::Key_Enter, u"\r", keypad},
        {VK_DELETE, none, false, Qt::Key_Delete, u"\x7f", none},
        {VK_LEFT, none, false, Qt::Key_Left, u"", none},
        {VK_RIGHT, none, false, Qt::Key_Right, u"", none},
        {VK_UP, none, false, Qt::Key_Up, u"", none},
        {VK_DOWN, none, false, Qt::Key_Down, u"", none},
        {VK_PRIOR, none, false, Qt::Key_PageUp, u"", none},
        {VK_NEXT, none, false, Qt::Key_PageDown, u"", none},
        {VK_HOME, none, false, Qt::Key_Home, u"", none},
        {VK_END, none, false, Qt::Key_End, u"", none},
        {VK_TAB, none, false, Qt::Key_Tab, u"\t", none},
        {VK_ESCAPE, none, false, Qt::Key_Escape, u"\x1b", none},
        {VK_DECIMAL, none, false, Qt::Key_Period, u".", keypad},
        {VK_OEM_PERIOD, none, false, Qt::Key_Period, u".", none},
        {VK_NUMPAD0 + 7, none, false, Qt::Key_7, u"7", keypad},
    };
    for (const auto& c : cases) {
        edit->setFocus(); // Tab moves it on
        recorder.events.clear();
        ASSERT_TRUE(SimulateKey(c.vk, c.shift, c.extended)) << c.vk;
        deliver();
        const QString text = QString::fromUtf16(c.text);
        // Comparing the whole list also rules out extra events. For Tab it requires the release to
        // reach the first edit although the press has already moved the focus on.
        EXPECT_EQ(recorder.events, QList<KeyRecord>({{QEvent::KeyPress, c.key, c.modifiers, text},
                                                     {QEvent::KeyRelease, c.key, c.modifiers, text}}))
            << "vk " << c.vk;
    }
}

TEST_F(KeySimulationTest, ModifiersGoDownInTableOrderAndUpInReverse)
{
    ASSERT_TRUE(SimulateKey('A', Qt::ControlModifier | Qt::ShiftModifier, false));
    deliver();
    const auto ctrl = Qt::ControlModifier;
    const auto both = Qt::ControlModifier | Qt::ShiftModifier;
    // A modifier's own press already carries its flag and its release no longer does: Shift goes
    // down with both flags and comes up with Control alone. With Control held, the letter has no
    // text.
    EXPECT_EQ(recorder.events, QList<KeyRecord>({
                                   {QEvent::KeyPress, Qt::Key_Control, ctrl, {}},
                                   {QEvent::KeyPress, Qt::Key_Shift, both, {}},
                                   {QEvent::KeyPress, Qt::Key_A, both, {}},
                                   {QEvent::KeyRelease, Qt::Key_A, both, {}},
                                   {QEvent::KeyRelease, Qt::Key_Shift, ctrl, {}},
                                   {QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, {}},
                               }));

    recorder.events.clear();
    ASSERT_TRUE(SimulateKey('B', Qt::ShiftModifier | Qt::AltModifier, false));
    deliver();
    // Reduces the records to key codes, as only the order matters here. Together with the case
    // above it shows Control before Shift before Alt.
    const QList<int> keys = [this] {
        QList<int> k;
        for (const KeyRecord& r : std::as_const(recorder.events))
            k.append(r.key);
        return k;
    }();
    EXPECT_EQ(keys,
              QList<int>({Qt::Key_Shift, Qt::Key_Alt, Qt::Key_B, Qt::Key_B, Qt::Key_Alt, Qt::Key_Shift}));
    EXPECT_EQ(recorder.events[2].text, QString()); // Alt held: nothing is typed

    recorder.events.clear();
    ASSERT_TRUE(SimulateKey('Q', Qt::ShiftModifier, false));
    deliver();
    // Shift down, Q down, Q up, Shift up. The size is asserted first because the next line indexes
    // the list; entry 1 is the press of Q, upper case because Shift is held.
    ASSERT_EQ(recorder.events.size(), 4);
    EXPECT_EQ(recorder.events[1].text, QStringLiteral("Q"));
}

TEST_F(KeySimulationTest, TheKeysEditTheFocusedControlAsTypingWould)
{
    QSignalSpy entered(edit, &QLineEdit::returnPressed);
    // Step by step: 1, 2, decimal and 5 give "12.5"; Backspace leaves "12."; Left puts the cursor
    // before the point; 3 gives "123."; Delete removes the point; space and X end with "123 x".
    // All ten keys are queued before one delivery, so their order must hold.
    for (const int vk : {int('1'), int('2'), VK_DECIMAL, int('5'), VK_BACK, VK_LEFT, int('3'), VK_DELETE,
                         VK_SPACE, int('X')})
        ASSERT_TRUE(SimulateKey(vk, {}, false));
    deliver();
    EXPECT_EQ(edit->text(), QStringLiteral("123 x"));
    EXPECT_EQ(other->text(), QString());
    EXPECT_EQ(entered.count(), 0);
    ASSERT_TRUE(SimulateKey(VK_RETURN, {}, false));
    deliver();
    // One signal for a press and release pair, so the release does not enter the text again.
    EXPECT_EQ(entered.count(), 1);
}

TEST_F(KeySimulationTest, NothingIsSentForAnUnknownKeyOrWithoutAFocus)
{
    EXPECT_FALSE(SimulateKey(0xF0, {}, false));
    EXPECT_FALSE(SimulateKey(0, {}, false));
    deliver();
    EXPECT_TRUE(recorder.events.isEmpty());

    // Hiding the window takes the focus away, so a key that is otherwise known is refused for want
    // of a target.
    window.hide();
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), nullptr);
    EXPECT_FALSE(SimulateKey('1', {}, false));
}

TEST_F(KeySimulationTest, SendKeyToControlFocusesTheTargetFirstWhenAsked)
{
    // A null target is an error when focusing is asked for: the key does not fall back to the edit
    // that has the focus.
    EXPECT_FALSE(SendKeyToControl('1', nullptr, true));
    deliver();
    EXPECT_TRUE(recorder.events.isEmpty());

    ASSERT_TRUE(SendKeyToControl('7', other, true));
    deliver();
    EXPECT_EQ(other->text(), QStringLiteral("7"));
    EXPECT_TRUE(other->hasFocus());
    EXPECT_EQ(edit->text(), QString());

    // Without the flag the key goes wherever the focus is, not to the handle.
    edit->setFocus();
    ASSERT_TRUE(SendKeyToControl('8', other, false));
    deliver();
    EXPECT_EQ(edit->text(), QStringLiteral("8"));
    EXPECT_EQ(other->text(), QStringLiteral("7"));

    QObject notAControl;
    EXPECT_EQ(ControlFromHandle(&notAControl), nullptr);
    EXPECT_EQ(ControlFromHandle(other), other);
    EXPECT_EQ(ControlFromHandle(nullptr), nullptr);
    // A handle that is no widget differs from null: the call succeeds, the focus stays put, and
    // the 9 follows the 8 already in the focused edit.
    ASSERT_TRUE(SendKeyToControl('9', &notAControl, true));
    deliver();
    EXPECT_EQ(edit->text(), QStringLiteral("89"));
}

TEST_F(KeySimulationTest, BringWindowToFrontShowsAndActivatesTheWindow)
{
    QWidget second;
    second.showMinimized();
    QCoreApplication::processEvents();
    auto* child = new QLineEdit(&second);
    // The argument is a child, yet the minimized top-level window around it has to be restored and
    // activated.
    BringWindowToFront(child);
    EXPECT_TRUE(second.isVisible());
    EXPECT_FALSE(second.isMinimized());
    EXPECT_EQ(QApplication::activeWindow(), &second);
    BringWindowToFront(nullptr);
}

TEST_F(KeySimulationTest, PopupAtCursorOpensTheMenuWithoutWaiting)
{
    QMenu menu;
    menu.addAction(QStringLiteral("退菜"));
    // The call must return while the menu is open; one that waited for a choice would hang the
    // test, as nobody picks an entry.
    PopupAtCursor(&menu);
    EXPECT_TRUE(menu.isVisible());
    // Allows one pixel of difference in total between the menu's corner and the cursor.
    EXPECT_LE((menu.geometry().topLeft() - QCursor::pos()).manhattanLength(), 1);
    menu.close();
    PopupAtCursor(nullptr);
}

} // namespace
