// The card screens' read-only fields: a label and an edit each, laid out in rows of so many.
#pragma once

#include <initializer_list>
#include <map>
#include <string>

class QGridLayout;
class QLineEdit;
class QWidget;

namespace cards {

//! Lays the fields out on `owner` (each edit named by its label) and adds them to `edits` by
//! label; the layout belongs to `owner`.
QGridLayout *AddLabelledEdits(QWidget *owner, std::initializer_list<const char *> labels, int columns,
                              std::map<std::string, QLineEdit *> &edits);

} // namespace cards
