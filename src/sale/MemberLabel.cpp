/*
 * Builds the text that names a card or member from the order, the loaded card and member records
 * and two sets of parameters. CardLabelText works out the holder and the balances once, then walks
 * a fixed table of rows and takes the first one whose holder and condition fit. That row's figures
 * become arguments in order, and Render merges them into the row's format. The table's order is
 * part of the logic, since broader conditions stand below narrower ones. The chosen-card tip
 * bypasses the table and shares only the rule for the card number.
 */
#include "sale/MemberLabel.h"

#include "core/Format.h"
#include "model/cards.h"
#include "model/memberdto.h"
#include "model/sales.h"
#include "model/settings.h"

#include <cmath>
#include <vector>

namespace sale {
namespace {

//! The figures a label may show.
enum class Figure { Level, Type, Number, Name, Balance, Change, Wallet, Points };

//! Which holder the row is for.
enum class Holder { Card, MemberWithCard, MemberWithoutCard };

//! When a row applies, beyond its holder.
enum class When {
    Hidden,           // the card parameters hide the card's details
    CardChange,       // card change on the card and the card change on
    WalletOnMember,   // the change wallet is the member's, with a balance and the coin wallet on
    ChangeOnCard,     // the wallet is on the card, with card change and the card change on
    MemberWalletRest, // the wallet is the member's, otherwise
    Otherwise,
};

// Format and Figures pair up by position: the first conversion takes the first figure, and so on.
// Each %s needs a text figure, %d needs Points and %.2f needs a money figure, because Render picks
// the value by the conversion letter.
struct TLabelRow
{
    Holder Who;
    When Case;
    const char *Format;
    std::vector<Figure> Figures;
};

// First matching row of the holder wins.
const std::vector<TLabelRow> &LabelRows()
{
    using F = Figure;
    // Within a holder the order matters: WalletOnMember must precede MemberWalletRest, which
    // accepts any wallet held by the member, and Otherwise accepts everything, so it must stay
    // last. The table is built on the first call and lives until the program ends, so the returned
    // reference stays valid.
    static const std::vector<TLabelRow> rows = {
        {Holder::Card, When::Hidden, "[%s][%s]", {F::Type, F::Number}},
        {Holder::Card, When::CardChange, "[%s][%.2f元][%.2f元]", {F::Type, F::Balance, F::Change}},
        {Holder::Card, When::Otherwise, "[%s][%.2f元]", {F::Type, F::Balance}},
        {Holder::MemberWithCard, When::Hidden, "[%s][%s][%s]", {F::Level, F::Type, F::Number}},
        {Holder::MemberWithCard, When::WalletOnMember, "[%s][%s][%.2f元][%.2f元][%d分]",
         {F::Level, F::Type, F::Balance, F::Wallet, F::Points}},
        {Holder::MemberWithCard, When::MemberWalletRest, "[%s][%s][%.2f元][%d分]",
         {F::Level, F::Type, F::Balance, F::Points}},
        {Holder::MemberWithCard, When::ChangeOnCard, "[%s][%s][%.2f元][%.2f元][%d分]",
         {F::Level, F::Type, F::Balance, F::Change, F::Points}},
        {Holder::MemberWithCard, When::Otherwise, "[%s][%s][%.2f元][%d分]",
         {F::Level, F::Type, F::Balance, F::Points}},
        {Holder::MemberWithoutCard, When::Hidden, "[%s][%s]", {F::Level, F::Name}},
        {Holder::MemberWithoutCard, When::WalletOnMember, "[%s][%s][%.2f元][%d分]",
         {F::Level, F::Name, F::Wallet, F::Points}},
        {Holder::MemberWithoutCard, When::Otherwise, "[%s][%s][%d分]", {F::Level, F::Name, F::Points}},
    };
    return rows;
}

// The card user recorded on the order wins; the printed number stands in only when that is empty.
std::string CardNumberText(const model::TPosOrder &order)
{
    return order.OrderCardUser.empty() ? order.OrderPrintedNum : order.OrderCardUser;
}

//! One figure as its format argument: text, money or whole points.
struct TArgument
{
    std::string Text;
    double Money = 0;
    int Points = 0;
    char Kind = 's';
};

// Copies plain text and replaces each conversion with the next argument. For example,
// "[%s][%.2f元]" with the text "A" and the money 12.5 gives "[A][12.50元]".
std::string Render(const char *format, const std::vector<TArgument> &args)
{
    // The formats hold at most five figures; each is passed by its kind.
    std::string out;
    std::size_t next = 0;
    for (const char *p = format; *p; ++p) {
        if (*p != '%') {
            out += *p;
            continue;
        }
        std::string spec = "%";
        ++p;
        // Gathers everything up to the letter s, d or f, so "%.2f" arrives whole in spec. A
        // literal percent sign has no escape here and must not appear in a format.
        while (*p && std::string("sdf").find(*p) == std::string::npos)
            spec += *p++;
        if (!*p)
            break;
        spec += *p;
        // The checked access throws std::out_of_range if a row has more conversions than figures;
        // surplus figures would be dropped silently.
        const TArgument &arg = args.at(next++);
        if (*p == 's')
            out += arg.Text;
        else if (*p == 'd')
            out += std::to_string(arg.Points);
        else
            out += core::Format(spec.c_str(), arg.Money);
    }
    return out;
}

} // namespace

std::string CardLabelText(const model::TPosOrder &order,
                          const model::TCardUser *cardUser,
                          const model::TCustomerDTO *customer,
                          const model::TCardParameter *cardParams,
                          const model::TPosPersistenceParam *crmParams)
{
    if (!cardUser && !customer)
        return {};
    const Holder who = !customer ? Holder::Card : cardUser ? Holder::MemberWithCard : Holder::MemberWithoutCard;
    // A card may come without a balance record; its balance and change then count as 0 and the
    // label still appears.
    const model::TCardBalance *balance = cardUser ? cardUser->PeekCardBalance() : nullptr;
    const double cardBalance = balance ? balance->CardBalanceMoney : 0;
    const double cardChange = balance ? balance->CardChangeMoney : 0;
    const double wallet = customer ? customer->CoinWalletBalance : 0;
    // Missing parameters switch their options off, so with both null a member with a card gets the
    // Otherwise row.
    const bool hidden = cardParams && cardParams->PosReadCardHideInfo;
    const bool walletOnMember = cardParams && cardParams->CardChangeMigrateToCustomer;
    const bool cardChangeOn = cardParams && cardParams->EnableCardChange;
    const bool coinWallet = crmParams && crmParams->EnableCoinWallet;
    const int points = customer ? customer->Point : static_cast<int>(std::lround(order.CardPoint));

    // Amounts within 0.0001 of zero count as none, which absorbs floating-point residue, while a
    // negative amount such as -3 still shows. With the wallet on the member but empty,
    // WalletOnMember fails and MemberWalletRest picks the row without a wallet figure.
    auto applies = [&](When when) {
        switch (when) {
        case When::Hidden: return hidden;
        case When::WalletOnMember: return walletOnMember && std::fabs(wallet) > 0.0001 && coinWallet;
        case When::MemberWalletRest: return walletOnMember;
        case When::CardChange: return std::fabs(cardChange) > 0.0001 && cardChangeOn;
        case When::ChangeOnCard: return !walletOnMember && std::fabs(cardChange) > 0.0001 && cardChangeOn;
        case When::Otherwise: return true;
        }
        return false;
    };
    for (const TLabelRow &row : LabelRows()) {
        if (row.Who != who || !applies(row.Case))
            continue;
        std::vector<TArgument> args;
        for (Figure figure : row.Figures) {
            TArgument arg;
            switch (figure) {
            case Figure::Level: arg.Text = order.CustomerLevelName; break;
            case Figure::Type: arg.Text = order.OrderCardTypeDesc; break;
            case Figure::Number: arg.Text = CardNumberText(order); break;
            case Figure::Name: arg.Text = customer ? customer->Name : std::string(); break;
            case Figure::Balance: arg.Kind = 'f'; arg.Money = cardBalance; break;
            case Figure::Change: arg.Kind = 'f'; arg.Money = cardChange; break;
            case Figure::Wallet: arg.Kind = 'f'; arg.Money = wallet; break;
            case Figure::Points: arg.Kind = 'd'; arg.Points = points; break;
            }
            args.push_back(std::move(arg));
        }
        return Render(row.Format, args);
    }
    // Each holder has an Otherwise row, so the loop returns before this point as long as the table
    // keeps those rows.
    return {};
}

// Reads the order alone, so the number appears here even when the card parameters hide the card's
// details in the label.
std::string CardChosenTip(const model::TPosOrder &order)
{
    return core::Format("选择[%s][%s]", order.OrderCardTypeDesc, CardNumberText(order));
}

} // namespace sale
