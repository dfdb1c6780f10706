/*
 * Shows the tile pickers and the group-filling dialog as windows that keep no choice of their own.
 * A tap, a typed filter or a handled key goes to the model, and the grids are then redrawn from
 * what the model holds. Keys reach a dialog either directly or through the event filter on its
 * watched controls, and both ways end in DialogKey. A dialog closes as accepted only when its
 * model agrees. The sale's entry points at the end build a model, run the dialog over it and take
 * the result out of the model after an accepted close; a null result means that nothing was
 * chosen.
 */
#include "sale/views/PackageChoiceViews.h"

#include "calc/TenantSwitch.h"
#include "core/prompt/TPageTurner.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "params/items/ItemCache.h"
#include "params/items/TillItems.h"
#include "params/layout/TouchLayout.h"
#include "params/session/SessionState.h"
#include "sale/views/ItemPickerViews.h"
#include "services/context/HostContext.h"
#include "ui/ItemPictures.h"
#include "ui/TableWidgetPages.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace sale {

namespace {

QString PackageText(const std::string &text)
{
    return QString::fromStdString(text);
}

//! The touch layout's item picture stretched to a tile; an empty picture when the layout has
//! none or cannot be read.
QPixmap PackageTilePicture()
{
    try {
        // The layout is asked for only with a session open; without one the style is null and the
        // tiles stay plain.
        const auto style = params::HasSession() ? params::GetTouchFormStyle() : nullptr;
        const model::TROBinaryMemoryStream *image = style ? style->PeekPosItemImage() : nullptr;
        QPixmap picture;
        // A missing image, an empty one and bytes that do not decode all give a null pixmap, which
        // Refill tests before it sets a background. The tests run in this order because the later
        // ones read through the pointer.
        if (!image || image->Size() == 0
            || !picture.loadFromData(reinterpret_cast<const uchar *>(image->Bytes().data()),
                                     static_cast<uint>(image->Size())))
            return QPixmap();
        return ui::StretchBitmap(
            picture, TPackageChoiceModel::kTileWidth, TPackageChoiceModel::kTileHeight);
    } catch (const std::exception &) {
        // Without a readable layout the tiles are plain.
        return QPixmap();
    }
}

//! The session's clock, so that the dialog's time checks read the clock the till reads.
class PackageSessionClock final : public core::IClock
{
public:
    core::TDateTime Now() const override { return params::Session().Now(); }
};

void PlainPackageGrid(QTableWidget &grid, int rowHeight)
{
    grid.verticalHeader()->hide();
    grid.verticalHeader()->setDefaultSectionSize(rowHeight);
    // Cells cannot be typed into, so what a grid shows changes only when it is redrawn from its
    // model.
    grid.setEditTriggers(QAbstractItemView::NoEditTriggers);
}

QPushButton *PackageButton(const char *caption, QWidget *parent, QHBoxLayout &row)
{
    auto *button = new QPushButton(QString::fromUtf8(caption), parent);
    // A push button in a QDialog is an auto-default button unless told otherwise, and Enter could
    // then click it. Switched off, Enter is left to DialogKey.
    button->setAutoDefault(false);
    // A click leaves the focus where it was, in the filter box or a grid, so the keys keep going
    // to a watched control.
    button->setFocusPolicy(Qt::NoFocus);
    row.addWidget(button);
    return button;
}

} // namespace

// The filter sees a control's events before the control does. The control must already exist, so
// the constructors call this after building their widgets.
void TPackageDialog::Watch(QWidget &control)
{
    control.installEventFilter(this);
}

void TPackageDialog::keyPressEvent(QKeyEvent *event)
{
    // A key that DialogKey does not claim keeps QDialog's own handling.
    if (!DialogKey(event->key()))
        QDialog::keyPressEvent(event);
}

bool TPackageDialog::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true ends the event here. The control does not act on the key, and it does not
    // travel on to keyPressEvent, where DialogKey would run a second time and, for example, turn
    // two pages on one F3. Only presses are examined; releases pass through.
    if (event->type() == QEvent::KeyPress && DialogKey(static_cast<QKeyEvent *>(event)->key()))
        return true;
    return QDialog::eventFilter(watched, event);
}

// --- tile pickers --------------------------------------------------------------------------------

TFrmSelectPackageTiles::TFrmSelectPackageTiles(TPackageChoiceModel &model,
                                               bool shortcutsShown,
                                               QWidget *parent)
    : TPackageDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_model(model)
    , m_shortcuts(shortcutsShown)
{
    // The same class serves both pickers, and the model's caption tells them apart. The comparison
    // goes through std::string so that it compares the text and not the pointers.
    const bool boxes = std::string(model.Caption()) == TPackageChoiceModel::kBoxCaption;
    setObjectName(boxes ? "TFrmSelectPosItemPackage" : "TFrmSelectCustomizePackage");
    setWindowTitle(QString::fromUtf8(model.Caption()));
    resize(TPackageChoiceModel::kColumns * TPackageChoiceModel::kTileWidth + 40,
           TPackageChoiceModel::kRowsPerPage * TPackageChoiceModel::kTileHeight + 110);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("关键字过滤："), this));
    m_filter = new QLineEdit(this);
    m_filter->setObjectName("edtValue");
    top->addWidget(m_filter, 1);
    auto *more = new QPushButton(QStringLiteral("..."), this);
    more->setObjectName("btnName");
    more->setAutoDefault(false);
    top->addWidget(more);
    layout->addLayout(top);

    m_grid = new QTableWidget(this);
    m_grid->setObjectName("asgPositemPackage");
    PlainPackageGrid(*m_grid, TPackageChoiceModel::kTileHeight);
    m_grid->horizontalHeader()->hide();
    m_grid->horizontalHeader()->setDefaultSectionSize(TPackageChoiceModel::kTileWidth);
    // With selection off, the red text set in Refill is what marks the current tile.
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    layout->addWidget(m_grid, 1);
    // The page turner works on the grid through this adapter and keeps using it, so the adapter is
    // created first. The header declares it before m_pages, so it is also destroyed after it.
    m_gridPages = std::make_unique<ui::TableWidgetPages>(*m_grid);
    // Loaded once and before the first Refill, which paints it behind the tiles.
    m_picture = PackageTilePicture();

    auto *buttons = new QHBoxLayout;
    QPushButton *up = PackageButton("上翻(F3)", this, *buttons);
    QPushButton *down = PackageButton("下翻(F4)", this, *buttons);
    QPushButton *close = PackageButton("关闭(F12)", this, *buttons);
    layout->addLayout(buttons);

    // Fills the grid before the page turner is built over it and before any signal is connected.
    Refill();
    m_pages = std::make_unique<core::TPageTurner>(*m_gridPages, TPackageChoiceModel::kRowsPerPage);

    // Each change of the text filters the list at once. The model has the last word on the filter:
    // when it keeps something other than what was typed, the box is set back to the model's text.
    connect(m_filter, &QLineEdit::textChanged, this, [this](const QString &text) {
        const std::string typed = text.toStdString();
        m_model.SetFilter(typed);
        if (m_model.Filter() != typed) {
            // The box holds no more than the model keeps.
            const QSignalBlocker blocker(m_filter);
            // The blocker above is needed because setText emits textChanged, which would enter
            // this handler again.
            m_filter->setText(PackageText(m_model.Filter()));
        }
        Refill();
        // A new filter can leave fewer rows than the page on view, so the list starts again from
        // its first page.
        m_pages->FirstPage();
    });
    connect(more, &QPushButton::clicked, this, [this] {
        // The model may change the filter here. The box is then updated with its signals blocked,
        // so the refill and the return to the first page are done by hand, once.
        m_model.TapFilterButton();
        const QSignalBlocker blocker(m_filter);
        m_filter->setText(PackageText(m_model.Filter()));
        Refill();
        m_pages->FirstPage();
    });
    connect(m_grid, &QTableWidget::cellClicked, this, [this](int row, int column) {
        Tap(row, column);
    });
    // Carries a move made in the grid itself, such as with the arrow keys while it has the focus,
    // over to the model. When the model already stands on that cell there is nothing to redraw.
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this](int row, int column, int, int) {
        if (row == m_model.CurrentRow() && column == m_model.CurrentColumn())
            return;
        m_model.SetCurrent(row, column);
        Refill();
    });
    connect(up, &QPushButton::clicked, this, [this] { m_pages->PriorPage(); });
    connect(down, &QPushButton::clicked, this, [this] { m_pages->NextPage(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    Watch(*m_filter);
    Watch(*m_grid);
    m_filter->setFocus();
}

// Defined here because the header only forward-declares the types held by the unique_ptr members,
// and deleting them needs the full types.
TFrmSelectPackageTiles::~TFrmSelectPackageTiles() = default;

// Rebuilds the whole grid from the model: size, tiles and current cell. Anything that changes the
// filter or the current tile has to call this afterwards.
void TFrmSelectPackageTiles::Refill()
{
    // Resizing the grid and setting its current cell would emit currentCellChanged, whose handler
    // writes to the model and calls Refill again.
    const QSignalBlocker blocker(m_grid);
    m_grid->setColumnCount(m_model.Columns());
    m_grid->setRowCount(m_model.Rows());
    // Cells without a tile are skipped below, so the old contents must go first or a shorter list
    // would still show earlier tiles.
    m_grid->clearContents();
    QFont font = m_grid->font();
    font.setBold(true);
    font.setPointSize(9);
    for (int r = 0; r < m_model.Rows(); ++r)
        for (int c = 0; c < m_model.Columns(); ++c) {
            const TPackageChoiceModel::TTile *tile = m_model.TileAt(r, c);
            if (!tile)
                continue;
            QString text;
            // Each line of the split name ends with a line break and the bottom text follows on
            // its own line. A name split into "A" and "B" gives "A", "B" and then the bottom text,
            // three lines in all.
            for (const std::string &line :
                 PackageTileLines(tile->Name, TPackageChoiceModel::kTileWidth))
                text += PackageText(line) + "\n";
            text += PackageText(tile->Bottom);
            auto *cell = new QTableWidgetItem(text);
            cell->setFont(font);
            if (!m_picture.isNull())
                cell->setBackground(QBrush(m_picture));
            const bool current = r == m_model.CurrentRow() && c == m_model.CurrentColumn();
            cell->setForeground(current ? Qt::red : Qt::black);
            m_grid->setItem(r, c, cell);
        }
    m_grid->setCurrentCell(m_model.CurrentRow(), m_model.CurrentColumn());
}

// When the model refuses, the dialog stays open with its state kept.
void TFrmSelectPackageTiles::PressOk()
{
    if (m_model.Ok())
        accept();
}

void TFrmSelectPackageTiles::Tap(int row, int column)
{
    // True means the tap completed the choice. Otherwise the tap may have moved the current tile,
    // so the grid is redrawn to move the red mark.
    if (m_model.Tap(row, column)) {
        accept();
        return;
    }
    Refill();
}

bool TFrmSelectPackageTiles::DialogKey(int key)
{
    switch (key) {
    case Qt::Key_F3:
        m_pages->PriorPage();
        return true;
    case Qt::Key_F4:
        m_pages->NextPage();
        return true;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PressOk();
        return true;
    default:
        return false;
    }
}

bool TFrmSelectPackageTiles::eventFilter(QObject *watched, QEvent *event)
{
    // The dialog's own keys come first; the arrows are looked at only when DialogKey has left the
    // key alone.
    if (TPackageDialog::eventFilter(watched, event))
        return true;
    // With shortcuts on, the arrows move the current tile while the focus stays in the filter box,
    // so the cashier can type and choose without leaving it. Left and Right then no longer move
    // the text cursor. With shortcuts off, the box keeps its arrows.
    if (m_shortcuts && watched == m_filter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
            // The arguments are the row step and the column step: (-1, 0) is one row up, (0, 1)
            // one column to the right.
            m_model.Move(-1, 0);
            break;
        case Qt::Key_Down:
            m_model.Move(1, 0);
            break;
        case Qt::Key_Left:
            m_model.Move(0, -1);
            break;
        case Qt::Key_Right:
            m_model.Move(0, 1);
            break;
        default:
            // Other keys go on to the box as ordinary typing and come back through textChanged.
            return false;
        }
        Refill();
        return true;
    }
    return false;
}

// --- group filling -------------------------------------------------------------------------------

TFrmSelectPackageGroup::TFrmSelectPackageGroup(TPackageGroupModel &model, QWidget *parent)
    : TPackageDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
    , m_model(model)
{
    setObjectName("TFrmSelectPackageGroup");
    setWindowTitle(QString::fromUtf8(TPackageGroupModel::kCaption));
    resize(760, 480);
    auto *layout = new QVBoxLayout(this);
    auto *title = new QLabel(PackageText(model.Title()), this);
    title->setObjectName("lbl2");
    layout->addWidget(title);

    auto *grids = new QHBoxLayout;
    m_groups = new QTableWidget(0, 2, this);
    m_groups->setObjectName("asgGroup");
    m_groups->setHorizontalHeaderLabels({QString(), QStringLiteral("分组名称")});
    PlainPackageGrid(*m_groups, 60);
    m_groups->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_groups->setSelectionMode(QAbstractItemView::SingleSelection);
    grids->addWidget(m_groups, 1);
    m_items = new QTableWidget(0, 4, this);
    m_items->setObjectName("asgItem");
    m_items->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("商品名称"), QStringLiteral("单价"), QStringLiteral("数量")});
    PlainPackageGrid(*m_items, 35);
    m_items->setSelectionBehavior(QAbstractItemView::SelectRows);
    grids->addWidget(m_items, 2);
    layout->addLayout(grids, 1);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("数量合计："), this));
    m_count = new QLabel(this);
    m_count->setObjectName("lblCount");
    bottom->addWidget(m_count);
    bottom->addWidget(new QLabel(QStringLiteral("商品合计："), this));
    m_money = new QLabel(this);
    m_money->setObjectName("lblMoney");
    bottom->addWidget(m_money, 1);
    QPushButton *ok = PackageButton("确认(F2)", this, *bottom);
    QPushButton *close = PackageButton("关闭(F12)", this, *bottom);
    layout->addLayout(bottom);

    // Choosing a group changes which items are listed, so only the item grid is redrawn.
    connect(m_groups, &QTableWidget::cellClicked, this, [this](int row, int) {
        m_model.SelectGroup(row);
        ShowItems();
    });
    connect(m_items, &QTableWidget::cellClicked, this, [this](int row, int column) {
        // Column 3 is the quantity; taps on the number, name or price change nothing.
        if (column != 3)
            return;
        m_model.TapCount(row, false);
        // A new quantity can show in the group's text as well as in the item row and the totals,
        // so both grids are redrawn.
        ShowGroups();
        ShowItems();
    });
    connect(m_items, &QTableWidget::cellDoubleClicked, this, [this](int row, int column) {
        if (column != 3)
            return;
        // The flag tells the model a double click from a single one. Qt also reports the first
        // click of a double click through cellClicked, so the model gets that one with false.
        m_model.TapCount(row, true);
        ShowGroups();
        ShowItems();
    });
    connect(ok, &QPushButton::clicked, this, [this] { PressOk(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    Watch(*m_groups);
    Watch(*m_items);
    ShowGroups();
    ShowItems();
}

void TFrmSelectPackageGroup::ShowGroups()
{
    const QSignalBlocker blocker(m_groups);
    m_groups->setRowCount(m_model.GroupCount());
    for (int g = 0; g < m_model.GroupCount(); ++g) {
        m_groups->setItem(g, 0, new QTableWidgetItem(QString::number(g + 1)));
        QString text = PackageText(m_model.GroupText(g));
        // The model separates the lines of a group's text with "<BR>", which a plain table cell
        // would show literally: "A<BR>B" becomes two lines.
        text.replace(QStringLiteral("<BR>"), QStringLiteral("\n"));
        m_groups->setItem(g, 1, new QTableWidgetItem(text));
    }
    // A negative index means that no group is selected, and no row is highlighted.
    if (m_model.SelectedGroup() >= 0)
        m_groups->selectRow(m_model.SelectedGroup());
}

void TFrmSelectPackageGroup::ShowItems()
{
    const auto &rows = m_model.ItemRows();
    m_items->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TPackageGroupModel::TItemRow &row = rows[static_cast<std::size_t>(r)];
        const QString cells[] = {QString::number(r + 1),
                                 PackageText(row.Name),
                                 PackageText(row.Price),
                                 PackageText(row.Count)};
        for (int c = 0; c < 4; ++c) {
            auto *cell = new QTableWidgetItem(cells[c]);
            // Price and quantity (columns 2 and 3) align right, the row number is centred and the
            // name aligns left.
            cell->setTextAlignment(c >= 2   ? (Qt::AlignRight | Qt::AlignVCenter)
                                   : c == 0 ? Qt::AlignCenter
                                            : (Qt::AlignLeft | Qt::AlignVCenter));
            m_items->setItem(r, c, cell);
        }
    }
    // The totals are refreshed with the rows, so they match the quantities on view.
    m_count->setText(PackageText(m_model.CountTotal()));
    m_money->setText(PackageText(m_model.MoneyTotal()));
}

bool TFrmSelectPackageGroup::DialogKey(int key)
{
    switch (key) {
    case Qt::Key_F2:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PressOk();
        return true;
    case Qt::Key_F12:
    case Qt::Key_Escape:
        reject();
        return true;
    default:
        return false;
    }
}

void TFrmSelectPackageGroup::PressOk()
{
    if (m_model.Ok())
        accept();
}

// The prompt is kept as a pointer and must outlive the model that uses this environment. Without a
// session only the prompt is set, and the other fields keep their defaults, whatever
// trafficItemServer says.
TPackageGroupEnv SessionPackageGroupEnv(core::IPrompt &prompt, bool trafficItemServer)
{
    // The environment holds only a pointer to the clock, so the clock is static and outlives every
    // dialog. It has no state, so sharing it is harmless.
    static const PackageSessionClock clock;
    TPackageGroupEnv env;
    env.Prompt = &prompt;
    if (params::HasSession()) {
        env.Clock = &clock;
        // Either condition is enough: a tenant outside the list still gets true when
        // trafficItemServer is set.
        env.TrafficItemsOut =
            calc::IsTenantIn(config::tenantlist::CardPayDiscount) || trafficItemServer;
    }
    return env;
}

// --- the sale dialogs' rows ----------------------------------------------------------------------

namespace {

bool PackageShortcutsShown()
{
    // The host is tested first because its context is read through it; without a host the
    // shortcuts are off.
    return services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
}

} // namespace

std::unique_ptr<model::TPosItemPackage>
TTouchSaleDialogs::ChoosePosItemPackage(const model::TPosItem &)
{
    if (!params::HasSession())
        return nullptr;
    // The model is declared before the dialog, which refers to it, so the dialog is destroyed
    // first.
    TPackageChoiceModel model(
        m_prompt, params::GetCachePosItemPackages(), params::Session().BranchNum());
    TFrmSelectPackageTiles dialog(model, PackageShortcutsShown(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    // Taken only after an accepted close, when the model has confirmed the choice.
    return model.TakeBox();
}

std::unique_ptr<model::TCustomizePackage> TTouchSaleDialogs::ShowSelectCustomizePackageForm()
{
    if (!params::HasSession())
        return nullptr;
    TPackageChoiceModel model(
        m_prompt,
        std::shared_ptr<const model::TCustomizePackageArray>(params::GetActiveCustomizePackages()));
    TFrmSelectPackageTiles dialog(model, PackageShortcutsShown(), m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return model.TakePackage();
}

std::unique_ptr<model::TCustomizePackageGroupDetailArray>
TTouchSaleDialogs::ShowSelectPackageGroupForm(const model::TCustomizePackage &package)
{
    // The chosen package must stay alive while the dialog runs; the caller owns it.
    TPackageGroupModel model(SessionPackageGroupEnv(m_prompt, TrafficItemServer), package);
    TFrmSelectPackageGroup dialog(model, m_parent);
    if (dialog.exec() != QDialog::Accepted)
        return nullptr;
    return model.TakeResult();
}

} // namespace sale
