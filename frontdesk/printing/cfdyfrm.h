#pragma once

// The print service: a hidden, long-lived form whose edits a caller fills before it calls the click handler of
// one of its buttons. Each handler hands the edits to the routine behind its button and returns that routine's
// failure to the caller, which decides whether to show it.

#include "PrintService.h"
#include "Result.h"
#include "VclForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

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
