#pragma once

// The template designer "票样设计": a thin form over TemplateDesigner. Every change of a control is one step
// of the model and redraws the preview on the sample rows; a text whose expression is faulty is shown with
// the reason and stays out of the template.

#include "TemplateDesigner.h"
#include "VclForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

class TTemplateDesignerForm : public TForm
{
    Q_OBJECT

public:
    explicit TTemplateDesignerForm(TemplateDesigner designer, QWidget* parent = nullptr);

    const TemplateDesigner& designer() const { return m_designer; }
    // The page the preview shows now; empty when the template cannot be laid out on the sample rows.
    const LaidOutPage& previewPage() const { return m_page; }

    QDoubleSpinBox* edPageWidth;
    QDoubleSpinBox* edMargin;
    QLineEdit* edFont;
    QDoubleSpinBox* edFontSize;

    QListWidget* lstBands;
    QComboBox* cbBandKind;
    QPushButton* btnAddBand;
    QPushButton* btnRemoveBand;
    QPushButton* btnBandUp;
    QPushButton* btnBandDown;
    QDoubleSpinBox* edBandHeight;
    QComboBox* cbDataset;
    QLineEdit* edLink;
    QLineEdit* edGroup;
    QPushButton* btnAddRow;
    QPushButton* btnAddDetail;
    QCheckBox* chkGroupHeader;
    QCheckBox* chkGroupFooter;
    QCheckBox* chkFooter;

    QListWidget* lstObjects;
    QPushButton* btnAddText;
    QPushButton* btnAddLine;
    QPushButton* btnRemoveObject;
    QPushButton* btnObjectUp;
    QPushButton* btnObjectDown;
    QDoubleSpinBox* edX;
    QDoubleSpinBox* edY;
    QDoubleSpinBox* edW;
    QDoubleSpinBox* edH;
    QComboBox* cbAlign;
    QCheckBox* chkWrap;
    QCheckBox* chkStretch;
    QDoubleSpinBox* edSize;
    QCheckBox* chkBold;
    QDoubleSpinBox* edLineWidth;
    QCheckBox* chkDash;
    QPlainTextEdit* edText;
    QListWidget* lstFields;
    QPushButton* btnInsertField;
    QLabel* lblError;

    QLabel* imgPreview;
    QLabel* lblPreviewError;
    QLabel* lblStatus;
    QPushButton* btnSave;
    QPushButton* btnClose;

    void pageChanged();
    void bandSelected();
    void btnAddBandClick();
    void btnRemoveBandClick();
    void moveBandClick(int delta);
    void bandHeightChanged();
    void dataBlockChanged();
    void btnAddRowClick();
    void btnAddDetailClick();
    void blockBandToggled(BandPath::Part part, bool present);
    void objectSelected();
    void btnAddObjectClick(ReportObject::Kind kind);
    void btnRemoveObjectClick();
    void moveObjectClick(int delta);
    void objectChanged();
    void btnInsertFieldClick();
    void btnSaveClick();
    void btnCloseClick();

protected:
    bool FormCloseQuery() override;

private:
    // A step of the model: its failure is shown beside the controls; success redraws the lists and the
    // preview.
    void step(const Result& result);
    void loadPage();
    void loadBands(int select);
    void loadBand();
    void loadObjects(int select);
    void loadObject();
    void refreshPreview();
    std::optional<BandPath> currentBand() const;
    std::optional<BandPath> currentBlock() const;
    int bandRow(const BandPath& path) const;
    // Redraws the band list and selects the band at the path.
    void selectBand(const BandPath& path);

    TemplateDesigner m_designer;
    QList<DesignerBand> m_bands;
    LaidOutPage m_page;
    bool m_loading = false;
};

// Opens the designer on the template file over the sample rows, modally (object name "frmTemplateDesigner").
// A file that cannot be edited is refused with the reason.
Result ShowTemplateDesignerForm(const QString& path, const ReportData& sample);
