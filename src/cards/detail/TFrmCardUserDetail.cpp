/*
 * Builds the member detail window and keeps it in step with its model, which holds the records,
 * captions, selection and state. User actions are mostly passed through Act, which runs the
 * model's method, redraws from the model and closes the window once the model says it is
 * cancelled. Redrawing itself raises Qt signals, so ShowModel sets m_showing and the page and row
 * handlers ignore what arrives meanwhile. The widgets have to be built before the first ShowModel,
 * which uses them without testing for null.
 */
#include "cards/detail/TFrmCardUserDetail.h"

#include "cards/common/LabelledEdits.h"
#include "ui/LayoutHelpers.h"

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <tuple>

namespace cards {

namespace {

// Push buttons in a dialog are auto-default unless told otherwise, and Enter would then press one
// of them. Switching that off leaves a click as a deliberate act. The owner widget deletes the
// button.
QPushButton *DetailButton(QWidget *owner, const char *caption, const char *name)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), owner);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

} // namespace

TFrmCardUserDetail::TFrmCardUserDetail(CardUserDetailModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("FrmCardUserDetail");
    setWindowTitle(ui::Q(carddetailtexts::kCaption));
    m_pages = new QTabWidget(this);
    m_pages->setObjectName("pc1");
    // Tabs are added in the order of DetailPage, so a tab's index is the page's value. The casts
    // in the page handler and in ShowModel rely on that; a tab inserted in between would shift
    // them. Captions are empty until ShowGrid sets them.
    for (int page = 0; page < kDetailPageCount; ++page)
        m_pages->addTab(RecordPage(static_cast<DetailPage>(page)), QString());

    m_print = DetailButton(this, "打印", "btnPrint");
    m_return = DetailButton(this, carddetailtexts::kDepositReturn, "btnReturn");
    m_appeal = DetailButton(this, carddetailtexts::kAppeal, "btnDepositReturn");
    QPushButton *close = DetailButton(this, "关闭(F12)", "btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *button : {m_print, m_return, m_appeal, close})
        buttons->addWidget(button);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(HeaderPanel());
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);

    connect(m_print, &QPushButton::clicked, this, [this] { Act([this] { m_model.Print(); }); });
    connect(m_return, &QPushButton::clicked, this, [this] { Act([this] { m_model.RunReturn(); }); });
    connect(m_appeal, &QPushButton::clicked, this, [this] { Act([this] { m_model.CouponAppeal(); }); });
    connect(close, &QPushButton::clicked, this, [this] { Act([this] { m_model.Cancel(); }); });
    // Connected after the tabs were added, since adding the first one already changes the current
    // index. The index is -1 when there is no page, which must not be cast to a DetailPage.
    connect(m_pages, &QTabWidget::currentChanged, this, [this](int index) {
        if (!m_showing && index >= 0)
            Act([this, index] { m_model.SelectPage(static_cast<DetailPage>(index)); });
    });
    auto *design = new QShortcut(QKeySequence(QStringLiteral("Ctrl+D")), this);
    connect(design, &QShortcut::activated, this, [this] { Act([this] { m_model.DesignReport(); }); });
    resize(1000, 700);
    // The first drawing covers every grid, so each tab has its caption and rows before it is
    // opened. Later drawings through Act touch the current page only.
    ShowModel(true);
    InstallKeyRouting();
}

QWidget *TFrmCardUserDetail::HeaderPanel()
{
    auto *panel = new QWidget(this);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    // Each call adds its edits to the same m_edits map, keyed by label. ShowModel asks the model
    // for a field by that label, so a label changed here has to match the one the model knows, and
    // two groups must not share one.
    const auto fieldGrid = [this](QWidget *owner, std::initializer_list<const char *> labels, int columns) {
        return AddLabelledEdits(owner, labels, columns, m_edits);
    };
    auto *card = new QWidget(panel);
    QGridLayout *cardGrid = fieldGrid(card,
                                      {"会员编号", "表面卡号", "卡类型", "发卡分店", "发卡时间", "有效截止日期", "姓名",
                                       "电话", "生日", "证件", "证件号", "性别", "卡介质"},
                                      4);
    int column = 0;
    // Pairs the address of each member with its object name and caption, so one loop creates the
    // three markers side by side. They are created once and afterwards only shown or hidden by
    // ShowModel.
    for (auto [target, name, caption] : {std::tuple{&m_locked, "imgLocked", "锁定"}, std::tuple{&m_lost, "lockImage", "挂失"},
                                         std::tuple{&m_recycled, "revokeImage", "回收"}}) {
        *target = new QLabel(QString::fromUtf8(caption), card);
        (*target)->setObjectName(name);
        cardGrid->addWidget(*target, 4, column++);
    }
    layout->addWidget(card);
    auto *totals = new QTabWidget(panel);
    auto *statistics = new QWidget(totals);
    fieldGrid(statistics, {"累计发票", "刷卡总次数", "卡存款次数", "卡消费次数", "卡发票次数", "累计付款"}, 3);
    totals->addTab(statistics, QString::fromUtf8("消费卡统计"));
    auto *wallet = new QWidget(totals);
    fieldGrid(wallet, {"累计消费", "累计存款", "当前余额", "当前积分"}, 2);
    // A hidden edit outside m_edits, which is why ShowModel fills it separately with the same
    // value as the visible 当前积分 field.
    m_point = new QLineEdit(wallet);
    m_point->setObjectName("edtPoint");
    m_point->hide();
    totals->addTab(wallet, QString::fromUtf8("电子钱包"));
    layout->addWidget(totals);
    return panel;
}

QWidget *TFrmCardUserDetail::RecordPage(DetailPage page)
{
    auto *owner = new QWidget(m_pages);
    auto *layout = new QVBoxLayout(owner);
    auto *grid = new QTableWidget(owner);
    grid->setObjectName(ui::Q(m_model.Grid(page).Name));
    grid->verticalHeader()->hide();
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grids[static_cast<std::size_t>(page)] = grid;
    if (page == DetailPage::Coupons) {
        auto *pager = new QHBoxLayout;
        // Captions and moves are matched with the names below by position: "<<" gets btnAddAll and
        // FirstCoupons, ">" gets btnDel and NextCoupons. An entry added to one array needs its
        // partner in the other.
        const std::pair<const char *, void (CardUserDetailModel::*)()> moves[] = {
            {"<<", &CardUserDetailModel::FirstCoupons},
            {"<", &CardUserDetailModel::PreviousCoupons},
            {">", &CardUserDetailModel::NextCoupons},
            {">>", &CardUserDetailModel::LastCoupons}};
        const char *names[] = {"btnAddAll", "btnAdd", "btnDel", "btnDelAll"};
        int i = 0;
        for (const auto &[caption, move] : moves) {
            QPushButton *button = DetailButton(owner, caption, names[i++]);
            connect(button, &QPushButton::clicked, this, [this, move] { Act([this, move] { (m_model.*move)(); }); });
            pager->addWidget(button);
        }
        m_couponRange = new QLabel(owner);
        m_couponRange->setObjectName("lblTicketRange");
        pager->addWidget(m_couponRange);
        pager->addStretch(1);
        layout->addLayout(pager);
    }
    if (page == DetailPage::PointHistory)
        layout->addWidget(new QLabel(QString::fromUtf8(carddetailtexts::kPointHistoryNote), owner));
    layout->addWidget(grid, 1);

    // The grid does not sort its own items. The model reorders its rows and Act draws them again,
    // so a row number in the grid still means the same row in the model.
    connect(grid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this, page](int column) { Act([this, page, column] { m_model.SortBy(page, column); }); });
    // Filling a grid and setting its current cell raise this signal too; without the guard a
    // redraw would overwrite the model's selection. The row goes to the model directly, without
    // Act, so moving through the rows does not rebuild the grid under the cursor.
    connect(grid, &QTableWidget::currentCellChanged, this, [this, page](int row, int, int, int) {
        if (!m_showing)
            m_model.SelectRow(page, row);
    });
    if (page == DetailPage::Consumes)
        connect(grid, &QTableWidget::cellDoubleClicked, this,
                [this](int row, int) { Act([this, row] { m_model.OpenConsumeOrder(row); }); });
    // PointReturn takes no row and works on the model's selection, so the row clicked is selected
    // first. OpenConsumeOrder above is given its row directly.
    if (page == DetailPage::Points)
        connect(grid, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
            Act([this, row] {
                m_model.SelectRow(DetailPage::Points, row);
                m_model.PointReturn();
            });
        });
    return owner;
}

// Returns null for a label that has no edit, so callers have to test the result. The edit still
// belongs to the window.
QLineEdit *TFrmCardUserDetail::FieldEdit(const std::string &label) const
{
    const auto found = m_edits.find(label);
    return found == m_edits.end() ? nullptr : found->second;
}

void TFrmCardUserDetail::ShowGrid(DetailPage page)
{
    const DetailGrid &model = m_model.Grid(page);
    QTableWidget *grid = m_grids[static_cast<std::size_t>(page)];
    const int columns = static_cast<int>(model.Headers.size());
    const int rows = static_cast<int>(model.Rows.size());
    grid->clear();
    grid->setColumnCount(columns);
    // A non-empty footer takes one extra row after the records: 20 records make 21 rows, with the
    // footer at index 20.
    grid->setRowCount(rows + (model.Footer.empty() ? 0 : 1));
    for (int c = 0; c < columns; ++c) {
        auto *header = new QTableWidgetItem(ui::Q(model.Headers[static_cast<std::size_t>(c)]));
        header->setTextAlignment(Qt::AlignCenter);
        grid->setHorizontalHeaderItem(c, header);
        // Set for shown columns as well as hidden ones, because clearing the items does not bring
        // back a column hidden by an earlier drawing.
        grid->setColumnHidden(c, model.Hidden.count(c) > 0);
    }
    const auto place = [&](int r, int c, const std::string &text, bool bold) {
        auto *item = new QTableWidgetItem(ui::Q(text));
        item->setTextAlignment(model.RightAligned.count(c) ? (Qt::AlignRight | Qt::AlignVCenter)
                                                           : (Qt::AlignLeft | Qt::AlignVCenter));
        if (bold) {
            QFont font = item->font();
            font.setBold(true);
            item->setFont(font);
            // Leaves out the selectable and editable flags, so the totals are not highlighted like
            // a record.
            item->setFlags(Qt::ItemIsEnabled);
        }
        grid->setItem(r, c, item);
        return item;
    };
    for (int r = 0; r < rows; ++r) {
        const DetailRow &row = model.Rows[static_cast<std::size_t>(r)];
        // Stops at the shorter of headers and cells: surplus cells are dropped, and a short row
        // leaves its last columns without an item.
        for (int c = 0; c < columns && c < static_cast<int>(row.Cells.size()); ++c) {
            QTableWidgetItem *item = place(r, c, row.Cells[static_cast<std::size_t>(c)], false);
            if (row.Colour == DetailRowColour::Fuchsia)
                item->setForeground(QBrush(QColor(255, 0, 255)));
            else if (row.Colour == DetailRowColour::Red)
                item->setForeground(QBrush(QColor(255, 0, 0)));
        }
    }
    for (int c = 0; c < static_cast<int>(model.Footer.size()); ++c)
        place(rows, c, model.Footer[static_cast<std::size_t>(c)], true);
    // times, names and amounts whole; a width the grid is given is the least it keeps
    ui::FitColumnsToContents(*grid);
    // Runs after the fitting, which would otherwise undo it. With a least width of 120, a column
    // fitted to 90 is widened to 120 and one fitted to 150 stays as it is.
    for (const auto &[column, width] : model.Widths)
        if (column < columns && grid->columnWidth(column) < width)
            grid->setColumnWidth(column, width);
    // A negative selection means no row is chosen, and no cell is made current.
    if (model.Selected >= 0)
        grid->setCurrentCell(model.Selected, 0);
    m_pages->setTabText(static_cast<int>(page), ui::Q(model.Caption));
}

void TFrmCardUserDetail::ShowModel(bool everyGrid)
{
    // Has to be set before the first widget changes and cleared after the last, since both the
    // grids and setCurrentIndex below raise signals that would call back into the model.
    m_showing = true;
    for (const auto &[label, edit] : m_edits) {
        edit->setText(ui::Q(m_model.Field(label)));
        edit->setVisible(m_model.FieldVisible(label));
    }
    m_point->setText(ui::Q(m_model.Field("当前积分")));
    m_locked->setVisible(m_model.ShowsLocked());
    m_lost->setVisible(m_model.ShowsLost());
    m_recycled->setVisible(m_model.ShowsRecycled());
    // an action changes the page it was started on only; the point history alone may hold
    // thousands of rows, so the other grids are not drawn again
    for (int page = 0; page < kDetailPageCount; ++page)
        if (everyGrid || static_cast<DetailPage>(page) == m_model.CurrentPage())
            ShowGrid(static_cast<DetailPage>(page));
    m_couponRange->setText(ui::Q(m_model.CouponRange()));
    m_pages->setCurrentIndex(static_cast<int>(m_model.CurrentPage()));
    m_print->setVisible(m_model.PrintVisible());
    m_return->setVisible(m_model.ReturnVisible());
    m_return->setText(ui::Q(m_model.ReturnCaption()));
    m_showing = false;
}

// The redraw comes before the state is tested, so the window shows the action's result even when
// it then closes. If the action throws, neither the redraw nor the close takes place.
void TFrmCardUserDetail::Act(const std::function<void()> &action)
{
    action();
    ShowModel();
    if (m_model.State() == CardUserDetailModel::Outcome::Cancelled)
        reject();
}

bool TFrmCardUserDetail::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    // Both keys take the same way as the close button: the model is asked to cancel, and the
    // window closes only if its state then says so.
    if (key == core::PromptKey::Escape || key == core::PromptKey::F12) {
        Act([this] { m_model.Cancel(); });
        return true;
    }
    return false;
}

void RunCardUserDetailWindow(CardUserDetailModel &model, const ui::DialogContext &context)
{
    // The window lives on the stack and exec returns only when it is closed, so its widgets are
    // gone afterwards. Nothing is returned; what happened has to be read from the model, which
    // must outlive this call.
    TFrmCardUserDetail window(model, context);
    window.exec();
}

} // namespace cards
