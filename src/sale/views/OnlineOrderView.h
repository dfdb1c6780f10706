// The online-order screen ("订单聚合", TFrmOMSOnlineOrder): a thin view over its model. The tab
// panels and the order list on the left (drawn by a delegate that knows the screen's "<BR>" and
// "<B>" tags), the order header and the item grid with its tick boxes on the right, the input
// box and the buttons below. F2, F3, F4, F8, F9, F12/Esc and Ctrl+Alt+D; top-most while open,
// with the input-method watcher keeping scanned codes plain.
#pragma once

#include "sale/online/OnlineOrderScreenModel.h"

#include <QDialog>
#include <QSize>

#include <array>
#include <map>
#include <memory>

class QCheckBox;
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QPushButton;
class QTableWidget;
class QWidget;

namespace ui {
class ImeWatcher;
}

namespace sale {

class TFrmOMSOnlineOrder final : public QDialog
{
public:
    explicit TFrmOMSOnlineOrder(online::TOnlineOrderScreenModel &model, QWidget *parent = nullptr);
    ~TFrmOMSOnlineOrder() override;

    //! The screen takes the till's screen of this size (the whole of it: the till has no window
    //! manager to give it another).
    void SizeToScreen(QSize screen);
    //! Draws the model's state.
    void Refresh();
    void ClickTab(int tab);
    void Find();
    void ClickRow(int row);
    //! Esc/F12.
    void Leave();
    void RunAction(const std::string &action);

    QLineEdit *Input() const { return m_input; }
    QTableWidget *OrderList() const { return m_list; }
    QTableWidget *ItemGrid() const { return m_items; }
    QLineEdit *Field(const char *name) const;
    QPushButton *Button(const char *name) const;
    QPushButton *TabButton(int tab) const { return m_tabs[static_cast<std::size_t>(tab)]; }

protected:
    void showEvent(QShowEvent *event) override;
    //! The window's close button asks as Esc does.
    void reject() override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *AddField(QWidget *parent, const char *name, const char *label, QFormLayout *form);
    QPushButton *AddButton(QWidget *parent, const char *name, const char *text, QHBoxLayout *row);
    void FillList();
    void FillItems();
    void FillHeader();
    //! Every figure of the order list whole in the room the screen gives it (after each fill and
    //! each change of the grid's width); its columns as the cashier saved them, where saved.
    void FitListColumns();

    online::TOnlineOrderScreenModel &m_model;
    std::array<QPushButton *, 5> m_tabs{};
    QTableWidget *m_list = nullptr;
    //! The column setting last put onto the order grid.
    const model::TGridCustomSetting *m_appliedColumns = nullptr;
    QTableWidget *m_items = nullptr;
    QWidget *m_bottom = nullptr;
    QCheckBox *m_noticeOnly = nullptr;
    QCheckBox *m_notPresale = nullptr;
    QLineEdit *m_input = nullptr;
    std::map<std::string, QLineEdit *> m_fields;
    std::map<std::string, QPushButton *> m_buttons;
    std::unique_ptr<ui::ImeWatcher> m_ime;
    //! The item grid is being filled: its tick changes are not the cashier's.
    bool m_fillingItems = false;
    bool m_shown = false;
};

//! Runs the screen modally over the model: 1 OK, 2 Cancel, 3 Yes.
int RunOnlineOrderScreen(online::TOnlineOrderScreenModel &model, QWidget *parent = nullptr);

} // namespace sale
