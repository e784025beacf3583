#pragma once

// The print service: a hidden, long-lived form whose edits a caller fills before it calls the click handler
// of one of its buttons. Each handler hands the edits to the routine behind its button and returns that
// routine's failure to the caller, which decides whether to show it; what the cashier must be told although
// the tickets were queued (lines on a printer the shop does not know) is kept in FstrNotice until the next
// click. A person pressing a button is shown both. A printout asked for as a preview is shown in the preview
// window by the handler, whoever clicked.

#include "PrintService.h"
#include "Result.h"
#include "VclForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

class Tcfdyfom : public TForm
{
    Q_OBJECT

public:
    explicit Tcfdyfom(QWidget* parent = nullptr);

    QLineEdit* eddh;
    QLineEdit* edzh;
    QComboBox* edkd;
    QLineEdit* edch;
    QLineEdit* edzj;
    QLineEdit* eddcdfb;
    // Set before bzd for a single-item pre-bill (the line's zj); every pre-bill clears it.
    std::optional<qint64> FPreBillLine;
    // Set before bcf when the tickets cover only these lines (a return's); the caller clears it after.
    std::optional<QList<qint64>> FKitchenLines;
    // The notice of the last click; empty when there is nothing to tell.
    QString FstrNotice;

    QPushButton* bcf;
    QPushButton* bdcfb;
    QPushButton* bcc;
    QPushButton* bdpcc;
    QPushButton* bdc;
    QPushButton* bzd;
    QPushButton* bfkd;
    QPushButton* bkcjzd;
    QPushButton* bhtbtd;
    QPushButton* bwmscd;
    QPushButton* bkccwbb;
    QPushButton* bkcdpbb;
    QPushButton* bkcflbb;
    QPushButton* bzzflbb;
    QPushButton* bbk;
    QPushButton* bcz;
    QPushButton* btk;

    Result bcfClick();
    Result bdcfbClick();
    Result bccClick();
    Result bdpccClick();
    Result bdcClick();
    Result bzdClick();
    Result bfkdClick();
    Result bkcjzdClick();
    Result bhtbtdClick();
    Result bwmscdClick();
    Result bkccwbbClick();
    Result bkcdpbbClick();
    Result bkcflbbClick();
    Result bzzflbbClick();
    Result bbkClick();
    Result bczClick();
    Result btkClick();

    PrintServiceInput input() const;

private:
    Result run(const QPushButton* button);
    QPushButton* button(const char* name, const QString& caption, Result (Tcfdyfom::*handler)());
};

extern Tcfdyfom* cfdyfom;
