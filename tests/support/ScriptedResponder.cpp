/*
 * Plays the user's part in dialogs: the expect calls queue answers, and the constructor installs
 * the object as the responder that is then asked for them. The script is strictly ordered. A
 * request that does not fit the front entry fails the test, gets the refusing answer (false, no
 * value or mrCancel) and leaves that entry in place. Shell targets stand outside the script and
 * are only recorded.
 */
#include "ScriptedResponder.h"

#include "VclForm.h"

#include <QApplication>

#include <gtest/gtest.h>

namespace {
const char* kindName(Dialogs::Kind kind)
{
    switch (kind) {
    case Dialogs::Kind::Information: return "information";
    case Dialogs::Kind::Warning: return "warning";
    case Dialogs::Kind::Error: return "error";
    case Dialogs::Kind::Confirm: return "confirm";
    case Dialogs::Kind::Question: return "question";
    case Dialogs::Kind::Input: return "input";
    case Dialogs::Kind::OpenFile: return "open file";
    case Dialogs::Kind::SaveFile: return "save file";
    case Dialogs::Kind::ShellOpen: return "shell open";
    case Dialogs::Kind::Modal: return "modal form";
    }
    return "?";
}
} // namespace

ScriptedResponder::ScriptedResponder() { Dialogs::setResponder(this); }

ScriptedResponder::~ScriptedResponder()
{
    // Uninstalled first, so that no later dialog reaches a destroyed object.
    Dialogs::setResponder(nullptr);
    for (const Entry& entry : std::as_const(m_script))
        ADD_FAILURE() << "expected " << kindName(entry.kind) << " never came: " << entry.text.toStdString();
}

ScriptedResponder& ScriptedResponder::expect(Dialogs::Kind kind, const QString& textPart, bool answer)
{
    m_script.append(Entry{kind, textPart, answer, std::nullopt, {}});
    return *this;
}

ScriptedResponder& ScriptedResponder::expectInput(Dialogs::Kind kind, std::optional<QString> value)
{
    // The stored text is empty, which any string contains, so an input is matched by its kind
    // alone. A nullopt value gives the caller the same answer as an unscripted box.
    m_script.append(Entry{kind, QString(), true, std::move(value), {}});
    return *this;
}

ScriptedResponder& ScriptedResponder::expectModal(const QString& objectName, std::function<int(TForm&)> action)
{
    m_script.append(Entry{Dialogs::Kind::Modal, objectName, true, std::nullopt, std::move(action)});
    return *this;
}

std::optional<ScriptedResponder::Entry> ScriptedResponder::take(Dialogs::Kind kind, const QString& text)
{
    // Only the front entry is compared. With a question queued before a warning, a warning that
    // comes first fails here, and the question still waits for its turn.
    if (m_script.isEmpty() || m_script.front().kind != kind || !text.contains(m_script.front().text)) {
        ADD_FAILURE() << "unscripted " << kindName(kind) << ": " << text.toStdString();
        return std::nullopt;
    }
    return m_script.takeFirst();
}

bool ScriptedResponder::message(Dialogs::Kind kind, const QString& text, const QString& caption)
{
    // Recorded before the script is consulted, so the lists also hold boxes nobody expected.
    shownTexts.append(text);
    shownCaptions.append(caption);
    const auto entry = take(kind, text);
    return entry ? entry->answer : false;
}

std::optional<QString> ScriptedResponder::input(Dialogs::Kind kind, const QString& caption, const QString& prompt,
                                                const QString&)
{
    shownTexts.append(prompt);
    shownCaptions.append(caption);
    const auto entry = take(kind, QString());
    return entry ? entry->value : std::nullopt;
}

void ScriptedResponder::shellOpen(const QString& target) { opened.append(target); }

int ScriptedResponder::modal(TForm& form)
{
    const auto entry = take(Dialogs::Kind::Modal, form.objectName());
    if (!entry)
        return mrCancel;
    // show() returns at once and no event loop is started here; the action runs directly inside
    // the caller's call, on the visible form.
    form.show();
    // A modal window is the active one, so the focused control inside it takes the keys; a window that takes
    // no focus (the touch keypads) leaves the active one as it is.
    if (!form.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus))
        QApplication::setActiveWindow(&form);
    // An entry without an action answers mrOk. The result is also stored in the form, so code
    // reading ModalResult afterwards sees the value returned here.
    const int result = entry->action ? entry->action(form) : mrOk;
    form.ModalResult = result;
    form.hide();
    return result;
}
