// The touch item picker's form ("商品选择", TFrmZorirUvaItem) over its model: the category and
// item grids are table views painted by a delegate from the model's tile texts, the search box
// with its three on-screen keyboards, the filter boxes and the buttons of the caller's mode.
#pragma once

#include "core/prompt/IScheduler.h"
#include "platform/InputMethods.h"
#include "sale/pickers/ItemPickerModel.h"

#include <QAbstractTableModel>
#include <QDialog>
#include <QStyledItemDelegate>

#include <memory>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;

namespace sale {

//! The tiles of one grid, laid out left to right in as many columns as fit.
class TPickerGridModel final : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    //! The column count is what fits; a single row shrinks to the tiles (at least 1).
    void SetTiles(std::vector<TPickerTileText> tiles, int columnsThatFit);
    //! The tile index of a cell; -1 for an empty cell.
    int TileAt(const QModelIndex &index) const;
    const TPickerTileText *Tile(const QModelIndex &index) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    std::vector<TPickerTileText> m_tiles;
    int m_columns = 1;
};

//! Paints a tile: the price line at (6, 6), the name lines at 9 from the left (one line in the
//! middle, else from a third of the height down, 15 apart), the red mark at the bottom right.
class TPickerTileDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};

//! What the form shows besides the model.
struct TItemPickerLook
{
    int CategoryWidth = 100;
    int CategoryHeight = 60;
    int ItemHeight = 80;
    //! The hint "零食版本：收银页面会过滤勾选商品。" is shown for that system type.
    std::string SystemType;
    //! PosConfig.xml's scale SystemType, for the keyboard sizes.
    std::string ScaleSystemType;
    int ScreenWidth = 1024;
    int ScreenHeight = 768;
    int OrderDetailWidth = 0;
    //! The input methods the chooser offers beside English: those the desktop session offers.
    std::vector<std::string> InputMethods = platform::SessionInputMethods();
    //! The focus keeper's timer; null: a Qt timer of the form.
    core::IScheduler *Scheduler = nullptr;
};

class TFrmZorirUvaItem final : public QDialog
{
public:
    TFrmZorirUvaItem(TItemPickerModel &model, TItemPickerEnv env, TItemPickerLook look, QWidget *parent = nullptr);

    void ClickCategory(int row, int column);
    void ClickItem(int row, int column);
    void ToggleKeyboard();
    void SwitchInputMode();
    QLineEdit *SearchBox() const { return m_input; }
    QTableView *ItemGrid() const { return m_items; }
    QTableView *CategoryGrid() const { return m_categories; }
    TPickerGridModel *ItemTiles() const { return m_itemTiles; }
    QPushButton *Button(const char *name) const;
    //! The keyboard panel of the current input mode.
    QWidget *Keyboard() const;
    int InputMode() const { return m_inputMode; }

protected:
    //! The tiles are laid out again for the grids' new widths.
    void resizeEvent(QResizeEvent *event) override;

private:
    void Refresh();
    QWidget *BuildLetterKeyboard(bool chinese);
    QWidget *BuildNumberPad();
    void TypeOnNumberPad(const QString &digit);

    TItemPickerModel &m_model;
    TItemPickerEnv m_env;
    TItemPickerLook m_look;
    int m_inputMode = 0;
    QTableView *m_categories = nullptr;
    QTableView *m_items = nullptr;
    TPickerGridModel *m_categoryTiles = nullptr;
    TPickerGridModel *m_itemTiles = nullptr;
    QLineEdit *m_input = nullptr;
    QCheckBox *m_exact = nullptr;
    QWidget *m_keyboards[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<core::IScheduler> m_ownScheduler;
    std::unique_ptr<TPickerFocusKeeper> m_focusKeeper;
};

//! The check-order mode: a copy of the item of the tapped line; null when closed.
std::unique_ptr<model::TPosItem> PickCheckOrderItem(TItemPickerEnv env, TItemPickerLook look,
                                                    const model::TCheckOrder &order, QWidget *parent = nullptr);
//! The list modes: true on "保存" with `list` edited; false on "关闭" with `list` unchanged.
bool SelectTerminalItems(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list,
                         QWidget *parent = nullptr);
bool SelectPriceTagItems(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list,
                         QWidget *parent = nullptr);
bool SelectAdjustmentItems(TItemPickerEnv env, TItemPickerLook look, model::TPosItemArray &list,
                           QWidget *parent = nullptr);

} // namespace sale
