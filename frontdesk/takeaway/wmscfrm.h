#pragma once

#include "VclForm.h"

#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

class TDeliveryCounter;
class TQuery;

// The delivery list "外卖送餐": this machine's deliveries sent out and not yet paid, and the three delivery
// actions: send the counter's sale out (only when opened from the take-away screen), change a delivery's
// customer or courier, collect its money. Long-lived.
class Twmscfom : public TForm
{
    Q_OBJECT

public:
    explicit Twmscfom(QWidget* parent = nullptr);

    QLabel* txtkcdh;
    QLabel* txtrls;
    QTableWidget* DBGridEh1;
    QLabel* DBGridEh1Footer;
    QPushButton* bgz;
    QPushButton* btg;
    QPushButton* suiButton1;
    QPushButton* bfh;
    TQuery* qgz;

    // The take-away screen that opened the list; nullptr from the main window.
    TDeliveryCounter* FfrmTakeAwayForwmsc = nullptr;

    void bgzClick();
    void btgClick();
    void suiButton1Click();
    void bfhClick();

protected:
    void FormShow() override;
    void FormClose() override;

private:
    void reload();
    // The current row's column, empty when the list has no row.
    QString rowText(const QString& column) const;
};

extern Twmscfom* wmscfom;

// Shows the delivery list modally for the take-away screen, or for the main window with nullptr.
void ShowDeliveryList(TDeliveryCounter* caller, QWidget* parent = nullptr);

// The delivery collection Tscjzfom of the bill, shown modally with its captions and the take-away screen.
void ShowDeliveryCollection(const QString& oddNumbers, const QString& money, const QString& paidIn,
                            const QString& dailyNumber, TDeliveryCounter* caller);
