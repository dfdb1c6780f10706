/*
 * Draws the category and item tiles of the sale screen and turns taps, page buttons and the input
 * box's keys into calls on TSaleScreenModel. One class paints both grids, told apart by
 * m_categories, and TilePanel stacks them with the page buttons and the recognition row. The model
 * holds the cells, pages and selection, while the grids report their pixel sizes back to it for
 * the layout. TilePanel::Render carries model changes to the screen, and a grid repaints from
 * there only when the text key of its contents differs from the last one. What paintEvent draws
 * and what PaintedKey lists therefore have to be changed together.
 */
#include "sale/views/TileGridView.h"

#include "calc/TenantSwitch.h"
#include "config/TenantLists.h"
#include "params/session/SessionState.h"
#include "sale/InputDispatch.h"
#include "sale/SaleScreenModel.h"
#include "sale/views/AiRecognitionViews.h"
#include "ui/ItemPictures.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace sale {

namespace {

QString ToQString(const std::string &text)
{
    return QString::fromStdString(text);
}

//! The box's events as the model reads them.
class InputBoxFilter final : public QObject
{
public:
    // The box is the parent, so the filter is deleted along with it. The model is held by
    // reference and has to live as long as the box receives events.
    InputBoxFilter(QLineEdit &box, TSaleScreenModel &model) : QObject(&box), m_box(box), m_model(model) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != &m_box)
            return false;
        if (event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            // The model's answer decides whether the box still sees the arrow: true swallows it.
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)
                return m_model.InputKeyDown(key->key() == Qt::Key_Up ? kKeyUp : kKeyDown);
            char32_t code = 0;
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
                code = 13;
            else if (key->modifiers() & Qt::ControlModifier) {
                // Control keys are passed as their control characters, which are the letters'
                // places in the alphabet: Q is 17, V is 22 and W is 23. Other combinations, such
                // as Ctrl+C, keep code 0.
                if (key->key() == Qt::Key_Q)
                    code = 17;
                else if (key->key() == Qt::Key_W)
                    code = 23;
                else if (key->key() == Qt::Key_V)
                    code = 22;
            } else if (!key->text().isEmpty()) {
                code = key->text().toUcs4().value(0);
            }
            // Shift alone, a function key or Ctrl+C gives no code; the box handles it and the
            // model is not told.
            if (code == 0)
                return false;
            // The model reads the box as the key meets it: a selected text (a refused scan
            // waiting to be replaced) is what the key replaces, so a key over it meets the
            // box without it, and a key with an action runs it.
            QString text = m_box.text();
            // With 12345 in the box and 23 selected, a typed 7 is judged against 145. Enter
            // replaces nothing, so for it the whole text stays.
            if (code != 13 && m_box.hasSelectedText())
                text.remove(m_box.selectionStart(), m_box.selectionLength());
            // The text must be in the view before InputKeyPress, which runs before the box has
            // applied the key. If the model returns true the box never gets the key; if false, the
            // box applies it and the edit arrives through InputChanged.
            m_model.MutableView().InputText = text.toStdString();
            return m_model.InputKeyPress(code);
        }
        // The press is reported but not consumed, so the box still places its cursor.
        if (event->type() == QEvent::MouseButtonPress)
            m_model.InputClick();
        return false;
    }

private:
    QLineEdit &m_box;
    TSaleScreenModel &m_model;
};

} // namespace

void BindInputBox(QLineEdit &box, TSaleScreenModel &model)
{
    // The filter reports keys before the box applies them, and the connection below reports the
    // text afterwards. Text set by the program does not emit textEdited, so it is not sent back to
    // the model.
    box.installEventFilter(new InputBoxFilter(box, model));
    QObject::connect(&box, &QLineEdit::textEdited, &box,
                     [&model](const QString &text) { model.InputChanged(text.toStdString()); });
}

// --- the grids ---------------------------------------------------------------------------------

TileGridView::TileGridView(TSaleScreenModel &model, bool categories, QWidget *parent)
    : QWidget(parent)
    , m_model(model)
    , m_categories(categories)
{
    setObjectName(categories ? QStringLiteral("asgCategory") : QStringLiteral("asgPosItem"));
    setMinimumSize(200, categories ? 90 : 200);
}

const TTileGrid &TileGridView::Grid() const
{
    return m_categories ? m_model.CategoryGrid : m_model.ItemGrid;
}

int TileGridView::CellWidth() const
{
    // The layout step's sizes first; the touch layout's own before the screen was laid out.
    const TTileGrids &laid = m_model.View().TileGrids;
    if (const int w = m_categories ? laid.CategoryColumnWidth : laid.ItemColumnWidth; w > 0)
        return w;
    const model::TTouchFormStyle *style = m_model.Style();
    const int width = style ? (m_categories ? style->CategoryWidth : style->PosItemWidth) : 0;
    return width > 0 ? width : kDefaultTileWidth;
}

// Takes its sources in the same order as CellWidth and ends in a fixed 60. The result is above
// zero on each path, which mousePressEvent relies on when it divides by it.
int TileGridView::CellHeight() const
{
    const TTileGrids &laid = m_model.View().TileGrids;
    if (const int h = m_categories ? laid.CategoryRowHeight : laid.ItemRowHeight; h > 0)
        return h;
    const model::TTouchFormStyle *style = m_model.Style();
    const int height = style ? (m_categories ? style->CategoryHeigh : style->PosItemHeigh) : 0;
    return height > 0 ? height : 60;
}

void TileGridView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Only the item grid reports a height; for the categories the model gets the width alone.
    if (m_categories) {
        m_model.CategoryGridWidth = width();
    } else {
        m_model.ItemGridWidth = width();
        m_model.ItemGridHeight = height();
    }
    // Tiles filled before the panel had its width (the screen is filled before it is shown)
    // are laid out again for the columns the width holds, once the layout has settled.
    const int columns = std::max(1, width() / std::max(1, CellWidth()));
    // Counts whole tiles across: 500 pixels with tiles of 120 give 4 columns, and growing to 590
    // still gives 4, so nothing is laid out again. A grid narrower than one tile counts as 1.
    if (columns != m_laidColumns) {
        // Recorded at once and not when the timer fires, so further resizes with the same count
        // queue no second relay.
        m_laidColumns = columns;
        // Only for a grid still on the screen: a hidden one may outlive the model it showed.
        QTimer::singleShot(0, this, [this] {
            if (isVisible())
                m_model.RelayTileGrids();
        });
    }
}

// May return a reference to the caller's own fallback, which therefore has to live as long as the
// result is used. Without a touch layout, just the item tile's size and font are filled in; the
// other fields keep their defaults.
const model::TTouchFormStyle &TileGridView::ShownStyle(model::TTouchFormStyle &fallback) const
{
    if (const model::TTouchFormStyle *style = m_model.Style())
        return *style;
    fallback.PosItemWidth = CellWidth();
    fallback.PosItemHeigh = CellHeight();
    fallback.PositemSize = 9;
    return fallback;
}

int TileGridView::FontSize() const
{
    // The layout step's font once the screen was laid out, the touch layout's before.
    const TTileGrids &laid = m_model.View().TileGrids;
    const model::TTouchFormStyle *style = m_model.Style();
    int size = 0;
    // A category panel height above zero is the sign that the screen was laid out. From then on a
    // missing font size becomes 9 without a look at the touch layout.
    if (laid.CategoryPanelHeight > 0)
        size = m_categories ? laid.CategoryFont : laid.ItemFont;
    else if (style)
        size = m_categories ? style->CategorySize : style->PositemSize;
    return size > 0 ? size : 9;
}

std::string TileGridView::PaintedKey() const
{
    const TTileGrid &grid = Grid();
    // A hidden grid has one fixed key: going hidden repaints it once as plain background, and
    // cells that change meanwhile cause no further painting.
    if (grid.Hidden)
        return "hidden";
    model::TTouchFormStyle fallback;
    const model::TTouchFormStyle &shown = ShownStyle(fallback);
    const bool anyCard = calc::IsTenantIn(config::tenantlist::AnyCardType);
    // For tiles of 120 by 60, 4 columns, 5 rows, selected cell 2, highlighted, and font 9, this
    // part reads 120x60/4x5/2H9. Anything new that paintEvent makes use of has to be added to the
    // key, or the old picture would stay on the screen.
    std::string key = std::to_string(CellWidth()) + "x" + std::to_string(CellHeight()) + "/"
                      + std::to_string(grid.Columns) + "x" + std::to_string(grid.RowsPerPage) + "/"
                      + std::to_string(grid.Selected) + (m_model.ItemCellHighlighted ? "H" : "-")
                      + std::to_string(FontSize());
    for (int index : grid.CellsOnPage()) {
        const TTileCell &cell = grid.Cells[static_cast<std::size_t>(index)];
        const TTileText text = BuildTileText(cell, shown, anyCard, nullptr);
        // A line break starts each tile and tabs part its texts. The cell index is included, so
        // turning to a page with the same texts still changes the key.
        key += '\n' + std::to_string(index) + ":" + std::to_string(static_cast<int>(cell.Kind)) + ":" + text.PriceLine
               + '\t' + text.LabelPrefix + '\t' + std::to_string(text.LabelOffset) + ","
               + std::to_string(text.FirstLineTop) + "," + std::to_string(text.LineStep);
        for (const std::string &line : text.NameLines)
            key += '\t' + line;
    }
    return key;
}

void TileGridView::Refresh()
{
    // Every key of the sale screen renders the panel; the tiles, half the window, are painted
    // again only when what they show has changed.
    std::string key = PaintedKey();
    if (key == m_painted)
        return;
    // Stored before the painting happens, since update() only queues it; more calls with the same
    // contents then return early.
    m_painted = std::move(key);
    update();
}

void TileGridView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    const TTileGrid &grid = Grid();
    if (grid.Hidden)
        return;
    const int w = CellWidth();
    const int h = CellHeight();
    const int perPage = grid.Columns * grid.RowsPerPage;
    const bool anyCard = calc::IsTenantIn(config::tenantlist::AnyCardType);
    model::TTouchFormStyle fallback;
    const model::TTouchFormStyle &shown = ShownStyle(fallback);
    for (int index : grid.CellsOnPage()) {
        // Turns the list index into a place on the page: with 4 columns, 5 rows and page 1, index
        // 26 is the 6th from 0, so column 2, row 1. With tiles of 120 by 60 its corner is at 240,
        // 60. mousePressEvent does the reverse and must keep to the same arithmetic.
        const int onPage = index - grid.Page * perPage;
        const int col = onPage % grid.Columns;
        const int row = onPage / grid.Columns;
        const QRect cell(col * w, row * h, w, h);
        const bool selected = index == grid.Selected;
        QPixmap picture;
        if (selected)
            picture = ui::ResourcePicture(m_categories ? "Category_Selected_PNG" : "Selected_PNG").value_or(QPixmap());
        else if (m_categories)
            picture = ui::ResourcePicture("CATEGORY_PNG").value_or(QPixmap());
        else
            picture = ui::GetDefaultItemBitmap(row, w, h, grid.RowsPerPage);
        // A missing picture arrives as a null pixmap, and the tile gets a flat colour instead. The
        // inset of 2 on each side leaves a gap of 4 pixels between neighbouring tiles.
        if (!picture.isNull())
            painter.drawPixmap(cell.adjusted(2, 2, -2, -2), picture);
        else
            painter.fillRect(cell.adjusted(2, 2, -2, -2), selected ? QColor(0xE8, 0x5D, 0x2A) : QColor(0xFF, 0xFF, 0xFF));
        const TTileCell &c = grid.Cells[static_cast<std::size_t>(index)];
        const TTileText text = BuildTileText(c, shown, anyCard, nullptr);
        // The font has to be set before the text is placed, because the font metrics used below
        // follow the painter's current font.
        QFont font = painter.font();
        font.setPointSize(FontSize());
        font.setBold(true);
        painter.setFont(font);
        // Category and subcategory tiles have white text throughout; an item tile has it only
        // while it is both selected and highlighted.
        const bool white = m_categories || (selected && m_model.ItemCellHighlighted) || c.Kind == ETileKind::SubCategory;
        painter.setPen(white ? Qt::white : Qt::black);
        // drawText takes the baseline, so the ascent is added to turn the wanted top edge into
        // one.
        if (!m_categories && !text.PriceLine.empty())
            painter.drawText(cell.x() + 6, cell.y() + 6 + painter.fontMetrics().ascent(), ToQString(text.PriceLine));
        int y = cell.y() + text.FirstLineTop + painter.fontMetrics().ascent();
        for (std::size_t line = 0; line < text.NameLines.size(); ++line) {
            int x = cell.x() + 9;
            // The label stands in front of the first line only. It has its own colour, so the pen
            // is put back before the name is drawn, and the name is shifted right by the label's
            // offset.
            if (line == 0 && !text.LabelPrefix.empty()) {
                painter.setPen(selected ? Qt::white : Qt::red);
                painter.drawText(x, y, ToQString(text.LabelPrefix));
                painter.setPen(white ? Qt::white : Qt::black);
                x += text.LabelOffset;
            }
            painter.drawText(x, y, ToQString(text.NameLines[line]));
            y += text.LineStep;
        }
    }
}

void TileGridView::mousePressEvent(QMouseEvent *event)
{
    const TTileGrid &grid = Grid();
    if (grid.Hidden)
        return;
    const QPoint at = event->position().toPoint();
    const int col = at.x() / CellWidth();
    const int row = at.y() / CellHeight();
    // The strip beyond the last column or row holds no tile. Without the column check, a tap there
    // would count as the next row's first tile: column 4 of 4 in row 0 gives the same index as
    // column 0 in row 1.
    if (col >= grid.Columns || row >= grid.RowsPerPage) {
        m_model.FocusInput();
        return;
    }
    // A tap at 250, 70 on tiles of 120 by 60 is column 2, row 1; on page 1 of a 4 by 5 grid that
    // is 20 + 4 + 2 = 26.
    const int index = grid.Page * grid.Columns * grid.RowsPerPage + row * grid.Columns + col;
    // A last page that is only partly filled has empty places; a tap on one returns the focus to
    // the input as well.
    if (index >= static_cast<int>(grid.Cells.size())) {
        m_model.FocusInput();
        return;
    }
    if (m_categories)
        m_model.TapCategoryTile(index);
    else
        m_model.TapItemTile(index);
}

// With the Ignored policy the layout disregards the caption's width, so buttons of equal stretch
// come out equally wide whether they read < or 12.
void TakeEqualSlot(QPushButton &button)
{
    QSizePolicy policy = button.sizePolicy();
    policy.setHorizontalPolicy(QSizePolicy::Ignored);
    button.setSizePolicy(policy);
}

// The widgets are built once here, and Render later changes just their texts, fonts and
// visibility. The children and click handlers use the same model by reference, so it has to
// outlive their use of it.
TilePanel::TilePanel(TSaleScreenModel &model, QWidget *parent) : QWidget(parent), m_model(model)
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    auto *categoryPages = new QHBoxLayout;
    for (int page = 1; page <= 2; ++page) {
        auto *button = new QPushButton(QString::number(page), this);
        button->setObjectName(page == 1 ? QStringLiteral("btnCategoryPage") : QStringLiteral("btnCategoryPageTwo"));
        connect(button, &QPushButton::clicked, this, [this, page] { m_model.CategoryPageButton(page); });
        m_categoryPages[static_cast<std::size_t>(page - 1)] = button;
        TakeEqualSlot(*button);
        categoryPages->addWidget(button, 1);
    }
    // The recognition row (recognised items above the tiles) and its picture panel.
    m_aiRow = new QWidget(this);
    m_aiRow->setObjectName(QStringLiteral("pnlAiItem"));
    // Stays hidden until ApplyTileGrids finds the row switched on in the layout.
    m_aiRow->hide();
    auto *aiRow = new QHBoxLayout(m_aiRow);
    aiRow->setContentsMargins(0, 0, 0, 0);
    m_aiGrid = new AiGridView(model, m_aiRow);
    m_aiShape = new AiStatusShape(model, m_aiRow);
    aiRow->addWidget(m_aiGrid, 1);
    aiRow->addWidget(m_aiShape, 0, Qt::AlignTop);
    root->addWidget(m_aiRow);
    m_aiPicture = new QWidget(this);
    m_aiPicture->setObjectName(QStringLiteral("pnlAiPicture"));
    m_aiPicture->hide();
    auto *aiPicture = new QHBoxLayout(m_aiPicture);
    aiPicture->setContentsMargins(0, 0, 0, 0);
    m_aiPictures = new AiPicturePanels(model, m_aiPicture);
    aiPicture->addWidget(m_aiPictures);
    root->addWidget(m_aiPicture);
    m_category = new TileGridView(model, true, this);
    // The stretch of 1 against 3 for the items shares out the height until ApplyTileGrids gives
    // this grid a fixed one.
    root->addWidget(m_category, 1);
    root->addLayout(categoryPages);
    m_items = new TileGridView(model, false, this);
    // A page past the last hides the tiles; the page buttons under them stay where the
    // cashier's finger is.
    QSizePolicy keptPlace = m_items->sizePolicy();
    keptPlace.setRetainSizeWhenHidden(true);
    m_items->setSizePolicy(keptPlace);
    root->addWidget(m_items, 3);

    m_pagePanel = new QWidget(this);
    auto *pages = new QHBoxLayout(m_pagePanel);
    pages->setContentsMargins(0, 0, 0, 0);
    m_up = new QPushButton(QStringLiteral("<"), m_pagePanel);
    m_up->setObjectName(QStringLiteral("btnPageUP"));
    connect(m_up, &QPushButton::clicked, this, [this] { m_model.ItemPageUp(); });
    TakeEqualSlot(*m_up);
    pages->addWidget(m_up, 1);
    static const char *const names[] = {"btnPageOne", "btnPageTwo", "btnPageThree", "btnPageFour", "btnPageFive"};
    for (int k = 1; k <= 5; ++k) {
        auto *button = new QPushButton(QString::number(k), m_pagePanel);
        button->setObjectName(QString::fromLatin1(names[k - 1]));
        // The click sends the button's place, 1 to 5, and not the number on it, which Render
        // replaces. When the buttons show 6 to 10, the third reads 8 and still sends 3.
        connect(button, &QPushButton::clicked, this, [this, k] { m_model.ItemPageButton(k); });
        m_pages[static_cast<std::size_t>(k - 1)] = button;
        TakeEqualSlot(*button);
        pages->addWidget(button, 1);
    }
    m_down = new QPushButton(QStringLiteral(">"), m_pagePanel);
    m_down->setObjectName(QStringLiteral("btnPageDown"));
    connect(m_down, &QPushButton::clicked, this, [this] { m_model.ItemPageDown(); });
    TakeEqualSlot(*m_down);
    pages->addWidget(m_down, 1);
    root->addWidget(m_pagePanel);
    m_back = new QPushButton(QStringLiteral("返回"), this);
    m_back->setObjectName(QStringLiteral("btnItemBack"));
    connect(m_back, &QPushButton::clicked, this, [this] { m_model.TileBack(); });
    root->addWidget(m_back);
    // Render shows it again when the model asks for the back panel.
    m_back->hide();
}

void TilePanel::Render()
{
    for (int k = 0; k < 5; ++k) {
        QPushButton *button = m_pages[static_cast<std::size_t>(k)];
        button->setText(QString::number(m_model.ItemPages.Numbers[k]));
        QFont font = button->font();
        // Highlighted counts from 1, so a value outside 1 to 5 leaves all five buttons plain.
        font.setBold(m_model.ItemPages.Highlighted == k + 1);
        button->setFont(font);
    }
    // the second category page only when the categories run onto it: no empty page
    m_categoryPages[1]->setEnabled(m_model.CategoryGrid.PageCount() > 1);
    for (int page = 0; page < 2; ++page) {
        QFont font = m_categoryPages[static_cast<std::size_t>(page)]->font();
        // CategoryPage counts from 0 while the buttons count from 1: a CategoryPage of 1 makes the
        // button marked 2 bold.
        font.setBold(m_model.CategoryPage == page);
        m_categoryPages[static_cast<std::size_t>(page)]->setFont(font);
    }
    // Heights and visibility are settled before the grids are refreshed, so their keys are
    // compared for the panel as it will be shown.
    ApplyTileGrids();
    m_pagePanel->setVisible(m_model.ItemPagePanelVisible);
    m_back->setVisible(m_model.ItemBackPanelVisible);
    m_items->setVisible(!m_model.ItemGrid.Hidden);
    m_category->Refresh();
    m_items->Refresh();
    // The recognition widgets are refreshed at each Render; the check on changed contents belongs
    // to the tile grids.
    m_aiGrid->update();
    m_aiShape->update();
    m_aiPictures->Render();
}

void TilePanel::ApplyTileGrids()
{
    const TTileGrids &laid = m_model.View().TileGrids;
    m_aiRow->setVisible(laid.AiRowVisible);
    // The height is taken only while the row shows; a hidden row keeps its earlier one.
    if (laid.AiRowVisible)
        m_aiRow->setFixedHeight(laid.AiRowHeight);
    m_aiPicture->setVisible(laid.AiPicturePanelVisible);
    // The category panel's height holds the recognition row when it shows.
    const int categoryHeight = laid.CategoryPanelHeight - (laid.AiRowVisible ? laid.AiRowHeight : 0);
    // A panel of 180 with a recognition row of 60 showing leaves 120 for the grid; with the row
    // hidden it gets all 180. A result of zero or less, as with a panel height still at 0, leaves
    // the grid's height unchanged.
    if (categoryHeight > 0)
        m_category->setFixedHeight(categoryHeight);
}

} // namespace sale
