#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QPushButton>

// The one-button message of the front desk: set dh (and strmessage2 for a second line), show it modally.
class Tdhkqdfom : public TForm
{
    Q_OBJECT

public:
    explicit Tdhkqdfom(QWidget* parent = nullptr);

    QLabel* dh;
    QLabel* strmessage2;
    QPushButton* bqd;

    void bqdClick();

protected:
    void FormShow() override;
    void FormClose() override;
};

extern Tdhkqdfom* dhkqdfom;

// Shows text in the one-button notice: the long-lived one, or one of its own over parent while there is none.
void ShowOneButtonNotice(const QString& text, QWidget* parent = nullptr);
