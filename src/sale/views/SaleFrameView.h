// The sale screen's widgets: the line grid, the totals, the tip line (HTML, white), the member
// hint, the user and hotline labels, the function buttons as the layout bound them, the
// message icons, the panels the tiles and the input box fill, the keypad beside the input box,
// the numeric pad and the item query's letter, full and other keyboards, sized for the screen,
// and the line grid's background picture. It renders the model's view state and forwards
// button clicks and keys to the action runner.
#pragma once

#include "sale/input/Keyboards.h"
#include "sale/SaleViewRows.h"
#include "sale/input/Shortcuts.h"
#include "ui/CaptionButton.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QShortcut;
class QTableWidget;
class QTimer;

namespace model {
class TGridCustomSetting;
}
namespace platform::scale {
class IScale;
}
namespace ui {
class TouchKeypad;
}

namespace sale {

class TSaleScreenModel;
class TSaleActionRunner;
class TilePanel;
class WeighPanelView;

class SaleFrameView : public QWidget
{
public:
    SaleFrameView(TSaleScreenModel &model, TSaleActionRunner &actions, QWidget *parent = nullptr);
    ~SaleFrameView() override;

    //! Paints the model's view state.
    void Render();

    QTableWidget *OrderGrid() const { return m_grid; }
    //! The line grid's cells painted from the picture kept of them so far (tests).
    int KeptCellPaints() const;
    //! The line cells' pictures it keeps (tests).
    int KeptCellPictures() const;
    QLabel *TipLabel() const { return m_tip; }
    QPushButton *MainButton(int index) const { return m_main.at(static_cast<std::size_t>(index)); }
    QPushButton *DetailButton(int index) const { return m_detail.at(static_cast<std::size_t>(index)); }
    QLineEdit *InputBox() const { return m_input; }
    TilePanel *Tiles() const { return m_tiles; }
    QCheckBox *Ean13Filter() const { return m_ean13; }
    //! The keypad beside the input box (pnlBarNum), shown while the model's keypad is on.
    ui::TouchKeypad *Keypad() const { return m_keypad; }
    //! The numeric pad (pnlKeyBoardNum), at the keyboards' size for the screen.
    ui::TouchKeypad *NumericPad() const { return m_numericPad; }
    //! The letter, full and other keyboards (pnlKeyBoardCN, pnlKeyBoard, pnlKeyOther), shown
    //! by the item query.
    QWidget *Keyboard(ETouchKeyboard keyboard) const { return m_keyboards.at(static_cast<std::size_t>(keyboard)); }
    //! A click on the keyboard's key of that index, as the key's button does.
    void ClickKeyboardKey(ETouchKeyboard keyboard, int index);
    //! The input-method chooser "输入法" opens for the input box; by default the real one.
    std::function<void(QLineEdit &box)> ChooseInputMethod;
    //! The weighing panel (pnlCalc), painted from the scale's panel on every change.
    WeighPanelView *WeighPanel() const { return m_weigh; }
    //! The message icons imgCount1..imgCount4 (index 0..3); a click opens the unread messages.
    QLabel *MessageIcon(int index) const { return m_counts.at(static_cast<std::size_t>(index)); }
    //! The online-order picture imgOrder (index 0) and its badges imgOrder1..imgOrder4 (1..4); a
    //! click opens the online orders.
    QLabel *OrderBadge(int index) const { return m_orderBadges.at(static_cast<std::size_t>(index)); }
    //! The header's reminder strip ("MqStatus").
    QLabel *Marquee() const { return m_marquee; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void BindButton(QPushButton *button, int group, int index);
    //! Runs a button's or a key's action and gives the input box the focus back.
    void RunAction(const std::string &action);
    void BuildKeypads();
    QWidget *BuildKeyboard(ETouchKeyboard keyboard);
    void RenderKeyboards();
    //! The grid's current columns as a setting named after the screen and the grid.
    std::unique_ptr<model::TGridCustomSetting> CurrentColumns(bool lineGrid) const;
    void RenderWeighPanel();
    //! The line grid from the model's rows: only the rows that differ from those shown are
    //! written, so a scan into a long order touches one or two rows, not all of them.
    void RenderLines(const std::vector<TDetailRowView> &rows);
    //! One cell written in place; a figure wider than its column of the design widens it.
    void RenderCell(int row, int column, const TDetailRowView &line);
    //! Puts the model's shortcuts of this showing on the screen, the earlier ones removed.
    void BindShortcuts();
    //! The input box's new text, as the model sees typed text.
    void SetInputText(const QString &text);

    TSaleScreenModel &m_model;
    TSaleActionRunner &m_actions;
    QTableWidget *m_grid = nullptr;
    WeighPanelView *m_weigh = nullptr;
    platform::scale::IScale *m_listenedScale = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_discount = nullptr;
    QLabel *m_payable = nullptr;
    QLabel *m_tip = nullptr;
    QLabel *m_card = nullptr;
    QLabel *m_user = nullptr;
    QLabel *m_hotline = nullptr;
    QLabel *m_header = nullptr;
    QLineEdit *m_input = nullptr;
    std::array<QLabel *, 4> m_counts{};
    std::array<QLabel *, 5> m_orderBadges{};
    QLabel *m_marquee = nullptr;
    std::vector<ui::CaptionButton *> m_main;
    std::vector<QPushButton *> m_detail;
    QTimer *m_messageTimer = nullptr;
    TilePanel *m_tiles = nullptr;
    QCheckBox *m_ean13 = nullptr;
    struct KeyGuard;
    std::unique_ptr<KeyGuard> m_keyGuard;
    ui::TouchKeypad *m_keypad = nullptr;
    ui::TouchKeypad *m_numericPad = nullptr;
    std::array<QWidget *, 3> m_keyboards{};
    //! Whether a keyboard's letters are capitals ("大小写" switches them).
    std::array<bool, 3> m_capitals{true, true, true};
    //! The model's keyboard choice last rendered; -1 before the first.
    int m_renderedKeyboard = -1;
    //! The model's box text and selection at the last painting: a change of them is the model's.
    std::string m_modelInputText;
    bool m_inputSelected = false;
    //! The model's count of requests to select the box, as at the last painting.
    unsigned m_inputSelectRequests = 0;
    class GridPicture;
    GridPicture *m_gridPicture = nullptr;
    class CellPictures;
    CellPictures *m_cells = nullptr;
    //! The column settings last put on the line grid.
    std::shared_ptr<const model::TGridCustomSetting> m_appliedColumns;
    //! The rows the line grid shows now, as last rendered.
    std::vector<TDetailRowView> m_shownRows;
    std::vector<QShortcut *> m_shortcuts;
    //! The screen's own keys that save the grids' layouts.
    std::vector<QAction *> m_layoutKeys;
    std::vector<TShortcutBinding> m_boundShortcuts;
    //! The window the screen is in, watched for the dialogs that block it.
    QPointer<QWidget> m_watchedWindow;
};

} // namespace sale
