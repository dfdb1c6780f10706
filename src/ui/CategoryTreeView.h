// The category chooser's dialog: the tree ctCategory with a tick per node (no cascade), fully
// expanded, and the buttons "确定(F2)" and "取消(F12)". The rules are the model's.
#pragma once

#include "params/categories/TopCategories.h"

#include <QDialog>

class QTreeWidget;
class QTreeWidgetItem;

namespace ui {

class TFrmTouchSelectItemCategoryList final : public QDialog
{
public:
    explicit TFrmTouchSelectItemCategoryList(params::TTopCategoryChoiceModel &model, QWidget *parent = nullptr);

    QTreeWidget *Tree() const { return m_tree; }
    //! The tree item of a model node.
    QTreeWidgetItem *Node(std::size_t node) const { return m_items.at(node); }
    void PressOk();

private:
    params::TTopCategoryChoiceModel &m_model;
    QTreeWidget *m_tree = nullptr;
    std::vector<QTreeWidgetItem *> m_items;
};

//! Shows the dialog modally; true when it closed with OK.
bool ShowTopCategoryDialog(params::TTopCategoryChoiceModel &model);

} // namespace ui
