/*
 * Builds up the flavour text of one bill line and writes it when the user confirms. m_choice holds
 * the working state: it starts from the text the caller left in labkw, takes phrases from the grid
 * and typed ones from edlskw, and labkw is refreshed from it after each accepted change. Nothing
 * reaches the line before suiButton13Click, which hands text, add-on sum and cleared mark to
 * WriteLineFlavor together. The query qkw stays open during the showing because paging and picking
 * both read from it.
 */
#include "tjkwfrm.h"

#include "GlobalVal.h"
#include "LineFlavor.h"
#include "PhraseGrid.h"
#include "untDataBase.h"
#include "wnok.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QVBoxLayout>

Ttjkwfom* tjkwfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    b->setMinimumSize(100, 48);
    return b;
}

} // namespace

Ttjkwfom::Ttjkwfom(QWidget* parent)
    : TForm(parent), txtcm(new QLabel(this)), labkw(new QLabel(this)),
      grdkw(new TPhraseGrid(QStringLiteral("grdkw"), this)),
      suiButton17(button(this, "suiButton17", QStringLiteral("上翻页"))),
      suiButton18(button(this, "suiButton18", QStringLiteral("下翻页"))),
      suiButton20(button(this, "suiButton20", QStringLiteral("清除"))),
      suiButton13(button(this, "suiButton13", QStringLiteral("确定"))),
      blskw(button(this, "blskw", QStringLiteral("添加临时口味"))), edlskw(new QLineEdit(this)),
      bxz(button(this, "bxz", QStringLiteral("选择"))), bqx(button(this, "bqx", QStringLiteral("取消"))),
      qkw(new TQuery(this))
{
    setObjectName(QStringLiteral("tjkwfom"));
    setWindowTitle(QStringLiteral("添加口味"));
    txtcm->setObjectName(QStringLiteral("txtcm"));
    labkw->setObjectName(QStringLiteral("labkw"));
    labkw->setWordWrap(true);
    edlskw->setObjectName(QStringLiteral("edlskw"));
    edlskw->setMinimumHeight(40);
    RefusePhraseCharacters(edlskw);
    // Hidden but still in use: the grid handlers trigger bxz by click(), which works on a hidden
    // button as long as it is enabled.
    bxz->hide();
    bqx->hide();

    auto* typed = new QHBoxLayout;
    typed->addWidget(edlskw, 1);
    typed->addWidget(blskw);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {suiButton17, suiButton18, suiButton20, suiButton13, bxz, bqx})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(txtcm);
    layout->addWidget(labkw);
    layout->addWidget(grdkw, 1);
    layout->addLayout(typed);
    layout->addLayout(buttons);
    resize(600, 480);

    // GintOrderMode decides which gesture picks a phrase: 0 takes a single click, 1 a double
    // click. It is read at the moment of the click, so a changed setting applies without
    // reconnecting anything.
    connect(grdkw, &QTableWidget::cellClicked, this, [this] {
        if (GintOrderMode == 0)
            bxz->click();
    });
    connect(grdkw, &QTableWidget::cellDoubleClicked, this, [this] {
        if (GintOrderMode == 1)
            bxz->click();
    });
    connect(bxz, &QPushButton::clicked, this, &Ttjkwfom::bxzClick);
    connect(blskw, &QPushButton::clicked, this, &Ttjkwfom::blskwClick);
    connect(edlskw, &QLineEdit::returnPressed, this, &Ttjkwfom::blskwClick);
    connect(suiButton17, &QPushButton::clicked, this, &Ttjkwfom::suiButton17Click);
    connect(suiButton18, &QPushButton::clicked, this, &Ttjkwfom::suiButton18Click);
    connect(suiButton20, &QPushButton::clicked, this, &Ttjkwfom::suiButton20Click);
    connect(suiButton13, &QPushButton::clicked, this, &Ttjkwfom::suiButton13Click);
    connect(bqx, &QPushButton::clicked, this, [this] { setModalResultAndClose(mrCancel); });
}

void Ttjkwfom::FormShow()
{
    SetPhraseList(*qkw);
    // A failed open isn't reported; the query is closed and handed to the grid as it is, and typed
    // flavours can still be added.
    if (!qkw->open())
        qkw->close();
    grdkw->fill(*qkw);
    edlskw->clear();
    // Takes over the line's present flavour as the starting point, so the caller must have set
    // labkw before the form is shown.
    m_choice.start(labkw->text());
}

void Ttjkwfom::bxzClick()
{
    // This is a position in the whole query, not a cell on the visible page, which is why it is
    // tested against recordCount() and passed to moveTo().
    const int index = grdkw->phraseIndex();
    if (index < 0 || index >= qkw->recordCount())
        return;
    qkw->moveTo(index);
    // Picking a phrase after a clear lowers the mark that suiButton20Click raised.
    FboolClear = false;
    // pick() says whether the choice changed the text to show; if not, the label is left alone.
    if (m_choice.pick(qkw->fieldString(QStringLiteral("Names")), qkw->fieldMoney(QStringLiteral("AddPrice"))))
        labkw->setText(m_choice.text());
}

void Ttjkwfom::blskwClick()
{
    if (m_choice.addTemporary(edlskw->text()))
        labkw->setText(m_choice.text());
    // The edit is emptied whether or not the phrase was taken.
    edlskw->clear();
}

void Ttjkwfom::suiButton17Click()
{
    // The grid keeps no copy of the query, so each page change has to be given qkw to read from.
    grdkw->pageUp(*qkw);
}

void Ttjkwfom::suiButton18Click()
{
    grdkw->pageDown(*qkw);
}

void Ttjkwfom::suiButton20Click()
{
    // The label mirrors m_choice, so both are emptied together; clearing one alone would show a
    // text different from the one written later.
    m_choice.clear();
    labkw->clear();
    FboolClear = true;
}

void Ttjkwfom::suiButton13Click()
{
    // The cleared mark travels beside the text, so the writer can tell a line emptied on purpose
    // in this showing from one with no flavour picked.
    const TFlavorEdit edit{m_choice.text(), m_choice.addOnSum(), m_choice.clearedThisShowing()};
    Result written = WriteLineFlavor(Fintzj, edit, GstrFlavorMode == u"dc");
    if (!written) {
        // A failed write ends the showing as cancelled, and the choices made are dropped: the next
        // FormShow starts from labkw again.
        ShowOneButtonNotice(written.message(), this);
        setModalResultAndClose(mrCancel);
        return;
    }
    setModalResultAndClose(mrOk);
}

void Ttjkwfom::FormClose()
{
    qkw->close();
}
