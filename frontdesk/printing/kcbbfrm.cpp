/*
 * Turns the controls of two tabs, one for today and one for a period, into report parameters and
 * has the print service form produce the report. Each report button leads to reportClick, which
 * reads the tab through choice, has the parameters built or refused, puts them into effect and
 * then calls the matching handler of cfdyfom. The handlers take no arguments, so that order
 * matters. FormShow refills the class lists and resets the dates, times and cashier choice, and a
 * timer runs the clock between FormShow and FormClose.
 */
#include "kcbbfrm.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"
#include "KeySimulation.h"
#include "bpdyfrm.h"
#include "cfdyfrm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tkcbbfom* kcbbfom = nullptr;

namespace {

// Returns the pointer with its own type, so a widget can be created, named and assigned in one
// expression, even in the initialiser list.
template <typename W> W* named(W* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = named(new QPushButton(text, parent), name);
    // In a dialog, Qt lets Enter press an auto-default button. Turning that off keeps Enter in a
    // date or time box from starting a report through this button.
    b->setAutoDefault(false);
    b->setMinimumSize(120, 48);
    return b;
}

QLineEdit* timeBox(QWidget* parent, const char* name)
{
    auto* e = named(new QLineEdit(parent), name);
    // The mask fixes the shape, two digits, a colon and two digits, but sets no bounds on the
    // numbers. The colon belongs to the text even when nothing is typed, so a blank box reads ":"
    // and not an empty string.
    e->setInputMask(QStringLiteral("99:99"));
    e->setMinimumHeight(40);
    return e;
}

} // namespace

Tkcbbfom::Tkcbbfom(QWidget* parent) : TForm(parent), PageControl1(named(new QTabWidget(this), "PageControl1"))
{
    setObjectName(QStringLiteral("kcbbfom"));
    setWindowTitle(QStringLiteral("销售报表"));

    auto* today = new QWidget(PageControl1);
    txttime = named(new QLabel(today), "txttime");
    t1 = named(new QTimer(this), "t1");
    t1->setInterval(1000);
    r1 = named(new QRadioButton(QStringLiteral("当前收款员"), today), "r1");
    r2 = named(new QRadioButton(QStringLiteral("全部收款员"), today), "r2");
    r1->setChecked(true);
    ckyl1 = named(new QCheckBox(QStringLiteral("打印前预览"), today), "ckyl1");
    combfl1 = named(new QComboBox(today), "combfl1");
    combzzfl1 = named(new QComboBox(today), "combzzfl1");
    btnCwbb1 = button(today, "btnCwbb1", QStringLiteral("财务报表"));
    btnDpbb1 = button(today, "btnDpbb1", QStringLiteral("单品报表"));
    btnFlbb1 = button(today, "btnFlbb1", QStringLiteral("分类报表"));
    btnZzflbb1 = button(today, "btnZzflbb1", QStringLiteral("桌帐分类报表"));
    btnBpdy1 = button(today, "btnBpdy1", QStringLiteral("补票打印"));
    btnClose = button(today, "btnClose", QStringLiteral("返  回"));

    auto* period = new QWidget(PageControl1);
    // Radio buttons exclude each other within one parent. With period as the parent, r3 and r4
    // form a pair of their own and leave r1 and r2 on the other tab alone.
    r3 = named(new QRadioButton(QStringLiteral("当前收款员"), period), "r3");
    r4 = named(new QRadioButton(QStringLiteral("全部收款员"), period), "r4");
    r3->setChecked(true);
    d1 = named(new QDateEdit(period), "d1");
    d2 = named(new QDateEdit(period), "d2");
    for (QDateEdit* d : {d1, d2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
        d->setMinimumHeight(40);
    }
    et1 = timeBox(period, "et1");
    et2 = timeBox(period, "et2");
    btnCwbb2 = button(period, "btnCwbb2", QStringLiteral("财务报表"));
    btnDpbb2 = button(period, "btnDpbb2", QStringLiteral("单品报表"));
    btnFlbb2 = button(period, "btnFlbb2", QStringLiteral("菜品分类报表"));
    btnZzflbb2 = button(period, "btnZzflbb2", QStringLiteral("桌账分类报表"));
    btnBpdy2 = button(period, "btnBpdy2", QStringLiteral("补票打印"));
    ckyl2 = named(new QCheckBox(QStringLiteral("打印前预览"), period), "ckyl2");
    combfl2 = named(new QComboBox(period), "combfl2");
    combzzfl2 = named(new QComboBox(period), "combzzfl2");
    // Left out of the layout but still in use: FormShow fills them and choice reads them, which
    // gives the period tab its preview and the first entry of each class list.
    for (QWidget* hidden : std::initializer_list<QWidget*>{ckyl2, combfl2, combzzfl2})
        hidden->setVisible(false);

    // Today's tab.
    auto* todayLayout = new QGridLayout(today);
    todayLayout->addWidget(txttime, 0, 0, 1, 3);
    todayLayout->addWidget(r1, 1, 0);
    todayLayout->addWidget(r2, 1, 1);
    todayLayout->addWidget(ckyl1, 1, 2);
    todayLayout->addWidget(combfl1, 2, 0);
    todayLayout->addWidget(combzzfl1, 2, 1);
    const QList<QPushButton*> todayButtons{btnCwbb1, btnDpbb1, btnFlbb1, btnZzflbb1, btnBpdy1, btnClose};
    // Three buttons to a row from row 3 on: btnZzflbb1, index 3, starts row 4, and btnClose, index
    // 5, ends it.
    for (int i = 0; i < todayButtons.size(); ++i)
        todayLayout->addWidget(todayButtons[i], 3 + i / 3, i % 3);

    // The period tab, with its pad typing into the focused date or time box.
    auto* periodLayout = new QGridLayout(period);
    periodLayout->addWidget(r3, 0, 0);
    periodLayout->addWidget(r4, 0, 1);
    periodLayout->addWidget(new QLabel(QStringLiteral("报表起止日期"), period), 1, 0, 1, 2);
    periodLayout->addWidget(d1, 2, 0);
    periodLayout->addWidget(et1, 2, 1);
    periodLayout->addWidget(d2, 3, 0);
    periodLayout->addWidget(et2, 3, 1);
    const QList<QPushButton*> periodButtons{btnCwbb2, btnDpbb2, btnFlbb2, btnZzflbb2, btnBpdy2};
    for (int i = 0; i < periodButtons.size(); ++i)
        periodLayout->addWidget(periodButtons[i], 4 + i / 3, i % 3);
    auto* pad = new QGridLayout;
    const std::pair<const char*, int> keys[] = {{"1", '1'}, {"2", '2'}, {"3", '3'},     {"4", '4'},
                                                {"5", '5'}, {"6", '6'}, {"7", '7'},     {"8", '8'},
                                                {"9", '9'}, {"0", '0'}, {"←", VK_BACK}, {"确认", VK_RETURN}};
    int index = 0;
    for (const auto& [text, code] : keys) {
        auto* key = new QPushButton(QString::fromUtf8(text), period);
        // The name follows the position and not the digit: key0 types 1, and key9 types 0.
        key->setObjectName(QStringLiteral("key%1").arg(index));
        key->setFocusPolicy(Qt::NoFocus); // the pad types into the focused box
        key->setFixedSize(code == VK_RETURN ? 88 : 44, 44);
        pad->addWidget(key, index / 6, index % 6);
        connect(key, &QPushButton::clicked, this, [code] { SimulateKey(code); });
        padKeys << key;
        ++index;
    }
    // The five report buttons fill rows 4 and 5, the last at 4 + 4 / 3 = 5, so the pad begins at
    // row 6.
    periodLayout->addLayout(pad, 6, 0, 1, 3);

    PageControl1->addTab(today, QStringLiteral("当日报表"));
    PageControl1->addTab(period, QStringLiteral("报表"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1);

    connect(t1, &QTimer::timeout, this, &Tkcbbfom::t1Timer);
    // clicked comes from a user's click and not from setChecked, so code that sets the box leaves
    // GstrPrintOrPreview alone.
    connect(ckyl1, &QCheckBox::clicked, this, &Tkcbbfom::ckyl1Click);
    // Ties one button to a report and a tab. The inner lambda copies both values, as these
    // parameters are gone by the time of a click.
    const auto report = [this](QPushButton* b, SalesReportKind kind, ReportTab tab) {
        connect(b, &QPushButton::clicked, this, [this, kind, tab] { reportClick(kind, tab); });
    };
    report(btnCwbb1, SalesReportKind::Cash, ReportTab::Today);
    report(btnDpbb1, SalesReportKind::Dish, ReportTab::Today);
    report(btnFlbb1, SalesReportKind::Class, ReportTab::Today);
    report(btnZzflbb1, SalesReportKind::DeskClass, ReportTab::Today);
    report(btnCwbb2, SalesReportKind::Cash, ReportTab::Period);
    report(btnDpbb2, SalesReportKind::Dish, ReportTab::Period);
    report(btnFlbb2, SalesReportKind::Class, ReportTab::Period);
    report(btnZzflbb2, SalesReportKind::DeskClass, ReportTab::Period);
    connect(btnBpdy1, &QPushButton::clicked, this, &Tkcbbfom::btnBpdy1Click);
    connect(btnBpdy2, &QPushButton::clicked, this, &Tkcbbfom::btnBpdy2Click);
    connect(btnClose, &QPushButton::clicked, this, &Tkcbbfom::btnCloseClick);
}

void Tkcbbfom::FormShow()
{
    // addItems appends, so without this each showing of the form would add the classes again.
    for (QComboBox* list : {combfl1, combfl2, combzzfl1, combzzfl2})
        list->clear();
    auto lists = ReadReportClassLists();
    if (!lists) {
        Dialogs::error(lists.message(), GMessageTexts[0]);
    } else {
        for (QComboBox* list : {combfl1, combfl2})
            list->addItems(lists.value().dishClasses);
        for (QComboBox* list : {combzzfl1, combzzfl2})
            list->addItems(lists.value().deskClasses);
    }
    // Selects the first class. After a failed read the lists are empty, the index stays at -1 and
    // currentText gives an empty string.
    for (QComboBox* list : {combfl1, combfl2, combzzfl1, combzzfl2})
        list->setCurrentIndex(0);
    d1->setDate(Clock::today());
    d2->setDate(Clock::today());
    // Called once by hand so that the time is there at once and not only after the first interval
    // of 1000 ms.
    t1Timer();
    t1->start();
    r1->setChecked(true);
    r3->setChecked(true);
    et1->setText(QStringLiteral("00:00"));
    et2->setText(QStringLiteral("23:59"));
    ckyl2->setChecked(true);
    GstrPrintOrPreview = QStringLiteral("dy");
}

void Tkcbbfom::FormClose()
{
    // Nothing needs the clock while the form is closed; FormShow starts it again.
    t1->stop();
}

void Tkcbbfom::t1Timer()
{
    txttime->setText(Clock::nowText());
}

void Tkcbbfom::ckyl1Click()
{
    GstrPrintOrPreview = ckyl1->isChecked() ? QStringLiteral("yl") : QStringLiteral("dy");
}

// Takes a snapshot of the controls. The tab decides where the cashier, preview and class choices
// come from, but the dates and times are read from the period tab in both cases, so a choice for
// today carries them too.
ReportFormChoice Tkcbbfom::choice(ReportTab tab) const
{
    ReportFormChoice c;
    c.tab = tab;
    if (tab == ReportTab::Today) {
        // Reading one button of the pair is enough, since checking one unchecks the other.
        c.allCashiers = r2->isChecked();
        c.preview = ckyl1->isChecked();
        c.dishClass = combfl1->currentText();
        c.deskClass = combzzfl1->currentText();
    } else {
        c.allCashiers = r4->isChecked();
        c.preview = ckyl2->isChecked();
        c.dishClass = combfl2->currentText();
        c.deskClass = combzzfl2->currentText();
    }
    c.today = Clock::today();
    c.startDate = d1->date();
    c.endDate = d2->date();
    c.startTime = et1->text();
    c.endTime = et2->text();
    return c;
}

// A refused choice is shown as information, and the method stops before anything shared has
// changed.
void Tkcbbfom::reportClick(SalesReportKind report, ReportTab tab)
{
    auto parameters = ReportParametersFor(report, choice(tab), GintReport);
    if (!parameters) {
        Dialogs::information(parameters.message(), GMessageTexts[0]);
        return;
    }
    // Tested before the parameters are applied, so that without the print service the ones already
    // in effect stay.
    if (!cfdyfom) {
        Dialogs::error(QStringLiteral("打印服务没有启动，不能打印！"), GMessageTexts[0]);
        return;
    }
    ApplyReportParameters(parameters.value());
    cfdyfom->edkd->setCurrentText(GstrAccountWidth);
    // The four cases match the four kinds wired up in the constructor. A further kind needs its
    // own case here, because click stays null without one.
    Result (Tcfdyfom::*click)() = nullptr;
    switch (report) {
    case SalesReportKind::Cash:
        click = &Tcfdyfom::bkccwbbClick;
        break;
    case SalesReportKind::Dish:
        click = &Tcfdyfom::bkcdpbbClick;
        break;
    case SalesReportKind::Class:
        click = &Tcfdyfom::bkcflbbClick;
        break;
    case SalesReportKind::DeskClass:
        click = &Tcfdyfom::bzzflbbClick;
        break;
    }
    // The handler is called directly and not through a press of its button, so its failure comes
    // back here and is shown once.
    if (const Result printed = (cfdyfom->*click)(); !printed)
        Dialogs::error(printed.message(), GMessageTexts[0]);
}

// ShowReprintForm shows its form modally, so this form closes only after the cashier has left that
// one.
void Tkcbbfom::btnBpdy1Click()
{
    ShowReprintForm();
    Close();
}

// Unlike the button on the other tab, this one returns to the report form, with the chosen period
// still in place.
void Tkcbbfom::btnBpdy2Click()
{
    ShowReprintForm();
}

void Tkcbbfom::btnCloseClick()
{
    Close();
}
