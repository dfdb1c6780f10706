// The four layout pages of the settings screen without widgets: the screen values of
// "界面显示" (in the screen's controls) and the grids of "底部按钮", "点单按钮" and "录入窗体"
// (held here), their editing rules, the system defaults, the head office's copy and the
// conversions by which the save takes the edited lists back. Nothing here writes a file: every
// edit lives in the pages until the save, and Cancel discards it.
#pragma once

#include "config/PosConfig.h"
#include "model/settings.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace settings {
class TSetupControls;
}

namespace settings::layout {

//! The grids of the pages, by their control names.
enum class TGridId {
    Action,       //!< "asgAction": bottom buttons
    DetailAction, //!< "asgDetailAction": chosen order buttons
    OriDetail,    //!< "asgOriDetail": order buttons still available
    Input,        //!< "asgInput": the member-card input form
    Card,         //!< "asgCard": the card-issue form
};
const char *GridName(TGridId grid);
bool GridByName(const std::string &name, TGridId &grid);

//! One data row: the order number of column 0, the name, the key ("" in the key-less grids).
struct TGridRow
{
    std::string Order;
    std::string Name;
    std::string Key;
};

struct TActionGrid
{
    //! The grids with a key column ("快捷键").
    bool HasKeyColumn = false;
    //! The key column shown ("系统启用快捷键"); hidden keys stay in the cells.
    bool KeyColumnVisible = true;
    //! The data rows below the header; a grid without entries keeps one empty row.
    std::vector<TGridRow> Rows = std::vector<TGridRow>(1);
    //! The current data row (0-based).
    int Current = 0;
};

//! How a data row is drawn.
struct TRowStyle
{
    bool Bold = false;
    bool Red = false;
};

//! The 48 keys the key editor offers, in its order ("F1" and "F12" are never offered).
const std::vector<std::string> &ShortcutKeys();
//! The sale screen's built-in bottom-button actions with their default keys (52; 54 at the
//! card-payment-discount tenants, whose two extra actions follow "会员卡管理"). Orders are 0.
std::unique_ptr<model::TActionSequenceArray> NewBuiltinMainActionList(bool cardPayDiscount);
//! The ten order buttons, ordered 1 to 10, with their default keys.
std::unique_ptr<model::TActionSequenceArray> NewDefaultOrderButtonList();
std::unique_ptr<model::TActionSequenceArray>
XmlEntriesToActionList(const config::TActionSequenceList &entries);
config::TActionSequenceList ActionListToXmlEntries(const model::TActionSequenceArray &list);

//! What the pages read of the till.
struct TLayoutEnvironment
{
    core::IPrompt *Prompt = nullptr;
    bool CardPayDiscount = false;
    //! The bottom buttons the sale screen shows now (used when PosConfig.xml lists none).
    std::function<std::shared_ptr<const model::TActionSequenceArray>()> MainActionSequence;
    //! The head office's layout ("复制总部设置").
    std::function<std::shared_ptr<const model::TTouchFormStyle>()> HeadOfficeLayout;
    //! A new default layout.
    std::function<std::unique_ptr<model::TTouchFormStyle>()> DefaultLayout;
    //! The input-form and card-issue-form defaults.
    std::function<std::unique_ptr<model::TActionSequenceArray>()> DefaultInputList;
    std::function<std::unique_ptr<model::TActionSequenceArray>()> DefaultCardList;
};

class TLayoutPages
{
public:
    using Observer = std::function<void(TGridId grid)>;

    TLayoutPages(TSetupControls &controls, TLayoutEnvironment environment);

    //! Tells the view of every change of a grid (its rows, current row or key column).
    void SetObserver(Observer observer) { m_observer = std::move(observer); }

    //! Fills the screen page's layout controls and the four grids from the settings copy
    //! (null: none) and the working layout.
    void LoadLayoutPages(const config::TRetailPosConfig *settings,
                         const model::TTouchFormStyle &working);

    void FillMainActionGrid(model::TActionSequenceArray &list);
    void FillOrderButtonGrids(const model::TActionSequenceArray &list);
    void FillInputFormGrid(const model::TActionSequenceArray &list);
    void FillCardFormGrid(const model::TActionSequenceArray &list);
    //! The grid's named rows in row order, with their order numbers and trimmed keys.
    std::unique_ptr<model::TActionSequenceArray> GridToActionList(TGridId grid) const;
    //! A data row of the bottom-button or the order-button grid holds the key.
    bool IsShortcutInUse(const std::string &key) const;

    const TActionGrid &Grid(TGridId grid) const;
    //! The user chose a row (out of range: nothing).
    void SetCurrent(TGridId grid, int row);

    // --- The page buttons -------------------------------------------------------------------
    //! Moves the current row up or down; a refused move shows its message.
    void Move(TGridId grid, bool up);
    //! "加入": the current available order button goes to the end of the chosen ones.
    void AddOrderButton();
    //! "移除": the current chosen order button goes back to the end of the available ones.
    void RemoveOrderButton();
    //! "复制总部设置" of the screen values.
    void CopyScreen();
    //! "恢复系统设置" / "复制总部设置" of the grids.
    void RestoreMainActions();
    void CopyMainActions();
    void RestoreOrderButtons();
    void CopyOrderButtons();
    void RestoreInputForm();
    void CopyInputForm();

    // --- Rules of the controls --------------------------------------------------------------
    //! "公斤单价显示为斤" clicked: on enables the three jin options, off clears and disables them.
    void UseJinPriceClicked();
    //! The key columns follow "系统启用快捷键".
    void EnableShortcutClicked();
    //! The key column alone is editable, in the two grids with keys.
    bool CanEditKey(TGridId grid, int row) const;
    //! The key editor's items for a row: "" first, then the row's own key and every free key;
    //! "商品查询" gets only "".
    std::vector<std::string> KeyChoices(TGridId grid, int row) const;
    //! A key chosen in the editor; false (nothing changed) for a key not offered.
    bool SetKey(TGridId grid, int row, const std::string &key);
    static TRowStyle RowStyle(TGridId grid, int row);

private:
    TActionGrid &Mutable(TGridId grid);
    void Changed(TGridId grid) const;
    void FillRows(TGridId grid, const model::TActionSequenceArray &list);
    void ApplyJinRule(bool orderJin, const config::TRetailPosConfig *settings);

    TSetupControls &m_controls;
    TLayoutEnvironment m_env;
    TActionGrid m_grids[5];
    Observer m_observer;
};

} // namespace settings::layout
