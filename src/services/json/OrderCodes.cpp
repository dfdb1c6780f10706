#include "services/json/OrderCodes.h"

#include "model/StateOps.h"

#include <array>
#include <utility>

namespace services::json {

namespace {

using model::StateContains;

constexpr std::array<std::string_view, 20> kSaleTypes = {
    "SALE",        "COBALT",          "GROUP_BUYING",    "GROUP_SOLITAIRE", "HAO_HUO_TUAN",
    "BARGAIN",     "PRODUCT_BUNDLES", "POINTS_EXCHANGE", "PRESENT",         "SESSION_CARD_REDEEM",
    "JD_DAO_JIA",  "ELE_TAKEOUT",     "MT_TAKEOUT",      "ELE_RETAIL",      "MT_TAKEOUT_FLASH",
    "DY_HOUR_BUY", "DY_TAKEOUT",      "QIAN_NIU_HUA",    "HAI_BO",          "KS_ECOMMERCE",
};

constexpr std::array<std::string_view, 3> kSaleChannels = {
    "OFFLINE", "ONLINE_COBALT_V2", "ONLINE_OMS"};

constexpr std::array<std::string_view, 6> kTransactionTypes = {
    "SALE_ORDER",
    "PARTIAL_ORDER_RETURN",
    "FULL_ORDER_RETURN",
    "NO_ORDER_RETURN",
    "REPAID_RETURN",
    "REFUND_NO_RETURN",
};

// Number 1 is the default both ways: any other text gives 1, a number outside 2..N gives entry 1.
template <std::size_t N>
int TextToNumber(const std::array<std::string_view, N> &texts, std::string_view text)
{
    for (std::size_t i = 1; i < N; ++i) {
        if (texts[i] == text)
            return static_cast<int>(i) + 1;
    }
    return 1;
}

template <std::size_t N>
std::string NumberToText(const std::array<std::string_view, N> &texts, int number)
{
    if (number >= 2 && number <= static_cast<int>(N))
        return std::string(texts[static_cast<std::size_t>(number - 1)]);
    return std::string(texts[0]);
}

} // namespace

const model::TState &NewPosOrderStateOrdered()
{
    static const auto state = model::MakeState(2, "订购");
    return *state;
}

const model::TState &NewPosOrderDetailStateOrdered()
{
    static const auto state = model::MakeState(16, "订购");
    return *state;
}

std::string PosOrderStateToText(const model::TState &state)
{
    if (StateContains(state, model::PosOrderStateCancelled()))
        return "CANCELED";
    if (StateContains(state, model::PosOrderStateCompleted()))
        return "FINISHED";
    if (StateContains(state, NewPosOrderStateOrdered()))
        return "ORDERED";
    if (StateContains(state, model::PosOrderStateMade()))
        return "CREATED";
    if (StateContains(state, model::PosOrderStateReversed()))
        return "REPAID";
    return "FINISHED";
}

std::string PosOrderDetailStateToText(const model::TState &state)
{
    if (StateContains(state, model::PosOrderDetailStateSale()))
        return "SALE";
    if (StateContains(state, model::PosOrderDetailStatePresent()))
        return "PRESENT";
    if (StateContains(state, model::PosOrderDetailStateReturn()))
        return "RETURN";
    if (StateContains(state, model::PosOrderDetailStateCancel()))
        return "CANCEL";
    if (StateContains(state, NewPosOrderDetailStateOrdered()))
        return "ONORDER";
    return "SALE";
}

std::string PosOrderDetailStateCodeToText(int code)
{
    switch (code) {
    case 2:
        return "PRESENT";
    case 4:
        return "RETURN";
    case 8:
        return "CANCEL";
    default:
        return "SALE";
    }
}

std::unique_ptr<model::TState> TextToPosOrderState(std::string_view text)
{
    auto state = model::CopyState(model::PosOrderStateMade());
    if (text == "CANCELED")
        model::AddState(*state, model::PosOrderStateCancelled());
    else if (text == "FINISHED")
        model::AddState(*state, model::PosOrderStateCompleted());
    else if (text == "ORDERED")
        model::AddState(*state, NewPosOrderStateOrdered());
    else if (text == "REPAID")
        model::AddState(*state, model::PosOrderStateReversed());
    return state;
}

std::unique_ptr<model::TState> TextToPosOrderDetailState(std::string_view text)
{
    if (text == "PRESENT")
        return model::CopyState(model::PosOrderDetailStatePresent());
    if (text == "RETURN")
        return model::CopyState(model::PosOrderDetailStateReturn());
    if (text == "CANCEL")
        return model::CopyState(model::PosOrderDetailStateCancel());
    if (text == "ONORDER")
        return model::CopyState(NewPosOrderDetailStateOrdered());
    return model::CopyState(model::PosOrderDetailStateSale());
}

int TextToOrderSaleType(std::string_view text)
{
    return TextToNumber(kSaleTypes, text);
}

std::string OrderSaleTypeToText(int saleType)
{
    return NumberToText(kSaleTypes, saleType);
}

int TextToOrderSaleChannel(std::string_view text)
{
    return TextToNumber(kSaleChannels, text);
}

std::string OrderSaleChannelToText(int channel)
{
    return NumberToText(kSaleChannels, channel);
}

int TextToOrderTransactionType(std::string_view text)
{
    return TextToNumber(kTransactionTypes, text);
}

std::string OrderTransactionTypeToText(int type)
{
    return NumberToText(kTransactionTypes, type);
}

int CouponPlatformNameToCode(std::string_view name)
{
    static constexpr std::array<std::pair<std::string_view, int>, 5> kParts = {{
        {"口碑", 2},
        {"美团", 3},
        {"抖音", 4},
        {"快手", 5},
        {"支付宝", 6},
    }};
    for (const auto &[part, code] : kParts) {
        if (name.find(part) != std::string_view::npos)
            return code;
    }
    return 1;
}

} // namespace services::json
