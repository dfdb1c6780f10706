// The card query window: the card's labelled fields, the holder group, the pages "电子钱包",
// "消费卡统计", "关联客户信息" and "可用消费券" with the stamps and the coupon grid, and the
// service buttons. Every rule is the model's; the view forwards and shows.
#pragma once

#include "cards/query/CardQueryModel.h"
#include "ui/TouchDialog.h"

#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace cards {

class TFrmCardQuery : public ui::TouchDialog
{
public:
    TFrmCardQuery(CardQueryModel &model, const ui::DialogContext &context, QWidget *parent = nullptr);
    //! The edit of a labelled field.
    QLineEdit *FieldEdit(const std::string &label) const;
    QPushButton *Button(CardQueryModel::Button button) const;
    QLabel *Picture(CardQueryModel::Picture picture) const;
    QTabWidget *Pages() const { return m_pages; }
    QTableWidget *CouponGrid() const { return m_coupons; }

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void ShowModel();
    //! Runs a model action and closes when the model has decided.
    void Act(const std::function<void()> &action);

    CardQueryModel &m_model;
    std::map<std::string, QLineEdit *> m_edits;
    std::map<CardQueryModel::Button, QPushButton *> m_buttons;
    std::map<CardQueryModel::Picture, QLabel *> m_pictures;
    QTabWidget *m_pages;
    QTableWidget *m_coupons;
};

//! Shows the window modally.
void RunCardQueryWindow(CardQueryModel &model, const ui::DialogContext &context);

} // namespace cards
