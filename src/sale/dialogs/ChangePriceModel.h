// The line price dialog ("修改单价") without widgets: the cashier types a unit price, a discount
// in percent of the standard price or the money of the whole line; OK turns it into a unit price
// and holds it against the floor of the cashier's maximum hand discount, which another user may
// lower on the spot when the sale parameters allow an authorisation. The view forwards taps, typed
// text, mode choices and keys, and shows what the model holds; it decides nothing itself.
#pragma once

#include <array>
#include <functional>
#include <string>

namespace core {
class IPrompt;
class IScheduler;
} // namespace core

namespace sale {

namespace changeprice {
inline constexpr const char *kCaption = "修改单价";
inline constexpr const char *kOutOfRange = "请检查输入%.2f是否有误。";
inline constexpr const char *kDiscountRange = "折扣范围只能在0 - 100之间。";
inline constexpr const char *kZeroQuantity = "商品数量为0，不能按总额改价！";
inline constexpr const char *kAskAuthorisation = "输入值低于当前用户最大手改折扣[%.1f]￥[%.2f]，是否使用其他用户授权？";
inline constexpr const char *kRetype = "输入值低于当前用户最大手改折扣[%.1f]￥[%.2f]，请重新输入。";
//! The right an authorising user must hold.
inline constexpr const char *kResource = "修改单价";
inline constexpr const char *kAction = "查询";
//! The keypad is dead this long after showing, so the tap that opened the dialog types nothing.
inline constexpr int kKeyDelayMs = 100;
//! The keypad's square, in pixels: keys outside it are hidden.
inline constexpr int kKeypadSize = 281;
inline constexpr int kKeyCount = 15;
inline constexpr int kOkKey = 12;
inline constexpr int kCancelKey = 13;
inline constexpr int kDoubleKey = 14;
} // namespace changeprice

//! How the value is entered; the numbers are what the dialog hands back.
enum class PriceEntryMode { Price = 0, Discount = 1, Money = 2 };

//! One opening of the dialog.
struct TChangePriceArgs
{
    //! The line's unit; "斤" shows as WeightUnit.
    std::string Unit;
    //! The line's current unit price, the first value shown with its own decimals (two to four),
    //! so that OK on it as shown keeps the price.
    double Price = 0;
    //! The base of the discount and of the floor.
    double StdPrice = 0;
    //! The divisor of the money mode.
    double Quantity = 0;
    //! 0 all three modes, 1 the price panel only (the other modes still answer their keys).
    int Layout = 0;
    //! The maximum hand discount as a fraction of the standard price; 0 is no floor.
    double Limit = 0;
    //! The till's name of the jin ("斤", "500g").
    std::string WeightUnit = "斤";
    bool ShortcutsShown = false;
};

//! One key of the keypad where the mode puts it.
struct TPriceKey
{
    std::string Caption;
    int X = 0;
    int Y = 0;
    int Width = 70;
    int Height = 70;
    bool Visible = true;
};

//! One mode panel.
struct TPricePanel
{
    std::string Name;
    std::string Caption;
    bool Visible = true;
    bool Active = false;
};

class ChangePriceModel
{
public:
    enum class Outcome { Open, Ok, Cancelled };

    //! The prompt shows the messages and questions; it must outlive the model.
    ChangePriceModel(TChangePriceArgs args, core::IPrompt &prompt);
    ~ChangePriceModel();
    ChangePriceModel(const ChangePriceModel &) = delete;
    ChangePriceModel &operator=(const ChangePriceModel &) = delete;

    //! The dialog is shown: price mode, the caller's price selected, the keypad enabled by the
    //! first tick of `scheduler` (which must outlive the model or its Shown-to-close run).
    void Show(core::IScheduler &scheduler);
    //! The dialog is gone: its keypad timer stops and the scheduler is no longer used.
    void Hide();
    //! A panel or its key (F5, F6, F7).
    void ChooseMode(PriceEntryMode mode);
    //! A keypad tap by index (0-14); ignored while the keypad is disabled or the key hidden.
    void TapKey(int index);
    //! The text as the cashier typed it into the box himself.
    void SetText(std::string text);
    //! Whether the whole text is selected (a tapped key then replaces it).
    void SetSelected(bool whole) { m_selected = whole; }
    void Ok();
    void Cancel();
    //! Called after the model changed on its own (the keypad's tick); empty: nobody is told.
    void SetChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    Outcome State() const { return m_outcome; }
    PriceEntryMode Mode() const { return m_mode; }
    bool KeysEnabled() const { return m_keysEnabled; }
    const std::string &Text() const { return m_text; }
    bool Selected() const { return m_selected; }
    const std::string &Tips() const { return m_tips; }
    bool TipsRed() const { return m_tipsRed; }
    //! "元" or "%".
    std::string UnitLabel() const;
    //! The panels in the order price, discount, money.
    std::array<TPricePanel, 3> Panels() const;
    std::array<TPriceKey, changeprice::kKeyCount> Keys() const;
    //! The limit in force (the caller's, or that of the user who authorised this run).
    double Limit() const { return m_limit; }
    //! After OK: the unit price and the mode that produced it.
    double Result() const { return m_result; }
    //! The name of the user whose authorisation let the price below the caller's floor; empty
    //! when the caller's own limit covered it.
    const std::string &Authoriser() const { return m_authoriser; }

    //! The lowest unit price a limit allows on a standard price: the product rounded half up
    //! to the fen.
    static double Floor(double limit, double stdPrice);

private:
    void ShowPriceTips();
    void StopTimer();
    //! The candidate unit price of the typed value; false when a message was shown instead.
    bool Candidate(double value, double &candidate);
    //! Holds the candidate against the floor, asking for an authorisation where allowed.
    bool PassesFloor(double candidate);
    void Type(const std::string &text);

    TChangePriceArgs m_args;
    core::IPrompt &m_prompt;
    core::IScheduler *m_scheduler = nullptr;
    unsigned long long m_timer = 0;
    std::string m_unit;
    PriceEntryMode m_mode = PriceEntryMode::Price;
    bool m_keysEnabled = false;
    std::string m_text;
    bool m_selected = false;
    std::string m_tips;
    bool m_tipsRed = false;
    double m_limit = 0;
    double m_result = 0;
    std::string m_authoriser;
    Outcome m_outcome = Outcome::Open;
    std::function<void()> m_changed;
};

//! The dialog's run: shows it modally over the model and returns when the model decided (the Qt
//! view, or a test's script).
using ChangePriceRun = std::function<void(ChangePriceModel &)>;

//! The show function: on OK the accepted unit price goes to `price`, the active mode (0 price,
//! 1 discount, 2 money) to `mode`, the authorising user's name (empty when none was needed) to
//! `authoriser` when given, and the answer is true; on cancel all are left and the answer is
//! false. `args` carries the unit, the standard price, the quantity, the layout, the limit and the
//! till's look; its Price is taken from `price`.
bool ShowChangePriceForm(TChangePriceArgs args,
                         double &price,
                         int &mode,
                         core::IPrompt &prompt,
                         const ChangePriceRun &run,
                         std::string *authoriser = nullptr);

//! The till's jin name and shortcut option, for the args.
void FillTillLook(TChangePriceArgs &args);

} // namespace sale
