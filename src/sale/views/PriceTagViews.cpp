/*
 * Builds the Qt dialogs that print price tags, pick source documents and adjust item prices, while
 * the data and the rules stay in model objects. A typical handler copies widget input into the
 * model, calls a model method and then refreshes, which rebuilds the grid cells from the model's
 * rows. The dialogs and their handlers hold the model by reference, so it has to stay alive while
 * the dialog runs. Choosing documents can open the direct print dialog, and the price adjustment
 * can open its rule dialog, both through callbacks placed in the environment before the model
 * takes it over.
 */
#include "sale/views/PriceTagViews.h"

#include "core/FormatFloat.h"
#include "sale/pickers/ItemPickerModel.h"
#include "sale/pricetags/PriceTagTexts.h"
#include "ui/LayoutHelpers.h"
#include "ui/QtScheduler.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace sale {

namespace {

using namespace pricetagtext;

// Model strings are taken as UTF-8, which is what fromStdString expects; text in another encoding
// would show garbled.
QString Qs(const std::string &text)
{
    return QString::fromStdString(text);
}

// Prices are shown with two decimals, so 3.5 reads 3.50. The text is for display only, and the
// model keeps the full value.
QString Money(double value)
{
    return QString::fromStdString(core::FormatFloat("0.00", value));
}

// The new item has no owner until setItem hands it to a grid, which then deletes it when it is
// replaced or cleared.
QTableWidgetItem *Cell(const QString &text, bool checkable = false, bool checked = false)
{
    auto *item = new QTableWidgetItem(text);
    // ItemIsEditable is left out on purpose: a cell is read-only unless the caller adds that flag
    // afterwards, as the copies and price columns do.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable
                   | (checkable ? Qt::ItemIsUserCheckable : Qt::NoItemFlags));
    // A check state is set on checkable cells only, because Qt draws a box as soon as an item
    // carries a state, even an unchecked one.
    if (checkable)
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    return item;
}

//! The document list's "备注" column.
constexpr int kOrderMemoColumn = 5;

// The column count comes from the titles, while the callers address columns by literal numbers.
// Adding or moving a title therefore means renumbering the hidden, editable and clicked columns
// and the text arrays of that grid.
QTableWidget *MakeGrid(QWidget *parent, const QStringList &titles, const char *name)
{
    auto *grid = new QTableWidget(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setColumnCount(titles.size());
    grid->setHorizontalHeaderLabels(titles);
    grid->verticalHeader()->setDefaultSectionSize(35);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    return grid;
}

QPushButton *Button(QWidget *parent, QLayout *layout, const char *caption)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    // Push buttons inside a QDialog are auto-default, so Enter in a line edit would press one of
    // them. Turning this off leaves Enter to the returnPressed handlers of the input boxes.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

//! A label and a radio button per entry, the first chosen; the buttons' ids are their positions.
QButtonGroup *RadioGroup(QWidget *owner,
                         QHBoxLayout *row,
                         const char *label,
                         std::initializer_list<const char *> entries)
{
    row->addWidget(new QLabel(QString::fromUtf8(label), owner));
    auto *group = new QButtonGroup(owner);
    int id = 0;
    for (const char *entry : entries) {
        auto *radio = new QRadioButton(QString::fromUtf8(entry), owner);
        // Checking the first entry here does not reach the model: the callers listen to idClicked,
        // which comes from a user's click and not from setChecked.
        radio->setChecked(id == 0);
        group->addButton(radio, id++);
        row->addWidget(radio);
    }
    return group;
}

//! The title's box of column 0 ticks every row, or clears them all when all are ticked.
template <class TModel, class TTicked>
void ConnectTitleBox(QTableWidget *grid,
                     QObject *context,
                     TModel &model,
                     TTicked ticked,
                     std::function<void()> refresh)
{
    // The handler keeps a reference to the model but its own copies of the two callables. The
    // connection ends with the context object, so the model must live as long as that object can
    // still get clicks.
    QObject::connect(grid->horizontalHeader(),
                     &QHeaderView::sectionClicked,
                     context,
                     [&model, ticked, refresh](int section) {
                         if (section != 0)
                             return;
                         const auto &rows = model.Rows();
                         // With ticks on, on, off, all_of is false and every row is ticked; with
                         // on, on, on it is true and they are cleared. An empty list counts as all
                         // ticked, so the model is then asked to clear.
                         model.TickAll(!std::all_of(rows.begin(), rows.end(), ticked));
                         refresh();
                     });
}

} // namespace

// --- print list --------------------------------------------------------------------------------

TPriceTagListDialog::TPriceTagListDialog(TPriceTagListModel &model,
                                         QWidget *parent,
                                         core::IScheduler *scheduler)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchPrintTag"));
    setWindowTitle(QString::fromUtf8(kPrintCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("关键字："), this));
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("edtInput"));
    // Room for a whole barcode at 1024 pixels, beside the eight keys.
    m_input->setMinimumWidth(QFontMetrics(m_input->font()).horizontalAdvance(QStringLiteral("6900000000000000")));
    top->addWidget(m_input, 1);
    QPushButton *phone = Button(this, top, "...");
    QPushButton *add = Button(this, top, "添加商品");
    QPushButton *del = Button(this, top, "删除商品");
    QPushButton *clear = Button(this, top, "清空");
    QPushButton *select = Button(this, top, "选择单据");
    QPushButton *copies = Button(this, top, "设置份数");
    QPushButton *print = Button(this, top, "打印");
    QPushButton *close = Button(this, top, "关闭");
    layout->addLayout(top);

    // The filters in two rows of four and their note on a line of its own: in one row they are
    // wider than a 1366 screen.
    auto *filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("过滤："), this), 0, Qt::AlignTop);
    auto *filters = new QGridLayout;
    filterRow->addLayout(filters, 1);
    int filterIndex = 0;
    const std::pair<const char *, TPriceTagFilter> panels[] = {
        {"全部商品", TPriceTagFilter::All},
        {"仅有标准售价商品", TPriceTagFilter::StandardOnly},
        {"有售价2商品", TPriceTagFilter::Price2},
        {"有售价3商品", TPriceTagFilter::Price3},
        {"有售价4商品", TPriceTagFilter::Price4},
        {"有折扣商品", TPriceTagFilter::Discount},
        {"有最低售价商品", TPriceTagFilter::Min},
        {kWithPolicy, TPriceTagFilter::Policy},
    };
    for (const auto &[caption, filter] : panels) {
        auto *panel = new QPushButton(QString::fromUtf8(caption), this);
        panel->setAutoDefault(false);
        // Integer division gives the row and the remainder the column: panel 5 lands in row 1,
        // column 1.
        filters->addWidget(panel, filterIndex / 4, filterIndex % 4);
        ++filterIndex;
        // This one button is remembered because its caption changes with the model; Refresh writes
        // it anew, so the pointer has to be set before the first Refresh.
        if (filter == TPriceTagFilter::Policy)
            m_policy = panel;
        // The init-capture is needed because filter is a structured binding, which a lambda cannot
        // capture by plain name before C++20.
        connect(panel, &QPushButton::clicked, this, [this, filter = filter] {
            m_model.Filter(filter);
            Refresh();
        });
    }
    layout->addLayout(filterRow);
    auto *note = new QLabel(QStringLiteral("未设置过的售价2/3/4按标准售价显示"), this);
    note->setWordWrap(true);
    layout->addWidget(note);

    m_grid = MakeGrid(this,
                      {"",
                       "代码",
                       "条码",
                       "名称",
                       "类别",
                       "品牌",
                       "单位",
                       "标准售价",
                       "售价2",
                       "售价3",
                       "售价4",
                       "打印数",
                       ""},
                      "asgPosItem");
    // The last column carries the request numbers of the row. Refresh still fills it, it is just
    // not shown.
    m_grid->setColumnHidden(12, true);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid);
    // Every price column in sight: the name takes the room the others leave.
    ui::KeepGridFittedToRoom(*m_grid, 3, false);

    // Wraps a model action so that the input box and the model agree on both sides of it. The
    // typed text goes into the model, the action runs and may change it, and the model's text goes
    // back into the box. The focus and the selection come last, so the next scanned code replaces
    // the old text instead of being added to it.
    const auto run = [this](auto action) {
        return [this, action] {
            m_model.Input = m_input->text().toStdString();
            action();
            m_input->setText(Qs(m_model.Input));
            Refresh();
            m_input->setFocus();
            m_input->selectAll();
        };
    };
    connect(m_input, &QLineEdit::returnPressed, this, run([this] { m_model.Scan(); }));
    connect(phone, &QPushButton::clicked, this, run([this] { m_model.TapKeyboard(); }));
    connect(add, &QPushButton::clicked, this, run([this] { m_model.AddItems(); }));
    connect(del, &QPushButton::clicked, this, run([this] {
                m_model.DeleteRow(m_grid->currentRow() - 1);
            }));
    connect(clear, &QPushButton::clicked, this, run([this] { m_model.Clear(); }));
    connect(select, &QPushButton::clicked, this, run([this] { m_model.SelectOrders(); }));
    connect(copies, &QPushButton::clicked, this, run([this] { m_model.SetAllCopies(); }));
    connect(print, &QPushButton::clicked, this, run([this] { m_model.Print(); }));
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_grid, &QTableWidget::cellClicked, this, [this, run](int row, int column) {
        if (column == 11)
            run([this, row] { m_model.EditCopies(row - 1); })();
        // A click moves the focus into the grid; it is given back to the input box whatever column
        // was hit, so that scanning can go on.
        m_input->setFocus();
    });
    // Refresh uses both the grid and the policy button, so it can run only after they have been
    // created.
    Refresh();
    // A caller may pass its own scheduler, which stays the caller's and must outlive the focus
    // keeper. Without one the dialog creates a QtScheduler and owns it through m_ownScheduler.
    if (!scheduler) {
        m_ownScheduler = std::make_unique<ui::QtScheduler>(this);
        scheduler = m_ownScheduler.get();
    }
    // The keeper gets a test for the focus and a way to restore it. Restoring also selects the
    // text, so typing after it starts a new entry.
    m_focusKeeper = std::make_unique<TPickerFocusKeeper>(
        *scheduler,
        [this] { return m_input->hasFocus(); },
        [this] {
            m_input->setFocus();
            m_input->selectAll();
        });
    m_focusKeeper->Start();
}

TPriceTagListDialog::~TPriceTagListDialog() = default;

// Rebuilds the whole grid from the model and is called after each action that may have changed it.
// Nothing is read back from the cells here.
void TPriceTagListDialog::Refresh()
{
    const auto &rows = m_model.Rows();
    // The model's count is one higher than the rows the widget needs, as the titles sit in a
    // separate header here. The last of the remaining rows is the footer.
    m_grid->setRowCount(m_model.GridRowCount() - 1);
    // Old cells must go first, because the footer moves with the list. With three items and the
    // footer right below them, deleting one puts the footer on the row that showed the third item,
    // whose name and prices would otherwise remain beside the total.
    m_grid->clearContents();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TPriceTagListRow &row = rows[static_cast<std::size_t>(r)];
        // The order must follow the titles given to MakeGrid, from the running number in column 0
        // to the hidden request numbers in column 12. The loop below counts on exactly 13 entries.
        const QString texts[] = {QString::number(r + 1),
                                 Qs(row.Code),
                                 Qs(row.Barcode),
                                 Qs(row.Name),
                                 Qs(row.Category),
                                 Qs(row.Brand),
                                 Qs(row.Unit),
                                 Money(row.Prices[0]),
                                 Money(row.Prices[1]),
                                 Money(row.Prices[2]),
                                 Money(row.Prices[3]),
                                 QString::number(row.Copies),
                                 Qs(row.RequestNumbers)};
        for (int c = 0; c < 13; ++c)
            m_grid->setItem(r, c, Cell(texts[c]));
    }
    // Only the caption in column 1 and the sum of copies in column 11 are set on the footer; its
    // other cells have no item at all.
    const int footer = m_grid->rowCount() - 1;
    m_grid->setItem(footer, 1, Cell(QString::fromUtf8(kFooter)));
    m_grid->setItem(footer, 11, Cell(QString::number(m_model.FooterCopies())));
    m_policy->setText(QString::fromUtf8(m_model.PolicyCaption()));
    ui::FitGridToRoom(*m_grid, 3, false);
}

void ShowPriceTagPrint(TPriceTagListEnv env, QWidget *parent)
{
    // The model is declared before the dialog, so it is destroyed after it; the dialog holds only
    // a reference.
    TPriceTagListModel model(std::move(env));
    TPriceTagListDialog dialog(model, parent);
    dialog.setWindowState(Qt::WindowMaximized);
    dialog.exec();
}

// --- source documents --------------------------------------------------------------------------

TPriceTagOrderDialog::TPriceTagOrderDialog(TPriceTagOrderModel &model, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
{
    setObjectName(QStringLiteral("TFrmTouchSelectPriceTagOrder"));
    setWindowTitle(QString::fromUtf8(kOrderCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    auto *layout = new QVBoxLayout(this);
    auto *kinds = new QHBoxLayout;
    // The button id is cast straight to TPriceTagOrderKind further down, so these entries must
    // stay in the order of that enum's values.
    QButtonGroup *kindGroup = RadioGroup(this,
                                         kinds,
                                         "单据类型：",
                                         {kKindTransferOut,
                                          kKindRequest,
                                          kKindPromotion,
                                          kKindAdjustment,
                                          kKindHeadOfficeAdjustment});
    layout->addLayout(kinds);
    // The time range and the keyword each get a widget of their own, so that Refresh can hide the
    // label together with its controls in one call.
    m_timeRow = new QWidget(this);
    QButtonGroup *timeGroup =
        RadioGroup(m_timeRow,
                   new QHBoxLayout(m_timeRow),
                   "时间范围：",
                   {kTimeToday, kTimeThreeDays, kTimeSevenDays, kTimeFifteenDays});
    layout->addWidget(m_timeRow);
    m_keywordRow = new QWidget(this);
    auto *keyword = new QHBoxLayout(m_keywordRow);
    keyword->addWidget(new QLabel(QStringLiteral("商品过滤："), m_keywordRow));
    m_keyword = new QLineEdit(m_keywordRow);
    m_keyword->setObjectName(QStringLiteral("edtInput"));
    keyword->addWidget(m_keyword);
    QPushButton *dots = Button(m_keywordRow, keyword, "..");
    layout->addWidget(m_keywordRow);

    m_grid = MakeGrid(
        this,
        {"", "单据号", "单据类型", "审核人", "审核时间", "备注", "品项", "数量", "打印次数"},
        "asgOrder");
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    layout->addWidget(m_grid);
    // Every column whole, the audit time among them: the remark takes the room the others leave.
    ui::KeepGridFittedToRoom(*m_grid, kOrderMemoColumn, false);
    auto *buttons = new QHBoxLayout;
    QPushButton *query = Button(this, buttons, "查询");
    m_print = Button(this, buttons, "按单据打印价签");
    QPushButton *ok = Button(this, buttons, "确定(F2)");
    QPushButton *cancel = Button(this, buttons, "取消(F12)");
    layout->addLayout(buttons);

    // Changing the kind needs a full Refresh, since the kind may decide which filter rows, columns
    // and buttons are shown as well as which documents are listed.
    connect(kindGroup, &QButtonGroup::idClicked, this, [this](int id) {
        m_model.ChooseKind(static_cast<TPriceTagOrderKind>(id));
        Refresh();
    });
    // A new time range is only stored. There is no Refresh here, so the list stays as it is until
    // something else updates it, such as the query button.
    connect(timeGroup, &QButtonGroup::idClicked, this, [this](int id) { m_model.TimeIndex = id; });
    connect(query, &QPushButton::clicked, this, [this] {
        m_model.Query();
        Refresh();
    });
    // textEdited fires for typing but not for setText, so writing the model's keyword back after
    // the \"..\" button does not run this handler a second time.
    connect(m_keyword, &QLineEdit::textEdited, this, [this](const QString &text) {
        m_model.KeywordChanged(text.toStdString());
        Refresh();
    });
    // Enter hands over the complete text before KeywordEntered, so the model works with what the
    // box shows at that moment.
    connect(m_keyword, &QLineEdit::returnPressed, this, [this] {
        m_model.Keyword = m_keyword->text().toStdString();
        m_model.KeywordEntered();
        Refresh();
    });
    connect(dots, &QPushButton::clicked, this, [this] {
        m_model.TapKeyword();
        m_keyword->setText(Qs(m_model.Keyword));
        Refresh();
    });
    // The model flips the tick and Refresh then replaces the cells, so the item to scroll to has
    // to be looked up after Refresh; a pointer taken earlier would be dangling.
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.Toggle(row);
        Refresh();
        // The grid's row count comes from GridRowCount and not from Rows, so the index is checked
        // before it is used. Only a row that has just become ticked is selected and scrolled to,
        // not one that was cleared.
        if (row < static_cast<int>(m_model.Rows().size())
            && m_model.Rows()[static_cast<std::size_t>(row)].Ticked) {
            m_grid->selectRow(row);
            m_grid->scrollToItem(m_grid->item(row, 0));
        }
    });
    ConnectTitleBox(
        m_grid,
        this,
        m_model,
        [](const TPriceTagOrderRow &row) { return row.Ticked; },
        [this] { Refresh(); });
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, [this] { Confirm(); });
    connect(m_print, &QPushButton::clicked, this, [this] { m_model.PrintDirect(); });
    connect(ok, &QPushButton::clicked, this, [this] { Confirm(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F2), this, [this] { Confirm(); });
    new QShortcut(QKeySequence(Qt::Key_F12), this, [this] { reject(); });
    Refresh();
}

// The OK button, F2 and a double click all end here. The model decides whether there are lines to
// hand over: a null result leaves the dialog open, anything else is kept in m_lines for TakeLines
// and closes it as accepted.
void TPriceTagOrderDialog::Confirm()
{
    m_lines = m_model.Confirm();
    if (m_lines)
        accept();
}

// Brings the visibility of the filters, the print button and the columns in line with the model
// first, then rebuilds the rows; the grid is fitted last, when both the visible columns and their
// texts are settled.
void TPriceTagOrderDialog::Refresh()
{
    m_timeRow->setVisible(m_model.TimeRangeVisible());
    m_keywordRow->setVisible(m_model.KeywordVisible());
    m_print->setVisible(m_model.DirectPrintVisible());
    // Columns 6 to 8 hold the item count, the quantity and the print count, and they appear or
    // vanish together.
    for (int c = 6; c <= 8; ++c)
        m_grid->setColumnHidden(c, !m_model.RequestColumnsVisible());
    const auto &rows = m_model.Rows();
    m_grid->setRowCount(m_model.GridRowCount() - 1);
    m_grid->clearContents();
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TPriceTagOrderRow &row = rows[static_cast<std::size_t>(r)];
        // The box shows the model's tick. A click on the box itself also changes this item's
        // state, but the cellClicked handler toggles the model and rebuilds the cell, so the
        // model's value is the one that remains.
        m_grid->setItem(r, 0, Cell({}, true, row.Ticked));
        const std::string texts[] = {row.Fid,
                                     row.KindName,
                                     row.Auditor,
                                     row.AuditTime,
                                     row.Memo,
                                     row.Sku,
                                     row.Amount,
                                     row.PrintCount};
        // Column 0 is taken by the tick box, so the texts are shifted by one: texts[0], the
        // document number, goes to column 1, and texts[4], the remark, to column 5.
        for (int c = 0; c < 8; ++c)
            m_grid->setItem(r, c + 1, Cell(Qs(texts[c])));
    }
    ui::FitGridToRoom(*m_grid, kOrderMemoColumn, false);
}

// Returns the lines of the confirmed documents, owned by the caller, or null when the dialog was
// cancelled.
std::unique_ptr<model::TPosOrderDetailArray>
SelectPriceTagOrderLines(TPriceTagOrderEnv env, TOrderPriceTagsEnv printEnv, QWidget *parent)
{
    // The callback has to be in place before env is moved into the model. It keeps its own copy of
    // printEnv and passes a fresh copy on at each call, so printing several times from one dialog
    // works.
    env.ShowOrderPriceTags = [printEnv, parent](params::TPosItemExList entries) {
        ShowOrderPriceTags(printEnv, std::move(entries), parent);
    };
    TPriceTagOrderModel model(std::move(env));
    TPriceTagOrderDialog dialog(model, parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return dialog.TakeLines();
}

// --- direct print ------------------------------------------------------------------------------

bool ShowOrderPriceTags(TOrderPriceTagsEnv env, params::TPosItemExList entries, QWidget *parent)
{
    // The three-argument overload taking a function is called here: it supplies the model, and the
    // lambda is the dialog shown on it. The handlers inside capture the lambda's locals by
    // reference, which holds because exec() does not return before the dialog is closed.
    return ShowOrderPriceTags(
        std::move(env), std::move(entries), [parent](TOrderPriceTagsModel &model) {
            QDialog dialog(parent);
            dialog.setObjectName(QStringLiteral("TFrmPrintPriceTag"));
            dialog.setWindowTitle(QString::fromUtf8(kPrintCaption));
            dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
            auto *layout = new QVBoxLayout(&dialog);
            auto *top = new QHBoxLayout;
            top->addWidget(new QLabel(QStringLiteral("条码扫描："), &dialog));
            auto *input = new QLineEdit(&dialog);
            top->addWidget(input);
            top->addWidget(new QLabel(QStringLiteral("打印数"), &dialog));
            auto *amount = new QPushButton(&dialog);
            amount->setAutoDefault(false);
            top->addWidget(amount);
            QPushButton *set = Button(&dialog, top, "设置");
            QPushButton *print = Button(&dialog, top, "打印");
            QPushButton *cancel = Button(&dialog, top, "取消");
            layout->addLayout(top);
            QTableWidget *grid = MakeGrid(&dialog,
                                          {"",
                                           "商品代码",
                                           "商品条码",
                                           "商品名称",
                                           "基本单位",
                                           "标准售价",
                                           "售价2",
                                           "售价3",
                                           "售价4",
                                           "打印数",
                                           "规格",
                                           "备注"},
                                          "asgPosItemEx");
            layout->addWidget(grid);
            // setItem makes the grid emit itemChanged just as a user's edit does. Without this
            // flag, filling the grid would run the edit handler, which calls refresh again from
            // within refresh.
            bool filling = false;
            const auto refresh = [&] {
                filling = true;
                const auto &rows = model.Rows();
                // One row more than the model has, for the footer.
                grid->setRowCount(static_cast<int>(rows.size()) + 1);
                for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
                    const TOrderPriceTagRow &row = rows[static_cast<std::size_t>(r)];
                    grid->setItem(r, 0, Cell(QString::number(r + 1), true, row.Ticked));
                    const QString texts[] = {Qs(row.Code),
                                             Qs(row.Barcode),
                                             Qs(row.Name),
                                             Qs(row.Unit),
                                             Money(row.Prices[0]),
                                             Money(row.Prices[1]),
                                             Money(row.Prices[2]),
                                             Money(row.Prices[3]),
                                             QString::number(row.Copies),
                                             Qs(row.Spec),
                                             Qs(row.Memo)};
                    for (int c = 0; c < 11; ++c) {
                        QTableWidgetItem *cell = Cell(texts[c]);
                        // The index counts texts, not columns: texts[8] goes to column 9, the
                        // copies, the only one that can be typed into.
                        if (c == 8)
                            cell->setFlags(cell->flags() | Qt::ItemIsEditable);
                        grid->setItem(r, c + 1, cell);
                    }
                }
                const int footer = static_cast<int>(rows.size());
                grid->setItem(footer, 1, Cell(QString::fromUtf8(kFooter)));
                grid->setItem(footer, 9, Cell(QString::number(model.FooterCopies())));
                amount->setText(QString::number(model.Amount));
                filling = false;
            };
            QObject::connect(
                grid, &QTableWidget::itemChanged, &dialog, [&](QTableWidgetItem *item) {
                    // Two kinds of change are ignored: those made by refresh itself, and those on
                    // the footer, whose row number equals the number of model rows and would index
                    // past the end.
                    if (filling || item->row() >= static_cast<int>(model.Rows().size()))
                        return;
                    // Only the tick and the copies flow back into the model. Text that is not a
                    // whole number is read by toInt as 0, so typing \"abc\" stores 0 copies.
                    TOrderPriceTagRow &row = model.Rows()[static_cast<std::size_t>(item->row())];
                    if (item->column() == 0)
                        row.Ticked = item->checkState() == Qt::Checked;
                    else if (item->column() == 9)
                        row.Copies = item->text().toInt();
                    // The refresh updates the footer's sum, but it also replaces the cells and so
                    // deletes the item this handler was given; nothing may use it after this call.
                    refresh();
                });
            // A click on the copies also toggles the row; the title's box ticks or clears all.
            QObject::connect(grid, &QTableWidget::cellClicked, &dialog, [&](int r, int c) {
                if (c == 9 && r < static_cast<int>(model.Rows().size())) {
                    model.Toggle(r);
                    refresh();
                }
            });
            ConnectTitleBox(
                grid,
                &dialog,
                model,
                [](const TOrderPriceTagRow &row) { return row.Ticked; },
                refresh);
            QObject::connect(amount, &QPushButton::clicked, &dialog, [&] {
                model.TapAmount();
                refresh();
            });
            QObject::connect(set, &QPushButton::clicked, &dialog, [&] {
                model.SetAll();
                refresh();
            });
            // Printing does not close the dialog, so further tags can be ticked and printed until
            // it is cancelled.
            QObject::connect(print, &QPushButton::clicked, &dialog, [&] { model.Print(); });
            QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
            refresh();
            // The dialog's own result is dropped; what the caller receives is the return value of
            // the overload above.
            dialog.exec();
        });
}

// --- component-item price adjustment -----------------------------------------------------------

namespace {

// Shows the rules on top of the adjustment editor. An adjustment takes effect as soon as its
// button is pressed, and refreshEditor then redraws the editor behind this dialog. Leaving only
// closes the window and takes nothing back.
void RunRuleDialog(TPriceAdjustmentRuleModel &rules,
                   QWidget *parent,
                   const std::function<void()> &refreshEditor)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmPriceAdjustmentRule"));
    dialog.setWindowTitle(QString::fromUtf8(kRuleCaption));
    auto *layout = new QVBoxLayout(&dialog);
    // A selected index of -1 leaves the box without a choice, and its currentText() is then an
    // empty string.
    const auto combo = [&](const std::vector<std::string> &texts, int selected) {
        auto *box = new QComboBox(&dialog);
        for (const std::string &text : texts)
            box->addItem(Qs(text));
        box->setCurrentIndex(selected);
        return box;
    };
    auto *rounding = new QHBoxLayout;
    rounding->addWidget(new QLabel(QStringLiteral("取整方式"), &dialog));
    QComboBox *roundType = combo(TPriceAdjustmentRuleModel::RoundTypes(), rules.RoundType);
    rounding->addWidget(roundType);
    rounding->addWidget(new QLabel(QStringLiteral("精确到"), &dialog));
    QComboBox *roundTo = combo(TPriceAdjustmentRuleModel::RoundUnits(), rules.RoundUnit);
    rounding->addWidget(roundTo);
    layout->addLayout(rounding);
    const char *groups[] = {"规则一", "规则二", "规则三"};
    for (int rule = 1; rule <= 3; ++rule) {
        auto *row = new QHBoxLayout;
        row->addWidget(new QLabel(QString::fromUtf8(groups[rule - 1]), &dialog));
        QComboBox *target = combo(TPriceAdjustmentRuleModel::Targets(), -1);
        row->addWidget(target);
        // Rules 1 and 2 have a source to choose, rule 3 has none. The null pointer marks that, and
        // it is tested again when the button is pressed.
        QComboBox *source = rule < 3 ? combo(TPriceAdjustmentRuleModel::Sources(), -1) : nullptr;
        if (source)
            row->addWidget(source);
        auto *value = new QDoubleSpinBox(&dialog);
        // Decimals and range must come before the value. A new spin box has two decimals and ends
        // at 99.99, so a stored 120 would be cut to 99.99 and 0.12345 rounded to 0.12.
        value->setDecimals(5);
        value->setRange(-1000000, 1000000);
        value->setValue(rules.Value[rule - 1]);
        row->addWidget(value);
        QPushButton *apply = Button(&dialog, row, "调整");
        // The loop's variables are captured by value because they are gone when the button is
        // pressed. The rounding boxes live until the function ends, so references to them are
        // enough.
        QObject::connect(apply, &QPushButton::clicked, &dialog, [&, rule, target, source, value] {
            // The rounding choices are shared by the three rules and are read again at each press.
            // The rule's own settings go to index rule - 1, so rule 2 uses Target[1], Source[1]
            // and Value[1], while Apply gets the number counted from 1.
            rules.RoundType = roundType->currentIndex();
            rules.RoundUnit = roundTo->currentIndex();
            rules.Target[rule - 1] = target->currentText().toStdString();
            if (source)
                rules.Source[rule - 1] = source->currentText().toStdString();
            rules.Value[rule - 1] = value->value();
            rules.Apply(rule);
            refreshEditor();
        });
        layout->addLayout(row);
    }
    auto *kitRow = new QHBoxLayout;
    kitRow->addWidget(new QLabel(QStringLiteral("成分商品指定新制单组合商品"), &dialog));
    auto *kits = new QComboBox(&dialog);
    for (const auto &kit : rules.Kits())
        kits->addItem(Qs(kit->ItemName));
    kits->setCurrentIndex(-1);
    kitRow->addWidget(kits);
    QPushButton *pick = Button(&dialog, kitRow, "...");
    QPushButton *applyKit = Button(&dialog, kitRow, "调整");
    // Picking only moves the selection of the box to the model's KitIndex; nothing is adjusted
    // until the button beside it is pressed.
    QObject::connect(pick, &QPushButton::clicked, &dialog, [&] {
        rules.PickKit();
        kits->setCurrentIndex(rules.KitIndex);
    });
    // The box has the last word: its index is written to the model first, so a choice made
    // directly in the list counts as much as a picked one. With nothing chosen the index is -1.
    QObject::connect(applyKit, &QPushButton::clicked, &dialog, [&] {
        rules.KitIndex = kits->currentIndex();
        rules.ApplyKit();
        refreshEditor();
    });
    kitRow->addStretch();
    layout->addLayout(kitRow);
    auto *exit = new QHBoxLayout;
    QPushButton *close = Button(&dialog, exit, "退出(F12)");
    QObject::connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
    new QShortcut(QKeySequence(Qt::Key_F12), &dialog, [&dialog] { dialog.reject(); });
    layout->addLayout(exit);
    dialog.exec();
}

} // namespace

// Edits the given adjustment in a modal dialog and tells the caller whether it was saved.
bool ShowElementPriceAdjustment(TElementPriceAdjustmentEnv env,
                                model::TElementPriceAdjustment &order,
                                QWidget *parent)
{
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("TFrmTouchElementPriceAdjustment"));
    dialog.setWindowTitle(QString::fromUtf8(kAdjustmentCaption));
    QTableWidget *grid = nullptr;
    // Declared empty this early because the rules callback below needs something to refer to. It
    // gets its body only after the model, the grid and the flag exist, and has to have it before
    // the user can open the rules.
    std::function<void()> refresh;
    // Must be set before env is moved into the model, or the model would not receive it. The
    // references to the dialog and refresh stay valid because both live as long as this function
    // runs.
    env.ShowRules = [&dialog, &refresh](TPriceAdjustmentRuleModel &rules) {
        RunRuleDialog(rules, &dialog, [&refresh] { refresh(); });
    };
    TElementPriceAdjustmentModel model(std::move(env), order);
    auto *layout = new QVBoxLayout(&dialog);
    auto *header = new QHBoxLayout;
    const std::pair<const char *, std::string> fields[] = {{"单据流水号", model.Fid},
                                                           {"状态", model.StateName},
                                                           {"制单人", model.Creator},
                                                           {"制单时间", model.CreateTime}};
    for (const auto &[caption, value] : fields) {
        header->addWidget(new QLabel(QString::fromUtf8(caption), &dialog));
        auto *box = new QLineEdit(Qs(value), &dialog);
        box->setReadOnly(true);
        header->addWidget(box);
    }
    header->addWidget(new QLabel(QStringLiteral("备注"), &dialog));
    auto *memo = new QLineEdit(Qs(model.Memo), &dialog);
    header->addWidget(memo);
    layout->addLayout(header);
    auto *actions = new QHBoxLayout;
    QPushButton *add = Button(&dialog, actions, "新增商品");
    QPushButton *del = Button(&dialog, actions, "删除商品");
    QPushButton *rule = Button(&dialog, actions, "调价规则");
    const char *kinds[] = {"调整标准单价", "调整售价2", "调整售价3", "调整售价4"};
    QCheckBox *checks[4] = {};
    for (int i = 0; i < 4; ++i) {
        checks[i] = new QCheckBox(QString::fromUtf8(kinds[i]), &dialog);
        checks[i]->setChecked(model.PriceKinds[i]);
        actions->addWidget(checks[i]);
    }
    layout->addLayout(actions);
    grid = MakeGrid(&dialog,
                    {"",
                     "货物代码",
                     "货物名称",
                     "单位",
                     "中心指导价",
                     "原标准售价",
                     "现标准售价",
                     "原售价2",
                     "现售价2",
                     "原售价3",
                     "现售价3",
                     "原售价4",
                     "现售价4",
                     "库存成本价",
                     "新制单组合商品",
                     "库存量",
                     "修改库存"},
                    "asgItem");
    // The stock cost price is filled like the other columns but kept out of sight.
    grid->setColumnHidden(13, true);
    // The composite item, the stock and the link to change it make sense only for adjustments that
    // need kits, so the three are hidden together otherwise.
    for (int c = 14; c <= 16; ++c)
        grid->setColumnHidden(c, !model.NeedsKits());
    layout->addWidget(grid);
    auto *buttons = new QHBoxLayout;
    QPushButton *ok = Button(&dialog, buttons, "确定");
    QPushButton *cancel = Button(&dialog, buttons, "取消");
    layout->addLayout(buttons);
    ok->setEnabled(model.OkEnabled());
    // An audited document is for reading, so a click marks the whole row; while it can be edited,
    // the single cell is selected because the cell is what the user types into.
    if (model.Audited())
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    else
        grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    for (QPushButton *b : {add, del, rule})
        b->setEnabled(!model.Audited());

    // Works like the flag in the print dialog: itemChanged also fires while refresh fills the
    // cells, and the handler must not take that for typing.
    bool filling = false;
    refresh = [&] {
        filling = true;
        const auto &rows = model.Rows();
        grid->setRowCount(static_cast<int>(rows.size()));
        for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
            const TElementAdjustmentRow &row = rows[static_cast<std::size_t>(r)];
            // A row may have no line yet. It then shows the typed code, has no tick box and leaves
            // its other line columns blank, so each access below is guarded by this pointer.
            const auto *l = row.Line.get();
            grid->setItem(r, 0, Cell({}, l != nullptr, l && l->AdjustmentDetailState));
            const QString texts[] = {
                l && row.Item ? Qs(row.Item->ItemCode) : Qs(row.TypedCode),
                l && row.Item ? Qs(row.Item->ItemName) : QString(),
                l && row.Item ? Qs(row.Item->ItemUnit) : QString(),
                l ? Money(l->AdjustmentDetailCenterPrice) : QString(),
                l ? Money(l->AdjustmentDetailOriRegularPrice) : QString(),
                l ? Money(l->AdjustmentDetailRegularPrice) : QString(),
                l ? Money(l->AdjustmentDetailOriLevel2Price) : QString(),
                l ? Money(l->AdjustmentDetailLevel2Price) : QString(),
                l ? Money(l->AdjustmentDetailOriLevel3Price) : QString(),
                l ? Money(l->AdjustmentDetailLevel3Price) : QString(),
                l ? Money(l->AdjustmentDetailOriLevel4Price) : QString(),
                l ? Money(l->AdjustmentDetailLevel4Price) : QString(),
                l ? Money(l->AdjustmentDetailStockPrice) : QString(),
                row.Kit ? Qs(row.Kit->ItemName) : QString(),
                l ? QString::fromStdString(core::FormatFloat("0.###", l->AdjustmentDetailStock))
                  : QString(),
                l ? QStringLiteral("修改") : QString(),
            };
            // Column 0 is the tick box, so column c shows texts[c - 1]: column 6, the present
            // standard price, takes texts[5].
            for (int c = 1; c <= 16; ++c) {
                QTableWidgetItem *cell = Cell(texts[c - 1]);
                // Typing is opened only for the code (1) and the four new prices (6, 8, 10, 12),
                // and only where the model agrees. The composite item and the stock in columns 14
                // and 16 are changed by clicks instead.
                if (model.Editable(r, c) && (c == 1 || c == 6 || c == 8 || c == 10 || c == 12))
                    cell->setFlags(cell->flags() | Qt::ItemIsEditable);
                grid->setItem(r, c, cell);
            }
        }
        filling = false;
    };
    QObject::connect(grid, &QTableWidget::itemChanged, &dialog, [&](QTableWidgetItem *item) {
        if (filling)
            return;
        // Row and column are read out first because the refresh at the end deletes the item.
        const int r = item->row();
        const int c = item->column();
        // The cursor stays where it is unless the input was accepted. A code that yields a line
        // moves on to the standard price, and an accepted price moves to the cell the model names.
        std::pair<int, int> next{r, c};
        if (c == 0) {
            model.SetTicked(r, item->checkState() == Qt::Checked);
        } else if (c == 1) {
            model.EnterCode(r, item->text().trimmed().toStdString());
            if (model.Rows()[static_cast<std::size_t>(r)].Line)
                next = {r, TElementPriceAdjustmentModel::kColRegular};
        } else if (model.SetPrice(r, c, item->text().toDouble())) {
            next = model.NextCell(r, c);
        }
        // Refreshing also undoes refused input, since the cell is written again from the model. It
        // has to come before setCurrentCell, so that the grid has the model's current number of
        // rows when the next cell is chosen.
        refresh();
        grid->setCurrentCell(next.first, next.second);
    });
    QObject::connect(grid, &QTableWidget::cellClicked, &dialog, [&](int r, int c) {
        if (c == 16) {
            model.EditStock(r);
            refresh();
        } else if (c == 14) {
            // The list is taken at the moment of the click, for this row only. With nothing to
            // choose from, no box is opened.
            const auto choices = model.KitChoices(r);
            if (choices.empty())
                return;
            QStringList names;
            for (const auto &kit : choices)
                names << Qs(kit->ItemName);
            auto *box = new QComboBox(grid);
            // The blank first entry lets the user remove the composite item again. It shifts the
            // others by one: index 0 passes null to the model, index 2 passes choices[1].
            box->addItem(QString());
            box->addItems(names);
            grid->setCellWidget(r, c, box);
            // activated comes only from the user's choice, not from filling the box. The choices
            // are captured by value, as the local list is gone by the time one is picked.
            QObject::connect(
                box, &QComboBox::activated, &dialog, [&, r, c, choices, box](int index) {
                    model.ChooseKit(
                        r, index > 0 ? choices[static_cast<std::size_t>(index - 1)] : nullptr);
                    grid->removeCellWidget(r, c);
                    // The box is the sender of the signal being handled, so it is not deleted
                    // directly but once control is back in the event loop.
                    box->deleteLater();
                    refresh();
                });
        }
    });
    QObject::connect(grid, &QTableWidget::cellDoubleClicked, &dialog, [&](int r, int) {
        model.DoubleClick(r);
        refresh();
    });
    ConnectTitleBox(
        grid,
        &dialog,
        model,
        [](const TElementAdjustmentRow &row) {
            // A row without a line has nothing to tick and counts as ticked, so it cannot block
            // clearing: two ticked lines and one empty row count as all ticked, and the title's
            // box clears them.
            return !row.Line || row.Line->AdjustmentDetailState;
        },
        [&refresh] { refresh(); });
    QObject::connect(del, &QPushButton::clicked, &dialog, [&] {
        model.DeleteRow(grid->currentRow());
        refresh();
    });
    QObject::connect(rule, &QPushButton::clicked, &dialog, [&] {
        model.Rules();
        refresh();
    });
    QObject::connect(ok, &QPushButton::clicked, &dialog, [&] {
        // The remark and the four price kinds are read from their widgets only here, right before
        // saving. If Save refuses, the dialog stays open with the input intact.
        model.Memo = memo->text().toStdString();
        for (int i = 0; i < 4; ++i)
            model.PriceKinds[i] = checks[i]->isChecked();
        if (model.Save())
            dialog.accept();
    });
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    // F2 goes through the button, so the key follows the same enabled state and the same handler
    // as a click.
    new QShortcut(QKeySequence(Qt::Key_F2), &dialog, [ok] {
        if (ok->isEnabled())
            ok->click();
    });
    new QShortcut(QKeySequence(Qt::Key_F12), &dialog, [&dialog] { dialog.reject(); });
    refresh();
    // An audited document can only be looked at, so the focus starts on the button that closes the
    // dialog.
    if (model.Audited())
        cancel->setFocus();
    // accept() is called only after a successful Save, so true means that the adjustment was
    // saved; cancelling, F12 or closing the window gives false.
    return dialog.exec() == QDialog::Accepted;
}

} // namespace sale
