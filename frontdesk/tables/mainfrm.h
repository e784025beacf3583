#pragma once

#include "VclForm.h"

// The front desk's main window.
class Tfrmmain : public TForm
{
    Q_OBJECT

public:
    explicit Tfrmmain(QWidget* parent = nullptr);

protected:
    void FormCreate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
};

extern Tfrmmain* frmmain;
