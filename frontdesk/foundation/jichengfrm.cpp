/*
 * Turns the text of two edits into commands for a customer display and sends them over a serial
 * port. opcomClick has to run first, since both buttons only send and do not open the port
 * themselves. Callers use the form as a set of controls: they fill an edit, then trigger its
 * button.
 */
#include "jichengfrm.h"

#include "GlobalVal.h"
#include "PoleDisplayCommands.h"
#include "PoleDisplayPort.h"
#include "untPublicConst.h"

#include <QVBoxLayout>

Tjichengfom* jichengfom = nullptr;

namespace {
constexpr int DisplayBaud = 2400;

void send(const QByteArray& bytes)
{
    com_send(bytes.constData(), int(bytes.size()));
}
} // namespace

Tjichengfom::Tjichengfom(QWidget* parent)
    : TForm(parent), Edit1(new QLineEdit(QStringLiteral("0"), this)),
      Edit2(new QLineEdit(QStringLiteral("0"), this)), opcom(new QPushButton(this)),
      Button1(new QPushButton(this)), Button2(new QPushButton(this))
{
    setObjectName(QStringLiteral("jichengfom"));
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2->setObjectName(QStringLiteral("Edit2"));
    opcom->setObjectName(QStringLiteral("opcom"));
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));
    auto* layout = new QVBoxLayout(this);
    // The list type is spelled out because edits and buttons have different pointer types, from
    // which no common one is deduced.
    for (QWidget* control : std::initializer_list<QWidget*>{Edit1, Edit2, opcom, Button1, Button2})
        layout->addWidget(control);
    connect(opcom, &QPushButton::clicked, this, &Tjichengfom::opcomClick);
    connect(Button1, &QPushButton::clicked, this, &Tjichengfom::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &Tjichengfom::Button2Click);
}

// The display's results are not examined: a port that is missing or busy leaves the display dark.
void Tjichengfom::opcomClick()
{
    // The device pattern must be in place before com_init opens the port.
    PoleDisplayPort::setDevicePattern(InstallSettings::poleDisplayDevice());
    com_init(GintGuXinExport, DisplayBaud);
}

// A text that is not a number sends nothing.
void Tjichengfom::Button1Click()
{
    if (const std::optional<QByteArray> command = PoleAmountCommand(Edit1->text()))
        send(*command);
}

void Tjichengfom::Button2Click()
{
    // Unlike the amount, the indicator command is not optional, so each click sends whatever was
    // built from Edit2.
    send(PoleIndicatorCommand(Edit2->text()));
}

void Tjichengfom::FormClose()
{
    com_rest();
}
