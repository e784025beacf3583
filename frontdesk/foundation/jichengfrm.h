#pragma once

#include "VclForm.h"

#include <QLineEdit>
#include <QPushButton>

// The customer pole display, never shown: callers fill Edit1 (an amount) or Edit2 (an indicator code) and
// click Button1 or Button2; opcom opens the workstation's display port. A display that is absent shows
// nothing.
class Tjichengfom : public TForm
{
    Q_OBJECT

public:
    explicit Tjichengfom(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QLineEdit* Edit2;
    QPushButton* opcom;
    QPushButton* Button1;
    QPushButton* Button2;

    void opcomClick();
    void Button1Click();
    void Button2Click();

protected:
    void FormClose() override;
};

extern Tjichengfom* jichengfom;
