/*
 * Shows a modal message with a single button. ShowOneButtonNotice fills the first label of the
 * shared form, or of a temporary one when no shared form exists, and waits until it is closed. The
 * second label is optional and has to be set before the form is shown.
 */
#include "wnok.h"

#include "GlobalVal.h"

#include <QVBoxLayout>

#include <memory>

Tdhkqdfom* dhkqdfom = nullptr;

Tdhkqdfom::Tdhkqdfom(QWidget* parent)
    : TForm(parent), dh(new QLabel(this)), strmessage2(new QLabel(this)), bqd(new QPushButton(QStringLiteral("确定"), this))
{
    setObjectName(QStringLiteral("dhkqdfom"));
    setWindowTitle(GMessageTexts[0]);
    dh->setObjectName(QStringLiteral("dh"));
    strmessage2->setObjectName(QStringLiteral("strmessage2"));
    bqd->setObjectName(QStringLiteral("bqd"));
    for (QLabel* label : {dh, strmessage2}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    bqd->setDefault(true);
    bqd->setMinimumSize(120, 48);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dh);
    layout->addWidget(strmessage2);
    layout->addWidget(bqd, 0, Qt::AlignCenter);
    setMinimumWidth(360);
    connect(bqd, &QPushButton::clicked, this, &Tdhkqdfom::bqdClick);
}

// A hidden label takes no room in the layout, so a one-line message leaves no gap above the
// button.
void Tdhkqdfom::FormShow() { strmessage2->setVisible(!strmessage2->text().isEmpty()); }

void Tdhkqdfom::bqdClick()
{
    setModalResultAndClose(mrOk);
}

// However the message was closed (OK, Esc, the window manager), the next one starts with one line.
void Tdhkqdfom::FormClose()
{
    strmessage2->clear();
}

void ShowOneButtonNotice(const QString& text, QWidget* parent)
{
    // Keeps a temporary form alive until ShowModal has returned; the shared form is used without
    // taking ownership.
    std::unique_ptr<Tdhkqdfom> own;
    Tdhkqdfom* notice = dhkqdfom;
    if (!notice) {
        own = std::make_unique<Tdhkqdfom>(parent);
        own->create();
        notice = own.get();
    }
    notice->dh->setText(text);
    notice->ShowModal();
}
