#include "params/switches/SaleSwitches.h"

#include "config/PosConfig.h"
#include "core/TDateTime.h"
#include "model/state.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <cstdio>
#include <sstream>

namespace params {

namespace {

bool NoTipPlaceSet(const model::TPosSaleParam &sale)
{
    return !sale.OnlyUsePrintTips && !sale.ApplyOnMainScreen && !sale.ApplyOnAssistScreen;
}

//! The entries of a comma list, as written.
bool ListHas(const std::string &list, const std::string &entry)
{
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ','))
        if (item == entry)
            return true;
    return false;
}

bool IsAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

template <class Test>
bool EveryLine(const model::TPosOrder &order, Test &&test)
{
    if (const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray())
        for (int i = 0; i < lines->Count(); ++i)
            if (const model::TPosOrderDetail *line = lines->GetItems(i); line && !test(*line))
                return false;
    return true;
}

int StateCode(const model::TPosOrderDetail &line)
{
    const model::TState *state = line.PeekOrderDetailState();
    return state ? state->Code : 0;
}

} // namespace

bool IsPromotionTipOnReceipt()
{
    auto sale = GetPosSaleParam();
    return sale->OnlyUsePrintTips || NoTipPlaceSet(*sale);
}

bool IsPromotionTipOnMainScreen()
{
    auto sale = GetPosSaleParam();
    return sale->ApplyOnMainScreen || NoTipPlaceSet(*sale);
}

bool IsPromotionTipOnAssistScreen()
{
    auto sale = GetPosSaleParam();
    return sale->ApplyOnAssistScreen || NoTipPlaceSet(*sale);
}

bool IsWeighItemRound()
{
    return GetPosSaleParam()->EnableWeighItemRound;
}

bool IsLabelBarcodeLine(const model::TPosOrderDetail &line)
{
    const std::string &serial = line.OrderDetailItemSerialNumber;
    if (serial.size() != 13 && serial.size() != 18)
        return false;
    const std::string prefix = GetPosSaleParam()->PrefixOfWeightItem.substr(0, 2);
    return !prefix.empty() && serial.compare(0, prefix.size(), prefix) == 0;
}

std::optional<bool> TillLabelWeighRound(const model::TPosOrderDetail &line)
{
    const auto config = Session().PosConfig();
    const int option = config ? config->PosOption.BarEnableWeighRound : 0;
    if (option <= 0 || !IsLabelBarcodeLine(line))
        return std::nullopt;
    return option == 1;
}

bool IsWeighLineRound(const model::TPosOrderDetail &line)
{
    const std::optional<bool> till = TillLabelWeighRound(line);
    return till ? *till : IsWeighItemRound();
}

bool IsMemberDiscountPreviewHidden()
{
    ISessionState &session = Session();
    auto sale = GetPosSaleParam();
    if (!sale->ShowDiscountBranchRegionNums.empty())
        if (TCachedLists *lists = session.CachedLists())
            if (std::shared_ptr<model::TBranch> branch = lists->GetCurrentBranch();
                branch
                && !ListHas(sale->ShowDiscountBranchRegionNums,
                            std::to_string(branch->BranchRegionNum)))
                return true;
    if (!sale->ShowDiscountDays.empty()) {
        char day[4];
        std::snprintf(day, sizeof day, "%02d", core::DecodeDate(session.Today()).day);
        if (!ListHas(sale->ShowDiscountDays, day))
            return true;
    }
    if (!sale->ShowDiscountWeeks.empty()
        && !ListHas(sale->ShowDiscountWeeks, std::to_string(session.IsoWeekday())))
        return true;
    return false;
}

bool IsOrderAllReturned(const model::TPosOrder &order)
{
    return EveryLine(order, [](const model::TPosOrderDetail &line) { return StateCode(line) == 4; });
}

bool IsOrderItemsAllCancelled(const model::TPosOrder *order)
{
    if (!order)
        return false;
    return EveryLine(*order, [](const model::TPosOrderDetail &line) {
        return line.OrderDetailType != "商品项目" || StateCode(line) == 8;
    });
}

bool OrderHasCoupon(const model::TPosOrder *order)
{
    if (!order)
        return false;
    return !EveryLine(*order, [](const model::TPosOrderDetail &line) {
        return line.OrderDetailType != "消费券";
    });
}

bool OrderHasCouponCategory(const model::TPosOrder *order, const std::string &category)
{
    if (!order)
        return false;
    return !EveryLine(*order, [&](const model::TPosOrderDetail &line) {
        return !(line.OrderDetailType == "消费券" && line.OrderDetailLotNumber == category);
    });
}

bool ContainsLetter(const std::string &text)
{
    for (char c : text)
        if (IsAsciiLetter(c))
            return true;
    return false;
}

bool EndsWithTwoLetters(const std::string &text)
{
    return text.size() >= 2 && IsAsciiLetter(text[text.size() - 1])
           && IsAsciiLetter(text[text.size() - 2]);
}

bool EndsWithPay(const std::string &text)
{
    return text.size() >= 3 && text.compare(text.size() - 3, 3, "PAY") == 0;
}

std::string ToHalfWidth(const std::string &text)
{
    // U+3000 is E3 80 80; U+FF01..U+FF5E are EF BC 81..EF BC BF and EF BD 80..EF BD 9E.
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto b0 = static_cast<unsigned char>(text[i]);
        if (i + 2 < text.size() && (b0 == 0xE3 || b0 == 0xEF)) {
            const auto b1 = static_cast<unsigned char>(text[i + 1]);
            const auto b2 = static_cast<unsigned char>(text[i + 2]);
            const unsigned code = ((b0 & 0x0Fu) << 12) | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
            if (code == 0x3000) {
                out += ' ';
                i += 2;
                continue;
            }
            if (code >= 0xFF01 && code <= 0xFF5E) {
                out += static_cast<char>(code - 0xFEE0);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

std::string GetConsumeOpenIdMark(bool)
{
    return {};
}

} // namespace params
