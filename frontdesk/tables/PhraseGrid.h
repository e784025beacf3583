#pragma once

// The phrase panel of the flavour and remark dialogs: five tiles a row over kw, each with Names and
// SerialNumber, the current tile standing for the current row of its query.

#include <QLineEdit>
#include <QTableWidget>

class TQuery;

class TPhraseGrid : public QTableWidget
{
    Q_OBJECT

public:
    static constexpr int Columns = 5;
    TPhraseGrid(const QString& name, QWidget* parent);

    // Fills the tiles from the query and stands on its first row.
    void fill(TQuery& query);
    // The query's row of the current tile; -1 for none.
    int phraseIndex() const;
    // "上翻页"/"下翻页": at the first (last) row to the last (first), otherwise a page key to the grid.
    void pageUp(TQuery& query);
    void pageDown(TQuery& query);

private:
    void standOn(int index);
};

// The edit of a typed phrase: refuses ' , [ ] { }.
void RefusePhraseCharacters(QLineEdit* edit);
