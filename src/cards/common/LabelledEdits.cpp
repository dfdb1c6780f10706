/*
 * Lays out read-only edits with their labels in a grid, filled row by row, and hands the edits
 * back by label so that a screen can fill them later.
 */
#include "cards/common/LabelledEdits.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace cards {

QGridLayout *AddLabelledEdits(QWidget *owner, std::initializer_list<const char *> labels, int columns,
                              std::map<std::string, QLineEdit *> &edits)
{
    auto *grid = new QGridLayout(owner);
    int i = 0;
    for (const char *label : labels) {
        auto *edit = new QLineEdit(owner);
        edit->setReadOnly(true);
        edit->setObjectName(QString::fromUtf8(label));
        // Each field takes two grid columns: with `columns` 2, the fourth field (i = 3) has its
        // label at row 1, column 2 and its edit at column 3. `columns` must not be 0.
        grid->addWidget(new QLabel(QString::fromUtf8(label), owner), i / columns, (i % columns) * 2);
        grid->addWidget(edit, i / columns, (i % columns) * 2 + 1);
        // A repeated label replaces the earlier edit in the map, though both stay on the grid.
        edits[label] = edit;
        ++i;
    }
    return grid;
}

} // namespace cards
