/*
 * Carries the program from start to exit: it takes the instance guard, creates the data module,
 * builds the long-lived forms and hands control to the Qt event loop. start() has to succeed
 * before run() shows the main window, and release(), which the destructor calls, undoes the steps
 * in reverse order. The forms sit in global pointers, and one list drives both their creation and
 * their deletion, so a form added to it is covered at both ends.
 */
#include "ProgramBlock.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "dhkxzfrm.h"
#include "mainfrm.h"
#include "untDataModule.h"
#include "untPublicConst.h"
#include "wnfree.h"
#include "wnok.h"

#include <QApplication>

#include <functional>

const QString TProgramBlock::MutexName = QStringLiteral("Velmora餐饮管理系统前台");

namespace {

struct LongLivedForm
{
    std::function<void()> create;
    std::function<void()> release;
};

// Both closures hold the global pointer by reference, so release deletes the form the variable
// points to at that moment, and the null left behind makes a repeated delete harmless.
template <typename T>
LongLivedForm form(T*& variable)
{
    return {[&variable] { CreateForm(variable); },
            [&variable] {
                delete variable;
                variable = nullptr;
            }};
}

// The forms that live for the whole run, in creation order; the first becomes the main window.
const std::vector<LongLivedForm>& longLivedForms()
{
    static const std::vector<LongLivedForm> forms = {
        form(frmmain),
        form(frmfree),
        form(dhkxzfom),
        form(dhkqdfom),
    };
    return forms;
}

// Tells the cashier why the database is not there, in the words of the edition.
void reportConnectionFailure()
{
    if (GstrRunMode == u"n") {
        Dialogs::warning(QStringLiteral("连接数据库失败即将退出系统，请检查数据库连接！"), GMessageTexts[0]);
        Dialogs::shellOpen(GstrProgramDir + QStringLiteral("datacon.udl"));
        return;
    }
    Dialogs::error(dbm ? dbm->failure() : QString(), GMessageTexts[0]);
}

} // namespace

TProgramBlock::TProgramBlock() : m_instance(MutexName) {}

TProgramBlock::~TProgramBlock() { release(); }

bool TProgramBlock::start()
{
    if (!m_instance.acquire()) {
        Dialogs::warning(QStringLiteral("Velmora餐饮系统营业管理程序已经运行,不能再次启动！"), GMessageTexts[0]);
        return false;
    }
    Dialogs::setDefaultCaption(GMessageTexts[0]);

    if (!dbm)
        dbm = new Tdbm();
    if (!GboolDbConnected) {
        reportConnectionFailure();
        // The data module and the instance guard stay as they are here; the destructor frees them
        // when the block in RunProgramBlock() goes out of scope.
        return false;
    }

    for (const LongLivedForm& f : longLivedForms())
        f.create();
    m_formsCreated = true;
    return true;
}

int TProgramBlock::run()
{
    if (!m_formsCreated)
        return 0;
    frmmain->show();
    return QApplication::exec();
}

void TProgramBlock::release()
{
    if (m_formsCreated) {
        const auto& forms = longLivedForms();
        // The last form created goes first, so the main window outlives the other forms, and dbm,
        // deleted below, outlives them all.
        for (auto it = forms.rbegin(); it != forms.rend(); ++it)
            it->release();
        m_formsCreated = false;
    }
    delete dbm;
    dbm = nullptr;
    m_instance.release();
}

int RunProgramBlock()
{
    TProgramBlock block;
    if (!block.start())
        return 0;
    return block.run();
}
