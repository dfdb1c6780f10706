/*
 * Copies the model's category nodes into a tree of check boxes and sends each tick back as it is
 * made. m_items holds the tree items in the order of the model's nodes, so one index serves both
 * sides. OK closes the dialog only when the model agrees; cancelling just closes it and does not
 * undo the ticks already sent.
 */
#include "ui/CategoryTreeView.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace ui {

TFrmTouchSelectItemCategoryList::TFrmTouchSelectItemCategoryList(params::TTopCategoryChoiceModel &model,
                                                                 QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("FrmTouchSelectItemCategoryList"));
    setWindowTitle(QString::fromStdString(m_model.Caption()));
    resize(420, 560);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("ctCategory"));
    m_tree->setHeaderHidden(true);
    const auto &nodes = m_model.Nodes();
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        const params::TCategoryNode &node = nodes[i];
        // A negative Parent makes a top-level item. Otherwise the parent must come earlier in
        // Nodes(), since its item is looked up among those already made: node 2 with Parent 0
        // hangs under m_items[0], while a Parent of 2 or more there would make at() throw.
        QTreeWidgetItem *item = node.Parent < 0 ? new QTreeWidgetItem(m_tree)
                                                : new QTreeWidgetItem(m_items.at(static_cast<std::size_t>(node.Parent)));
        item->setText(0, QString::fromStdString(node.Text));
        // Ticks belong to their node alone: no tri-state, no automatic ticking of children.
        item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
        item->setCheckState(0, node.Ticked ? Qt::Checked : Qt::Unchecked);
        m_items.push_back(item);
    }
    m_tree->expandAll();
    // Connected only after the tree is filled, so the starting ticks are not reported as changes.
    // The item's position in m_items is its node index.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        const auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it != m_items.end())
            m_model.SetTicked(static_cast<std::size_t>(it - m_items.begin()), item->checkState(0) == Qt::Checked);
    });

    auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    connect(ok, &QPushButton::clicked, this, &TFrmTouchSelectItemCategoryList::PressOk);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { PressOk(); });
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { reject(); });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tree, 1);
    layout->addLayout(buttons);
}

void TFrmTouchSelectItemCategoryList::PressOk()
{
    // A refusal by the model leaves the dialog open with its ticks.
    if (m_model.Ok())
        accept();
}

bool ShowTopCategoryDialog(params::TTopCategoryChoiceModel &model)
{
    TFrmTouchSelectItemCategoryList dialog(model);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace ui
