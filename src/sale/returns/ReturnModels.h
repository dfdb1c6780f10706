// The two dialogs of a return against an earlier sale ("退货"): the number of the earlier order
// (the active shift's orders for quick picking and an on-screen keyboard), then the lines to
// return with the prices the return is made at. The sale screen looks the number up and puts
// the chosen lines into its order. No Qt here.
#pragma once

#include "model/sales.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IPOSOrderService;
}

namespace sale {

class ReturnOrderNoModel
{
public:
    static constexpr const char *kCaption = "退货";

    //! `orders` null: no shift list.
    ReturnOrderNoModel(core::IPrompt &prompt, services::IPOSOrderService *orders);

    //! The active shift's orders without lines; the position at the last.
    void Create();
    //! The last order preset.
    void Show();
    void Previous();
    void Next();
    //! Typing in the number field: backspace, digits and ASCII letters only.
    static bool AcceptsKey(char key);
    //! The 39 keys of the touch keyboard in their rows' order.
    static const std::vector<std::string> &TouchKeys();
    //! The character a touch key sends: digits, upper-case letters, space, backspace ('\b');
    //! nothing for "Shift".
    static std::optional<char> KeyCharacter(const std::string &key);
    //! F2: true when the dialog closes with OK.
    bool Ok();

    void SetText(const std::string &text) { m_text = text; }
    const std::string &Text() const { return m_text; }
    const std::string &ExtraNo() const { return m_extraNo; }
    bool ExtraVisible() const;
    const std::string &Tips() const { return m_tips; }
    const std::string &Authoriser() const { return m_authoriser; }
    //! The trimmed number on OK.
    std::string OrderNo() const;
    int Position() const { return m_position; }

private:
    void Preset(int position);

    core::IPrompt &m_prompt;
    services::IPOSOrderService *m_orders;
    std::unique_ptr<model::TPosOrderArray> m_list;
    int m_position = -1;
    std::string m_text;
    std::string m_extraNo;
    std::string m_tips;
    std::string m_authoriser;
};

class SelectReturnLinesModel
{
public:
    static constexpr const char *kCaption = "退货";

    //! The reason dialog under the label with the names; nullopt is a cancel.
    using ReasonInput =
        std::function<std::optional<std::string>(const std::string &label, const std::vector<std::string> &)>;

    struct Row
    {
        bool Checked = false;
        std::string Name;
        std::string Amount; //!< "%.3f"
        std::string Price;  //!< "%.2f"
        std::string Money;  //!< "%.2f", the payment money
    };

    //! `lentBy`: the supervisor who already lent the return right for this return (empty: none);
    //! OK then takes his word instead of asking for the right again.
    SelectReturnLinesModel(core::IPrompt &prompt,
                           ReasonInput inputReason,
                           const model::TPosOrder &earlier,
                           std::string lentBy = {});

    //! On show: one prepared copy per goods line of the earlier order.
    void Prepare();
    std::vector<Row> Rows() const;
    void SetChecked(std::size_t row, bool checked);
    //! F8 "全部退货(F8)": every row ticked.
    void All();
    //! Double-click on "数量": the number dialog up to the line's original amount.
    void ChangeQuantity(std::size_t row);
    //! The new amount of a line, as the number dialog gives it.
    void SetQuantity(std::size_t row, double amount);
    //! F2: true when the dialog closes with OK; the return order is then ready.
    bool Ok();
    std::unique_ptr<model::TPosOrder> TakeResult() { return std::move(m_result); }
    const model::TPosOrderDetail &Line(std::size_t row) const { return *m_lines[row]; }

private:
    core::IPrompt &m_prompt;
    ReasonInput m_inputReason;
    const model::TPosOrder &m_earlier;
    std::string m_lentBy;
    std::vector<std::unique_ptr<model::TPosOrderDetail>> m_lines;
    std::vector<bool> m_checked;
    std::unique_ptr<model::TPosOrder> m_result;
};

} // namespace sale
