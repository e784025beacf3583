/*
 * Edits a print template held by a TemplateDesigner; the controls only show what that model
 * contains. A handler passes the user's change to the model, hands the Result to step(), and after
 * success reloads the lists or labels the change affected. Reloading runs downwards: band list,
 * band properties, object list, object properties. Filling a control can fire the same Qt signals
 * as the user does, so the loaders raise m_loading and the change handlers return while it is set.
 * Bands are found through m_bands, whose order has to match the rows of lstBands and whose paths
 * have to match the model.
 */
#include "TemplateDesignerForm.h"

#include "Clock.h"
#include "Dialogs.h"
#include "GlobalVal.h"

#include <QFileInfo>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace {

// Returns the widget it was given, with its own type, so that a control can be created and named
// in one expression of the constructor's initializer list.
template <typename T> T* named(T* widget, const char* name)
{
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = named(new QPushButton(caption, parent), name);
    // In a Qt dialog an auto-default button reacts to Enter; switching that off leaves Enter to
    // the field being edited.
    b->setAutoDefault(false);
    b->setMinimumHeight(36);
    return b;
}

QDoubleSpinBox* spin(QWidget* parent, const char* name, double min, double max)
{
    auto* s = named(new QDoubleSpinBox(parent), name);
    s->setRange(min, max);
    s->setDecimals(2);
    s->setSingleStep(0.5);
    // Without keyboard tracking, typing 12.5 gives one valueChanged when the entry is finished,
    // not one for each intermediate number, so half-typed values never reach the model. setValue()
    // from code still emits at once.
    s->setKeyboardTracking(false);
    return s;
}

// The control's value, or the value it shows when the control still shows it: a spin box rounds to its
// decimals, and a value nobody touched stays exact.
double kept(const QDoubleSpinBox* box, double original)
{
    // An original of 2.1167 is shown as 2.12; a box still at 2.12 gives back 2.1167, while a box
    // set to 2.62 gives 2.62. The tolerance of 0.001 absorbs floating-point noise and is well
    // below the 0.01 step of two decimals, so a real edit is not mistaken for an untouched value.
    const double shown = std::round(original * 100.0) / 100.0;
    return std::abs(box->value() - shown) < 0.001 ? original : box->value();
}

QString objectLabel(const DesignerObject& o)
{
    if (o.kind == ReportObject::Kind::Line)
        return o.dash ? QStringLiteral("虚线") : QStringLiteral("线");
    // Line breaks become spaces so that a text of several lines stays one line in the object list.
    QString text = o.text;
    text.replace(u'\n', u' ');
    return QStringLiteral("文字: ") + text;
}

} // namespace

// The controls are children of the form, so Qt deletes them with it, and their object names equal
// the member names. The designer parameter has been moved from once the body runs, so the body
// must read m_designer.
TTemplateDesignerForm::TTemplateDesignerForm(TemplateDesigner designer, QWidget* parent)
    : TForm(parent), edPageWidth(spin(this, "edPageWidth", 10, 300)), edMargin(spin(this, "edMargin", 0, 50)),
      edFont(named(new QLineEdit(this), "edFont")), edFontSize(spin(this, "edFontSize", 1, 72)),
      lstBands(named(new QListWidget(this), "lstBands")),
      cbBandKind(named(new QComboBox(this), "cbBandKind")),
      btnAddBand(button(this, "btnAddBand", QStringLiteral("添加带区"))),
      btnRemoveBand(button(this, "btnRemoveBand", QStringLiteral("删除带区"))),
      btnBandUp(button(this, "btnBandUp", QStringLiteral("上移"))),
      btnBandDown(button(this, "btnBandDown", QStringLiteral("下移"))),
      edBandHeight(spin(this, "edBandHeight", 0, 300)), cbDataset(named(new QComboBox(this), "cbDataset")),
      edLink(named(new QLineEdit(this), "edLink")), edGroup(named(new QLineEdit(this), "edGroup")),
      btnAddRow(button(this, "btnAddRow", QStringLiteral("添加行"))),
      btnAddDetail(button(this, "btnAddDetail", QStringLiteral("添加明细"))),
      chkGroupHeader(named(new QCheckBox(QStringLiteral("组头"), this), "chkGroupHeader")),
      chkGroupFooter(named(new QCheckBox(QStringLiteral("组尾"), this), "chkGroupFooter")),
      chkFooter(named(new QCheckBox(QStringLiteral("数据脚"), this), "chkFooter")),
      lstObjects(named(new QListWidget(this), "lstObjects")),
      btnAddText(button(this, "btnAddText", QStringLiteral("添加文字"))),
      btnAddLine(button(this, "btnAddLine", QStringLiteral("添加线"))),
      btnRemoveObject(button(this, "btnRemoveObject", QStringLiteral("删除对象"))),
      btnObjectUp(button(this, "btnObjectUp", QStringLiteral("移到上一带区"))),
      btnObjectDown(button(this, "btnObjectDown", QStringLiteral("移到下一带区"))),
      edX(spin(this, "edX", 0, 1000)), edY(spin(this, "edY", 0, 1000)), edW(spin(this, "edW", 0, 1000)),
      edH(spin(this, "edH", 0, 1000)), cbAlign(named(new QComboBox(this), "cbAlign")),
      chkWrap(named(new QCheckBox(QStringLiteral("折行"), this), "chkWrap")),
      chkStretch(named(new QCheckBox(QStringLiteral("自动伸展"), this), "chkStretch")),
      edSize(spin(this, "edSize", 1, 72)),
      chkBold(named(new QCheckBox(QStringLiteral("粗体"), this), "chkBold")),
      edLineWidth(spin(this, "edLineWidth", 0.05, 5)),
      chkDash(named(new QCheckBox(QStringLiteral("虚线"), this), "chkDash")),
      edText(named(new QPlainTextEdit(this), "edText")), lstFields(named(new QListWidget(this), "lstFields")),
      btnInsertField(button(this, "btnInsertField", QStringLiteral("插入字段"))),
      lblError(named(new QLabel(this), "lblError")), imgPreview(named(new QLabel(this), "imgPreview")),
      lblPreviewError(named(new QLabel(this), "lblPreviewError")),
      lblStatus(named(new QLabel(this), "lblStatus")),
      btnSave(button(this, "btnSave", QStringLiteral("保存"))),
      btnClose(button(this, "btnClose", QStringLiteral("关闭"))), m_designer(std::move(designer))
{
    setObjectName(QStringLiteral("frmTemplateDesigner"));
    setWindowTitle(QStringLiteral("票样设计 - ") + QFileInfo(m_designer.path()).fileName());
    // The order matters to btnAddBandClick: the index is looked up in DesignerBandKinds, and the
    // data block entry has to stay behind the entries for those kinds.
    cbBandKind->addItems({QStringLiteral("标题"), QStringLiteral("页头"), QStringLiteral("带区"),
                          QStringLiteral("汇总"), QStringLiteral("页脚"), QStringLiteral("数据")});
    // These positions are fixed by loadObject and objectChanged, which map 0 to left, 1 to centre
    // and 2 to right.
    cbAlign->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    cbDataset->setEditable(true);
    edLineWidth->setSingleStep(0.1);
    edText->setMaximumHeight(90);
    for (QLabel* error : {lblError, lblPreviewError}) {
        error->setWordWrap(true);
        error->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
    }
    imgPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    auto* page = new QFormLayout;
    page->addRow(QStringLiteral("纸张宽度(mm)"), edPageWidth);
    page->addRow(QStringLiteral("边距(mm)"), edMargin);
    page->addRow(QStringLiteral("字体"), edFont);
    page->addRow(QStringLiteral("字号"), edFontSize);

    auto* bandButtons = new QGridLayout;
    bandButtons->addWidget(cbBandKind, 0, 0);
    bandButtons->addWidget(btnAddBand, 0, 1);
    bandButtons->addWidget(btnRemoveBand, 1, 0);
    bandButtons->addWidget(btnAddRow, 1, 1);
    bandButtons->addWidget(btnBandUp, 2, 0);
    bandButtons->addWidget(btnBandDown, 2, 1);
    auto* bandProps = new QFormLayout;
    bandProps->addRow(QStringLiteral("高度(mm)"), edBandHeight);
    bandProps->addRow(QStringLiteral("数据集"), cbDataset);
    bandProps->addRow(QStringLiteral("关联字段"), edLink);
    bandProps->addRow(QStringLiteral("分组"), edGroup);
    auto* blockBands = new QHBoxLayout;
    // The list type is spelled out because the pointers have different widget types, from which a
    // plain braced list could not deduce a common one.
    for (QWidget* w :
         std::initializer_list<QWidget*>{chkGroupHeader, chkGroupFooter, chkFooter, btnAddDetail})
        blockBands->addWidget(w);
    auto* bandColumn = new QVBoxLayout;
    bandColumn->addLayout(page);
    bandColumn->addWidget(new QLabel(QStringLiteral("带区"), this));
    bandColumn->addWidget(lstBands, 1);
    bandColumn->addLayout(bandButtons);
    bandColumn->addLayout(bandProps);
    bandColumn->addLayout(blockBands);

    auto* objectButtons = new QGridLayout;
    objectButtons->addWidget(btnAddText, 0, 0);
    objectButtons->addWidget(btnAddLine, 0, 1);
    objectButtons->addWidget(btnRemoveObject, 0, 2);
    objectButtons->addWidget(btnObjectUp, 1, 0, 1, 2);
    objectButtons->addWidget(btnObjectDown, 1, 2);
    auto* geometry = new QGridLayout;
    const QList<std::pair<QString, QWidget*>> cells{
        {QStringLiteral("左"), edX}, {QStringLiteral("上"), edY},      {QStringLiteral("宽"), edW},
        {QStringLiteral("高"), edH}, {QStringLiteral("字号"), edSize}, {QStringLiteral("线宽"), edLineWidth}};
    for (int i = 0; i < cells.size(); ++i) {
        // Two label and field pairs share a grid row: entry 3 lands in row 1, with its label in
        // column 2 and its field in column 3.
        geometry->addWidget(new QLabel(cells[i].first, this), i / 2, (i % 2) * 2);
        geometry->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    auto* flags = new QHBoxLayout;
    for (QWidget* w : std::initializer_list<QWidget*>{cbAlign, chkWrap, chkStretch, chkBold, chkDash})
        flags->addWidget(w);
    auto* objectColumn = new QVBoxLayout;
    objectColumn->addWidget(new QLabel(QStringLiteral("对象"), this));
    objectColumn->addWidget(lstObjects, 1);
    objectColumn->addLayout(objectButtons);
    objectColumn->addLayout(geometry);
    objectColumn->addLayout(flags);
    objectColumn->addWidget(new QLabel(QStringLiteral("内容([表达式])"), this));
    objectColumn->addWidget(edText);
    objectColumn->addWidget(lblError);
    objectColumn->addWidget(new QLabel(QStringLiteral("字段"), this));
    objectColumn->addWidget(lstFields, 1);
    objectColumn->addWidget(btnInsertField);

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(imgPreview);
    scroll->setWidgetResizable(true);
    scroll->setMinimumWidth(380);
    auto* previewColumn = new QVBoxLayout;
    previewColumn->addWidget(new QLabel(QStringLiteral("预览"), this));
    previewColumn->addWidget(scroll, 1);
    previewColumn->addWidget(lblPreviewError);

    auto* columns = new QHBoxLayout;
    columns->addLayout(bandColumn, 1);
    columns->addLayout(objectColumn, 1);
    columns->addLayout(previewColumn, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(lblStatus, 1);
    bottom->addWidget(btnSave);
    bottom->addWidget(btnClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    layout->addLayout(bottom);
    resize(1200, 760);

    // The handlers are connected only after ranges and combo entries are set, because adding the
    // first entries to cbAlign already changes its index. From here on valueChanged, toggled,
    // textChanged and currentIndexChanged also fire on changes made by code, whereas
    // editingFinished and textActivated come from the user alone.
    for (QDoubleSpinBox* s : {edPageWidth, edMargin, edFontSize})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TTemplateDesignerForm::pageChanged);
    connect(edFont, &QLineEdit::editingFinished, this, &TTemplateDesignerForm::pageChanged);
    connect(lstBands, &QListWidget::currentRowChanged, this, &TTemplateDesignerForm::bandSelected);
    connect(btnAddBand, &QPushButton::clicked, this, &TTemplateDesignerForm::btnAddBandClick);
    connect(btnRemoveBand, &QPushButton::clicked, this, &TTemplateDesignerForm::btnRemoveBandClick);
    connect(btnBandUp, &QPushButton::clicked, this, [this] { moveBandClick(-1); });
    connect(btnBandDown, &QPushButton::clicked, this, [this] { moveBandClick(1); });
    connect(edBandHeight, &QDoubleSpinBox::valueChanged, this, &TTemplateDesignerForm::bandHeightChanged);
    connect(cbDataset, &QComboBox::textActivated, this, &TTemplateDesignerForm::dataBlockChanged);
    connect(edLink, &QLineEdit::editingFinished, this, &TTemplateDesignerForm::dataBlockChanged);
    connect(edGroup, &QLineEdit::editingFinished, this, &TTemplateDesignerForm::dataBlockChanged);
    connect(btnAddRow, &QPushButton::clicked, this, &TTemplateDesignerForm::btnAddRowClick);
    connect(btnAddDetail, &QPushButton::clicked, this, &TTemplateDesignerForm::btnAddDetailClick);
    connect(chkGroupHeader, &QCheckBox::toggled, this,
            [this](bool on) { blockBandToggled(BandPath::Part::GroupHeader, on); });
    connect(chkGroupFooter, &QCheckBox::toggled, this,
            [this](bool on) { blockBandToggled(BandPath::Part::GroupFooter, on); });
    connect(chkFooter, &QCheckBox::toggled, this,
            [this](bool on) { blockBandToggled(BandPath::Part::Footer, on); });
    connect(lstObjects, &QListWidget::currentRowChanged, this, &TTemplateDesignerForm::objectSelected);
    connect(btnAddText, &QPushButton::clicked, this, [this] { btnAddObjectClick(ReportObject::Kind::Text); });
    connect(btnAddLine, &QPushButton::clicked, this, [this] { btnAddObjectClick(ReportObject::Kind::Line); });
    connect(btnRemoveObject, &QPushButton::clicked, this, &TTemplateDesignerForm::btnRemoveObjectClick);
    connect(btnObjectUp, &QPushButton::clicked, this, [this] { moveObjectClick(-1); });
    connect(btnObjectDown, &QPushButton::clicked, this, [this] { moveObjectClick(1); });
    for (QDoubleSpinBox* s : {edX, edY, edW, edH, edSize, edLineWidth})
        connect(s, &QDoubleSpinBox::valueChanged, this, &TTemplateDesignerForm::objectChanged);
    for (QCheckBox* c : {chkWrap, chkStretch, chkBold, chkDash})
        connect(c, &QCheckBox::toggled, this, &TTemplateDesignerForm::objectChanged);
    connect(cbAlign, &QComboBox::currentIndexChanged, this, &TTemplateDesignerForm::objectChanged);
    connect(edText, &QPlainTextEdit::textChanged, this, &TTemplateDesignerForm::objectChanged);
    connect(btnInsertField, &QPushButton::clicked, this, &TTemplateDesignerForm::btnInsertFieldClick);
    connect(lstFields, &QListWidget::itemDoubleClicked, this, &TTemplateDesignerForm::btnInsertFieldClick);
    connect(btnSave, &QPushButton::clicked, this, &TTemplateDesignerForm::btnSaveClick);
    connect(btnClose, &QPushButton::clicked, this, &TTemplateDesignerForm::btnCloseClick);

    m_loading = true;
    lstFields->addItems(m_designer.sampleFields());
    // The box offers the datasets declared by the template first, then those found only in the
    // sample. The name is the part before the first dot, so "a.b" yields "a"; names differing only
    // in case are offered once.
    QStringList datasets = m_designer.report().datasets;
    for (const QString& field : m_designer.sampleFields()) {
        const QString dataset = field.section(u'.', 0, 0);
        if (!datasets.contains(dataset, Qt::CaseInsensitive))
            datasets.append(dataset);
    }
    cbDataset->addItems(datasets);
    m_loading = false;
    loadPage();
    // Selecting the first band also fills the band and object controls. None of the loaders draws
    // the preview, so it is requested separately.
    loadBands(0);
    refreshPreview();
}

// Only the messages and the preview are handled here; reloading lists is left to the caller.
// Callers do that after step() and only on success, because loadObject clears lblError and would
// wipe the reason for a refusal. On failure the controls keep what was entered, so the user can
// correct it.
void TTemplateDesignerForm::step(const Result& result)
{
    if (!result) {
        lblError->setText(result.message());
        return;
    }
    lblError->clear();
    lblStatus->clear();
    refreshPreview();
}

void TTemplateDesignerForm::loadPage()
{
    // m_loading is a plain flag, not a counter: a loader that finishes resets it to false. A
    // loader must therefore not be called from inside a section that still needs the flag raised.
    m_loading = true;
    const ReportTemplate& t = m_designer.report();
    edPageWidth->setValue(t.pageWidth);
    edMargin->setValue(t.margin);
    edFont->setText(t.fontFamily);
    edFontSize->setValue(t.fontSize);
    m_loading = false;
}

void TTemplateDesignerForm::pageChanged()
{
    if (m_loading)
        return;
    const ReportTemplate& t = m_designer.report();
    // All four values are sent whichever one changed. kept() stops an edit of the margin from also
    // rounding the untouched width and font size to two decimals.
    step(m_designer.setPage(kept(edPageWidth, t.pageWidth), kept(edMargin, t.margin), edFont->text(),
                            kept(edFontSize, t.fontSize)));
}

// Rebuilds the band list from the model and selects a row, clamped to the list: asking for row 4
// when four bands are left selects row 3, and -1 selects row 0. An empty list gets no selection.
void TTemplateDesignerForm::loadBands(int select)
{
    m_loading = true;
    m_bands = m_designer.bands();
    lstBands->clear();
    for (const DesignerBand& b : m_bands)
        lstBands->addItem(QString(b.depth * 4, u' ') + b.label);
    // The flag is lowered before the selection is made, since bandSelected would otherwise return
    // without loading anything.
    m_loading = false;
    lstBands->setCurrentRow(m_bands.isEmpty() ? -1 : qBound(0, select, int(m_bands.size()) - 1));
    // Called explicitly because currentRowChanged stays silent when the row does not change, as
    // with -1 on an empty list; the band and object controls would then keep old contents.
    bandSelected();
}

void TTemplateDesignerForm::selectBand(const BandPath& path)
{
    // bandRow searches m_bands, so the new layout has to be fetched before the path is looked up.
    // A path that is not found gives -1, which loadBands turns into the first row.
    m_bands = m_designer.bands();
    loadBands(bandRow(path));
}

int TTemplateDesignerForm::bandRow(const BandPath& path) const
{
    for (int i = 0; i < m_bands.size(); ++i) {
        if (m_bands[i].path == path)
            return i;
    }
    return -1;
}

// The selected entry as a band with its own height and objects. The entry of a data block itself
// gives nothing, as do no selection and a row outside m_bands.
std::optional<BandPath> TTemplateDesignerForm::currentBand() const
{
    const int row = lstBands->currentRow();
    if (row < 0 || row >= m_bands.size() || m_bands[row].path.part == BandPath::Part::Block)
        return std::nullopt;
    return m_bands[row].path;
}

// The data block that the selection belongs to, whether its own entry or one of its bands is
// selected; nothing for a band that stands outside data blocks.
std::optional<BandPath> TTemplateDesignerForm::currentBlock() const
{
    const int row = lstBands->currentRow();
    if (row < 0 || row >= m_bands.size() || m_bands[row].path.part == BandPath::Part::Item)
        return std::nullopt;
    BandPath block = m_bands[row].path;
    // Part and row are reset so that the path equals that of the block's own list entry, which
    // bandRow and selectBand look for.
    block.part = BandPath::Part::Block;
    block.row = 0;
    return block;
}

void TTemplateDesignerForm::bandSelected()
{
    if (m_loading)
        return;
    loadBand();
    loadObjects(0);
}

void TTemplateDesignerForm::loadBand()
{
    m_loading = true;
    const std::optional<BandPath> band = currentBand();
    const std::optional<BandPath> block = currentBlock();
    edBandHeight->setEnabled(band.has_value());
    // Without a band the box shows 0. This happens under m_loading, so that neither setValue
    // reaches bandHeightChanged and sets a height in the model.
    edBandHeight->setValue(0);
    if (band)
        edBandHeight->setValue(std::as_const(m_designer).band(*band)->height);
    // The dataset box also names the dataset of a new data block, so it stays usable.
    for (QWidget* w : std::initializer_list<QWidget*>{edLink, edGroup, btnAddRow, btnAddDetail,
                                                      chkGroupHeader, chkGroupFooter, chkFooter})
        w->setEnabled(block.has_value());
    if (block) {
        // The pointer is used without a test, so the path in m_bands must still exist in the
        // model; lists are therefore refreshed after structural changes.
        const ReportDataBlock* d = std::as_const(m_designer).block(*block);
        cbDataset->setCurrentText(d->dataset);
        edLink->setText(d->link);
        // A link field ties a detail block to the block above it. A top-level data block has an
        // empty blocks list and nothing to link to, so the field is locked.
        edLink->setEnabled(!block->blocks.isEmpty());
        edGroup->setText(d->group ? d->group->source() : QString());
        chkGroupHeader->setChecked(d->groupHeader.present);
        chkGroupFooter->setChecked(d->groupFooter.present);
        chkFooter->setChecked(d->footer.present);
    } else {
        edLink->clear();
        edGroup->clear();
    }
    m_loading = false;
}

void TTemplateDesignerForm::btnAddBandClick()
{
    const int row = lstBands->currentRow();
    // The new band goes after the top-level item of the selection: with item 2 selected it gets
    // index 3. A selected band inside a data block carries that block's item index, so the new one
    // lands behind the whole block. With no selection it is appended.
    const int at =
        row >= 0 && row < m_bands.size() ? m_bands[row].path.item + 1 : int(m_designer.report().items.size());
    const int kind = cbBandKind->currentIndex();
    // Indexes within DesignerBandKinds add a plain band; the one past them adds a data block on
    // the dataset named in cbDataset.
    const Result r = kind < DesignerBandKinds.size() ? m_designer.addBand(at, DesignerBandKinds[kind])
                                                     : m_designer.addDataBlock(at, cbDataset->currentText());
    step(r);
    if (!r)
        return;
    selectBand({at, {}, kind < DesignerBandKinds.size() ? BandPath::Part::Item : BandPath::Part::Block, 0});
}

void TTemplateDesignerForm::btnRemoveBandClick()
{
    const int row = lstBands->currentRow();
    if (row < 0 || row >= m_bands.size())
        return;
    const Result r = m_designer.removeBand(m_bands[row].path);
    step(r);
    // The same row number now belongs to the entry that followed the removed one; loadBands clamps
    // it when the end of the list was removed.
    if (r)
        loadBands(row);
}

void TTemplateDesignerForm::moveBandClick(int delta)
{
    const int row = lstBands->currentRow();
    if (row < 0 || row >= m_bands.size())
        return;
    BandPath moved = m_bands[row].path;
    const Result r = m_designer.moveBand(moved, delta);
    step(r);
    if (!r)
        return;
    // After the move the old path names a neighbour, so the path is shifted the way the band
    // moved: a row within its block, a nested block among its siblings, otherwise the top-level
    // item. Nested blocks {0, 2} moved by -1 become {0, 1}, and the selection follows the band.
    if (moved.part == BandPath::Part::Row)
        moved.row += delta;
    else if (moved.part == BandPath::Part::Block && !moved.blocks.isEmpty())
        moved.blocks.last() += delta;
    else
        moved.item += delta;
    selectBand(moved);
}

void TTemplateDesignerForm::bandHeightChanged()
{
    if (m_loading)
        return;
    if (const auto band = currentBand())
        step(m_designer.setBandHeight(*band, edBandHeight->value()));
}

void TTemplateDesignerForm::dataBlockChanged()
{
    if (m_loading)
        return;
    const auto block = currentBlock();
    if (!block)
        return;
    const int row = lstBands->currentRow();
    const Result r =
        m_designer.setDataBlock(*block, cbDataset->currentText(), edLink->text(), edGroup->text());
    step(r);
    if (r) {
        // Only the text of the block's entry is replaced. A full loadBands would also reload the
        // objects and lose the current object selection. The entry is looked up by path because
        // the selected row may be another band of the same block.
        m_loading = true;
        m_bands = m_designer.bands();
        lstBands->item(bandRow(*block))
            ->setText(QString(m_bands[bandRow(*block)].depth * 4, u' ') + m_bands[bandRow(*block)].label);
        lstBands->setCurrentRow(row);
        m_loading = false;
    }
}

void TTemplateDesignerForm::btnAddRowClick()
{
    const auto block = currentBlock();
    if (!block)
        return;
    const Result r = m_designer.addRow(*block);
    step(r);
    // The added row shifts later entries, so the list is rebuilt and the block is found again by
    // path, not by its old row number.
    if (r)
        selectBand(*block);
}

void TTemplateDesignerForm::btnAddDetailClick()
{
    const auto block = currentBlock();
    if (!block)
        return;
    // Both answers are collected before the model is touched, so cancelling either dialog leaves
    // the template as it was.
    const auto dataset = Dialogs::inputText(QStringLiteral("添加明细"), QStringLiteral("明细的数据集:"));
    if (!dataset)
        return;
    const auto link = Dialogs::inputText(QStringLiteral("添加明细"), QStringLiteral("和上一级关联的字段:"));
    if (!link)
        return;
    const Result r = m_designer.addChildBlock(*block, *dataset, *link);
    step(r);
    if (r)
        selectBand(*block);
}

void TTemplateDesignerForm::blockBandToggled(BandPath::Part part, bool present)
{
    if (m_loading)
        return;
    const auto block = currentBlock();
    if (!block)
        return;
    const Result r = m_designer.setBlockBand(*block, part, present);
    step(r);
    // The block's own entry is selected because the band that was selected may be the one just
    // switched off, and its path would no longer be in the list.
    if (r)
        selectBand(*block);
}

void TTemplateDesignerForm::loadObjects(int select)
{
    m_loading = true;
    lstObjects->clear();
    const auto band = currentBand();
    const QList<DesignerObject> objects = band ? m_designer.objects(*band) : QList<DesignerObject>();
    for (const DesignerObject& o : objects)
        lstObjects->addItem(objectLabel(o));
    for (QWidget* w : std::initializer_list<QWidget*>{btnAddText, btnAddLine})
        w->setEnabled(band.has_value());
    m_loading = false;
    // Runs with the flag lowered, like the selection in loadBands. The explicit loadObject below
    // covers an unchanged row, including -1 for a band without objects.
    lstObjects->setCurrentRow(objects.isEmpty() ? -1 : qBound(0, select, int(objects.size()) - 1));
    loadObject();
}

void TTemplateDesignerForm::objectSelected()
{
    if (!m_loading)
        loadObject();
}

void TTemplateDesignerForm::loadObject()
{
    m_loading = true;
    const auto band = currentBand();
    const int index = lstObjects->currentRow();
    const QList<DesignerObject> objects = band ? m_designer.objects(*band) : QList<DesignerObject>();
    const bool has = index >= 0 && index < objects.size();
    // With no object selected, a default DesignerObject fills the controls, and they are all
    // disabled below, so its values cannot be edited into the template.
    const DesignerObject o = has ? objects[index] : DesignerObject();
    const bool text = has && o.kind == ReportObject::Kind::Text;
    for (QWidget* w : std::initializer_list<QWidget*>{edX, edY, edW, edSize, chkBold, btnRemoveObject,
                                                      btnObjectUp, btnObjectDown})
        w->setEnabled(has);
    for (QWidget* w :
         std::initializer_list<QWidget*>{edH, cbAlign, chkWrap, chkStretch, edText, btnInsertField})
        w->setEnabled(text);
    for (QWidget* w : std::initializer_list<QWidget*>{edLineWidth, chkDash})
        w->setEnabled(has && !text);
    edX->setValue(o.x);
    edY->setValue(o.y);
    edW->setValue(o.w);
    edH->setValue(o.h);
    edSize->setValue(o.fontSize);
    chkBold->setChecked(o.bold);
    // Tests single bits, so a value that combines a horizontal flag with a vertical one is still
    // recognised. Anything neither centred nor right-aligned is shown as left.
    cbAlign->setCurrentIndex(o.align & Qt::AlignHCenter ? 1 : o.align & Qt::AlignRight ? 2 : 0);
    chkWrap->setChecked(o.wrap);
    chkStretch->setChecked(o.stretch);
    edLineWidth->setValue(o.lineWidth);
    chkDash->setChecked(o.dash);
    edText->setPlainText(text ? o.text : QString());
    // The controls now show the model's values again, so a message about an earlier refused entry
    // no longer applies.
    lblError->clear();
    m_loading = false;
}

void TTemplateDesignerForm::btnAddObjectClick(ReportObject::Kind kind)
{
    const auto band = currentBand();
    if (!band)
        return;
    const auto added = m_designer.addObject(*band, kind);
    step(added.result());
    // addObject returns the index of the new object, which is selected so that it can be edited at
    // once.
    if (added)
        loadObjects(added.value());
}

void TTemplateDesignerForm::btnRemoveObjectClick()
{
    const auto band = currentBand();
    if (!band)
        return;
    const int index = lstObjects->currentRow();
    const Result r = m_designer.removeObject(*band, index);
    step(r);
    if (r)
        loadObjects(index);
}

void TTemplateDesignerForm::moveObjectClick(int delta)
{
    const auto band = currentBand();
    if (!band)
        return;
    // The nearest band above or below in the list; data block entries carry no objects.
    int row = lstBands->currentRow() + delta;
    // Steps over data block entries in the direction of the move: from row 4, with a block entry
    // at row 3, an upward move ends at row 2.
    while (row >= 0 && row < m_bands.size() && m_bands[row].path.part == BandPath::Part::Block)
        row += delta;
    if (row < 0 || row >= m_bands.size()) {
        step(Result::failure(QStringLiteral("这边没有别的带区了")));
        return;
    }
    const Result r = m_designer.moveObject(*band, lstObjects->currentRow(), m_bands[row].path);
    step(r);
    if (!r)
        return;
    // Changing the row with the flag raised keeps bandSelected from loading the new band with its
    // first object selected. The band is loaded by hand below, and its last object is selected as
    // the one that has just arrived.
    m_loading = true;
    lstBands->setCurrentRow(row);
    m_loading = false;
    loadBand();
    loadObjects(int(m_designer.objects(m_bands[row].path).size()) - 1);
}

void TTemplateDesignerForm::objectChanged()
{
    if (m_loading)
        return;
    const auto band = currentBand();
    const int index = lstObjects->currentRow();
    if (!band || index < 0)
        return;
    const QList<DesignerObject> objects = m_designer.objects(*band);
    if (index >= objects.size())
        return;
    const DesignerObject& was = objects[index];
    // Starts from a copy of the model's object, so properties without a control here are carried
    // over. The other controls are sent along with the changed one, so a refused text is submitted
    // again with the next change and keeps being reported until it is corrected.
    DesignerObject p = was;
    p.x = kept(edX, was.x);
    p.y = kept(edY, was.y);
    p.w = kept(edW, was.w);
    p.h = kept(edH, was.h);
    p.fontSize = kept(edSize, was.fontSize);
    p.bold = chkBold->isChecked();
    p.align = cbAlign->currentIndex() == 1   ? Qt::AlignHCenter
              : cbAlign->currentIndex() == 2 ? Qt::AlignRight
                                             : Qt::AlignLeft;
    p.wrap = chkWrap->isChecked();
    p.stretch = chkStretch->isChecked();
    p.lineWidth = kept(edLineWidth, was.lineWidth);
    p.dash = chkDash->isChecked();
    // For a line edText is blank, so its content must not be written into the object.
    if (was.kind == ReportObject::Kind::Text)
        p.text = edText->toPlainText();
    const Result r = m_designer.setObject(*band, index, p);
    step(r);
    // The label is built from the object as the model now holds it, and only this entry is
    // updated, which keeps the selection and the typing position.
    if (r)
        lstObjects->item(index)->setText(objectLabel(m_designer.objects(*band).value(index)));
}

void TTemplateDesignerForm::btnInsertFieldClick()
{
    QListWidgetItem* field = lstFields->currentItem();
    // A double click on the field list arrives here even when btnInsertField is disabled, so the
    // state of edText decides whether a text object is being edited.
    if (!field || !edText->isEnabled())
        return;
    // Inserts at the cursor and replaces any selected text; a field "a.b" becomes "[a.b]". The
    // resulting textChanged runs objectChanged, which carries the new text into the model.
    edText->textCursor().insertText(u'[' + field->text() + u']');
    edText->setFocus();
}

void TTemplateDesignerForm::refreshPreview()
{
    auto page = m_designer.preview(Clock::now());
    if (!page) {
        // The old page is dropped along with its picture, so previewPage() does not return a
        // layout that no longer belongs to the template.
        m_page = LaidOutPage();
        imgPreview->clear();
        lblPreviewError->setText(QStringLiteral("预览不了: ") + page.message());
        return;
    }
    m_page = std::move(page.value());
    imgPreview->setPixmap(QPixmap::fromImage(PageImage(m_page, 120)));
    lblPreviewError->clear();
}

void TTemplateDesignerForm::btnSaveClick()
{
    // A refused entry is visible in the controls but absent from the model. Saving at this point
    // would write a file that differs from what the user sees, so the message has to be cleared
    // first.
    if (!lblError->text().isEmpty()) {
        Dialogs::warning(QStringLiteral("内容有错，改正后才能保存：") + lblError->text(), GMessageTexts[0]);
        return;
    }
    if (const Result r = m_designer.save(); !r) {
        Dialogs::error(r.message(), GMessageTexts[0]);
        return;
    }
    // Stays visible until the next successful step clears it, so it does not outlast a later
    // change to the template.
    lblStatus->setText(QStringLiteral("已保存 ") + QFileInfo(m_designer.path()).fileName());
}

void TTemplateDesignerForm::btnCloseClick()
{
    Close();
}

bool TTemplateDesignerForm::FormCloseQuery()
{
    // An unmodified template closes without a question; otherwise the user's answer decides, and
    // refusing keeps the form open with its changes.
    if (!m_designer.modified())
        return true;
    return Dialogs::confirm(QStringLiteral("票样已修改，还没有保存。不保存就关闭吗？"), GMessageTexts[0]);
}

Result ShowTemplateDesignerForm(const QString& path, const ReportData& sample)
{
    auto designer = TemplateDesigner::open(path);
    if (!designer)
        return designer.result();
    // The sample has to be set before the form is built, because the constructor reads the sample
    // fields and draws the first preview.
    designer.value().setSampleData(sample);
    TTemplateDesignerForm form(std::move(designer.value()));
    form.create();
    form.ShowModal();
    // Success means that the designer was opened and closed again, not that the template was
    // saved.
    return Result::success();
}
