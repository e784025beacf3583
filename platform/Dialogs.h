#pragma once

#include <QString>

#include <memory>
#include <optional>

class QMessageBox;
class QWidget;
class TForm;

// The one route for message, confirm and question boxes, input boxes, file pickers, shell opens and modal forms.
// Tests install a responder that answers in advance, so nothing ever blocks under test.
namespace Dialogs {

enum class Kind { Information, Warning, Error, Confirm, Question, Input, OpenFile, SaveFile, ShellOpen, Modal };

class Responder
{
public:
    virtual ~Responder() = default;
    // Confirm: true for OK. Question: true for Yes. The other boxes: the answer is ignored.
    virtual bool message(Kind kind, const QString& text, const QString& caption) = 0;
    // Input, OpenFile and SaveFile: the text entered or the file chosen, nothing when cancelled.
    virtual std::optional<QString> input(Kind kind, const QString& caption, const QString& prompt,
                                         const QString& value) = 0;
    virtual void shellOpen(const QString& target) = 0;
    // Shows the form as a modal window would and returns its modal result.
    virtual int modal(TForm& form) = 0;
};

// nullptr gives the real windows back.
void setResponder(Responder* responder);
Responder* responder();

// The caption used when a caller gives none.
void setDefaultCaption(const QString& caption);
QString defaultCaption();

void information(const QString& text, const QString& caption = {});
void warning(const QString& text, const QString& caption = {});
void error(const QString& text, const QString& caption = {});
// OK / Cancel with the question icon; true for OK.
bool confirm(const QString& text, const QString& caption = {});
// Yes / No; true for Yes.
bool question(const QString& text, const QString& caption = {});
std::optional<QString> inputText(const QString& caption, const QString& prompt, const QString& value = {});
std::optional<QString> openFileName(const QString& caption, const QString& folder, const QString& filter);
// The file to write, asked with the filter's first pattern's suffix added when the name has none.
std::optional<QString> saveFileName(const QString& caption, const QString& folder, const QString& filter);
// Opens a document or a web page with the desktop's handler.
void shellOpen(const QString& target);

int showModal(TForm& form);

// The box the route shows for a message, confirm or question, not yet shown: its buttons read 确定, 取消, 是,
// 否 whether or not Qt's translation is installed.
std::unique_ptr<QMessageBox> createMessageBox(Kind kind, const QString& text, const QString& caption,
                                              QWidget* parent = nullptr);

} // namespace Dialogs
