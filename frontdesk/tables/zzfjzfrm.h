#pragma once

#include "LstvData.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

// "整桌反结账": reopens the table's last settled bill, or one chosen through "选择单号". Long-lived; the
// board fills the fields, holds the table lock and shows it modally.
class Tzzfjzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tzzfjzfom(QWidget* parent = nullptr);
    ~Tzzfjzfom() override;

    QLabel* txtzz;
    QLabel* labdh;
    QLabel* txtdcsl;
    QLabel* txthjje;
    QLineEdit* edczybh;
    QLineEdit* edczymm;
    QLabel* lblmessage;
    QPushButton* btfjz;
    QPushButton* btqx;
    QPushButton* suiImageButton1;
    // suiButton1..suiButton10 type 1-9 and 0; 15 backspace, 16 Enter, 11 left, 12 right.
    QList<QPushButton*> padButtons;

    // Set by the caller: the table's record and the board's table label.
    PLstvData FLstvDataforZzfjz = nullptr;
    QString FstrDeskLabel;
    // Clicks the main window's "全部" after a reopened bill.
    std::function<void()> refreshBoard;

    bool FboolCancel = false;
    bool boolThreadOver = true;
    // True once the bill was reopened during this show.
    bool FboolReopened = false;

    void btfjzClick();
    void btqxClick();
    void suiImageButton1Click();
    // The cloud withdrawal of the bill; false with the cloud's message when it failed or the wait was left.
    bool RunBackCheckout(const QString& oddNumbers, QString& message);

protected:
    void FormShow() override;
    void FormClose() override;
    void hideEvent(QHideEvent* event) override;

private:
    void releasePicker();

    bool m_uploadingOnShow = false;
    bool m_holdsUploading = false;
};

extern Tzzfjzfom* zzfjzfom;
