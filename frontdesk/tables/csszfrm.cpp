/*
 * Shows and saves the settings of one workstation. FormCreate opens the ini file that FormShow and
 * bbcClick dereference, so it must run first. FormShow fills the combo boxes from the device
 * record, the ini file and globals; settings() collects the choices again, and bbcClick saves them
 * and ends the application. Apart from the cash drawer port, choices are handed over as list
 * indexes, so reordering a list's items changes what stored values mean.
 */
#include "csszfrm.h"

#include "Dialogs.h"
#include "FunctionNotOpen.h"
#include "GlobalVal.h"
#include "IniFile.h"
#include "untPublicConst.h"

#include <QApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

Tcsszfom* csszfom = nullptr;

namespace {

// The item index equals the port number: with prefix "COM" and count 8, index 0 is the first text
// and index 3 is COM3.
QStringList withPorts(const QString& first, const QString& prefix, int count)
{
    QStringList items{first};
    for (int i = 1; i <= count; ++i)
        items.append(prefix + QString::number(i));
    return items;
}

QComboBox* choice(QWidget* parent, const char* name, const QStringList& items)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->addItems(items);
    combo->setMinimumHeight(36);
    return combo;
}

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumSize(140, 48);
    b->setAutoDefault(false);
    return b;
}

// An index the list has; anything else shows the first item.
void setIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

// Thirteen texts: one blank, LPT1 to LPT4 and COM1 to COM8. The blank is a single space and must
// match the fallback port in FormShow, which is looked up by text.
QStringList moneyBoxPorts()
{
    QStringList items{QStringLiteral(" ")};
    for (int i = 1; i <= 4; ++i)
        items.append(QStringLiteral("LPT") + QString::number(i));
    for (int i = 1; i <= 8; ++i)
        items.append(QStringLiteral("COM") + QString::number(i));
    return items;
}

} // namespace

void ShowNetOrderSet()
{
    ShowFunctionNotOpen();
}

Tcsszfom::Tcsszfom(QWidget* parent)
    : TForm(parent), labbh(new QLabel(this)),
      Combgxk(choice(this, "Combgxk", withPorts(QStringLiteral("不安装"), QStringLiteral("COM"), 8))),
      Combgx(choice(this, "Combgx", {QStringLiteral("LANPOS IC851A"), QStringLiteral("集成 LED8N顾显")})),
      combdc(choice(this, "combdc", {QStringLiteral("单击点菜"), QStringLiteral("双击点菜 ")})),
      combkqxk(choice(this, "combkqxk", moneyBoxPorts())),
      combdzck(choice(this, "combdzck", withPorts(QStringLiteral("没有安装"), QStringLiteral("COM"), 8))),
      combkqx(choice(this, "combkqx", {QStringLiteral("否"), QStringLiteral("是")})),
      combjzdgs(choice(this, "combjzdgs", {QStringLiteral("合并打印"), QStringLiteral("拆分打印")})),
      combjzddy(choice(this, "combjzddy", {QStringLiteral("默认打印"), QStringLiteral("默认不打印")})),
      combclwldd(choice(this, "combclwldd", {QStringLiteral("否"), QStringLiteral("是")})),
      cbbNumZeroPring(choice(this, "cbbNumZeroPring", {QStringLiteral("不打印"), QStringLiteral("打印")})),
      cbbDateDown(choice(this, "cbbDateDown", {QStringLiteral("不下载"), QStringLiteral("下载")})),
      cbbDcfs(choice(this, "cbbDcfs", {QStringLiteral("合并"), QStringLiteral("拆分")})),
      cbbBusinessModel(
          choice(this, "cbbBusinessModel", {QStringLiteral("正餐模式"), QStringLiteral("快餐模式")})),
      bbc(button(this, "bbc", QStringLiteral("保存参数"))), bqx(button(this, "bqx", QStringLiteral("取消"))),
      suiButtonNetOrder(button(this, "suiButtonNetOrder", QStringLiteral("网络订单下载参数配置")))
{
    setObjectName(QStringLiteral("csszfom"));
    setWindowTitle(QStringLiteral("参数设置"));
    labbh->setObjectName(QStringLiteral("labbh"));

    auto* fields = new QFormLayout;
    fields->addRow(QStringLiteral("本机编号:"), labbh);
    // The captions are plain char text decoded with fromUtf8, so they must be compiled as UTF-8.
    const std::pair<const char*, QComboBox*> rows[] = {{"顾客显示屏端口", Combgxk},
                                                       {"顾客显示屏型号", Combgx},
                                                       {"触屏点菜方式", combdc},
                                                       {"开钱箱端口", combkqxk},
                                                       {"电子秤接口", combdzck},
                                                       {"结账时是否自动开钱箱", combkqx},
                                                       {"结账单格式", combjzdgs},
                                                       {"结账单打印", combjzddy},
                                                       {"是否允许处理网络订单", combclwldd},
                                                       {"订单菜品总数量为零", cbbNumZeroPring},
                                                       {"数据自动下载更新", cbbDateDown},
                                                       {"菜品点菜处理方式", cbbDcfs},
                                                       {"默认经营模式设置", cbbBusinessModel}};
    for (const auto& [caption, combo] : rows)
        fields->addRow(QString::fromUtf8(caption), combo);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(suiButtonNetOrder);
    buttons->addStretch(1);
    buttons->addWidget(bbc);
    buttons->addWidget(bqx);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    connect(bbc, &QPushButton::clicked, this, &Tcsszfom::bbcClick);
    connect(bqx, &QPushButton::clicked, this, &Tcsszfom::bqxClick);
    connect(suiButtonNetOrder, &QPushButton::clicked, this, &Tcsszfom::suiButtonNetOrderClick);
    // activated fires only for a choice by the user, not for setCurrentIndex. FormShow can
    // therefore set the boxes without triggering the network order button.
    connect(combclwldd, &QComboBox::activated, this, &Tcsszfom::combclwlddChange);
    // The three boxes share a handler that reads only cbbBusinessModel; a choice in the other two
    // leaves the kept index as it was.
    for (QComboBox* combo : {cbbBusinessModel, cbbNumZeroPring, cbbDateDown})
        connect(combo, &QComboBox::activated, this, &Tcsszfom::businessModelChange);
}

// Defined where IniFile.h is included, because the unique_ptr needs the complete type to delete
// it.
Tcsszfom::~Tcsszfom() = default;

void Tcsszfom::FormCreate()
{
    FIniSetCssz = std::make_unique<IniFile>(OpenSnIni(GstrProgramDir + QStringLiteral("sn.ini")));
}

void Tcsszfom::FormShow()
{
    labbh->setText(GstrMachineNo);
    auto devices = LoadWorkstationDevices(GstrMachineNo);
    // A failed load is reported, but the form is still filled, with the fallback values below.
    if (!devices)
        Dialogs::error(devices.message(), GMessageTexts[0]);
    // The fallback serves both a failed load and a machine without a record: index 0 throughout
    // and the blank port.
    const WorkstationDevices shown = devices && devices.value()
                                         ? *devices.value()
                                         : WorkstationDevices{0, 0, 0, QStringLiteral(" "), 0, 0};
    setIndex(Combgxk, shown.guXinExport);
    setIndex(Combgx, shown.guXin);
    setIndex(combdc, shown.orderMode);
    // A port the list does not offer is still shown as stored.
    if (combkqxk->findText(shown.openMoneyBoxExport) < 0)
        combkqxk->addItem(shown.openMoneyBoxExport);
    // Found in either case, since a missing port was just added. The added item stays in the list
    // for later showings.
    combkqxk->setCurrentIndex(combkqxk->findText(shown.openMoneyBoxExport));
    setIndex(combdzck, shown.electronicScale);
    setIndex(combkqx, shown.openAccountBox);

    const MachineSettings machine = LoadMachineSettings(*FIniSetCssz);
    setIndex(combjzdgs, machine.jzdgs);
    setIndex(combjzddy, machine.jzddy);
    setIndex(combclwldd, machine.clwldd);
    setIndex(cbbNumZeroPring, machine.numZeroPring);
    setIndex(cbbDateDown, machine.dbUpdate);
    setIndex(cbbDcfs, machine.orderM);
    // Follows the global value, not the one just read from the ini file; a later choice in
    // combclwldd shows or hides the button.
    suiButtonNetOrder->setVisible(Gintclwldd == 1);
    setIndex(cbbBusinessModel, GintTakeawayMode);
    // Taken from the box and not from GintTakeawayMode, as setIndex may have replaced an index out
    // of range: 5 is kept as 0.
    FintcbbBusinessModelItemIndex = cbbBusinessModel->currentIndex();
}

// The cash drawer port goes out as text, since its list can hold an added item. The business model
// comes from the kept index and not from its box, so FormShow must have run.
ParameterSettings Tcsszfom::settings() const
{
    ParameterSettings s;
    s.devices.guXinExport = Combgxk->currentIndex();
    s.devices.guXin = Combgx->currentIndex();
    s.devices.orderMode = combdc->currentIndex();
    s.devices.openMoneyBoxExport = combkqxk->currentText();
    s.devices.electronicScale = combdzck->currentIndex();
    s.devices.openAccountBox = combkqx->currentIndex();
    s.machine.jzdgs = combjzdgs->currentIndex();
    s.machine.jzddy = combjzddy->currentIndex();
    s.machine.clwldd = combclwldd->currentIndex();
    s.machine.numZeroPring = cbbNumZeroPring->currentIndex();
    s.machine.dbUpdate = cbbDateDown->currentIndex();
    s.machine.orderM = cbbDcfs->currentIndex();
    s.businessModel = FintcbbBusinessModelItemIndex;
    return s;
}

void Tcsszfom::bbcClick()
{
    if (!Dialogs::confirm(QStringLiteral("确定要保存参数吗?"), GMessageTexts[0]))
        return;
    // On failure the form stays open with the choices intact, so saving can be tried again.
    const Result saved = SaveParameterSettings(m_rio, *FIniSetCssz, GstrMachineNo, settings());
    if (!saved) {
        Dialogs::error(saved.message(), GMessageTexts[0]);
        return;
    }
    Dialogs::information(SettingsSavedText(), GMessageTexts[0]);
    // exit only tells the event loop to stop; control returns here and the slot ends first.
    QCoreApplication::exit(0);
}

void Tcsszfom::bqxClick()
{
    Close();
}

void Tcsszfom::suiButtonNetOrderClick()
{
    ShowNetOrderSet();
}

void Tcsszfom::combclwlddChange()
{
    if (combclwldd->currentIndex() == 1) {
        suiButtonNetOrder->show();
        // click() goes through the connected slot, so choosing index 1 runs ShowNetOrderSet at
        // once, with no press on the button.
        suiButtonNetOrder->click();
    } else {
        suiButtonNetOrder->hide();
    }
}

void Tcsszfom::businessModelChange()
{
    // Keeps the index for settings(), which reads this member.
    FintcbbBusinessModelItemIndex = cbbBusinessModel->currentIndex();
}
