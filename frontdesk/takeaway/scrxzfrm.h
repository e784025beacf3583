#pragma once

#include "VclForm.h"

#include <QPushButton>
#include <QTableWidget>

class TQuery;

// The courier picker "送餐人选择" over fwy: "确定" (or a double click) writes the chosen courier's name and
// job number into the caller GstrCourierPickerCaller names (empty: the delivery information, "wlddscfom": the
// online-order send-out) and closes; "返回" closes without a choice. Long-lived.
class Tscrxzfom : public TForm
{
    Q_OBJECT

public:
    explicit Tscrxzfom(QWidget* parent = nullptr);

    QTableWidget* DBGridEh1;
    QPushButton* bfh;
    QPushButton* bqd;
    TQuery* qfwy;

    void bqdClick();
    void bfhClick();

protected:
    void FormShow() override;
    void FormClose() override;
};

extern Tscrxzfom* scrxzfom;

// Shows the picker modally for the caller GstrCourierPickerCaller names.
void ShowCourierPicker(QWidget* parent);
