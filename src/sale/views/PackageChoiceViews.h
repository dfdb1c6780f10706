// The package choices as touch dialogs over their models: the tile pickers of a packaging
// article and of a customised package, and the group filling of the chosen package.
#pragma once

#include "sale/dialogs/PackageChoiceModel.h"

#include <QDialog>
#include <QPixmap>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace core {
class TPageTurner;
}
namespace ui {
class TableWidgetPages;
}

namespace sale {

//! A package dialog whose keys (see DialogKey) act wherever the focus is: on the dialog and on
//! the controls it watches.
class TPackageDialog : public QDialog
{
public:
    using QDialog::QDialog;

protected:
    //! True when the key was the dialog's.
    virtual bool DialogKey(int key) = 0;
    //! Routes the control's keys through DialogKey first.
    void Watch(QWidget &control);
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

//! The tile grid asgPositemPackage with its filter box edtValue: F3 and F4 turn pages of five
//! rows, Enter takes the current tile, F12 and Esc close without a choice.
class TFrmSelectPackageTiles final : public TPackageDialog
{
public:
    TFrmSelectPackageTiles(TPackageChoiceModel &model,
                           bool shortcutsShown,
                           QWidget *parent = nullptr);
    ~TFrmSelectPackageTiles() override;

    QLineEdit *FilterBox() const { return m_filter; }
    QTableWidget *Grid() const { return m_grid; }
    core::TPageTurner &Pages() const { return *m_pages; }
    //! OK on the current tile, or a tap on a cell.
    void PressOk();
    void Tap(int row, int column);

protected:
    bool DialogKey(int key) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Refill();

    TPackageChoiceModel &m_model;
    bool m_shortcuts;
    QLineEdit *m_filter = nullptr;
    QTableWidget *m_grid = nullptr;
    std::unique_ptr<ui::TableWidgetPages> m_gridPages;
    std::unique_ptr<core::TPageTurner> m_pages;
    QPixmap m_picture;
};

//! The group grid asgGroup beside the item grid asgItem: a tap on a group lists its items, a tap
//! on a count asks it; "确认(F2)" (Enter) checks and takes the choice, "关闭(F12)" (Esc) closes.
class TFrmSelectPackageGroup final : public TPackageDialog
{
public:
    TFrmSelectPackageGroup(TPackageGroupModel &model, QWidget *parent = nullptr);

    QTableWidget *Groups() const { return m_groups; }
    QTableWidget *Items() const { return m_items; }
    QLabel *CountTotal() const { return m_count; }
    QLabel *MoneyTotal() const { return m_money; }
    void PressOk();

protected:
    bool DialogKey(int key) override;

private:
    void ShowGroups();
    void ShowItems();

    TPackageGroupModel &m_model;
    QTableWidget *m_groups = nullptr;
    QTableWidget *m_items = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_money = nullptr;
};

//! The environment of the till's session for the group filling.
TPackageGroupEnv SessionPackageGroupEnv(core::IPrompt &prompt, bool trafficItemServer);

} // namespace sale
