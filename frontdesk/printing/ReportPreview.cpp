/*
 * Shows a laid-out page in a scrollable modal window. ShowReportPreview() builds the form on its
 * stack; the form keeps its own copy of the page and draws it once, in the constructor, so later
 * resizing scrolls or recentres the same picture.
 */
#include "ReportPreview.h"

#include <QHBoxLayout>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>

TReportPreviewForm::TReportPreviewForm(const LaidOutPage& page, const QString& caption, QWidget* parent)
    : TForm(parent), m_page(page)
{
    setObjectName(QStringLiteral("frmReportPreview"));
    setWindowTitle(caption);

    imgPage = new QLabel(this);
    imgPage->setObjectName(QStringLiteral("imgPage"));
    imgPage->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    imgPage->setPixmap(QPixmap::fromImage(PageImage(m_page, 120)));

    auto* scroll = new QScrollArea(this);
    scroll->setWidget(imgPage);
    scroll->setWidgetResizable(true);
    scroll->setAlignment(Qt::AlignHCenter);

    btnClose = new QPushButton(QStringLiteral("关闭"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setMinimumHeight(40);
    connect(btnClose, &QPushButton::clicked, this, [this] { setModalResultAndClose(mrOk); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnClose);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(scroll, 1);
    layout->addLayout(buttons);

    // The 60 extra pixels leave room around the picture: an 80 mm page at 120 dpi is 378 pixels
    // wide, so the window asks for 438. A picture under 360 pixels falls back to 420.
    const int width = qMax(420, imgPage->pixmap().width() + 60);
    resize(width, 700);
}

void ShowReportPreview(const LaidOutPage& page, const QString& caption)
{
    TReportPreviewForm form(page, caption);
    form.create();
    form.ShowModal();
}
