#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

class QAction;
class QMenu;
class QPushButton;

// The checkout dialogs' payment-method choice: three quick buttons for the first methods, a fourth that opens
// the menu of the others and then shows the one taken. The dialog owns the controls; this only works them.
struct TPaymentMethodButtons
{
    std::array<QPushButton*, 3> quick;
    QPushButton* more;
    QMenu* menu;

    // The first three names on the quick buttons; a button without a name is hidden.
    void showNames(const QStringList& names) const;
    // One menu item for each name after the third, named "miPaymentMethod<n>mi"; the more button shows only
    // when there is one.
    QList<QAction*> addMenuItems(const QStringList& names) const;
    // The method chosen by number: 1-3 a quick button, 4 the more button's caption; none for 0.
    QString chosenText(int method) const;
    // Marks the chosen button (none for nullptr) and unmarks the others.
    void mark(const QPushButton* chosen) const;
    // Quick method 1-3 chosen: marked, and the more button back to its own caption.
    void chooseQuick(int method, const QString& moreCaption) const;
    // A menu item chosen: the more button marked and showing the item's caption without its accelerator.
    void chooseMenuItem(const QAction& item) const;
};
