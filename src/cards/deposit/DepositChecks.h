// The one gate every deposit and every balance-to-coupon exchange of the card deposit screen
// passes before any money moves: amounts within bounds, a payment type, a valid and unlocked
// card in the right state, reverse deposits within the principal, the card type's limits and
// multiples, the reference number, the branch's unsettled-deposit limits, the sign-bill
// client's credit and the deposit branch. Every refusal has been told to the cashier, and names
// the field to correct, before it is answered.
#pragma once

#include "core/TDateTime.h"
#include "model/cards.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "platform/cards/ISmartCardService.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace core {
class IClock;
class IPrompt;
} // namespace core

namespace cards {

//! The fields of the deposit screen a refusal puts the focus on.
namespace depositfield {
inline constexpr const char *Payment = "edtDepositCash";
inline constexpr const char *Credited = "edtDepositMoney";
inline constexpr const char *Invoice = "edtInvoice";
inline constexpr const char *PaymentType = "cbbPaymentType";
inline constexpr const char *BillRef = "edtBillRef";
} // namespace depositfield

//! Payment types the deposit screen treats by name.
namespace deposittype {
inline constexpr const char *Cash = "现金";
inline constexpr const char *BankCard = "银联卡";
inline constexpr const char *Cheque = "支票";
inline constexpr const char *SignBill = "签单";
inline constexpr const char *Online = "线上结算";
inline constexpr const char *StoredValueCoupon = "会员卡储值券";
inline constexpr const char *PlatformCoupon = "会员第三方券";
inline constexpr const char *OriCardTransfer = "老会员转卡";
} // namespace deposittype

//! The coupon payment types, which credit what the coupon is worth.
inline bool IsDepositCouponType(const std::string &type)
{
    return type == deposittype::StoredValueCoupon || type == deposittype::PlatformCoupon;
}

//! What the screen holds when the deposit is asked for.
struct DepositCheckInput
{
    //! "IC卡" or "磁条卡"; any other fails at once.
    std::string Medium;
    //! The card read from the reader ("IC卡").
    const platform::TCardData *CardData = nullptr;
    //! "磁条卡": the card user read or entered; "IC卡": the centre's cached copy, or null.
    const model::TCardUser *CardUser = nullptr;
    double Payment = 0;
    double Credited = 0;
    double Invoice = 0;
    //! Nothing when no payment type is selected.
    std::optional<std::string> PaymentType;
    std::string BillRef;
    const model::TPosClient *Client = nullptr;
    //! The deposit branch chosen on the screen, or null.
    const model::TBranch *DepositBranch = nullptr;
};

struct DepositCheckResult
{
    bool Passed = false;
    //! The field to focus after a refusal (empty when none).
    std::string Focus;
    explicit operator bool() const { return Passed; }
};

//! What the checks ask; empty members take the till's own.
struct DepositCheckParts
{
    core::IPrompt *Prompt = nullptr;
    const core::IClock *Clock = nullptr;
    //! The local card user of the card's numbers (null when none).
    std::function<std::unique_ptr<model::TCardUser>(int cardUserNum, const std::string &printedNum,
                                                    const std::string &physicalNum)>
        LoadCardUser;
    //! The right of the resource and action, asking for an authoriser when allowed.
    std::function<bool(const std::string &resource, const std::string &action)> CheckPrivilege;
    std::function<void(const platform::TCardData &card)> RepairIcCardTotals;
    //! The client's password confirmed on the PIN pad.
    std::function<bool(const std::string &password)> VerifyCardPassword;
    std::function<bool()> IsOnline;
    std::function<bool()> IsAccountCardEnabled;
    //! The three sums raise when they cannot be read.
    std::function<double()> ReadCardBranchMoney;
    std::function<double()> SumUnsettledDeposits;
    std::function<double()> SumUnsettledCardTotal;
    std::function<std::shared_ptr<const model::TBranchCardParam>()> BranchCardParam;
    std::function<std::shared_ptr<const model::TCardParameter>()> CardParameter;
    std::function<std::shared_ptr<const model::TPosClientParam>()> PosClientParam;

    DepositCheckParts Filled() const;
};

DepositCheckResult CheckDepositInput(const DepositCheckInput &input, const DepositCheckParts &parts);

//! The card's deadline, for card types with one: false, the cashier told, once the deadline's
//! day has ended; a warning when at most 30 whole days are left.
bool CheckCardDeadline(int cardType, core::TDateTime deadline, const core::IClock &clock, core::IPrompt &prompt);

} // namespace cards
