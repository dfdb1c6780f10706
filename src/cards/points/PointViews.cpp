/*
 * Builds the Qt dialogs in which a member's points are spent: the exchange screen, the purchase
 * dialog and two paged tile pickers. The models hold the business state; handlers pass input to a
 * model and then redraw the widgets from it, so what is displayed follows what the model accepted.
 * Keys take two paths: an event filter catches some presses first, and the rest go to the base
 * dialog and OnDialogKey. The Run functions at the end execute a dialog modally and return true
 * when it was accepted. Dialogs hold their model by reference, so the model has to outlive them.
 */
#include "cards/points/PointViews.h"

#include "core/FormatFloat.h"
#include "core/prompt/PromptKeys.h"

#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace cards {

namespace {

// The captions are UTF-8 literals, so they are decoded explicitly rather than through a locale.
QString U(const char *text)
{
    return QString::fromUtf8(text);
}

// The edit takes no typing, so its text changes through setText alone. `name` is converted to a
// QString here, which lets callers pass the c_str() of a temporary string.
QLineEdit *ReadOnlyEdit(QWidget *parent, const char *name)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

// The pattern asks for at most two decimals without trailing zeros, so 12.5 reads "12.5" and 12
// reads "12".
QString PointsText(double points)
{
    return ui::Q(core::FormatFloat("0.##", points));
}

//! One drawn cell: its lines (the first in red with `firstRed`) and its bottom line.
struct PointGridTile
{
    std::vector<std::string> Lines;
    bool FirstRed = false;
    std::string Bottom;
};

//! A grid of drawn cells: bold 9-point text, the current cell's text in red; a click makes a
//! cell current and activates it.
class TPointTileGrid final : public QWidget
{
public:
    //! A lone line stands `middleOffset` above the cell's middle, the bottom line `bottomOffset`
    //! above its bottom.
    TPointTileGrid(int columns, int cellWidth, int cellHeight, int middleOffset, int bottomOffset, QWidget *parent)
        : QWidget(parent)
        , m_columns(columns)
        , m_width(cellWidth)
        , m_height(cellHeight)
        , m_middleOffset(middleOffset)
        , m_bottomOffset(bottomOffset)
    {
        setObjectName("asgPoint");
    }

    // Replaces the cells and resizes the widget. `columns` affects the width alone; cells are
    // still placed and hit-tested by m_columns, so it must not be smaller than the number of cells
    // in the first row. The current index is left as it was, so a caller that changes pages
    // follows up with SetCurrent.
    void SetTiles(std::vector<PointGridTile> tiles, int columns)
    {
        m_tiles = std::move(tiles);
        m_shownColumns = std::max(1, columns);
        // Rounds up to whole rows: 7 tiles in 6 columns give (7 + 5) / 6 = 2. The lower bound of 1
        // keeps an empty grid one cell high.
        const int rows = std::max(1, (static_cast<int>(m_tiles.size()) + m_columns - 1) / m_columns);
        // The extra pixel makes room for the right and bottom border, because drawRect draws those
        // lines at x + width and y + height.
        setFixedSize(m_shownColumns * m_width + 1, rows * m_height + 1);
        update();
    }
    void SetCurrent(int index)
    {
        m_current = index;
        update();
    }
    int Current() const { return m_current; }
    int Count() const { return static_cast<int>(m_tiles.size()); }
    // Receives the index within the tiles now in the grid, not within a longer paged list. It may
    // be left empty.
    std::function<void(int)> Activated;

protected:
    // Both texts are placed by their top edge: drawText expects a baseline, hence the added
    // ascent.
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QFont font = painter.font();
        font.setPointSize(9);
        font.setBold(true);
        painter.setFont(font);
        // The top margin scales with the cell: a height of 75 gives 10 pixels.
        const int first = m_height * 10 / 75;
        for (int i = 0; i < Count(); ++i) {
            const PointGridTile &tile = m_tiles[static_cast<std::size_t>(i)];
            const QRect cell((i % m_columns) * m_width, (i / m_columns) * m_height, m_width, m_height);
            painter.setPen(Qt::gray);
            painter.drawRect(cell);
            const QColor text = i == m_current ? Qt::red : Qt::black;
            const bool single = tile.Lines.size() == 1;
            for (std::size_t l = 0; l < tile.Lines.size(); ++l) {
                // With FirstRed the first line is red whether or not the cell is current; the
                // other lines follow the cell's colour.
                painter.setPen(l == 0 && tile.FirstRed ? QColor(Qt::red) : text);
                // A lone line is placed from the middle, so a cell 75 high with an offset of 15
                // puts it 37 - 15 = 22 pixels down. Several lines start at the top margin and
                // follow at steps of 15 pixels.
                const int y = single ? cell.top() + cell.height() / 2 - m_middleOffset
                                     : cell.top() + first + static_cast<int>(l) * 15;
                painter.drawText(cell.left() + 9, y + painter.fontMetrics().ascent(), ui::Q(tile.Lines[l]));
            }
            painter.setPen(text);
            painter.drawText(cell.left() + 9, cell.bottom() - m_bottomOffset + painter.fontMetrics().ascent(),
                             ui::Q(tile.Bottom));
        }
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        const QPoint at = event->position().toPoint();
        const int column = at.x() / m_width;
        const int index = (at.y() / m_height) * m_columns + column;
        // The column needs its own check because of the extra border pixel: in 6 columns of 80, x
        // = 480 gives column 6, which would otherwise count as the first cell of the next row. The
        // count check covers the empty places after the last tile.
        if (column >= m_columns || index < 0 || index >= Count())
            return;
        // The cell is made current before the callback runs, so the callback already finds it in
        // Current().
        SetCurrent(index);
        if (Activated)
            Activated(index);
    }

private:
    int m_columns;
    int m_shownColumns = 1;
    int m_width;
    int m_height;
    int m_middleOffset;
    int m_bottomOffset;
    // -1 means that no cell is current, so none is drawn in red for that reason.
    int m_current = -1;
    std::vector<PointGridTile> m_tiles;
};

//! The lines of a picker cell: the sold-out mark above the name's lines of 10 bytes.
PointGridTile PickerTile(const std::string &name, const std::string &points, bool soldOut)
{
    PointGridTile tile;
    if (soldOut) {
        tile.Lines.push_back(kPointPurchaseSoldOut);
        // The mark counts as a line of its own, so a sold-out tile with a one-line name has two
        // lines and is laid out from the top instead of the middle.
        tile.FirstRed = true;
    }
    for (std::string &line : PointTileLines(name, 10, 3))
        tile.Lines.push_back(std::move(line));
    tile.Bottom = points;
    return tile;
}

//! A picker of tiles, 6 a row, 5 rows a page, with its keyword filter: Enter picks the current
//! cell; with the shortcuts on the arrows of the filter box move it.
class TPointTileDialog : public ui::TouchDialog
{
public:
    //! `keyword` is the caption of the keyword entry that `prompt` (when given) opens.
    TPointTileDialog(const ui::DialogContext &context, const char *caption, const char *filterLabel,
                     core::IPrompt *prompt, const char *keyword, QWidget *parent = nullptr)
        : TouchDialog(context, parent, false)
        , m_grid(new TPointTileGrid(6, 80, 75, 15, 20, this))
        , m_filter(new QLineEdit(this))
    {
        setWindowTitle(U(caption));
        m_filter->setObjectName("edtValue");
        m_filter->setMaxLength(50);
        auto *previous = new QPushButton(U("上翻(F3)"), this);
        previous->setObjectName("btnPrevious");
        auto *next = new QPushButton(U("下翻(F4)"), this);
        next->setObjectName("btnNext");
        auto *close = new QPushButton(U("关闭(F12)"), this);
        close->setObjectName("btnClose");
        auto *name = new QPushButton("...", this);
        name->setObjectName("btnName");
        // Without a prompt the button is hidden, which keeps the handler below from being clicked
        // with a null pointer. That handler keeps `prompt` and `keyword` as plain pointers, so
        // both must live as long as the dialog.
        name->setVisible(prompt != nullptr);
        connect(name, &QPushButton::clicked, this, [this, prompt, keyword] {
            // A cancelled entry leaves the filter alone. Otherwise setText raises textChanged, so
            // prompted text goes through the same filtering as typed text.
            if (const auto entered = prompt->inputCode(keyword, ui::S(m_filter->text()), false))
                m_filter->setText(ui::Q(*entered));
        });
        auto *filterRow = new QHBoxLayout;
        filterRow->addWidget(new QLabel(U(filterLabel), this));
        filterRow->addWidget(m_filter, 1);
        for (QPushButton *b : {name, previous, next, close}) {
            // Buttons in a QDialog are auto-default unless told otherwise, and Enter would then
            // click one of them instead of picking a tile.
            b->setAutoDefault(false);
            filterRow->addWidget(b);
        }
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(m_grid);
        layout->addLayout(filterRow);
        // The grid knows just the cells of one page, so the page offset is added here: cell 4 on
        // page 1 is tile 1 * 30 + 4 = 34. When Pick returns false the dialog stays open.
        m_grid->Activated = [this](int onPage) {
            if (Pick(m_page * kPerPage + onPage))
                accept();
        };
        connect(previous, &QPushButton::clicked, this, [this] { Turn(-1); });
        connect(next, &QPushButton::clicked, this, [this] { Turn(1); });
        connect(close, &QPushButton::clicked, this, [this] { reject(); });
        // A new filter changes what the indexes refer to, so page and current tile go back to the
        // start before the redraw.
        connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
            Filter(ui::S(text));
            m_page = 0;
            m_current = 0;
            Fill();
        });
        InstallKeyRouting();
    }

protected:
    static constexpr int kPerPage = 6 * 5;
    // Returns the whole filtered list, not one page. It is called anew for each redraw and page
    // count, so an override should reflect the model's present filter.
    virtual std::vector<PointGridTile> Tiles() const = 0;
    virtual void Filter(const std::string &text) = 0;
    // `index` counts through the whole filtered list. Returning true closes the dialog as
    // accepted.
    virtual bool Pick(int index) = 0;

    // Cuts the current page out of the list and hands it to the grid. The base constructor can't
    // call this, because Tiles is pure virtual there; the derived constructors do so once their
    // model reference is set.
    void Fill()
    {
        const std::vector<PointGridTile> tiles = Tiles();
        std::vector<PointGridTile> page;
        for (int i = m_page * kPerPage; i < static_cast<int>(tiles.size()) && i < (m_page + 1) * kPerPage; ++i)
            page.push_back(tiles[static_cast<std::size_t>(i)]);
        // Counted before the move below, which leaves `page` without a dependable size.
        const int shown = static_cast<int>(page.size());
        // The width follows the whole list, so with 32 tiles the second page keeps 6 columns
        // although it holds 2 tiles.
        m_grid->SetTiles(std::move(page), tiles.size() > 6 ? 6 : static_cast<int>(tiles.size()));
        // Translates the list index into a page index: tile 34 on page 1 becomes cell 4. If that
        // cell isn't on the page, as with an empty list, nothing is highlighted.
        m_grid->SetCurrent(m_current - m_page * kPerPage < shown ? m_current - m_page * kPerPage : -1);
    }
    // The page count rounds up, so 31 tiles give (31 + 29) / 30 = 2 pages, and an empty list still
    // counts as one. Turning past either end stays on that page, but the current tile still moves
    // to the page's first cell.
    void Turn(int step)
    {
        const int pages = std::max(1, (static_cast<int>(Tiles().size()) + kPerPage - 1) / kPerPage);
        m_page = std::clamp(m_page + step, 0, pages - 1);
        m_current = m_page * kPerPage;
        Fill();
    }
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &) override
    {
        if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
            reject();
            return true;
        }
        // Enter picks the current cell with or without the shortcuts; only the arrows wait for them.
        if (key == core::PromptKey::Enter) {
            if (Pick(m_current))
                accept();
            // Enter counts as handled even when nothing was picked, so it has no further effect in
            // the dialog.
            return true;
        }
        return false;
    }
    // the page keys and, with the shortcuts on, the arrows of the filter box reach the grid
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // The grid gets the key before the watched widget does. Returning true stops the event
        // there, so with the shortcuts on, Left and Right move the tile and not the text cursor in
        // the filter box.
        if (event->type() == QEvent::KeyPress && GridKey(static_cast<const QKeyEvent &>(*event)))
            return true;
        return TouchDialog::eventFilter(watched, event);
    }
    // Returns true when the key was used up. F3 and F4 work whatever the shortcut setting, which
    // is why they are tested before it.
    bool GridKey(const QKeyEvent &event)
    {
        if (event.key() == Qt::Key_F3 || event.key() == Qt::Key_F4) {
            Turn(event.key() == Qt::Key_F3 ? -1 : 1);
            return true;
        }
        if (!Context().shortcutsShown)
            return false;
        // The count is that of the whole filtered list, because the arrows work on list indexes
        // and may leave the visible page.
        const int count = static_cast<int>(Tiles().size());
        switch (event.key()) {
        case Qt::Key_Up: m_current = MovePointGridCell(m_current, count, 6, -1, 0); break;
        case Qt::Key_Down: m_current = MovePointGridCell(m_current, count, 6, 1, 0); break;
        case Qt::Key_Left: m_current = MovePointGridCell(m_current, count, 6, 0, -1); break;
        case Qt::Key_Right: m_current = MovePointGridCell(m_current, count, 6, 0, 1); break;
        default: return false;
        }
        // The page follows the tile: landing on tile 34 selects page 34 / 30 = 1, and Fill then
        // highlights cell 4.
        m_page = m_current / kPerPage;
        Fill();
        return true;
    }

    TPointTileGrid *m_grid;
    QLineEdit *m_filter;
    // m_current is an index into the whole filtered list, while m_page is zero-based; Fill derives
    // the grid's cell from the two.
    int m_page = 0;
    int m_current = 0;
};

// Supplies the goods tiles to the paged dialog. Filtering and picking go straight to the model,
// whose cells are read again at each redraw.
class TFrmSelectPointExchange final : public TPointTileDialog
{
public:
    TFrmSelectPointExchange(PointGoodsPickerModel &model, const ui::DialogContext &context, core::IPrompt *prompt)
        : TPointTileDialog(context, "积分兑换物品选择", "关键字过滤：", prompt, "请输入关键字过滤：")
        , m_model(model)
    {
        setObjectName("FrmSelectPointExchange");
        // Done here rather than in the base constructor, since Tiles needs both this class's
        // override and m_model.
        Fill();
    }

private:
    std::vector<PointGridTile> Tiles() const override
    {
        std::vector<PointGridTile> tiles;
        for (const PointPickerCell &cell : m_model.Cells())
            tiles.push_back(PickerTile(cell.Name, cell.Points, cell.SoldOut));
        return tiles;
    }
    void Filter(const std::string &text) override { m_model.SetFilter(text); }
    bool Pick(int index) override { return m_model.Pick(index); }

    PointGoodsPickerModel &m_model;
};

// The coupon counterpart of the goods picker: the paging and keys are shared, and its tiles carry
// no sold-out mark.
class TFrmSelectTicketParam final : public TPointTileDialog
{
public:
    TFrmSelectTicketParam(PointCouponTypePickerModel &model, const ui::DialogContext &context, core::IPrompt *prompt)
        : TPointTileDialog(context, "积分兑换消费券选择", "根据速记码过滤：", prompt, "请输入消费券名称速记码过滤：")
        , m_model(model)
    {
        setObjectName("FrmSelectTicketParam");
        Fill();
    }

private:
    std::vector<PointGridTile> Tiles() const override
    {
        std::vector<PointGridTile> tiles;
        for (const PointCouponChoice &choice : m_model.Choices())
            tiles.push_back(PickerTile(choice.Name, PointCouponTypePickerModel::PointsText(choice), false));
        return tiles;
    }
    void Filter(const std::string &text) override { m_model.SetFilter(text); }
    bool Pick(int index) override { return m_model.Pick(index); }

    PointCouponTypePickerModel &m_model;
};

} // namespace

// Builds the whole screen once. Later changes go through ShowModel, which updates the exchange
// rows, the total and the page state but not the member facts or the purchase tiles.
TFrmTouchConsumePoint::TFrmTouchConsumePoint(ConsumePointScreenModel &model, const ui::DialogContext &context,
                                             QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("FrmTouchConsumePoint");
    setWindowTitle(U("积分兑换"));
    // Decides here whether key hints appear in the captions; ScreenKey accepts the keys either
    // way.
    const bool keys = context.shortcutsShown;
    const PointExchangeCard &card = m_model.Card();

    auto *member = new QGridLayout;
    // Places a label and its edit as a pair, so logical column 1 takes grid columns 2 and 3. The
    // total further down is laid out by hand in the same columns because ShowModel has to reach it
    // again.
    const auto fact = [&](int row, int column, const char *label, const char *name, const QString &value) {
        member->addWidget(new QLabel(U(label), this), row, column * 2);
        QLineEdit *edit = ReadOnlyEdit(this, name);
        edit->setText(value);
        edit->setEnabled(false);
        member->addWidget(edit, row, column * 2 + 1);
        return edit;
    };
    fact(0, 0, "表面卡号：", "edtPrintNum", ui::Q(card.PrintedNum));
    fact(0, 1, "客户姓名：", "edtCustName", ui::Q(card.Member.Name));
    fact(1, 0, "证件类型：", "edtCustIdType", ui::Q(card.Member.CertificateType));
    fact(1, 1, "证件编号：", "edtCustIdCode", ui::Q(card.Member.CertificateId));
    fact(2, 0, "可用积分：", "edtPoint", ui::Q(core::FormatFloat("0", card.Member.Point)));
    member->addWidget(new QLabel(U("本次兑换积分："), this), 2, 2);
    m_total = ReadOnlyEdit(this, "edtTotalPoint");
    member->addWidget(m_total, 2, 3);

    auto *pages = new QHBoxLayout;
    const char *pageNames[] = {"pnlPre", "pnlAuditPre", "pnlPointBuy"};
    const char *pageCaptions[] = {"积分兑换物", "积分兑换券", "积分换购"};
    const char *pageKeys[] = {"\r\n(Ctrl+F1)", "\r\n(Ctrl+F2)", "\r\n(Ctrl+F3)"};
    // The loop index is cast to PointPage, and ShowModel casts the page back to a stack index. The
    // order of these buttons, the enum values and the order in which pages join the stack must
    // therefore agree.
    for (int i = 0; i < 3; ++i) {
        auto *button = new QPushButton(U(pageCaptions[i]) + (keys ? U(pageKeys[i]) : QString()), this);
        button->setObjectName(pageNames[i]);
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, i] { ShowPage(static_cast<PointPage>(i)); });
        pages->addWidget(button);
        m_pages[static_cast<std::size_t>(i)] = button;
    }

    m_stack = new QStackedWidget(this);
    // Captions for the keys that ScreenKey maps: F3 to F5 serve row 1, F6 to F8 row 2 and F9 to
    // F11 row 3. Change both places together.
    const char *pickKeys[] = {"F3", "F6", "F9"};
    const char *countKeys[] = {"F4", "F7", "F10"};
    const char *pointKeys[] = {"F5", "F8", "F11"};
    // Builds one page of three rows, for goods or for coupons, and stores the edits in the
    // matching member arrays. The handlers capture `r` and `goods` by value because these locals
    // are gone by the time a button is clicked.
    const auto rowsPage = [&](bool goods) {
        auto *page = new QWidget(m_stack);
        auto *grid = new QGridLayout(page);
        for (int r = 0; r < 3; ++r) {
            const std::size_t i = static_cast<std::size_t>(r);
            // The first goods row has no number in its object names: cbbGoods, cbbGoods2,
            // cbbGoods3. Most coupon widgets do number their first row, and some names are
            // irregular, so a lookup by name needs the exact spelling.
            const QString n = r == 0 ? QString() : QString::number(r + 1);
            grid->addWidget(new QLabel(QString::fromUtf8(goods ? "兑换物品%1：" : "消费券%1：").arg(r + 1), page), r, 0);
            QWidget *what = nullptr;
            if (goods) {
                auto *list = new QComboBox(page);
                list->setObjectName("cbbGoods" + n);
                for (const auto &[caption, index] : m_model.GoodsChoices())
                    list->addItem(ui::Q(caption));
                list->setCurrentIndex(-1);
                // `index` is a position in GoodsChoices, since the items were added in that order.
                // The m_filling test ignores signals raised while ShowModel is writing to the
                // widgets.
                connect(list, qOverload<int>(&QComboBox::activated), this, [this, r](int index) {
                    if (m_filling)
                        return;
                    m_model.ShowPage(PointPage::Goods);
                    m_model.ChooseGoods(r, index);
                    ShowModel();
                });
                m_goods[i] = list;
                what = list;
            } else {
                QLineEdit *edit = ReadOnlyEdit(page, ("edtTicket" + std::to_string(r + 1)).c_str());
                edit->setEnabled(false);
                m_coupon[i] = edit;
                what = edit;
            }
            grid->addWidget(what, r, 1);
            auto *pick = new QPushButton(keys ? U(pickKeys[r]) : QString("..."), page);
            pick->setObjectName(goods ? "btnSelect" + n : (r == 2 ? QString("btntTicket3") : "btnTicket" + QString::number(r + 1)));
            // The model's page is set first in this handler and in those below. SetCount,
            // SetPoints and ClearRow are given just a row number, so the model has to know
            // beforehand which page's row is meant.
            connect(pick, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                if (goods)
                    m_model.PickGoods(r);
                else
                    m_model.PickCoupon(r);
                ShowModel();
            });
            grid->addWidget(pick, r, 2);
            grid->addWidget(new QLabel(U("份数："), page), r, 3);
            // The temporary string behind c_str() lives until the end of this full expression,
            // which is long enough for ReadOnlyEdit to copy the name.
            QLineEdit *count = ReadOnlyEdit(page, goods ? ("edtNum" + n.toStdString()).c_str()
                                                        : ("edtAmount" + std::to_string(r + 1)).c_str());
            (goods ? m_goodsCount : m_couponCount)[i] = count;
            grid->addWidget(count, r, 4);
            auto *countPad = new QPushButton(keys ? U(countKeys[r]) : QString("..."), page);
            countPad->setObjectName(goods ? "btnNum" + n : "btn" + QString::number(r + 4));
            connect(countPad, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                const auto entered = Prompt().inputWholeNumber(
                    (goods ? m_model.GoodsRows() : m_model.CouponRows())[static_cast<std::size_t>(r)].Count, "");
                // A cancelled entry keeps the old count. The refresh still runs, because the
                // model's page may have been changed above.
                if (entered)
                    m_model.SetCount(r, static_cast<int>(*entered));
                ShowModel();
            });
            grid->addWidget(countPad, r, 5);
            grid->addWidget(new QLabel(U("积分："), page), r, 6);
            QLineEdit *points = ReadOnlyEdit(page, goods ? ("edtChangePoint" + n.toStdString()).c_str()
                                                         : ("edtPoint" + std::to_string(r + 1)).c_str());
            // Whether points can be edited is read once, while the page is built; ShowModel
            // doesn't look at it again.
            points->setEnabled(m_model.PointsEditable());
            (goods ? m_goodsPoints : m_couponPoints)[i] = points;
            grid->addWidget(points, r, 7);
            auto *pointPad = new QPushButton(keys ? U(pointKeys[r]) : QString("..."), page);
            pointPad->setObjectName(goods ? "btnPoint" + n : "btnP" + QString::number(r + 1));
            pointPad->setVisible(m_model.PointsEditable());
            m_pointPads.push_back(pointPad);
            connect(pointPad, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                const auto entered = Prompt().inputNumber(
                    (goods ? m_model.GoodsRows() : m_model.CouponRows())[static_cast<std::size_t>(r)].Points, "");
                if (entered)
                    m_model.SetPoints(r, *entered);
                ShowModel();
            });
            grid->addWidget(pointPad, r, 8);
            auto *clear = new QPushButton(U("取消"), page);
            clear->setObjectName(goods ? "btnClear" + n : "btnClearTicket" + n);
            connect(clear, &QPushButton::clicked, this, [this, r, goods] {
                m_model.ShowPage(goods ? PointPage::Goods : PointPage::Coupons);
                m_model.ClearRow(r);
                ShowModel();
            });
            grid->addWidget(clear, r, 9);
            for (QPushButton *b : {pick, countPad, pointPad, clear})
                b->setAutoDefault(false);
        }
        return page;
    };
    // The order of these additions gives the stack indexes: goods 0, coupons 1, purchase 2.
    m_stack->addWidget(rowsPage(true));
    m_stack->addWidget(rowsPage(false));
    auto *purchase = new QScrollArea(m_stack);
    purchase->setObjectName("tabPoint");
    purchase->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    const PointPurchasePage &buy = m_model.PurchasePage();
    auto *grid = new TPointTileGrid(PointPurchasePage::kColumns, PointPurchasePage::kCellWidth,
                                    PointPurchasePage::kCellHeight, 25, 15, purchase);
    std::vector<PointGridTile> tiles;
    // The purchase tiles are copied from the model at construction. This grid has no paging, so
    // its cell index goes to Purchase unchanged.
    for (const PointPurchaseTile &tile : buy.Tiles())
        tiles.push_back({tile.Lines, tile.FirstRed, tile.Bottom});
    grid->SetTiles(std::move(tiles), buy.Columns());
    grid->Activated = [this](int index) {
        if (m_model.Purchase(index))
            accept();
    };
    m_tiles = grid;
    // The scroll area takes ownership of the grid; m_tiles merely refers to it.
    purchase->setWidget(grid);
    m_stack->addWidget(purchase);

    m_exchange = new QPushButton(U("兑换(F2)"), this);
    m_exchange->setObjectName("btnExchange");
    auto *cancel = new QPushButton(U("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    auto *history = new QPushButton(U("历史兑换记录"), this);
    history->setObjectName("btnHistory");
    history->setVisible(m_model.HistoryVisible());
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(history);
    buttons->addStretch(1);
    for (QPushButton *b : {m_exchange, cancel, history}) {
        b->setAutoDefault(false);
        b->setMinimumSize(120, 44);
    }
    buttons->addWidget(m_exchange);
    buttons->addWidget(cancel);
    connect(m_exchange, &QPushButton::clicked, this, [this] { Exchange(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    connect(history, &QPushButton::clicked, this, [this] { m_model.History(); });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(member);
    layout->addLayout(pages);
    layout->addWidget(m_stack, 1);
    layout->addLayout(buttons);
    // Comes after the widgets are built, because it runs ShowModel, which uses the stack, the page
    // buttons, the rows, the exchange button and the total without null checks.
    ShowPage(PointPage::Goods);
    InstallKeyRouting();
}

core::IPrompt &TFrmTouchConsumePoint::Prompt() const
{
    return m_model.Prompt();
}

// The model records the page first, and ShowModel then reads it back to switch the stack, so the
// two can't drift apart.
void TFrmTouchConsumePoint::ShowPage(PointPage page)
{
    m_model.ShowPage(page);
    ShowModel();
}

// Copies the model's state into the widgets. It is called after each handler that may have changed
// a row or the page, and it can be repeated freely, as it doesn't alter the model's rows.
void TFrmTouchConsumePoint::ShowModel()
{
    // Marks the combo changes below as coming from the program and not the user, so the goods
    // handler doesn't send them back as choices.
    m_filling = true;
    const int page = static_cast<int>(m_model.Page());
    m_stack->setCurrentIndex(page);
    for (int i = 0; i < 3; ++i)
        m_pages[static_cast<std::size_t>(i)]->setStyleSheet(i == page ? "background-color: yellow;" : "");
    m_exchange->setVisible(m_model.Page() != PointPage::Purchase);
    for (std::size_t r = 0; r < 3; ++r) {
        const PointExchangeRow &g = m_model.GoodsRows()[r];
        // -1 leaves the combo blank, which is the result for an empty row or for goods that aren't
        // among the choices.
        int current = -1;
        if (g.Goods)
            for (std::size_t c = 0; c < m_model.GoodsChoices().size(); ++c) {
                // A choice holds its caption and an index into Goods(), so the entry is looked up
                // through `second`. The combo position can differ from that index, and `current`
                // has to be the combo position.
                const TSortPoitObject &entry =
                    m_model.Goods()[static_cast<std::size_t>(m_model.GoodsChoices()[c].second)];
                // The match needs both parts, since entries may share an Exchange and differ in
                // Detail. The loop runs on after a match, so the last of several equal entries
                // would be selected.
                if (entry.Exchange == g.Goods->Exchange && entry.Detail == g.Goods->Detail)
                    current = static_cast<int>(c);
            }
        m_goods[r]->setCurrentIndex(current);
        m_goods[r]->setEnabled(!g.Sent);
        m_goodsCount[r]->setText(QString::number(g.Count));
        m_goodsPoints[r]->setText(PointsText(g.Points));
        const PointExchangeRow &c = m_model.CouponRows()[r];
        m_coupon[r]->setText(c.Coupon ? ui::Q(c.Coupon->Name) : QString());
        m_couponCount[r]->setText(QString::number(c.Count));
        m_couponPoints[r]->setText(PointsText(c.Points));
    }
    m_total->setText(ui::Q(m_model.TotalText()));
    m_filling = false;
}

void TFrmTouchConsumePoint::Exchange()
{
    // Disabled during the call, so that clicking the button again while the model is at work
    // doesn't start a second exchange.
    m_exchange->setEnabled(false);
    const bool done = m_model.Exchange();
    m_exchange->setEnabled(true);
    // The refresh also follows a failed exchange, because the model may have changed some rows,
    // such as their Sent state, before it stopped.
    ShowModel();
    if (done)
        accept();
}

bool TFrmTouchConsumePoint::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F2) {
        Exchange();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

bool TFrmTouchConsumePoint::eventFilter(QObject *watched, QEvent *event)
{
    // The screen's own keys are tried first; what ScreenKey declines goes on to the base dialog.
    if (event->type() == QEvent::KeyPress && ScreenKey(static_cast<const QKeyEvent &>(*event)))
        return true;
    return TouchDialog::eventFilter(watched, event);
}

// Translates a key press into a model action and returns whether it was used. Plain F2 and F12
// yield no action here, so they remain available to OnDialogKey for exchanging and cancelling.
bool TFrmTouchConsumePoint::ScreenKey(const QKeyEvent &event)
{
    const bool ctrl = event.modifiers() & Qt::ControlModifier;
    std::optional<ConsumePointKey> action;
    switch (event.key()) {
    case Qt::Key_D: if (ctrl) action = ConsumePointKey::Design; break;
    case Qt::Key_F1: if (ctrl) action = ConsumePointKey::GoodsPage; break;
    case Qt::Key_F2: if (ctrl) action = ConsumePointKey::CouponPage; break;
    // F3 is the one key here with two actions: with Ctrl it opens the purchase page, without it
    // the first row's picker.
    case Qt::Key_F3: action = ctrl ? ConsumePointKey::PurchasePage : ConsumePointKey::Pick1; break;
    case Qt::Key_F4: action = ConsumePointKey::Count1; break;
    case Qt::Key_F5: action = ConsumePointKey::Points1; break;
    case Qt::Key_F6: action = ConsumePointKey::Pick2; break;
    case Qt::Key_F7: action = ConsumePointKey::Count2; break;
    case Qt::Key_F8: action = ConsumePointKey::Points2; break;
    case Qt::Key_F9: action = ConsumePointKey::Pick3; break;
    case Qt::Key_F10: action = ConsumePointKey::Count3; break;
    case Qt::Key_F11: action = ConsumePointKey::Points3; break;
    default: break;
    }
    if (!action)
        return false;
    m_model.Key(*action);
    // The action may have switched the page or altered a row, so the screen is redrawn whatever
    // the outcome.
    ShowModel();
    return true;
}

// True means that an exchange succeeded or a purchase went through, the two events that accept the
// screen; cancelling gives false.
bool RunConsumePointScreen(ConsumePointScreenModel &model, const ui::DialogContext &context)
{
    TFrmTouchConsumePoint screen(model, context);
    return screen.exec() == QDialog::Accepted;
}

// Sets up the purchase form. Points and money are display fields filled from the model; units,
// payment and memo are the inputs.
TFrmPointInOut::TFrmPointInOut(PointPurchaseModel &model, const ui::DialogContext &context, QWidget *parent)
    : TouchDialog(context, parent, false)
    , m_model(model)
{
    setObjectName("FrmPointInOut");
    setWindowTitle(U(kPointPurchaseKind));
    auto *form = new QGridLayout;
    const auto row = [&](int r, const char *label, QWidget *edit, QWidget *button = nullptr) {
        form->addWidget(new QLabel(U(label), this), r, 0);
        form->addWidget(edit, r, 1);
        if (button)
            form->addWidget(button, r, 2);
    };
    auto *name = ReadOnlyEdit(this, "edtItemName");
    name->setMaxLength(25);
    name->setText(ui::Q(m_model.ItemName()));
    name->setEnabled(false);
    m_units = ReadOnlyEdit(this, "edtAmount");
    auto *unitsPad = new QPushButton("...", this);
    unitsPad->setObjectName("btnNum");
    m_points = ReadOnlyEdit(this, "edtPoint");
    m_points->setEnabled(false);
    m_money = ReadOnlyEdit(this, "edtMoney");
    m_money->setEnabled(false);
    m_payments = new QComboBox(this);
    m_payments->setObjectName("cbbPaymentType");
    // Empty types are added too, so that a combo position equals the model's payment index.
    for (const std::string &type : m_model.PaymentTypes())
        m_payments->addItem(ui::Q(type));
    auto *pick = new QPushButton("...", this);
    pick->setObjectName("btn2");
    auto *memo = new QLineEdit(this);
    memo->setObjectName("edtMemo");
    memo->setMaxLength(100);
    row(0, "商品名称", name);
    row(1, "兑换数量", m_units, unitsPad);
    row(2, "兑换积分", m_points);
    row(3, "兑换金额", m_money);
    row(4, "支付方式", m_payments, pick);
    row(5, "备注", memo);
    m_ok = new QPushButton(U("确定(F2)"), this);
    m_ok->setObjectName("btnOk");
    auto *cancel = new QPushButton(U("取消(F12)"), this);
    cancel->setObjectName("btnCancel");
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // The four buttons lose the auto-default, but just OK and cancel join the bottom row; the
    // other two are already placed in the form next to their fields.
    for (QPushButton *b : {m_ok, cancel, unitsPad, pick}) {
        b->setAutoDefault(false);
        if (b == m_ok || b == cancel) {
            b->setMinimumSize(120, 44);
            buttons->addWidget(b);
        }
    }
    connect(unitsPad, &QPushButton::clicked, this, [this] {
        // A cancelled entry keeps the old units. ShowModel then reads points and money again, as
        // they may depend on the units.
        if (const auto units = m_model.Prompt().inputWholeNumber(m_model.Units(), ""))
            m_model.SetUnits(static_cast<int>(*units));
        ShowModel();
    });
    // `activated` is raised by the user's choice and not by setCurrentIndex, so the refresh
    // doesn't call this handler again.
    connect(m_payments, qOverload<int>(&QComboBox::activated), this, [this](int index) {
        m_model.SelectPayment(index);
        ShowModel();
    });
    connect(pick, &QPushButton::clicked, this, [this] {
        // The prompt offers just the non-empty types, so its list can be shorter than the model's
        // and positions in it don't carry over.
        std::vector<std::string> items;
        for (const std::string &type : m_model.PaymentTypes())
            if (!type.empty())
                items.push_back(type);
        // The chosen text is matched against the full list to recover the index: with types "",
        // "A" and "B", choosing "B" selects 2. Cancelling changes nothing.
        if (const auto chosen = m_model.Prompt().chooseText(items))
            for (std::size_t i = 0; i < m_model.PaymentTypes().size(); ++i)
                if (m_model.PaymentTypes()[i] == *chosen)
                    m_model.SelectPayment(static_cast<int>(i));
        ShowModel();
    });
    // The memo goes one way, from edit to model, at each change of text. ShowModel doesn't write
    // it back, so a refresh leaves the text and its cursor alone.
    connect(memo, &QLineEdit::textChanged, this, [this](const QString &text) { m_model.SetMemo(ui::S(text)); });
    // This handler moves the focus to the OK button without confirming the purchase.
    connect(memo, &QLineEdit::returnPressed, this, [this] { m_ok->setFocus(); });
    connect(m_ok, &QPushButton::clicked, this, [this] { Ok(); });
    connect(cancel, &QPushButton::clicked, this, [this] { reject(); });
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    InstallKeyRouting();
    // Fills the fields for the first time, so it has to follow the creation of the edits and the
    // payment combo.
    ShowModel();
    m_units->setFocus();
}

// Points are shown whole and money with two decimals. While the model is Pending the payment combo
// is locked, so the type can't be changed there.
void TFrmPointInOut::ShowModel()
{
    m_units->setText(QString::number(m_model.Units()));
    m_points->setText(ui::Q(core::FormatFloat("0", m_model.Points())));
    m_money->setText(ui::Q(core::FormatFloat("0.00", m_model.Money())));
    m_payments->setCurrentIndex(m_model.Payment());
    m_payments->setEnabled(!m_model.Pending());
}

// Runs the purchase and closes the dialog according to the outcome. Anything other than Ok or
// Cancel leaves it open with refreshed fields, so the user can go on from there.
void TFrmPointInOut::Ok()
{
    m_ok->setEnabled(false);
    const PointPurchaseModel::Outcome outcome = m_model.Ok();
    m_ok->setEnabled(true);
    ShowModel();
    if (outcome == PointPurchaseModel::Outcome::Ok)
        accept();
    else if (outcome == PointPurchaseModel::Outcome::Cancel)
        reject();
}

bool TFrmPointInOut::OnDialogKey(core::PromptKey key, const QKeyEvent &)
{
    if (key == core::PromptKey::F2) {
        Ok();
        return true;
    }
    if (key == core::PromptKey::F12 || key == core::PromptKey::Escape) {
        reject();
        return true;
    }
    return false;
}

bool RunPointPurchaseDialog(PointPurchaseModel &model, const ui::DialogContext &context)
{
    TFrmPointInOut dialog(model, context);
    const bool made = dialog.exec() == QDialog::Accepted;
    // The model is closed after both an accepted and a cancelled dialog. It follows exec(), since
    // the handlers use the model while the dialog runs.
    model.Close();
    return made;
}

// `prompt` may be null; the picker then hides its keyword button and is filtered by typing alone.
// The result tells whether a pick was made, while the choice itself stays with the model.
bool RunPointGoodsPicker(PointGoodsPickerModel &model, const ui::DialogContext &context, core::IPrompt *prompt)
{
    TFrmSelectPointExchange picker(model, context, prompt);
    return picker.exec() == QDialog::Accepted;
}

bool RunPointCouponPicker(PointCouponTypePickerModel &model, const ui::DialogContext &context, core::IPrompt *prompt)
{
    TFrmSelectTicketParam picker(model, context, prompt);
    return picker.exec() == QDialog::Accepted;
}

} // namespace cards
