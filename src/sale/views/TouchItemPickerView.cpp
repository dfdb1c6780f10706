/*
 * Shows a touch dialog for picking sale items: category tiles above item tiles, a search box with
 * on-screen keyboards, and buttons that depend on the caller's mode. The item model holds the
 * filters, selection and current category. Taps, typing and check boxes call the model, after
 * which Refresh copies its tiles into two table models that a delegate paints. The Pick and Select
 * functions set the mode, run the dialog modally and hand back a result only when it is accepted.
 * List modes work on a clone of the caller's list, and the clone is assigned back on acceptance.
 */
#include "sale/views/TouchItemPickerView.h"

#include "core/Logging.h"
#include "model/runtime/CloneOf.h"
#include "ui/DialogContext.h"
#include "ui/LayoutHelpers.h"
#include "ui/QtScheduler.h"
#include "ui/TouchKeyboard.h"
#include "ui/ime/ImeChooser.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace sale {

namespace {

// Placed ten keys to a row after two function keys, so the first row ends at I, the second runs
// from O to K and the third starts at L. Each entry must be one capital from A to Z, because the
// key code is computed from its first character.
const char *const kLetters[] = {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "A", "S", "D",
                                "F", "G", "H", "J", "K", "L", "Z", "X", "C", "V", "B", "N", "M"};

// The object name matters beyond styling: Button finds widgets by it, so renaming one here without
// changing the lookup gives null there.
QPushButton *PickerButton(QWidget *parent, const char *name, const char *caption)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

// A QTableView takes ownership of neither its model nor its delegate. The delegate is therefore
// parented to the grid, while the tile model must be kept alive by the caller, here through the
// dialog as its parent. Selection is off because the highlight comes from the tile's own Selected
// flag.
QTableView *PickerGrid(QWidget *parent, const char *name, TPickerGridModel *tiles, int rowHeight)
{
    auto *grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(tiles);
    grid->setItemDelegate(new TPickerTileDelegate(grid));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setSelectionMode(QAbstractItemView::NoSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    return grid;
}

// With a width of 400 and tiles of 120 this is 396 / 120 = 3 columns. The inner max prevents a
// division by zero, and the outer one keeps a column when the grid is narrower than a tile.
int ColumnsThatFit(const QTableView *grid, int tileWidth)
{
    return std::max(1, (grid->width() - 4) / std::max(1, tileWidth));
}

// Direction is -1 for back and 1 for forward. With a 300 pixel viewport, 75 pixel rows and row 2
// on top, forward goes to row 2 + 4 = 6, held within the first and last row.
void PageGrid(QTableView *grid, int direction)
{
    // One page is as many whole rows as the grid shows.
    const int rowHeight = std::max(1, grid->verticalHeader()->defaultSectionSize());
    const int rows = std::max(1, grid->viewport()->height() / rowHeight);
    // rowAt gives -1 when no row lies at the top edge, which is treated as being on the first row.
    const int top = grid->rowAt(0) < 0 ? 0 : grid->rowAt(0);
    const int target = std::clamp(top + direction * rows, 0, std::max(0, grid->model()->rowCount() - 1));
    grid->scrollTo(grid->model()->index(target, 0), QAbstractItemView::PositionAtTop);
}

} // namespace

// Replaces the whole content inside a model reset, so the view drops its old indexes and asks for
// the new counts. Fewer tiles than fit shrink the table: 3 tiles where 5 fit give 3 columns. No
// tiles still give one column, which keeps the divisor in rowCount above zero.
void TPickerGridModel::SetTiles(std::vector<TPickerTileText> tiles, int columnsThatFit)
{
    beginResetModel();
    m_tiles = std::move(tiles);
    const int count = static_cast<int>(m_tiles.size());
    m_columns = std::max(1, columnsThatFit);
    if (count <= m_columns)
        m_columns = std::max(1, count);
    endResetModel();
}

// Turns a cell into a position in the tile list, row by row. With 7 tiles in 3 columns, row 2
// column 0 is tile 6, while row 2 column 1 would be 7 and gives -1. Callers must expect -1 for the
// blank cells that fill up the last row.
int TPickerGridModel::TileAt(const QModelIndex &index) const
{
    if (!index.isValid())
        return -1;
    const int at = index.row() * m_columns + index.column();
    return at < static_cast<int>(m_tiles.size()) ? at : -1;
}

// The pointer refers into m_tiles and is good only until the next SetTiles.
const TPickerTileText *TPickerGridModel::Tile(const QModelIndex &index) const
{
    const int at = TileAt(index);
    return at < 0 ? nullptr : &m_tiles[static_cast<std::size_t>(at)];
}

int TPickerGridModel::rowCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    const int count = static_cast<int>(m_tiles.size());
    // Rounds up, so 7 tiles in 3 columns give (7 + 2) / 3 = 3 rows. An empty list still reports
    // one row, a blank cell for which TileAt returns -1.
    return std::max(1, (count + m_columns - 1) / m_columns);
}

int TPickerGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_columns;
}

// Gives the name lines joined without a separator. The painting does not use this text: the
// delegate reads the tile itself to get the price, mark and colours.
QVariant TPickerGridModel::data(const QModelIndex &index, int role) const
{
    const TPickerTileText *tile = Tile(index);
    if (!tile || role != Qt::DisplayRole)
        return {};
    QStringList lines;
    for (const std::string &line : tile->NameLines)
        lines << QString::fromStdString(line);
    return lines.join(QString());
}

void TPickerTileDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // The cast is unchecked, so the delegate may only serve a view whose model is a
    // TPickerGridModel directly; a proxy model in between would break it.
    const auto *tiles = static_cast<const TPickerGridModel *>(index.model());
    const TPickerTileText *tile = tiles->Tile(index);
    if (!tile)
        return;
    // The view uses the same painter for its other cells, so the font and pen set below have to be
    // undone by the restore at the end. The early return above comes before the save and leaves
    // the pair balanced.
    painter->save();
    const QRect cell = option.rect;
    // The fill stops one pixel short on each side, which leaves a visible gap between neighbouring
    // tiles.
    painter->fillRect(cell.adjusted(1, 1, -1, -1), tile->Selected ? QColor(0xFF, 0xD7, 0x00) : QColor(Qt::white));
    QFont font = option.font;
    font.setBold(true);
    painter->setFont(font);
    const QColor colour = tile->Colour == TPickerTileText::TColour::Red    ? QColor(Qt::red)
                          : tile->Colour == TPickerTileText::TColour::Blue ? QColor(Qt::blue)
                                                                           : QColor(Qt::black);
    painter->setPen(colour);
    // drawText takes the baseline as its y, so adding the ascent makes the offsets below count to
    // the top of the text.
    const int ascent = painter->fontMetrics().ascent();
    if (!tile->Price.empty())
        painter->drawText(cell.left() + 6, cell.top() + 6 + ascent, QString::fromStdString(tile->Price));
    const int height = cell.height();
    // A single name line sits near the middle: in a 75 pixel cell its top is 37 - 5 = 32 pixels
    // down.
    if (tile->NameLines.size() == 1) {
        painter->drawText(cell.left() + 9, cell.top() + height / 2 - 5 + ascent,
                          QString::fromStdString(tile->NameLines.front()));
    } else {
        // Several lines start a third of the way down, 25 pixels in a 75 pixel cell and 30 in a 90
        // pixel one, then follow 15 pixels apart whatever the font. The multiplication has to come
        // first, since 25 / 75 alone is 0 in integers.
        int top = cell.top() + height * 25 / 75;
        for (const std::string &line : tile->NameLines) {
            painter->drawText(cell.left() + 9, top + ascent, QString::fromStdString(line));
            top += 15;
        }
    }
    // The mark is red whatever the tile's colour, and is measured first so that it ends 2 pixels
    // from the right edge.
    if (!tile->Mark.empty()) {
        painter->setPen(Qt::red);
        const QString mark = QString::fromStdString(tile->Mark);
        const int width = painter->fontMetrics().horizontalAdvance(mark);
        painter->drawText(cell.right() - width - 2, cell.bottom() - 2, mark);
    }
    painter->restore();
}

// Builds the widgets, connects them, loads the model, fills the grids and starts the focus keeper,
// in that order, since each step uses what the earlier ones made. The model is used by reference
// and must outlive the dialog. The input mode is read from m_env because env has already been
// moved from.
TFrmZorirUvaItem::TFrmZorirUvaItem(TItemPickerModel &model, TItemPickerEnv env, TItemPickerLook look, QWidget *parent)
    : QDialog(parent)
    , m_model(model)
    , m_env(std::move(env))
    , m_look(std::move(look))
    , m_inputMode(m_env.InputMode)
{
    setObjectName(QStringLiteral("TFrmZorirUvaItem"));
    setWindowTitle(QString::fromUtf8(TItemPickerModel::kCaption));
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    auto *layout = new QVBoxLayout(this);

    m_categoryTiles = new TPickerGridModel(this);
    m_itemTiles = new TPickerGridModel(this);
    auto *categoryRow = new QHBoxLayout;
    m_categories = PickerGrid(this, "asgCategory", m_categoryTiles, m_look.CategoryHeight);
    // Room for two rows of categories plus 8 pixels, so a row height of 60 gives 128; further rows
    // are reached with the page buttons.
    m_categories->setFixedHeight(m_look.CategoryHeight * 2 + 8);
    categoryRow->addWidget(m_categories, 1);
    auto *categoryButtons = new QVBoxLayout;
    auto *categoryPrevious = PickerButton(this, "btnCategoryPrevious", "上翻");
    auto *categoryNext = PickerButton(this, "btnCategoryNext", "下翻");
    auto *categoryBack = PickerButton(this, "btnCategoryBack", "向上");
    // Shares its place with the two page buttons: Refresh shows either this one or those two,
    // depending on the model's UpShown.
    categoryBack->hide();
    for (QPushButton *b : {categoryPrevious, categoryBack, categoryNext})
        categoryButtons->addWidget(b);
    categoryRow->addLayout(categoryButtons);
    layout->addLayout(categoryRow);

    auto *itemRow = new QHBoxLayout;
    m_items = PickerGrid(this, "asgPosItem", m_itemTiles, m_look.ItemHeight);
    itemRow->addWidget(m_items, 1);
    auto *itemButtons = new QVBoxLayout;
    auto *itemPrevious = PickerButton(this, "btnItemPrevious", "上翻");
    auto *itemNext = PickerButton(this, "btnItemNext", "下翻");
    itemButtons->addWidget(itemPrevious);
    itemButtons->addWidget(itemNext);
    itemRow->addLayout(itemButtons);
    layout->addLayout(itemRow);

    // The index is the input mode: 0 and 1 are letter keyboards, 1 being the Chinese one, and 2 is
    // the number pad. Keyboard() relies on this order.
    for (int mode = 0; mode < 3; ++mode) {
        m_keyboards[mode] = mode == 2 ? BuildNumberPad() : BuildLetterKeyboard(mode == 1);
        m_keyboards[mode]->hide();
        layout->addWidget(m_keyboards[mode]);
    }
    // The last two arguments repeat the height and width the builders give their panels, 152 and
    // 502 for letters, 282 and 281 for the pad. A change of those sizes has to be made in both
    // places.
    if (PickerKeyboardsGrow(m_look.ScaleSystemType, m_look.ScreenWidth, m_look.ScreenHeight)) {
        ui::ScaleTouchKeyboard(m_keyboards[2], 281 + 82, 282 + 80, 282, 281);
        ui::ScaleTouchKeyboard(m_keyboards[0], 502 + 400, 152 + 90, 152, 502);
        ui::ScaleTouchKeyboard(m_keyboards[1], 502 + 400, 152 + 90, 152, 502);
    }

    auto *bottom = new QGridLayout;
    auto *hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("lblReason"));
    if (m_look.SystemType == "零食")
        hint->setText(QStringLiteral("零食版本：收银页面会过滤勾选商品。"));
    bottom->addWidget(hint, 0, 0, 1, 4);
    auto *find = PickerButton(this, "btnSelectPosItem", "商品查询");
    m_input = new QLineEdit(this);
    m_input->setObjectName(QStringLiteral("edtInput"));
    auto *query = PickerButton(this, "btnQuery", "查询");
    m_exact = new QCheckBox(QStringLiteral("精确查询"), this);
    m_exact->setObjectName(QStringLiteral("chkStorePin"));
    query->setVisible(m_env.QueryButton);
    m_exact->setVisible(m_env.QueryButton && m_inputMode == 0);
    bottom->addWidget(find, 1, 0);
    bottom->addWidget(m_input, 1, 1);
    bottom->addWidget(query, 1, 2);
    bottom->addWidget(m_exact, 1, 3);
    auto *unshowStopped = new QCheckBox(QStringLiteral("不显示停售商品"), this);
    unshowStopped->setObjectName(QStringLiteral("chkUnShowSaleCase"));
    auto *inventory = new QCheckBox(QStringLiteral("仅显示有库存商品"), this);
    inventory->setObjectName(QStringLiteral("chkInventory"));
    auto *discount = new QCheckBox(QStringLiteral("仅显示不打折商品"), this);
    discount->setObjectName(QStringLiteral("chkItemDiscount"));
    auto *selectCategory = PickerButton(this, "btnSelectAll", "类别商品全选");
    auto *allItems = PickerButton(this, "btnAllItem", "商品全选");
    auto *clear = PickerButton(this, "btnClear", "清除所选");
    auto *save = PickerButton(this, "btnOk", "保存");
    auto *close = PickerButton(this, "btnCancel", "关闭");
    int column = 0;
    for (QWidget *w : std::initializer_list<QWidget *>{unshowStopped, selectCategory, inventory, discount, allItems,
                                                       clear, save, close})
        bottom->addWidget(w, 2, column++);
    layout->addLayout(bottom);

    // The buttons of the caller's mode.
    const bool priceTags = m_env.Mode == TPickerMode::PriceTags;
    // Checking an order has no list to save, so clear and save are hidden there and the dialog is
    // accepted from ClickItem, when the model's Click returns true.
    const bool listMode = m_env.Mode != TPickerMode::CheckOrder;
    clear->setVisible(listMode);
    save->setVisible(listMode);
    selectCategory->setVisible(priceTags);
    inventory->setVisible(priceTags);
    discount->setVisible(priceTags);
    unshowStopped->setVisible(!priceTags);

    connect(m_categories, &QTableView::clicked, this,
            [this](const QModelIndex &index) { ClickCategory(index.row(), index.column()); });
    connect(m_items, &QTableView::clicked, this,
            [this](const QModelIndex &index) { ClickItem(index.row(), index.column()); });
    connect(categoryPrevious, &QPushButton::clicked, this, [this] { PageGrid(m_categories, -1); });
    connect(categoryNext, &QPushButton::clicked, this, [this] { PageGrid(m_categories, 1); });
    connect(itemPrevious, &QPushButton::clicked, this, [this] { PageGrid(m_items, -1); });
    connect(itemNext, &QPushButton::clicked, this, [this] { PageGrid(m_items, 1); });
    connect(categoryBack, &QPushButton::clicked, this, [this] {
        m_model.Up();
        Refresh();
    });
    connect(find, &QPushButton::clicked, this, [this] { ToggleKeyboard(); });
    // textChanged also fires for changes made by code, so the number pad's setText and the clear
    // keys start a search just as typing does.
    connect(m_input, &QLineEdit::textChanged, this, [this](const QString &text) {
        m_model.TypeSearch(text.toStdString());
        Refresh();
    });
    // After an accepted code the box is emptied with its signals blocked, since textChanged would
    // otherwise run TypeSearch with an empty text. After a refused one the text stays but is
    // selected, so the next input replaces it.
    connect(m_input, &QLineEdit::returnPressed, this, [this] {
        if (m_model.EnterBarcode(m_input->text().toStdString())) {
            const QSignalBlocker quiet(m_input);
            m_input->clear();
        } else {
            m_input->selectAll();
        }
        Refresh();
    });
    connect(query, &QPushButton::clicked, this, [this, query] {
        // Disabled for as long as Query runs, so a click handled during the call cannot start a
        // second query inside the first.
        query->setEnabled(false);
        m_model.Query(m_input->text().toStdString(), m_exact->isChecked());
        query->setEnabled(true);
        Refresh();
    });
    connect(unshowStopped, &QCheckBox::toggled, this, [this](bool on) {
        // The box says "do not show" while the model's setting says "show", hence the negation.
        m_model.SetShowStopped(!on);
        Refresh();
    });
    connect(inventory, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetStockOnly(on);
        Refresh();
    });
    connect(discount, &QCheckBox::toggled, this, [this](bool on) {
        m_model.SetNonDiscountOnly(on);
        Refresh();
    });
    connect(selectCategory, &QPushButton::clicked, this, [this] {
        m_model.SelectCategoryItems();
        Refresh();
    });
    connect(allItems, &QPushButton::clicked, this, [this] {
        m_model.SelectAllItems();
        Refresh();
    });
    connect(clear, &QPushButton::clicked, this, [this] {
        m_model.ClearSelection();
        Refresh();
    });
    connect(save, &QPushButton::clicked, this, &QDialog::accept);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    const TPickerSize size =
        PickerFormSize(m_look.ScreenWidth, m_look.ScreenHeight, 100, m_look.OrderDetailWidth, 120);
    resize(size.Width, size.Height);
    core::LogInfo("开始显示选择商品页面");
    // This first Refresh works with the widths the grids have before the dialog is laid out;
    // resizeEvent computes the columns again from the real ones.
    m_model.Load();
    Refresh();
    // The caller's scheduler is used when there is one; otherwise the dialog makes its own and
    // keeps it in a member. Either way the pointer is non-null when it is dereferenced below.
    core::IScheduler *scheduler = m_look.Scheduler;
    if (!scheduler) {
        m_ownScheduler = std::make_unique<ui::QtScheduler>(this);
        scheduler = m_ownScheduler.get();
    }
    // The keeper gets one function that tests whether the input box has the focus and one that
    // gives it back. end(false) puts the cursor after the text without selecting, so input that
    // follows is appended and does not overwrite.
    m_focusKeeper = std::make_unique<TPickerFocusKeeper>(
        *scheduler, [this] { return m_input->hasFocus(); },
        [this] {
            m_input->setFocus();
            m_input->end(false);
        });
    m_focusKeeper->Start();
    core::LogInfo("完成显示选择商品页面");
}

// The number of columns depends on the grid width, so a resize has to deal the tiles out again. By
// the time this runs the layout has already given the grids their new widths.
void TFrmZorirUvaItem::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    Refresh();
}

// Searches the dialog's children by object name and gives null when there is none. Both letter
// keyboards have a key0 and a key1, so those names do not identify one button.
QPushButton *TFrmZorirUvaItem::Button(const char *name) const
{
    return findChild<QPushButton *>(QString::fromLatin1(name));
}

QWidget *TFrmZorirUvaItem::Keyboard() const
{
    // The clamp keeps a mode outside 0 to 2, which the caller's environment could supply, from
    // reading past the array: 5 gives the number pad.
    return m_keyboards[std::clamp(m_inputMode, 0, 2)];
}

// Rebuilds both grids from the model. Tiles go in with the model's order and none left out,
// because a click passes the tile's position back to the model as its index. Any new handler that
// changes the model has to call this for the change to be seen.
void TFrmZorirUvaItem::Refresh()
{
    std::vector<TPickerTileText> categories;
    for (const model::TPosItemCategory *category : m_model.CategoryTiles()) {
        TPickerTile tile;
        tile.Kind = TPickerTile::TKind::Category;
        tile.Category = category;
        TPickerTileText text = m_model.TileText(tile);
        // Replaces whatever colour TileText chose, so category captions are black.
        text.Colour = TPickerTileText::TColour::Black;
        categories.push_back(std::move(text));
    }
    m_categoryTiles->SetTiles(std::move(categories), ColumnsThatFit(m_categories, m_look.CategoryWidth));
    std::vector<TPickerTileText> items;
    for (const TPickerTile &tile : m_model.Tiles())
        items.push_back(m_model.TileText(tile));
    m_itemTiles->SetTiles(std::move(items), ColumnsThatFit(m_items, m_env.TileWidth));
    // Must follow SetTiles, which decides how many columns there are to size.
    for (int c = 0; c < m_categoryTiles->columnCount(); ++c)
        m_categories->setColumnWidth(c, m_look.CategoryWidth);
    for (int c = 0; c < m_itemTiles->columnCount(); ++c)
        m_items->setColumnWidth(c, m_env.TileWidth);
    // The item grid returns to its first row on each refresh, including one caused by a tap.
    m_items->scrollToTop();
    if (auto *back = Button("btnCategoryBack")) {
        back->setVisible(m_model.UpShown());
        Button("btnCategoryPrevious")->setVisible(!m_model.UpShown());
        Button("btnCategoryNext")->setVisible(!m_model.UpShown());
    }
}

// Taps on a blank cell are dropped here; otherwise the position goes to the model, whose category
// and item tiles are then shown anew.
void TFrmZorirUvaItem::ClickCategory(int row, int column)
{
    const int at = m_categoryTiles->TileAt(m_categoryTiles->index(row, column));
    if (at < 0)
        return;
    m_model.ChooseCategory(at);
    Refresh();
}

void TFrmZorirUvaItem::ClickItem(int row, int column)
{
    const int at = m_itemTiles->TileAt(m_itemTiles->index(row, column));
    if (at < 0)
        return;
    // True from Click means the choice is complete and closes the dialog as accepted. False means
    // the dialog stays open, so the grids are redrawn to show what the tap changed.
    if (m_model.Click(at)) {
        accept();
        return;
    }
    Refresh();
}

void TFrmZorirUvaItem::ToggleKeyboard()
{
    QWidget *keyboard = Keyboard();
    // Has to be read before the loop hides the keyboards, or the button could only ever open one
    // and not close it.
    const bool show = keyboard->isHidden();
    for (QWidget *k : m_keyboards)
        k->hide();
    keyboard->setVisible(show);
    // The tap on the button may have taken the focus from the box. Selecting the text lets the
    // next key replace the old search.
    m_input->setFocus();
    m_input->selectAll();
}

// Keeps the mode in step in the dialog, its environment and the model. The keyboards are hidden
// before the new one is shown, so two are not open together.
void TFrmZorirUvaItem::SwitchInputMode()
{
    m_inputMode = NextPickerInputMode(m_inputMode);
    m_env.InputMode = m_inputMode;
    m_model.SetInputMode(m_inputMode);
    for (QWidget *k : m_keyboards)
        k->hide();
    Keyboard()->show();
}

// Lays out 30 keys in three rows of ten: two function keys, the 26 letters, backspace and clear.
// Names such as key28 follow the position, so inserting a key would shift them. The letter keys
// carry no name.
QWidget *TFrmZorirUvaItem::BuildLetterKeyboard(bool chinese)
{
    auto *panel = new QWidget(this);
    panel->setObjectName(chinese ? QStringLiteral("tchKeyCN") : QStringLiteral("tchKeyKeyboard"));
    panel->resize(502, 152);
    auto *grid = new QGridLayout(panel);
    int at = 0;
    // Counts through the captured at, so the order of the calls is the order on screen: key 27,
    // the letter M, lands in row 2, column 7.
    auto place = [grid, &at](QPushButton *key) {
        grid->addWidget(key, at / 10, at % 10);
        ++at;
    };
    auto *switchKey = PickerButton(panel, "key0", "切换");
    connect(switchKey, &QPushButton::clicked, this, [this] { SwitchInputMode(); });
    place(switchKey);
    auto *second = PickerButton(panel, "key1", chinese ? "输入法" : "英文");
    connect(second, &QPushButton::clicked, this, [this, chinese] {
        if (chinese) {
            // The box's own setting is released; the chooser decides what it gets.
            m_input->setAttribute(Qt::WA_InputMethodEnabled, true);
            ui::DialogContext context;
            context.inputMethods = m_look.InputMethods;
            ui::ChooseInputMethod(context, m_input, this);
        } else {
            ui::ApplyInputMethodChoice(*m_input, true);
        }
    });
    place(second);
    for (const char *letter : kLetters) {
        auto *key = new QPushButton(QString::fromLatin1(letter), panel);
        const QString text = QString::fromLatin1(letter);
        connect(key, &QPushButton::clicked, this, [this, text] {
            // Posted as key presses, so an active input method composes them.
            ui::PostKeyTo(m_input, Qt::Key_A + (text.at(0).unicode() - 'A'), text.toLower());
        });
        place(key);
    }
    auto *back = PickerButton(panel, "key28", "退格");
    connect(back, &QPushButton::clicked, this, [this] { ui::PostKeyTo(m_input, Qt::Key_Backspace, QString()); });
    place(back);
    auto *clear = PickerButton(panel, "key29", "清除");
    // Clearing a filled box emits textChanged, so the search is reset as well, unlike the quiet
    // clearing after an accepted barcode.
    connect(clear, &QPushButton::clicked, this, [this] { m_input->clear(); });
    place(clear);
    return panel;
}

// Digits fill three columns, so the tenth, 0, falls in row 3, column 0. Backspace and clear are
// placed by hand in the two cells beside it; another digit in the list would collide with them.
QWidget *TFrmZorirUvaItem::BuildNumberPad()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("tchKeyNum"));
    panel->resize(281, 282);
    auto *grid = new QGridLayout(panel);
    const char *const digits[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0"};
    int at = 0;
    for (const char *digit : digits) {
        auto *key = new QPushButton(QString::fromLatin1(digit), panel);
        const QString text = QString::fromLatin1(digit);
        connect(key, &QPushButton::clicked, this, [this, text] { TypeOnNumberPad(text); });
        grid->addWidget(key, at / 3, at % 3);
        ++at;
    }
    auto *back = PickerButton(panel, "key10", "退格");
    // An empty string is the signal for backspace in TypeOnNumberPad.
    connect(back, &QPushButton::clicked, this, [this] { TypeOnNumberPad(QString()); });
    grid->addWidget(back, 3, 1);
    auto *clear = PickerButton(panel, "key11", "清除");
    connect(clear, &QPushButton::clicked, this, [this] { m_input->clear(); });
    grid->addWidget(clear, 3, 2);
    auto *switchKey = PickerButton(panel, "key12", "切换");
    connect(switchKey, &QPushButton::clicked, this, [this] { SwitchInputMode(); });
    grid->addWidget(switchKey, 4, 0, 1, 3);
    return panel;
}

// Works on the end of the text wherever the cursor stands: 3 after "12" makes "123", and backspace
// on an empty box does nothing. NumberPadText has the last word on the result, and setText then
// triggers the search if the text differs.
void TFrmZorirUvaItem::TypeOnNumberPad(const QString &digit)
{
    std::string text = m_input->text().toStdString();
    if (digit.isEmpty()) {
        if (!text.empty())
            text.pop_back();
    } else {
        text += digit.toStdString();
    }
    m_input->setText(QString::fromStdString(NumberPadText(text)));
}

namespace {

// The mode must already be set in env. Returns true only when the dialog was accepted, and only
// then is the caller's list touched.
bool RunListPicker(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list, QWidget *parent)
{
    TItemPickerOpenGuard open(env.OpenFlag);
    // The picker edits a copy: "关闭" leaves the caller's list as it was.
    auto working = model::CloneOf(list);
    // The model gets env before it is moved into the form; the other way round it would be given
    // an emptied one. Declaring the model first also means the form, which refers to it, is
    // destroyed before it.
    TItemPickerModel model(env, working.get(), nullptr);
    TFrmZorirUvaItem form(model, std::move(env), std::move(look), parent);
    if (form.exec() != QDialog::Accepted)
        return false;
    list.Assign(working.get());
    return true;
}

} // namespace

// Returns null when the dialog was closed or nothing was picked. The result is a clone owned by
// the caller, so it does not depend on the model, which ends with this function. The mode is set
// before the model is built so that model and form see the same one.
std::unique_ptr<model::TPosItem> PickCheckOrderItem(TItemPickerEnv env, TItemPickerLook look,
                                                    const model::TCheckOrder &order, QWidget *parent)
{
    TItemPickerOpenGuard open(env.OpenFlag);
    env.Mode = TPickerMode::CheckOrder;
    TItemPickerModel model(env, nullptr, &order);
    TFrmZorirUvaItem form(model, std::move(env), std::move(look), parent);
    if (form.exec() != QDialog::Accepted || !model.Picked())
        return nullptr;
    return model::CloneOf(*model.Picked());
}

// Like the two functions below, it differs only in the mode, which has to be set before env is
// moved on.
bool SelectTerminalItems(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list, QWidget *parent)
{
    env.Mode = TPickerMode::TerminalItems;
    return RunListPicker(std::move(env), std::move(look), list, parent);
}

// This mode brings the select-category button and the stock and discount filters, and hides the
// stopped-items box.
bool SelectPriceTagItems(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list, QWidget *parent)
{
    env.Mode = TPickerMode::PriceTags;
    return RunListPicker(std::move(env), std::move(look), list, parent);
}

// Shows the same buttons as the terminal items mode; any difference in the tiles comes from the
// model, which receives the mode through env.
bool SelectAdjustmentItems(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list, QWidget *parent)
{
    env.Mode = TPickerMode::AdjustmentItems;
    return RunListPicker(std::move(env), std::move(look), list, parent);
}

} // namespace sale
