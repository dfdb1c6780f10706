#include "sale/dialogs/ChangePriceModel.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/IScheduler.h"
#include "core/prompt/PromptKeys.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/TillRuntime.h"
#include "services/context/HostContext.h"

#include <chrono>
#include <cmath>
#include <utility>

namespace sale {

namespace {

namespace cp = changeprice;

//! What a mode shows and starts from.
struct TModeLook
{
    const char *Tips;
    const char *UnitLabel;
    double Start;
    int Decimals;
};

const TModeLook &LookOf(PriceEntryMode mode)
{
    static const TModeLook looks[] = {
        {nullptr, "元", 0, 2},
        {"【请输入单品折扣(例：88折-88)】", "%", 100, 0},
        {"【请输入单品总额：】", "元", 0, 2},
    };
    return looks[static_cast<int>(mode)];
}

std::string FormatValue(double value, int decimals)
{
    return core::FormatFloat(decimals > 0 ? "0.00" : "0", value);
}

bool IsWeighedUnit(const std::string &unit)
{
    return unit == "斤" || unit == "公斤" || unit == "500g";
}

//! RoundMoney counts in 32-bit fen; a product beyond that is no price any entry reaches, so it
//! stands unrounded rather than failing the dialog.
constexpr double kRoundable = 21000000.0;

} // namespace

ChangePriceModel::ChangePriceModel(TChangePriceArgs args, core::IPrompt &prompt)
    : m_args(std::move(args))
    , m_prompt(prompt)
    , m_limit(m_args.Limit)
{
    // Not rounded to the fen: a price kept to three or four decimals must come back whole from
    // an OK on the value as shown.
    m_text = core::FormatFloat("0.00##", m_args.Price);
}

ChangePriceModel::~ChangePriceModel()
{
    StopTimer();
}

void ChangePriceModel::StopTimer()
{
    if (m_scheduler && m_timer != 0)
        m_scheduler->Cancel(m_timer);
    m_timer = 0;
}

void ChangePriceModel::Show(core::IScheduler &scheduler)
{
    StopTimer();
    m_scheduler = &scheduler;
    m_keysEnabled = false;
    m_timer = scheduler.Every(std::chrono::milliseconds(cp::kKeyDelayMs), [this] {
        m_keysEnabled = true;
        StopTimer();
        if (m_changed)
            m_changed();
    });
    m_mode = PriceEntryMode::Price;
    m_selected = true;
    m_unit = m_args.Unit == "斤" ? m_args.WeightUnit : m_args.Unit;
    ShowPriceTips();
}

void ChangePriceModel::Hide()
{
    StopTimer();
    m_scheduler = nullptr;
}

void ChangePriceModel::ShowPriceTips()
{
    m_tips = "【请输入单价(" + m_unit + ")】";
    m_tipsRed = IsWeighedUnit(m_unit);
}

void ChangePriceModel::ChooseMode(PriceEntryMode mode)
{
    if (m_outcome != Outcome::Open)
        return;
    m_mode = mode;
    const TModeLook &look = LookOf(mode);
    m_tipsRed = false;
    if (look.Tips)
        m_tips = look.Tips;
    else
        ShowPriceTips();
    m_text = FormatValue(look.Start, look.Decimals);
    m_selected = true;
}

std::string ChangePriceModel::UnitLabel() const
{
    return LookOf(m_mode).UnitLabel;
}

std::array<TPricePanel, 3> ChangePriceModel::Panels() const
{
    const bool keys = m_args.ShortcutsShown;
    std::array<TPricePanel, 3> panels = {{
        {"pnlPrice", core::KeyCaption("修改单价", "F5", keys)},
        {"pnlDiscount", core::KeyCaption("单品折扣", "F6", keys)},
        {"pnlMoney", core::KeyCaption("单品总额", "F7", keys)},
    }};
    for (std::size_t i = 0; i < panels.size(); ++i) {
        panels[i].Active = static_cast<int>(i) == static_cast<int>(m_mode);
        panels[i].Visible = m_args.Layout != 1 || i == 0;
    }
    return panels;
}

std::array<TPriceKey, changeprice::kKeyCount> ChangePriceModel::Keys() const
{
    static const char *const captions[] = {"7", "8", "9", "4", "5", "6", "1", "2", "3", "0", ".", "Backspace"};
    std::array<TPriceKey, cp::kKeyCount> keys;
    for (int i = 0; i < 12; ++i) {
        keys[i].Caption = captions[i];
        keys[i].X = i < 9 ? (i % 3) * 70 : (i - 9) * 70;
        keys[i].Y = i < 9 ? (i / 3) * 70 : 210;
    }
    const bool shortcuts = m_args.ShortcutsShown;
    keys[cp::kOkKey] = {core::KeyCaption("确定", "Enter", shortcuts), 210, 0, 70, 140, true};
    keys[cp::kCancelKey].Caption = core::KeyCaption("取消", "ESC", shortcuts);
    keys[cp::kDoubleKey].Caption = "X 2 ";
    if (m_mode == PriceEntryMode::Price) {
        keys[cp::kCancelKey].X = 210;
        keys[cp::kCancelKey].Y = 210;
        keys[cp::kDoubleKey].X = 210;
        keys[cp::kDoubleKey].Y = 140;
    } else {
        // No doubling of a discount or a total: the key moves out of the pad and the cancel key
        // takes its place too.
        keys[cp::kCancelKey].X = 210;
        keys[cp::kCancelKey].Y = 140;
        keys[cp::kCancelKey].Height = 140;
        keys[cp::kDoubleKey].X = 280;
        keys[cp::kDoubleKey].Y = 280;
    }
    for (TPriceKey &key : keys)
        key.Visible = key.X + key.Width <= cp::kKeypadSize && key.Y + key.Height <= cp::kKeypadSize;
    return keys;
}

void ChangePriceModel::Type(const std::string &text)
{
    if (m_selected)
        m_text = text;
    else
        m_text += text;
    m_selected = false;
}

void ChangePriceModel::TapKey(int index)
{
    if (!m_keysEnabled || m_outcome != Outcome::Open || index < 0 || index >= cp::kKeyCount)
        return;
    const TPriceKey key = Keys()[static_cast<std::size_t>(index)];
    if (!key.Visible)
        return;
    if (index <= 10) {
        Type(key.Caption);
    } else if (index == 11) {
        if (m_selected)
            m_text.clear();
        else if (!m_text.empty())
            m_text.pop_back();
        m_selected = false;
    } else if (index == cp::kOkKey) {
        Ok();
    } else if (index == cp::kCancelKey) {
        Cancel();
    } else {
        double value = 0;
        if (core::TryStrToFloat(m_text, value) && std::isfinite(value)) {
            m_text = FormatValue(value * 2, LookOf(m_mode).Decimals);
            m_selected = false;
        }
    }
}

void ChangePriceModel::SetText(std::string text)
{
    m_text = std::move(text);
    m_selected = false;
}

double ChangePriceModel::Floor(double limit, double stdPrice)
{
    const double product = limit * stdPrice;
    if (!std::isfinite(product) || std::fabs(product) >= kRoundable)
        return product;
    return core::RoundMoney("默认", "分", product);
}

bool ChangePriceModel::Candidate(double value, double &candidate)
{
    switch (m_mode) {
    case PriceEntryMode::Price:
        candidate = value;
        return true;
    case PriceEntryMode::Discount:
        if (value > 100) {
            m_prompt.message(cp::kDiscountRange);
            return false;
        }
        candidate = m_args.StdPrice / 100 * value;
        return true;
    case PriceEntryMode::Money:
        if (std::fabs(m_args.Quantity) < 0.0001) {
            m_prompt.message(cp::kZeroQuantity);
            return false;
        }
        candidate = value / m_args.Quantity;
        return true;
    }
    return false;
}

bool ChangePriceModel::PassesFloor(double candidate)
{
    for (;;) {
        const double floor = Floor(m_limit, m_args.StdPrice);
        if (floor <= 0.001 || floor - candidate <= 0.0001)
            return true;
        const std::string retype = core::Format(cp::kRetype, m_limit * 10, floor);
        const auto sale = params::GetPosSaleParam();
        if (!sale || !sale->EnableUserAuthorization) {
            m_prompt.message(retype);
            return false;
        }
        if (!m_prompt.confirm(core::Format(cp::kAskAuthorisation, m_limit * 10, floor)))
            return false;
        const std::shared_ptr<params::IAuthorizer> authorizer = params::GetAuthorizer();
        const std::shared_ptr<const model::TAppUser> user =
            authorizer ? authorizer->RequestTempAuthorization(cp::kResource, cp::kAction) : nullptr;
        if (!user) {
            m_prompt.message(retype);
            return false;
        }
        m_limit = user->AppUserMaxHandDiscount;
        m_authoriser = user->AppUserName;
    }
}

void ChangePriceModel::Ok()
{
    if (m_outcome != Outcome::Open)
        return;
    double value = 0;
    const bool blank = m_text.find_first_not_of(' ') == std::string::npos;
    if (!blank && (!core::TryStrToFloat(m_text, value) || !std::isfinite(value))) {
        // No number at all (two points, a lone minus): the box starts again.
        m_text.clear();
        m_selected = false;
        return;
    }
    if (value > 10000000 || value < 0) {
        m_prompt.message(core::Format(cp::kOutOfRange, value));
        return;
    }
    double candidate = 0;
    if (!Candidate(value, candidate) || !PassesFloor(candidate))
        return;
    m_result = candidate;
    m_outcome = Outcome::Ok;
    StopTimer();
}

void ChangePriceModel::Cancel()
{
    if (m_outcome != Outcome::Open)
        return;
    m_outcome = Outcome::Cancelled;
    StopTimer();
}

bool ShowChangePriceForm(TChangePriceArgs args,
                         double &price,
                         int &mode,
                         core::IPrompt &prompt,
                         const ChangePriceRun &run,
                         std::string *authoriser)
{
    args.Price = price;
    ChangePriceModel model(std::move(args), prompt);
    if (run)
        run(model);
    if (model.State() != ChangePriceModel::Outcome::Ok)
        return false;
    price = model.Result();
    mode = static_cast<int>(model.Mode());
    if (authoriser)
        *authoriser = model.Authoriser();
    return true;
}

void FillTillLook(TChangePriceArgs &args)
{
    args.WeightUnit = params::TillRuntime().WeightUnitText();
    args.ShortcutsShown = services::HasHost() && services::Host().RoContext().IsShortcutEnabled();
}

} // namespace sale
