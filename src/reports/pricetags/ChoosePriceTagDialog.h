// The Qt view of the price-tag format choice: a radio list of the formats in the model's
// columns, "确认(F2)", "取消(F12)" and, when editing, "新增", "编辑" and "删除".
#pragma once

#include "reports/pricetags/PriceTagFormats.h"
#include "ui/TouchDialog.h"

class QButtonGroup;
class QGridLayout;

namespace reports {

class TFrmChoosePriceTag : public ui::TouchDialog
{
public:
    //! 736 x 516; 1200 wide when the screen is wider than 1200 pixels.
    TFrmChoosePriceTag(const ui::DialogContext &context,
                       ChoosePriceTagModel &model,
                       core::IPrompt &prompt,
                       int screenWidth,
                       QWidget *parent = nullptr);

    ChoosePriceTagModel &Model() noexcept { return m_model; }
    int ListColumns() const noexcept { return m_columns; }
    //! What "确认(F2)" does.
    void Choose();
    //! What "新增", "编辑" and "删除" do: the model's rule, then the list filled again.
    void AddFormat();
    void EditFormat();
    void DeleteFormat();

protected:
    bool OnDialogKey(core::PromptKey key, const QKeyEvent &event) override;

private:
    void Fill();

    ChoosePriceTagModel &m_model;
    core::IPrompt &m_prompt;
    QButtonGroup *m_buttons;
    QGridLayout *m_grid;
    int m_columns = 1;
};

//! The dialog shown modally on the screen.
class QtPriceTagChooser final : public IPriceTagChooser
{
public:
    QtPriceTagChooser(ui::DialogContext context, core::IPrompt &prompt);
    bool Run(ChoosePriceTagModel &model) override;

private:
    ui::DialogContext m_context;
    core::IPrompt &m_prompt;
};

} // namespace reports
