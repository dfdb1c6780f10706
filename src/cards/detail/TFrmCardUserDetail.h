// The member detail window ("消费卡明细内容"): the card and holder fields with the lock, loss
// and recycle stamps, the pages "消费卡统计" and "电子钱包", the ten record pages with their
// grids (the coupon page with its four paging buttons), and the print, return, appeal and
// close buttons. Every rule is the model's; the view forwards clicks and keys and shows.
#pragma once

#include "cards/detail/CardUserDetailModel.h"
#include "ui/TouchDialog.h"

#include <array>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace cards {

class TFrmCardUserDetail : public ui::TouchDialog
{
public:
    TFrmCardUserDetail(CardUserDetailModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);

    QLineEdit *FieldEdit(const std::string &label) const;
    QTabWidget *RecordPages() const { return m_pages; }
    QTableWidget *GridOf(DetailPage page) const { return m_grids[static_cast<std::size_t>(page)]; }
    QPushButton *PrintButton() const { return m_print; }
    QPushButton *ReturnButton() const { return m_return; }
    QPushButton *AppealButton() const { return m_appeal; }
    QLabel *CouponRangeLabel() const { return m_couponRange; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    QWidget *HeaderPanel();
    QWidget *RecordPage(DetailPage page);
    //! The fields, buttons and the current page's grid; every grid when told.
    void ShowModel(bool everyGrid = false);
    void ShowGrid(DetailPage page);
    //! Runs a model action, shows the model again and closes when the model has decided.
    void Act(const std::function<void()> &action);

    CardUserDetailModel &m_model;
    std::map<std::string, QLineEdit *> m_edits;
    QLineEdit *m_point = nullptr;
    QLabel *m_locked = nullptr;
    QLabel *m_lost = nullptr;
    QLabel *m_recycled = nullptr;
    QTabWidget *m_pages = nullptr;
    std::array<QTableWidget *, kDetailPageCount> m_grids{};
    QLabel *m_couponRange = nullptr;
    QPushButton *m_print = nullptr;
    QPushButton *m_return = nullptr;
    QPushButton *m_appeal = nullptr;
    bool m_showing = false;
};

//! Shows the window modally.
void RunCardUserDetailWindow(CardUserDetailModel &model, const ui::DialogContext &context);

} // namespace cards
