#pragma once

// The single-item offer dialog: a discount rate, a reduction, a gift, a new unit price or the price at entry
// for one line, each under the cashier's right and after a question. One long-lived instance; the caller sets
// the caption, txtsp, the first page, Fqkcmx and FintZjforzk, shows it and reloads its lines afterwards.

#include "SingleItemOffer.h"
#include "VclForm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>

class TQuery;

class Tkczkyhfom : public TForm
{
    Q_OBJECT

public:
    explicit Tkczkyhfom(QWidget* parent = nullptr);

    // The caller's line query, standing on the line; and that line's key.
    TQuery* Fqkcmx = nullptr;
    qint64 FintZjforzk = 0;

    QLabel* txtsp;
    QTabWidget* RzPageControl1;
    QLineEdit* edzk;
    QPushButton* bzk;
    QPushButton* bfh1;
    QLineEdit* edyh;
    QPushButton* byh;
    QPushButton* bfh2;
    QPushButton* bzs;
    QPushButton* bfh3;
    QLineEdit* edbj;
    QPushButton* bbj;
    QPushButton* bfh4;
    QPushButton* suiButton13;
    QPushButton* suiButton14;
    QWidget* panlsz;

    void bzkClick();
    void byhClick();
    void bzsClick();
    void bbjClick();
    void suiButton13Click();
    void bfhClick();

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void pageShown(int page);
    void editTextChanged(QLineEdit* edit);
    // Refusal, question, write, close; a refusal or a Cancel keeps the dialog open on edit.
    void act(const TSingleItemRequest& request, const QString& question, QLineEdit* edit);
};

extern Tkczkyhfom* kczkyhfom;
