#pragma once

// The preview window of a printout that is shown rather than printed ("yl", or a printer that is not
// installed): the laid-out page at screen size, scrollable, closed with "关闭" or Esc.

#include "ReportRenderer.h"
#include "VclForm.h"

#include <QLabel>
#include <QPushButton>

class TReportPreviewForm : public TForm
{
    Q_OBJECT

public:
    explicit TReportPreviewForm(const LaidOutPage& page, const QString& caption, QWidget* parent = nullptr);

    const LaidOutPage& page() const { return m_page; }

    QLabel* imgPage;
    QPushButton* btnClose;

private:
    LaidOutPage m_page;
};

// Shows the page modally through the one modal route (object name "frmReportPreview").
void ShowReportPreview(const LaidOutPage& page, const QString& caption);
