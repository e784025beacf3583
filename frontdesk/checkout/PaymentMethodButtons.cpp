/*
 * Keeps three quick buttons, the more button and its menu in step with a list of method names and
 * with the method taken. Captions double as data: chosenText reads the choice back from the
 * button, so whatever showNames or a choose method wrote there is the answer.
 */
#include "PaymentMethodButtons.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

namespace {

const QString ChosenStyle = QStringLiteral("QPushButton { color: red; }");
const QString OtherStyle = QStringLiteral("QPushButton { color: white; background-color: #3c6e9f; }");

} // namespace

void TPaymentMethodButtons::showNames(const QStringList& names) const
{
    for (int i = 0; i < int(quick.size()); ++i) {
        quick[i]->setText(i < names.size() ? names[i] : QString());
        quick[i]->setVisible(!quick[i]->text().isEmpty());
    }
}

QList<QAction*> TPaymentMethodButtons::addMenuItems(const QStringList& names) const
{
    QList<QAction*> items;
    // Numbering goes on from the quick buttons: the fourth name becomes miPaymentMethod4mi.
    for (int row = int(quick.size()); row < names.size(); ++row) {
        auto* item = new QAction(names[row], menu);
        item->setObjectName(QStringLiteral("miPaymentMethod%1mi").arg(row + 1));
        menu->addAction(item);
        items.append(item);
    }
    more->setVisible(!items.isEmpty());
    return items;
}

QString TPaymentMethodButtons::chosenText(int method) const
{
    if (method >= 1 && method <= int(quick.size()))
        return quick[method - 1]->text().trimmed();
    if (method == int(quick.size()) + 1)
        return more->text().trimmed();
    return {};
}

void TPaymentMethodButtons::mark(const QPushButton* chosen) const
{
    for (QPushButton* b : {quick[0], quick[1], quick[2], more})
        b->setStyleSheet(b == chosen ? ChosenStyle : OtherStyle);
}

void TPaymentMethodButtons::chooseQuick(int method, const QString& moreCaption) const
{
    // Method must be 1 to 3; the index is not checked.
    mark(quick[method - 1]);
    more->setText(moreCaption);
}

void TPaymentMethodButtons::chooseMenuItem(const QAction& item) const
{
    mark(more);
    QString caption = item.text();
    // A caption "Card(&C)" is cut to "Card"; an inline "Ca&sh" only loses its ampersand.
    if (const qsizetype accelerator = caption.indexOf(QStringLiteral("(&")); accelerator >= 0)
        caption.truncate(accelerator);
    caption.remove(u'&');
    more->setText(caption);
}
