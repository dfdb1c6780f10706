/*
 * Lets the cashier pick an item or a matrix entry from a list, or change a price, and hands the
 * choice back to the sale code. For the lists, plain functions turn the data into rows of text, a
 * shared dialog shows them and reports a row number, and the caller turns that number into its
 * result. The two price calls share one helper and differ in layout, limit and how much of the
 * answer they pass on. Cancelling gives -1, a null pointer or an empty optional.
 */
#include "sale/views/ItemPickerViews.h"

#include "core/FormatFloat.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/layout/TouchLayout.h"
#include "sale/InputDispatch.h"
#include "sale/views/TFrmChangePrice.h"
#include "ui/DialogContext.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

// Builds one row per candidate in the same order, so a row number is also a candidate index;
// SelectBarItem() depends on that. A candidate must have its Item set, as it is dereferenced
// unchecked.
std::vector<TBarItemRow> BarItemRows(const std::vector<TBarPosItem> &candidates, const std::string &code, bool jinPrice)
{
    std::vector<TBarItemRow> rows;
    for (const TBarPosItem &c : candidates) {
        TBarItemRow row;
        const model::TPosItem &item = *c.Item;
        // The code that was entered is shown when there is one; the item's first barcode only
        // stands in for an empty code.
        row.Barcode = code.empty() ? params::GetItemFirstBarcode(item) : code;
        row.Name = item.ItemName;
        if (c.Matrix)
            row.Name += "(" + params::FormatItemMatrixName(c.Matrix) + ")";
        // Stays 0 without a grade, and a grade numbered 0 counts as none. A real grade replaces
        // the name, including a matrix suffix added above, and the barcode, and its number goes
        // into the price lookup.
        std::int64_t gradeNum = 0;
        if (c.Grade && c.Grade->ItemGradeNum != 0) {
            row.Name = c.Grade->ItemGradeName;
            row.Barcode = c.Grade->ItemGradeBarcode;
            gradeNum = c.Grade->ItemGradeNum;
        }
        const double price = params::GetItemLevelPrice(item, 1, gradeNum);
        const std::string unit = params::GetItemUnitName(item);
        // A 斤 is half a 公斤, so a price of 12 per 公斤 shows as "6.00/斤". The unit is trimmed so that
        // padding does not defeat the comparison. Only the displayed text changes, not the item's
        // price.
        if (jinPrice && TrimText(item.ItemUnit) == "公斤")
            row.Price = core::FormatFloat("0.00", price / 2) + "/斤";
        else
            row.Price = core::FormatFloat("0.00", price) + "/" + unit;
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string MatrixPickerCaption(const model::TPosItem &item)
{
    return "选择销售商品分类(" + item.ItemName + ")";
}

// Gives seven cells per row, in the order of the seven headings in SelectItemMatrix(). An item
// without a matrix array gives no rows.
std::vector<std::vector<std::string>> MatrixRows(const model::TPosItem &item)
{
    std::vector<std::vector<std::string>> rows;
    if (const model::TItemMatrixArray *matrices = item.PeekItemMatrixArray())
        for (int i = 0; i < matrices->Count(); ++i)
            if (const model::TItemMatrix *m = matrices->GetItems(i))
                rows.push_back({m->ItemMatrixBarCode, m->ItemMatrixCode, m->ItemMatrix01, m->ItemMatrix02,
                                m->ItemMatrix03, m->ItemMatrix04, m->ItemMatrix05});
    return rows;
}

namespace {

QString QStringOf(const std::string &text)
{
    return QString::fromStdString(text);
}

//! A touch list dialog: a tap on a row chooses it; OK takes the current row.
class PickerDialog final : public QDialog
{
public:
    // The headings fix the number of columns, so a row should have no more cells than there are
    // headings. tapChooses makes a tap close the dialog with that row; without it a tap only
    // selects, and OK or a key must confirm. It also decides the grid's object name.
    PickerDialog(const QString &caption, const QStringList &headings, const std::vector<std::vector<std::string>> &rows,
                 bool tapChooses, QWidget *parent)
        : QDialog(parent)
    {
        setWindowTitle(caption);
        setWindowFlag(Qt::WindowStaysOnTopHint, true);
        auto *layout = new QVBoxLayout(this);
        // An empty list still gets one blank row. m_count keeps the true number, 0 in that case,
        // so Choose(0) on the blank row is refused.
        m_grid = new QTableWidget(std::max<int>(1, static_cast<int>(rows.size())), headings.size(), this);
        m_grid->setObjectName(tapChooses ? QStringLiteral("asgPosItem") : QStringLiteral("asgItemMatrix"));
        m_grid->setHorizontalHeaderLabels(headings);
        m_grid->verticalHeader()->hide();
        m_grid->verticalHeader()->setDefaultSectionSize(40);
        m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
        m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 0; c < rows[r].size(); ++c)
                m_grid->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(QStringOf(rows[r][c])));
        m_count = static_cast<int>(rows.size());
        // Preselects the first row, so that OK or Enter works at once without a tap.
        if (m_count > 0)
            m_grid->selectRow(0);
        layout->addWidget(m_grid);
        auto *buttons = new QHBoxLayout;
        m_ok = new QPushButton(QStringLiteral("确定"), this);
        m_ok->setObjectName(QStringLiteral("btnOk"));
        m_cancel = new QPushButton(QStringLiteral("取消"), this);
        m_cancel->setObjectName(QStringLiteral("btnCancel"));
        buttons->addWidget(m_ok);
        buttons->addWidget(m_cancel);
        layout->addLayout(buttons);
        connect(m_ok, &QPushButton::clicked, this, [this] { Choose(m_grid->currentRow()); });
        connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
        if (tapChooses)
            connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { Choose(row); });
        m_grid->setFocus();
    }

    int Chosen() const { return m_chosen; }
    QTableWidget *Grid() const { return m_grid; }

    // Every way of choosing ends here: OK, a tap and the callers' shortcuts. currentRow() is -1
    // when no row is current, and the range check then leaves the dialog open.
    void Choose(int row)
    {
        // A row without a candidate chooses nothing.
        if (row < 0 || row >= m_count)
            return;
        // Stored before accept(), because callers read Chosen() after exec() returns.
        m_chosen = row;
        setWindowFlag(Qt::WindowStaysOnTopHint, false);
        accept();
    }

private:
    QTableWidget *m_grid = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
    int m_count = 0;
    // -1 until a row is chosen, so it is also the value after a cancel.
    int m_chosen = -1;
};

} // namespace

// Returns the index into candidates, or -1 on cancel.
int TTouchBarItemPicker::SelectBarItem(const std::string &caption,
                                       const std::vector<TBarPosItem> &candidates,
                                       const std::string &code)
{
    bool jinPrice = false;
    try {
        const auto style = params::GetTouchFormStyle();
        jinPrice = style && style->UserJinPrice;
    } catch (const std::exception &) {
        // Without a readable layout the prices show per unit.
    }
    std::vector<std::vector<std::string>> rows;
    for (const TBarItemRow &row : BarItemRows(candidates, code, jinPrice))
        rows.push_back({row.Barcode, row.Name, row.Price});
    PickerDialog dialog(QStringOf(caption.empty() ? std::string("请选择商品") : caption),
                        {QStringLiteral("商品条码"), QStringLiteral("商品名称"), QStringLiteral("售价")}, rows, true,
                        m_parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchSelectBarItem"));
    dialog.resize(625, 287);
    // Qt has separate codes for Return on the main keyboard and Enter on the numeric pad, so both
    // are bound. The shortcuts are children of the dialog and are deleted with it.
    new QShortcut(QKeySequence(Qt::Key_Return), &dialog, [&dialog] { dialog.Choose(dialog.Grid()->currentRow()); });
    new QShortcut(QKeySequence(Qt::Key_Enter), &dialog, [&dialog] { dialog.Choose(dialog.Grid()->currentRow()); });
    return dialog.exec() == QDialog::Accepted ? dialog.Chosen() : -1;
}

TTouchSaleDialogs::TTouchSaleDialogs(core::IPrompt &prompt, QWidget *parent)
    : m_prompt(prompt)
    , m_parent(parent)
{
    // The lambda captures this and reads m_parent when it runs, so the object must outlive any use
    // of the callback.
    m_changePriceRun = [this](ChangePriceModel &model) { RunChangePriceDialog(model, ui::DialogContext{}, m_parent); };
}

// price is a by-value parameter, so the caller's variable stays untouched. Price, mode and
// authoriser are passed on only after the form reports success.
std::optional<ISaleDialogs::TPriceChange> TTouchSaleDialogs::RunPriceDialog(
    const std::string &unit, double price, double amount, double stdPrice, int layout, double limit)
{
    TChangePriceArgs args;
    args.Unit = unit;
    args.StdPrice = stdPrice;
    args.Quantity = amount;
    args.Layout = layout;
    args.Limit = limit;
    FillTillLook(args);
    int mode = 0;
    std::string authoriser;
    if (!ShowChangePriceForm(std::move(args), price, mode, m_prompt, m_changePriceRun, &authoriser))
        return std::nullopt;
    return TPriceChange{price, mode, authoriser};
}

// Uses layout 0 and passes the discount bound as the limit. The arguments change places on the way
// to the helper, and since they are all doubles a mix-up would compile unnoticed.
std::optional<ISaleDialogs::TPriceChange> TTouchSaleDialogs::ChangeLinePrice(
    const std::string &unit, double price, double maxHandDiscount, double amount, double stdPrice)
{
    return RunPriceDialog(unit, price, amount, stdPrice, 0, maxHandDiscount);
}

// Uses layout 1 with a limit of 0 and returns the price alone, dropping the mode and the
// authoriser.
std::optional<double>
TTouchSaleDialogs::ChangePriceDialog(const std::string &unit, double price, double amount, double stdPrice)
{
    const std::optional<TPriceChange> change = RunPriceDialog(unit, price, amount, stdPrice, 1, 0);
    if (!change)
        return std::nullopt;
    return change->Price;
}

// Returns a copy that the caller owns, so it stays valid independently of the item's own matrix
// array. Null means that nothing was chosen.
std::unique_ptr<model::TItemMatrix> TTouchSaleDialogs::SelectItemMatrix(const model::TPosItem &item)
{
    PickerDialog dialog(QStringOf(MatrixPickerCaption(item)),
                        {QStringLiteral("矩阵条码"), QStringLiteral("矩阵编码"), QString(), QString(), QString(), QString(),
                         QString()},
                        MatrixRows(item), false, m_parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchSelectItemMatrix"));
    dialog.resize(449, 337);
    // This dialog has F12 as OK and F2 as cancel, the other way round from the rest.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)})
        new QShortcut(key, &dialog, [&dialog] { dialog.Choose(dialog.Grid()->currentRow()); });
    new QShortcut(QKeySequence(Qt::Key_F2), &dialog, [&dialog] { dialog.reject(); });
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // The dialog held only text, so the matrix object itself is fetched from the item again.
    const model::TItemMatrixArray *matrices = item.PeekItemMatrixArray();
    const model::TItemMatrix *chosen = matrices ? matrices->GetItems(dialog.Chosen()) : nullptr;
    return chosen ? model::CloneOf(*chosen) : nullptr;
}

} // namespace sale
