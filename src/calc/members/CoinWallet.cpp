/*
 * Reads the wallet type text from the parameters and turns it either into the share of the change
 * to keep or into the unit. Both calculations compare the type with the same three texts, so a
 * text's modulus and unit must be changed together; an empty or unknown type takes the last branch
 * in both.
 */
#include "calc/members/CoinWallet.h"

#include "params/members/CardLookups.h"
#include "params/members/CrmMemberParam.h"
#include "params/retail/ParamGetters.h"

#include <cmath>
#include <cstdint>

namespace calc {

namespace {

constexpr std::string_view kBelow5Jiao = "小于5角";
constexpr std::string_view kBelow10Yuan = "小于10元";
constexpr std::string_view kBelow5Yuan = "小于5元";

} // namespace

std::string CoinWalletType(core::IPrompt &prompt)
{
    const auto card = params::GetCardParameter();
    if (card && card->CardChangeMigrateToCustomer) {
        const auto crm = params::GetCrmMemberParam(prompt);
        return crm ? crm->CoinWalletType : std::string();
    }
    return card ? card->CardChangeType : std::string();
}

double CalcCoinWalletMoney(double change, core::IPrompt &prompt)
{
    if (change < 0.001)
        return 0;
    const std::string type = CoinWalletType(prompt);
    // Whole cents, so that 7.30 gives exactly 0.30 and never 0.2999.
    const std::int64_t cents = std::llround(change * 100);
    const std::int64_t yuan = cents / 100;
    const std::int64_t fen = cents % 100;
    std::int64_t part;
    // A change of 37.80 is 3780 cents: below 5 jiao keeps 0.30, below 10 yuan 7.80, below 5 yuan
    // 2.80, and any other type 0.80.
    if (type == kBelow5Jiao)
        part = cents % 50;
    else if (type == kBelow10Yuan)
        part = fen + yuan % 10 * 100;
    else if (type == kBelow5Yuan)
        part = fen + yuan % 5 * 100;
    else
        part = fen;
    return static_cast<double>(part) / 100;
}

double GetCoinWalletUnit(core::IPrompt &prompt)
{
    const std::string type = CoinWalletType(prompt);
    if (type == kBelow10Yuan)
        return 10;
    if (type == kBelow5Yuan)
        return 5;
    if (type == kBelow5Jiao)
        return 0.5;
    return 1;
}

} // namespace calc
