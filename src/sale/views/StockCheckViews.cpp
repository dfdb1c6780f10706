/*
 * Runs three modal touch dialogs: one changes the storehouse, one looks up the stock of an item
 * and one enters the counts of a stock-taking order. Each Show function moves its environment into
 * a model on the stack and then builds the dialog over it, so the model outlives the dialog that
 * refers to it. The widgets follow one pattern: copy the input into the model, call a model
 * method, then redraw from the model's fields. F2 and F12 go through one shared key helper. Only
 * the storehouse change hands a result back through its own return value and parameter.
 */
#include "sale/views/StockCheckViews.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QMouseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "core/FormatFloat.h"
#include "core/prompt/IPrompt.h"
#include "ui/LayoutHelpers.h"

namespace sale {

namespace {

//! F2 runs the dialog's OK, F12 cancels; true when the key was one of them.
template <class Ok>
bool StockDialogKey(QDialog &dialog, QKeyEvent *event, Ok &&ok)
{
    // This is called from keyPressEvent, so it sees just the keys that the focused widget did not
    // use. On false the callers pass the key to QDialog, which keeps the usual meaning of Escape
    // and Enter.
    if (event->key() == Qt::Key_F2) {
        ok();
        return true;
    }
    if (event->key() == Qt::Key_F12) {
        dialog.reject();
        return true;
    }
    return false;
}

} // namespace

TChangeStorehouseDialog::TChangeStorehouseDialog(TChangeStorehouseModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchChangeStorehouse"));
    setWindowTitle(QString::fromUtf8(TChangeStorehouseModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    auto *current = new QLineEdit(QString::fromStdString(model.CurrentName()), this);
    current->setObjectName(QStringLiteral("edtStorehouse"));
    current->setReadOnly(true);
    m_storehouses = new QComboBox(this);
    m_storehouses->setObjectName(QStringLiteral("cbbStorehouse"));
    m_storehouses->setPlaceholderText(QStringLiteral("请选择仓库"));
    for (const std::string &name : model.Names())
        m_storehouses->addItem(QString::fromStdString(name));
    // No storehouse is preselected: the index goes back to -1 after the fill, so the placeholder
    // shows until the user picks one.
    m_storehouses->setCurrentIndex(-1);
    form->addRow(QStringLiteral("当前仓库"), current);
    form->addRow(QStringLiteral("选择仓库"), m_storehouses);
    layout->addLayout(form);
    auto *buttons = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("确定(F2)"), this);
    ok->setObjectName(QStringLiteral("btnOk"));
    auto *cancel = new QPushButton(QStringLiteral("取消(F12)"), this);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_storehouses->setFocus();
}

void TChangeStorehouseDialog::PressOk()
{
    // The combo box was filled in the order of Names(), so its index is passed on unchanged: the
    // second name gives 1 and no choice gives -1.
    m_model.Selected = m_storehouses->currentIndex();
    // If the model refuses, the dialog stays open and the focus returns to the list for another
    // choice.
    if (m_model.Ok())
        accept();
    else
        m_storehouses->setFocus();
}

void TChangeStorehouseDialog::keyPressEvent(QKeyEvent *event)
{
    if (!StockDialogKey(*this, event, [this] { PressOk(); }))
        QDialog::keyPressEvent(event);
}

bool ShowChangeStorehouseForm(TChangeStorehouseEnv env, int &storehouse, QWidget *parent)
{
    TChangeStorehouseModel model(std::move(env), storehouse);
    TChangeStorehouseDialog dialog(model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The parameter is both the starting storehouse and the result. It is assigned here only after
    // OK, so the cancel path above returns without this assignment.
    storehouse = model.Chosen();
    return true;
}

namespace {

// These positions have to agree with the header labels and with the order of the cells in Refill.
// The last two columns are hidden and carry the item and storehouse numbers of each line.
constexpr int kStockQueryColumns = 8;
constexpr int kItemNumColumn = 6;
constexpr int kStorehouseNumColumn = 7;
constexpr int kItemNameColumn = 2;
//! Room for a long name in one line beside the barcode, the variant, the storehouse and the
//! branch.
constexpr int kStockQueryWidth = 720;

} // namespace

TStockQueryDialog::TStockQueryDialog(TStockQueryModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchInventory"));
    setWindowTitle(QString::fromUtf8(TStockQueryModel::kCaption));
    auto *layout = new QVBoxLayout(this);

    auto *conditions = new QGroupBox(QStringLiteral("查询条件"), this);
    auto *conditionRow = new QHBoxLayout(conditions);
    conditionRow->addWidget(new QLabel(QString::fromUtf8(TStockQueryModel::kSearchPrompt), conditions));
    m_search = new QLineEdit(conditions);
    m_search->setObjectName(QStringLiteral("bedtItem"));
    // The filter lets Up and Down move through the grid while the focus stays in the search box.
    m_search->installEventFilter(this);
    conditionRow->addWidget(m_search);
    auto *searchButton = new QPushButton(QStringLiteral("..."), conditions);
    conditionRow->addWidget(searchButton);
    layout->addWidget(conditions);

    m_grid = new QTableWidget(1, kStockQueryColumns, this);
    m_grid->setObjectName(QStringLiteral("asgItem"));
    m_grid->setHorizontalHeaderLabels({QString(), QStringLiteral("项目条码"), QStringLiteral("项目名称"),
                                       QStringLiteral("项目属性"), QStringLiteral("仓库"), QStringLiteral("分店"),
                                       QString(), QString()});
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(35);
    m_grid->setColumnWidth(0, 20);
    m_grid->setColumnHidden(kItemNumColumn, true);
    m_grid->setColumnHidden(kStorehouseNumColumn, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    // This also keeps F2 working from the grid: with the default triggers the key would try to
    // edit the current cell instead of reaching the dialog as a query.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // barcodes, variants, storehouses and branches whole; the name takes the room left
    ui::KeepGridFittedToRoom(*m_grid, kItemNameColumn, true);
    layout->addWidget(m_grid);

    auto *results = new QGroupBox(QStringLiteral("查询结果"), this);
    auto *form = new QFormLayout(results);
    m_barcode = new QLineEdit(results);
    m_barcode->setObjectName(QStringLiteral("edtBarCode"));
    m_name = new QLineEdit(results);
    m_name->setObjectName(QStringLiteral("edtName"));
    m_stock = new QLineEdit(results);
    m_stock->setObjectName(QStringLiteral("edtInventory"));
    m_stock->setAlignment(Qt::AlignRight);
    for (QLineEdit *box : {m_barcode, m_name, m_stock})
        box->setReadOnly(true);
    form->addRow(QStringLiteral("项目条码"), m_barcode);
    form->addRow(QStringLiteral("项目名称"), m_name);
    form->addRow(QStringLiteral("当前库存"), m_stock);
    layout->addWidget(results);

    auto *buttons = new QHBoxLayout;
    auto *query = new QPushButton(QStringLiteral("查询(F2)"), this);
    auto *cancel = new QPushButton(QStringLiteral("退出(F12)"), this);
    buttons->addStretch();
    buttons->addWidget(query);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    connect(query, &QPushButton::clicked, this, [this] { Query(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The text makes a round trip: what was typed goes to the model first, so that TapSearchBox
    // starts from it, and the result comes back into the box. The handler itself starts no query;
    // that is left to Enter, F2 or the query button.
    connect(searchButton, &QPushButton::clicked, this, [this] {
        m_model.SearchText = m_search->text().toStdString();
        m_model.TapSearchBox();
        m_search->setText(QString::fromStdString(m_model.SearchText));
    });
    connect(m_search, &QLineEdit::returnPressed, this, [this] { Query(); });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) { ClickLine(row); });
    // The wanted width is a lower limit: a size hint of 560 gives 720, while one of 800 stays 800.
    resize(std::max(sizeHint().width(), kStockQueryWidth), sizeHint().height());
    // Enter belongs to the search box: it never goes on to a button (the first, "...", opened
    // the code pad over the list the query had just filled).
    for (QPushButton *button : findChildren<QPushButton *>())
        button->setAutoDefault(false);
    m_search->setFocus();
}

void TStockQueryDialog::Query()
{
    m_model.SearchText = m_search->text().toStdString();
    // When the model answers false the grid is not rebuilt and keeps the lines it showed before.
    if (m_model.Query())
        Refill();
    // The focus returns to the search box with its text selected, so the next code typed or
    // scanned replaces the old one.
    m_search->setFocus();
    m_search->selectAll();
}

void TStockQueryDialog::Refill()
{
    // Painting stops while the grid is rebuilt, so no half-filled state is drawn. It has to be
    // switched on again at the end, so an early return must not be added in between.
    m_grid->setUpdatesEnabled(false);
    m_grid->clearContents();
    // The model sets the row count apart from the number of lines. Rows beyond the lines stay
    // blank, and the count must not be below them, since items placed outside the grid would not
    // appear.
    m_grid->setRowCount(m_model.GridRowCount());
    const auto &lines = m_model.Lines();
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const TStockQueryLine &line = lines[r];
        // The order here is the column order, with the two numbers last for the hidden columns 6
        // and 7.
        const QString cells[] = {QString(),
                                 QString::fromStdString(line.Barcode),
                                 QString::fromStdString(line.Name),
                                 QString::fromStdString(line.Matrix),
                                 QString::fromStdString(line.Storehouse),
                                 QString::fromStdString(line.Branch),
                                 QString::number(line.ItemNum),
                                 QString::number(line.StorehouseNum)};
        for (int c = 0; c < kStockQueryColumns; ++c)
            m_grid->setItem(static_cast<int>(r), c, new QTableWidgetItem(cells[c]));
    }
    // The column widths depend on the texts just set, so the grid is fitted again before painting
    // resumes.
    ui::FitGridToRoom(*m_grid, kItemNameColumn, true);
    m_grid->setUpdatesEnabled(true);
}

void TStockQueryDialog::ClickLine(int line)
{
    // Click has to come first: ShowStock only copies what the model holds as shown into the boxes.
    m_model.Click(line);
    ShowStock();
}

void TStockQueryDialog::ShowStock()
{
    m_barcode->setText(QString::fromStdString(m_model.ShownBarcode));
    m_name->setText(QString::fromStdString(m_model.ShownName));
    m_stock->setText(QString::fromStdString(m_model.ShownStock));
    // The palette is copied, changed and set back, so just the text colour differs and the rest of
    // the box's look is kept.
    QPalette palette = m_stock->palette();
    // Red and Green are matched by name and every other value falls to black. Green uses the
    // darker shade.
    const QColor colour = m_model.StockColour == TStockQueryModel::TStockColour::Red     ? QColor(Qt::red)
                          : m_model.StockColour == TStockQueryModel::TStockColour::Green ? QColor(Qt::darkGreen)
                                                                                         : QColor(Qt::black);
    palette.setColor(QPalette::Text, colour);
    m_stock->setPalette(palette);
}

bool TStockQueryDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_search && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            // The model works out the target row from the current one and a step: Down on row 2
            // passes 2 and 1, Up passes 2 and -1. A negative answer leaves the selection where it
            // is.
            const int row = m_model.Step(m_grid->currentRow(), key == Qt::Key_Down ? 1 : -1);
            if (row >= 0)
                m_grid->selectRow(row);
            // The key is used up even when the row did not move, so it reaches neither the search
            // box nor the dialog.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TStockQueryDialog::keyPressEvent(QKeyEvent *event)
{
    // F2 means the query here, not a confirmation; the dialog stays open after it.
    if (!StockDialogKey(*this, event, [this] { Query(); }))
        QDialog::keyPressEvent(event);
}

void ShowInventoryQueryForm(TStockQueryEnv env, int storehouseNum, QWidget *parent)
{
    (void)storehouseNum;
    TStockQueryModel model(std::move(env));
    TStockQueryDialog dialog(model, parent);
    // The result is not needed, as the dialog only displays and both its exit button and F12 close
    // it by reject.
    dialog.exec();
}

namespace {

QLineEdit *ReadOnlyBox(QWidget *parent, const char *name)
{
    // The parent owns the box, so callers keep a plain pointer. Being read-only, it changes just
    // through setText, which keeps typed text from drifting away from the model.
    auto *box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setReadOnly(true);
    return box;
}

QString CountText(double value)
{
    // The pattern asks for at least one digit before the point and at most three after it, with no
    // padding: 2.5 reads 2.5 and 3 reads 3.
    return QString::fromStdString(core::FormatFloat("0.###", value));
}

} // namespace

TSingleCheckDialog::TSingleCheckDialog(TSingleCheckModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchSingleCheckOrder"));
    setWindowTitle(QString::fromUtf8(TSingleCheckModel::kCaption));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    // Box points to the member itself, so the loop below can create each widget and store it in
    // its field. The members stay null until then, and Refresh needs them all set.
    struct TField
    {
        const char *Caption;
        QLineEdit **Box;
        const char *Name;
    };
    const TField fields[] = {
        {"盘点号", &m_fid, "edtCheckOrderFid"},       {"仓库", &m_storehouse, "edtStorehouse"},
        {"盘点范围", &m_scope, "edtScope"},           {"备注", &m_memo, "edtMemo"},
        {"商品名称", &m_itemName, "edtItemName"},     {"物品属性", &m_matrix, "edtMatrix"},
        {"计量单位", &m_unit, "edtItemUnit"},         {"规格", &m_spec, "edtSpec"},
        {"批号", &m_lot, "edtLotNum"},                {"生产日期", &m_date, "dedtProductDate"},
        {"商品代码", &m_code, "edtItemCode"},         {"商品条码", &m_barcode, "edtItemBarCode"},
        {"商品类别", &m_category, "edtItemCategory"},
    };
    int at = 0;
    for (const TField &field : fields) {
        *field.Box = ReadOnlyBox(this, field.Name);
        // Two fields share a grid row and each takes two columns, caption then box. Entry 3, the
        // memo, goes to row 1, columns 2 and 3; the last one, entry 12, goes to row 6, columns 0
        // and 1.
        grid->addWidget(new QLabel(QString::fromUtf8(field.Caption), this), at / 2, (at % 2) * 2);
        grid->addWidget(*field.Box, at / 2, (at % 2) * 2 + 1);
        ++at;
    }
    layout->addLayout(grid);

    // Builds one count row, for the main or the assist quantity, and stores its widgets through
    // the pointers passed in. It returns the row without placing it, because the two rows go into
    // different layouts.
    auto countRow = [this, layout](QWidget *owner, const char *caption, QLineEdit **amount, const char *amountName,
                                   QLineEdit **tare, const char *tareName, QCheckBox **add, const char *addName,
                                   bool assist) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(caption), owner));
        *amount = ReadOnlyBox(owner, amountName);
        (*amount)->installEventFilter(this);
        row->addWidget(*amount);
        auto *scale = new QPushButton(QStringLiteral("电子秤"), owner);
        row->addWidget(scale);
        auto *group = new QGroupBox(QStringLiteral("电子秤设置"), owner);
        auto *groupRow = new QHBoxLayout(group);
        groupRow->addWidget(new QLabel(QStringLiteral("去皮"), group));
        *tare = ReadOnlyBox(group, tareName);
        (*tare)->installEventFilter(this);
        groupRow->addWidget(*tare);
        *add = new QCheckBox(QStringLiteral("数量叠加"), group);
        (*add)->setObjectName(QString::fromLatin1(addName));
        (*add)->setChecked(true);
        groupRow->addWidget(*add);
        row->addWidget(group);
        connect(scale, &QPushButton::clicked, this, [this, assist] {
            // The switches have to reach the model before Weigh, which would otherwise run with
            // their earlier state. The assist flag is captured by value because the handler runs
            // long after the lambda that made the row has returned.
            TakeSwitches();
            m_model.Weigh(assist);
            Refresh();
        });
        return row;
    };
    layout->addLayout(countRow(this, "实盘数量", &m_amount, "edtAmount", &m_tare, "edtSelfWeight", &m_addWeight,
                               "chkAddWeight", false));
    // The whole assist row sits in one panel, so Refresh can show or hide it with a single call.
    m_assistPanel = new QWidget(this);
    m_assistPanel->setObjectName(QStringLiteral("pnlAssist"));
    auto *assistLayout = new QVBoxLayout(m_assistPanel);
    // Without margins the row inside the panel lines up with the main count row above it.
    assistLayout->setContentsMargins(0, 0, 0, 0);
    assistLayout->addLayout(countRow(m_assistPanel, "实盘辅助数量", &m_assistAmount, "edtAssistAmount", &m_assistTare,
                                     "edtAssistSelfWeight", &m_addAssistWeight, "chkAssistAddWeight", true));
    layout->addWidget(m_assistPanel);

    auto *scanRow = new QHBoxLayout;
    scanRow->addWidget(new QLabel(QStringLiteral("条码扫描"), this));
    m_scan = new QLineEdit(this);
    m_scan->setObjectName(QStringLiteral("edtFilter"));
    scanRow->addWidget(m_scan);
    auto *pick = new QPushButton(QStringLiteral("商品选择"), this);
    pick->setObjectName(QStringLiteral("btnSelectItem"));
    scanRow->addWidget(pick);
    layout->addLayout(scanRow);

    m_tip = new QLabel(QString::fromUtf8(TSingleCheckModel::kTip), this);
    m_tip->setObjectName(QStringLiteral("lblTips"));
    // This is decided once, when the dialog is built; Refresh does not change it.
    m_tip->setVisible(model.TipShown());
    layout->addWidget(m_tip);

    auto *buttons = new QHBoxLayout;
    auto *previous = new QPushButton(QStringLiteral("上一个"), this);
    auto *next = new QPushButton(QStringLiteral("下一个"), this);
    auto *ok = new QPushButton(QStringLiteral("确定"), this);
    auto *cancel = new QPushButton(QStringLiteral("取消"), this);
    for (QPushButton *b : {previous, next, ok, cancel})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(m_scan, &QLineEdit::returnPressed, this, [this] { Scan(); });
    connect(pick, &QPushButton::clicked, this, [this] {
        m_model.PickItem();
        Refresh();
    });
    connect(previous, &QPushButton::clicked, this, [this] { PressPrevious(); });
    connect(next, &QPushButton::clicked, this, [this] { PressNext(); });
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The first fill comes last because it writes to every box created above.
    Refresh();
}

void TSingleCheckDialog::Refresh()
{
    // The texts are kept in a local variable since the table below holds pointers into it; they
    // must stay valid until the loop is done.
    const TSingleCheckTexts t = m_model.Texts();
    const std::pair<QLineEdit *, const std::string *> texts[] = {
        {m_fid, &t.OrderFid},   {m_storehouse, &t.Storehouse}, {m_scope, &t.Scope},       {m_memo, &t.Memo},
        {m_itemName, &t.ItemName}, {m_matrix, &t.Matrix},      {m_unit, &t.Unit},         {m_spec, &t.Spec},
        {m_lot, &t.LotNumber},  {m_date, &t.ProducingDate},    {m_code, &t.ItemCode},     {m_barcode, &t.Barcode},
        {m_category, &t.Category},
    };
    for (const auto &[box, text] : texts)
        box->setText(QString::fromStdString(*text));
    m_amount->setText(CountText(m_model.Counted));
    m_assistAmount->setText(CountText(m_model.AssistCounted));
    m_tare->setText(CountText(m_model.Tare));
    m_assistTare->setText(CountText(m_model.AssistTare));
    m_assistPanel->setVisible(m_model.AssistShown);
    // The width stays as the user left it, and only the height follows the model. This comes after
    // the assist panel has been shown or hidden.
    resize(width(), m_model.FormHeight());
    // Each redraw puts the focus on the counted amount; a caller that wants it elsewhere has to
    // set it after Refresh, as Scan does.
    m_amount->setFocus();
    m_amount->selectAll();
}

void TSingleCheckDialog::TakeSwitches()
{
    // The check boxes are not bound to the model: a changed tick stays in the widget until the
    // next weighing copies it here.
    m_model.AddWeight = m_addWeight->isChecked();
    m_model.AddAssistWeight = m_addAssistWeight->isChecked();
}

void TSingleCheckDialog::CloseWhen(bool closes)
{
    // True from the model ends the dialog as accepted. On false it stays open and is redrawn, so
    // it shows whatever item and counts the model holds by then.
    if (closes)
        accept();
    else
        Refresh();
}

void TSingleCheckDialog::PressOk()
{
    CloseWhen(m_model.Ok());
}

void TSingleCheckDialog::PressNext()
{
    // Moving on can also end the dialog, just as OK does, if the model answers true; the same
    // holds for Previous.
    CloseWhen(m_model.Next());
}

void TSingleCheckDialog::PressPrevious()
{
    CloseWhen(m_model.Previous());
}

void TSingleCheckDialog::Scan()
{
    // The text is read before the box is cleared. The focus is set last because Refresh moves it
    // to the amount; this way one barcode can be scanned after another.
    m_model.Scan(m_scan->text().toStdString());
    m_scan->clear();
    Refresh();
    m_scan->setFocus();
}

bool TSingleCheckDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress) {
        using TInput = TSingleCheckModel::TInput;
        // The boxes are read-only, so a press on one asks the model for its value instead: a press
        // on the assist tare box, for example, passes AssistTare. Redrawing afterwards shows the
        // result.
        const std::pair<QObject *, TInput> inputs[] = {{m_amount, TInput::Counted},
                                                       {m_assistAmount, TInput::AssistCounted},
                                                       {m_tare, TInput::Tare},
                                                       {m_assistTare, TInput::AssistTare}};
        for (const auto &[box, input] : inputs)
            if (watched == box) {
                m_model.TapInput(input);
                Refresh();
                // The press ends here and the line edit does not handle it; presses on anything
                // else go on as usual.
                return true;
            }
    }
    return QDialog::eventFilter(watched, event);
}

void TSingleCheckDialog::keyPressEvent(QKeyEvent *event)
{
    // F2 and F12 work in this dialog too, although the captions of its buttons do not name them.
    if (!StockDialogKey(*this, event, [this] { PressOk(); }))
        QDialog::keyPressEvent(event);
}

void ShowSingleCheckOrderForm(TSingleCheckEnv env, model::TCheckOrder &order, QWidget *parent)
{
    // The prompt is tested first because MayCount takes it by reference; a missing prompt or a
    // refusal returns without opening a dialog. Both tests have to come before the environment is
    // moved into the model.
    if (!env.Prompt || !TSingleCheckModel::MayCount(*env.Prompt, order))
        return;
    TSingleCheckModel model(std::move(env), order);
    // Show runs before the dialog is built, since the constructor already reads the model's texts,
    // counts and form height.
    model.Show();
    TSingleCheckDialog dialog(model, parent);
    dialog.exec();
}

} // namespace sale
