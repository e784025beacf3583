#pragma once

#include "Dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Answers the dialog route from a script written in advance. A box nobody expected fails the test and is
// answered "Cancel"; the destructor fails the test when an expected entry was never asked for.
class ScriptedResponder : public Dialogs::Responder
{
public:
    ScriptedResponder();
    ~ScriptedResponder() override;

    // The next box of this kind, whose text contains textPart, is answered with answer (OK / Yes when true).
    ScriptedResponder& expect(Dialogs::Kind kind, const QString& textPart, bool answer = true);
    ScriptedResponder& expectInput(Dialogs::Kind kind, std::optional<QString> value);
    // The next modal form with this object name runs action, whose return is the modal result.
    ScriptedResponder& expectModal(const QString& objectName, std::function<int(TForm&)> action);

    bool message(Dialogs::Kind kind, const QString& text, const QString& caption) override;
    std::optional<QString> input(Dialogs::Kind kind, const QString& caption, const QString& prompt,
                                 const QString& value) override;
    void shellOpen(const QString& target) override;
    int modal(TForm& form) override;

    QStringList shownTexts;
    QStringList shownCaptions;
    QStringList opened;

private:
    struct Entry
    {
        Dialogs::Kind kind;
        QString text;
        bool answer = true;
        std::optional<QString> value;
        std::function<int(TForm&)> action;
    };
    std::optional<Entry> take(Dialogs::Kind kind, const QString& text);

    QList<Entry> m_script;
};
