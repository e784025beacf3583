#pragma once

#include <QDialog>

// Modal results as the forms set and read them.
enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7 };

// Every window of the system: a form with the life cycle its handlers rely on. FormCreate runs once, after the
// form's controls exist (CreateForm calls it); FormShow every time it is shown; FormCloseQuery may refuse a close;
// FormClose runs when it closes. ShowModal goes through the one modal route. Enter clicks the focused button, or,
// from any other control, only a button the form made its default; an edit handles its own Enter.
class TForm : public QDialog
{
    Q_OBJECT

public:
    explicit TForm(QWidget* parent = nullptr);

    // Runs FormCreate once.
    void create();
    int ShowModal();
    // Closes the form; a modal form returns ModalResult (mrCancel when none was set).
    void Close();
    // Sets the modal result and closes, as a button with a modal result does.
    void setModalResultAndClose(int result);

    int ModalResult = mrNone;

    // The modal loop itself; only the modal route calls it. Forms that must leave their opener usable (the touch
    // keypads) run their own loop.
    virtual int execModal();

protected:
    virtual void FormCreate() {}
    virtual void FormShow() {}
    virtual bool FormCloseQuery() { return true; }
    virtual void FormClose() {}

    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void done(int result) override;
    void reject() override;

private:
    bool m_created = false;
    bool m_closing = false;
};

// Creates a form the way the program block does: constructs it, stores it in its variable, runs FormCreate.
template <typename T, typename... Args>
T* CreateForm(T*& variable, Args&&... args)
{
    variable = new T(std::forward<Args>(args)...);
    variable->create();
    return variable;
}
