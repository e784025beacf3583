/*
 * Shows the rows of a query as tiles, left to right and then down, so tile position and query row
 * convert into each other through the column count. Filling moves the query's cursor and ends on
 * its first row; paging reads only the record count and wraps round at the ends.
 */
#include "PhraseGrid.h"

#include "KeySimulation.h"
#include "PhraseChoice.h"
#include "untDataBase.h"

#include <QHeaderView>
#include <QValidator>

namespace {

// Takes the refused characters out of what was typed or pasted.
class PhraseValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString& input, int& pos) const override
    {
        // Backwards, so a removal does not shift characters still to be checked. The cursor
        // follows: "a,b" with the cursor at 3 becomes "ab" with it at 2.
        for (qsizetype i = input.size() - 1; i >= 0; --i)
            if (IsPhraseCharacterRefused(input[i])) {
                input.remove(i, 1);
                if (pos > i)
                    --pos;
            }
        return Acceptable;
    }
};

} // namespace

TPhraseGrid::TPhraseGrid(const QString& name, QWidget* parent) : QTableWidget(0, Columns, parent)
{
    setObjectName(name);
    horizontalHeader()->hide();
    verticalHeader()->hide();
    horizontalHeader()->setDefaultSectionSize(110);
    verticalHeader()->setDefaultSectionSize(64);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TPhraseGrid::fill(TQuery& query)
{
    clearContents();
    const int count = query.active() ? query.recordCount() : 0;
    // Rounds up: 11 phrases give (11 + 4) / 5 = 3 rows, the last with one tile.
    setRowCount((count + Columns - 1) / Columns);
    for (int index = 0; index < count; ++index) {
        query.moveTo(index);
        auto* item = new QTableWidgetItem(query.fieldString(QStringLiteral("Names")) + u'\n' +
                                          query.fieldString(QStringLiteral("SerialNumber")));
        item->setTextAlignment(Qt::AlignCenter);
        setItem(index / Columns, index % Columns, item);
    }
    query.first();
    standOn(count > 0 ? 0 : -1);
}

int TPhraseGrid::phraseIndex() const
{
    // Cells behind the last phrase have no item and count as no tile.
    const QModelIndex current = QAbstractItemView::currentIndex();
    return current.isValid() && item(current.row(), current.column())
               ? current.row() * Columns + current.column()
               : -1;
}

void TPhraseGrid::standOn(int index)
{
    if (index < 0)
        setCurrentCell(-1, -1);
    else
        setCurrentCell(index / Columns, index % Columns);
}

void TPhraseGrid::pageUp(TQuery& query)
{
    setFocus();
    // No current tile (-1) also wraps to the last one; with an empty query that index is -1 and
    // clears the current cell.
    if (phraseIndex() <= 0)
        standOn(query.recordCount() - 1);
    else
        SendKeyToControl(VK_PRIOR, this, true);
}

void TPhraseGrid::pageDown(TQuery& query)
{
    setFocus();
    if (phraseIndex() >= query.recordCount() - 1)
        standOn(query.recordCount() > 0 ? 0 : -1);
    else
        SendKeyToControl(VK_NEXT, this, true);
}

void RefusePhraseCharacters(QLineEdit* edit)
{
    edit->setValidator(new PhraseValidator(edit));
}
