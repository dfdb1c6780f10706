#include "devices/label_scales/dialog/TFrmPluConfig.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace devices::label_scales {

namespace {

//! The grid's one drop-down list of the third column.
class PluConfigChoiceDelegate final : public QStyledItemDelegate
{
public:
    PluConfigChoiceDelegate(std::vector<std::string> choices, QObject *parent)
        : QStyledItemDelegate(parent)
        , m_choices(std::move(choices))
    {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setObjectName("cbbPluType");
        for (const std::string &choice : m_choices)
            box->addItem(ui::Q(choice));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *box = static_cast<QComboBox *>(editor);
        box->setCurrentIndex(box->findText(index.data(Qt::EditRole).toString()));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        model->setData(index, static_cast<QComboBox *>(editor)->currentText(), Qt::EditRole);
    }

private:
    std::vector<std::string> m_choices;
};

QTableWidgetItem *PluConfigCell(const std::string &text, bool editable)
{
    auto *item = new QTableWidgetItem(ui::Q(text));
    if (!editable)
        item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    return item;
}

} // namespace

TFrmPluConfig::TFrmPluConfig(TPluConfigModel &model, const ui::DialogContext &context, QWidget *parent)
    : ui::TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("TFrmPluConfig");
    setWindowTitle(ui::Q(std::string(kPluConfigCaption)));
    m_model.FormShow();
    const PluTypeColumn &column = m_model.TypeColumn();

    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName("asgPlu");
    m_grid->setColumnCount(4);
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("秤号"), QStringLiteral("IP"), ui::Q(column.Header)});
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->verticalHeader()->setVisible(false);
    m_grid->verticalHeader()->setDefaultSectionSize(21);
    const int widths[] = {25, 137, 129, 64};
    for (int c = 0; c < 4; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    m_grid->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setColumnHidden(3, column.Editor == PluTypeEditor::Hidden);
    if (column.Editor == PluTypeEditor::PickList)
        m_grid->setItemDelegateForColumn(3, new PluConfigChoiceDelegate(column.Choices, m_grid));
    layout->addWidget(m_grid);

    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(QStringLiteral("新增"), this);
    add->setObjectName("btnAdd");
    auto *del = new QPushButton(QStringLiteral("删除"), this);
    del->setObjectName("btnDel");
    auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    ok->setObjectName("btnOk");
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    buttons->addWidget(add);
    buttons->addWidget(del);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    resize(400, 300);

    connect(m_grid, &QTableWidget::cellChanged, this, [this](int row, int c) { CellEdited(row, c); });
    connect(add, &QPushButton::clicked, this, [this] {
        m_model.Add();
        Refresh();
    });
    connect(del, &QPushButton::clicked, this, [this] {
        // The grid always has a current row, the first until another is chosen.
        m_model.Delete(std::max(m_grid->currentRow(), 0));
        Refresh();
    });
    connect(ok, &QPushButton::clicked, this, [this] { accept(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    InstallKeyRouting();
    Refresh();
}

void TFrmPluConfig::Refresh()
{
    m_filling = true;
    const std::vector<PluConfigRow> &rows = m_model.Rows();
    m_grid->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const PluConfigRow &row = rows[static_cast<std::size_t>(r)];
        m_grid->setItem(r, 0, PluConfigCell(std::to_string(r + 1), false));
        m_grid->setItem(r, 1, PluConfigCell(row.Name, true));
        m_grid->setItem(r, 2, PluConfigCell(row.Ip, true));
        m_grid->setItem(r, 3, PluConfigCell(row.Type, true));
    }
    m_filling = false;
}

void TFrmPluConfig::CellEdited(int row, int column)
{
    if (m_filling || column < 1 || column > 3)
        return;
    const QTableWidgetItem *item = m_grid->item(row, column);
    m_model.SetCell(row, static_cast<PluConfigColumn>(column), item ? ui::S(item->text()) : std::string());
}

void TFrmPluConfig::accept()
{
    // A cell still being edited counts as typed: leaving the cell commits its editor.
    m_grid->setCurrentIndex(QModelIndex());
    if (m_model.Ok())
        QDialog::accept();
}

void TFrmPluConfig::reject()
{
    m_model.Cancel();
    QDialog::reject();
}

bool TFrmPluConfig::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    switch (key) {
    case core::PromptKey::F2: accept(); return true;
    case core::PromptKey::F12:
    case core::PromptKey::Escape: reject(); return true;
    default: return false;
    }
}

void ShowPluConfig(const config::AppPaths &paths,
                   const std::string &family,
                   int group,
                   core::IPrompt &prompt,
                   const ui::DialogContext &context,
                   QWidget *parent)
{
    TPluConfigModel model(paths, family, group, prompt);
    TFrmPluConfig view(model, context, parent);
    view.exec();
}

} // namespace devices::label_scales
