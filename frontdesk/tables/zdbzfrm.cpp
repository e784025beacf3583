/*
 * Builds the remark of an order in m_choice and shows it in labzdbz. Each show loads the phrases
 * into the grid and starts the choice from the caller's current line, so the caller's pointer and
 * fboolIsTakeAway have to be set first. Picked phrases and typed text change only the choice and
 * the label. The order is written when 确认 is clicked, after which the caller reloads its lines and
 * the form closes.
 */
#include "zdbzfrm.h"

#include "Dialogs.h"
#include "GlobalVal.h"
#include "TakeAwayCaller.h"
#include "OrderRemark.h"
#include "PhraseGrid.h"
#include "untDataBase.h"
#include "wnAccountDetails.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

Tzdbzfom* zdbzfom = nullptr;

namespace {

QPushButton* button(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    // Enter in edlsBz adds the typed remark; an auto-default button in a dialog would be clicked
    // by the same key.
    b->setAutoDefault(false);
    b->setMinimumSize(100, 48);
    return b;
}

} // namespace

Tzdbzfom::Tzdbzfom(QWidget* parent)
    : TForm(parent), labzdbz(new QLabel(this)), grdzdbz(new TPhraseGrid(QStringLiteral("grdzdbz"), this)),
      suiButton17(button(this, "suiButton17", QStringLiteral("上翻页"))),
      suiButton18(button(this, "suiButton18", QStringLiteral("下翻页"))),
      suiButton20(button(this, "suiButton20", QStringLiteral("清除"))),
      suiButton13(button(this, "suiButton13", QStringLiteral("确认"))),
      blsBz(button(this, "blsBz", QStringLiteral("添加临时备注"))), edlsBz(new QLineEdit(this)),
      bxz(button(this, "bxz", QStringLiteral("选择"))), bqx(button(this, "bqx", QStringLiteral("取消"))),
      qzdbz(new TQuery(this))
{
    setObjectName(QStringLiteral("zdbzfom"));
    setWindowTitle(QStringLiteral("整单备注"));
    labzdbz->setObjectName(QStringLiteral("labzdbz"));
    labzdbz->setWordWrap(true);
    edlsBz->setObjectName(QStringLiteral("edlsBz"));
    edlsBz->setMinimumHeight(40);
    RefusePhraseCharacters(edlsBz);
    // Hidden but still working: click() on a hidden button emits clicked, and the grid handlers
    // below reach bxzClick that way.
    bxz->hide();
    bqx->hide();

    auto* typed = new QHBoxLayout;
    typed->addWidget(edlsBz, 1);
    typed->addWidget(blsBz);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {suiButton17, suiButton18, suiButton20, suiButton13, bxz, bqx})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labzdbz);
    layout->addWidget(grdzdbz, 1);
    layout->addLayout(typed);
    layout->addLayout(buttons);
    resize(600, 480);

    // Both handlers stay connected and read GintOrderMode at the moment of the click: in mode 0 a
    // single click picks, in mode 1 only a double click does, so one gesture never picks through
    // both.
    connect(grdzdbz, &QTableWidget::cellClicked, this, [this] {
        if (GintOrderMode == 0)
            bxz->click();
    });
    connect(grdzdbz, &QTableWidget::cellDoubleClicked, this, [this] {
        if (GintOrderMode == 1)
            bxz->click();
    });
    connect(bxz, &QPushButton::clicked, this, &Tzdbzfom::bxzClick);
    connect(blsBz, &QPushButton::clicked, this, &Tzdbzfom::blsBzClick);
    connect(edlsBz, &QLineEdit::returnPressed, this, &Tzdbzfom::blsBzClick);
    connect(suiButton17, &QPushButton::clicked, this, &Tzdbzfom::suiButton17Click);
    connect(suiButton18, &QPushButton::clicked, this, &Tzdbzfom::suiButton18Click);
    connect(suiButton20, &QPushButton::clicked, this, &Tzdbzfom::suiButton20Click);
    connect(suiButton13, &QPushButton::clicked, this, &Tzdbzfom::suiButton13Click);
    connect(bqx, &QPushButton::clicked, this, [this] { setModalResultAndClose(mrCancel); });
}

// Null when the caller chosen by fboolIsTakeAway was not set, so the result has to be tested
// before use.
TQuery* Tzdbzfom::callerLines() const
{
    if (fboolIsTakeAway)
        return FfrmTakeAwayForzdbz ? FfrmTakeAwayForzdbz->LinesQuery() : nullptr;
    return FfrmAccountDetailsForzdbz ? FfrmAccountDetailsForzdbz->qryXsmx : nullptr;
}

void Tzdbzfom::reloadCaller()
{
    if (fboolIsTakeAway) {
        if (FfrmTakeAwayForzdbz)
            FfrmTakeAwayForzdbz->ReloadLines();
    } else if (FfrmAccountDetailsForzdbz) {
        FfrmAccountDetailsForzdbz->ShowDbgridData();
    }
}

void Tzdbzfom::FormShow()
{
    SetPhraseList(*qzdbz);
    if (!qzdbz->open())
        qzdbz->close();
    grdzdbz->fill(*qzdbz);
    edlsBz->clear();
    const TQuery* lines = callerLines();
    // A missing, closed or exhausted lines query starts the choice from an empty remark instead of
    // reading a field without a row.
    const QString current = lines && lines->active() && !lines->eof()
                                ? lines->fieldString(QStringLiteral("OrderRemarks"))
                                : QString();
    m_choice.start(current);
    labzdbz->setText(current);
}

void Tzdbzfom::bxzClick()
{
    const int index = grdzdbz->phraseIndex();
    // The grid index doubles as the record number of qzdbz, so a click on a cell without a phrase
    // must stop before moveTo.
    if (index < 0 || index >= qzdbz->recordCount())
        return;
    qzdbz->moveTo(index);
    FboolClear = false;
    if (m_choice.pick(qzdbz->fieldString(QStringLiteral("Names"))))
        labzdbz->setText(m_choice.text());
}

void Tzdbzfom::blsBzClick()
{
    if (m_choice.addTemporary(edlsBz->text()))
        labzdbz->setText(m_choice.text());
    // The edit is emptied even when addTemporary refuses the text.
    edlsBz->clear();
}

void Tzdbzfom::suiButton17Click()
{
    grdzdbz->pageUp(*qzdbz);
}

void Tzdbzfom::suiButton18Click()
{
    grdzdbz->pageDown(*qzdbz);
}

void Tzdbzfom::suiButton20Click()
{
    m_choice.clear();
    labzdbz->clear();
    FboolClear = true;
}

void Tzdbzfom::suiButton13Click()
{
    // The last argument is true for a table's order and false for a take-away one.
    Result written = WriteOrderRemarks(FstrOddNumbers, m_choice.text(), !fboolIsTakeAway);
    if (!written)
        Dialogs::error(written.message(), GMessageTexts[0]);
    // Runs after a failed write too, so the caller shows what is stored; the failure reaches it
    // only as mrCancel.
    reloadCaller();
    setModalResultAndClose(written ? mrOk : mrCancel);
}

void Tzdbzfom::FormClose()
{
    qzdbz->close();
}
