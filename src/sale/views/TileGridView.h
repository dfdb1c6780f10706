// The sale screen's tile panels (the category grid asgCategory and the item grid asgPosItem with
// their page buttons) painted from the model's cell grids, and the input box edtInput
// forwarding its keys, clicks and text changes to the model.
#pragma once

#include <QWidget>

#include <array>
#include <string>

class QLineEdit;
class QPushButton;

namespace model {
class TTouchFormStyle;
}

namespace sale {

class TSaleScreenModel;
struct TTileGrid;
class AiGridView;
class AiPicturePanels;
class AiStatusShape;

//! Forwards the box's keys (Enter, the control keys, the arrows), clicks and typed text to the
//! model; the box keeps its own editing.
void BindInputBox(QLineEdit &box, TSaleScreenModel &model);

//! One tile grid: each cell's placeholder picture (the highlight picture on the selected cell)
//! and its text lines; a tap goes to the model.
class TileGridView : public QWidget
{
public:
    TileGridView(TSaleScreenModel &model, bool categories, QWidget *parent = nullptr);
    QSize sizeHint() const override { return {400, 300}; }
    //! Painted again when the cells it shows (their texts, the page, the highlight, the sizes)
    //! differ from what it last showed.
    void Refresh();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    const TTileGrid &Grid() const;
    int CellWidth() const;
    int CellHeight() const;
    //! The touch layout the texts are built for; without one, `fallback` made a plain one of
    //! the cell's size.
    const model::TTouchFormStyle &ShownStyle(model::TTouchFormStyle &fallback) const;
    int FontSize() const;
    //! What the cells show, as one text: two equal keys paint the same.
    std::string PaintedKey() const;

    TSaleScreenModel &m_model;
    bool m_categories;
    std::string m_painted;
    //! The columns the grid's width held when its tiles were last laid out for it.
    int m_laidColumns = 0;
};

//! Lets a button of a row take an equal share of the row's width (add it with stretch 1): its
//! caption never widens the row. The style's minimum width of a captioned button, thirteen
//! times over, is wider than a 1024 screen.
void TakeEqualSlot(QPushButton &button);

//! The category grid with its two page buttons above the item grid with its page, up, down
//! and back buttons.
class TilePanel : public QWidget
{
public:
    explicit TilePanel(TSaleScreenModel &model, QWidget *parent = nullptr);
    //! Shows the model's grids and buttons.
    void Render();

    TileGridView *CategoryGrid() const { return m_category; }
    AiGridView *AiGrid() const { return m_aiGrid; }
    AiPicturePanels *AiPictures() const { return m_aiPictures; }
    TileGridView *ItemGrid() const { return m_items; }
    //! Item page button 1 to 5.
    QPushButton *PageButton(int button) const { return m_pages.at(static_cast<std::size_t>(button - 1)); }
    //! The category page buttons "1" and "2".
    QPushButton *CategoryPageButton(int page) const { return m_categoryPages.at(static_cast<std::size_t>(page - 1)); }

private:
    //! The layout step's grid sizes and the recognition row.
    void ApplyTileGrids();

    TSaleScreenModel &m_model;
    QWidget *m_aiRow = nullptr;
    QWidget *m_aiPicture = nullptr;
    AiGridView *m_aiGrid = nullptr;
    AiStatusShape *m_aiShape = nullptr;
    AiPicturePanels *m_aiPictures = nullptr;
    TileGridView *m_category = nullptr;
    TileGridView *m_items = nullptr;
    std::array<QPushButton *, 5> m_pages{};
    std::array<QPushButton *, 2> m_categoryPages{};
    QPushButton *m_up = nullptr;
    QPushButton *m_down = nullptr;
    QPushButton *m_back = nullptr;
    QWidget *m_pagePanel = nullptr;
};

} // namespace sale
