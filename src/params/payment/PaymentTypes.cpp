#include "params/payment/PaymentTypes.h"

#include "core/ErrorTexts.h"
#include "core/FormatFloat.h"
#include "core/MoneyRound.h"
#include "params/retail/ParamGetters.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace params {
namespace {

struct TBuiltin
{
    const char *Name;
    const char *Code;
};

constexpr std::array<TBuiltin, 7> kBuiltinTenders{{{"现金", "1"},
                                                   {"银联卡", "2"},
                                                   {"储值卡", "3"},
                                                   {"签单", "4"},
                                                   {"零钱包", "5"},
                                                   {"积分消费", "6"},
                                                   {"支付宝", "7"}}};

constexpr std::array<const char *, 17> kBuiltinNames{
    "现金",   "银联卡",   "储值卡",     "签单",       "支付宝",     "微信支付",
    "云闪付", "大众闪惠", "积分消费",   "零钱包",     "移动和包支付", "礼品卡",
    "翼支付", "掌上生活", "建行龙支付", "数字人民币", "银联一码付"};

//! A copy for the arranged list, with the sequence already written into the loaded record.
std::unique_ptr<model::TPosPaymentTypeParam> Take(model::TPosPaymentTypeParamArray &,
                                                  const model::TPosPaymentTypeParam *record)
{
    return std::unique_ptr<model::TPosPaymentTypeParam>(
        static_cast<model::TPosPaymentTypeParam *>(record->Clone().release()));
}

} // namespace

bool IsBuiltinPaymentTypeName(const std::string &name)
{
    return std::find(kBuiltinNames.begin(), kBuiltinNames.end(), name) != kBuiltinNames.end();
}

const model::TPosPaymentTypeParam *
FindPaymentTypeParamInList(const std::string &name, const model::TPosPaymentTypeParamArray &list)
{
    for (int i = 0; i < list.Count(); ++i)
        if (list[i] && list[i]->PaymentTypeName == name)
            return list[i];
    return nullptr;
}

std::unique_ptr<model::TPosPaymentTypeParamArray>
ArrangePaymentTypes(model::TPosPaymentTypeParamArray &loaded)
{
    std::vector<model::TPosPaymentTypeParam *> types;
    bool sortBySequence = false;
    for (int i = 0; i < loaded.Count(); ++i)
        if (loaded[i]) {
            types.push_back(loaded[i]);
            sortBySequence = sortBySequence || loaded[i]->EnableSortSequence;
        }
    auto result = std::make_unique<model::TPosPaymentTypeParamArray>();
    if (sortBySequence) {
        std::stable_sort(types.begin(), types.end(), [](auto *a, auto *b) {
            return a->PaymentTypeSequence < b->PaymentTypeSequence;
        });
        for (auto *t : types)
            result->Add(Take(loaded, t));
        return result;
    }
    std::stable_sort(types.begin(), types.end(), [](auto *a, auto *b) {
        return a->PaymentTypeCode < b->PaymentTypeCode;
    });
    int sequence = 1;
    for (const TBuiltin &builtin : kBuiltinTenders) {
        model::TPosPaymentTypeParam *found = nullptr;
        for (auto *t : types)
            if (t->PaymentTypeName == builtin.Name) {
                found = t;
                break;
            }
        if (found) {
            found->PaymentTypeSequence = sequence++;
            result->Add(Take(loaded, found));
            continue;
        }
        model::TPosPaymentTypeParam *made = result->Add();
        made->PaymentTypeName = builtin.Name;
        made->PaymentTypeCode = builtin.Code;
        made->POSPaymentType = true;
        made->PaymentNeedCheck = true;
        made->POSOrderPaymentType = true;
        made->POSCardPaymentType = true;
        made->PaymentTypeSequence = sequence++;
    }
    for (auto *t : types) {
        const bool onlineOther =
            core::IsOnlinePaymentType(t->PaymentTypeName) && t->PaymentTypeName != "支付宝";
        if (IsBuiltinPaymentTypeName(t->PaymentTypeName) && !onlineOther)
            continue;
        t->PaymentTypeSequence = sequence++;
        result->Add(Take(loaded, t));
    }
    return result;
}

const model::TPosPaymentTypeParam *FindPaymentTypeParam(const std::string &name)
{
    return FindPaymentTypeParamInList(name, *GetPosPaymentTypeParams());
}

bool PaymentTypeSupportsPos(const model::TPosPaymentTypeParam &tender)
{
    const std::string &types = tender.SupportPosTypes;
    return types.empty() || types.find("POS") != std::string::npos ||
           types.find("ALL") != std::string::npos;
}

namespace {
bool ListsBranch(const model::TAppliedBranchArray *branches, int branchNum)
{
    for (int i = 0; branches && i < branches->Count(); ++i)
        if ((*branches)[i] && (*branches)[i]->AppliedBranchNum == branchNum)
            return true;
    return false;
}
} // namespace

bool PaymentTypeAppliesToBranch(const model::TPosPaymentTypeParam &tender)
{
    const int branch = Session().BranchNum();
    const model::TAppliedBranchArray *applied = tender.PeekAppliedBranchs();
    if (applied && applied->Count() > 0 && !ListsBranch(applied, branch))
        return false;
    return !ListsBranch(tender.PeekExcludeBranchs(), branch);
}

bool IsPaymentTypeUsable(const model::TPosPaymentTypeParamArray &list,
                         const std::string &name,
                         int purpose)
{
    for (int i = 0; i < list.Count(); ++i) {
        const model::TPosPaymentTypeParam *t = list[i];
        if (!t || t->PaymentTypeName != name)
            continue;
        if (!t->POSPaymentType || !PaymentTypeSupportsPos(*t) ||
            (purpose == 1 && !t->POSOrderPaymentType) ||
            (purpose == 2 && !t->POSCardPaymentType) || (purpose == 3 && !t->PaymentNeedCheck) ||
            !PaymentTypeAppliesToBranch(*t))
            return false;
    }
    if (FindPaymentTypeParam(name))
        return true;
    return list.Count() == 0;
}

double RoundPaymentMoney(bool toFen, double amount)
{
    std::string mode = "四舍五入";
    std::string unit = "分";
    if (!toFen) {
        const auto sale = GetPosSaleParam();
        mode = sale->RoundType;
        unit = sale->RoundTo;
    }
    if (amount > 0)
        return core::RoundMoney(mode, unit, amount);
    return -core::RoundMoney(mode, unit, std::fabs(amount));
}

double PaymentRoundingRemainder(bool toFen, double amount)
{
    return amount - RoundPaymentMoney(toFen, amount);
}

namespace {
//! The first enabled account bank of the till's branch with this cash flag.
std::shared_ptr<const model::TAccountBank> FirstBranchAccount(bool cash)
{
    TCachedLists *lists = Session().CachedLists();
    if (!lists)
        return nullptr;
    const TRecordView<model::TAccountBank> banks = lists->GetBranchAccountBanks();
    for (const model::TAccountBank *bank : banks)
        if (bank->AccountBankCashFlag == cash)
            return std::shared_ptr<const model::TAccountBank>(banks.Keep, bank);
    return nullptr;
}
} // namespace

std::shared_ptr<const model::TAccountBank> FindBranchCashAccount()
{
    return FirstBranchAccount(true);
}

int GetBranchBankAccountNum()
{
    const auto bank = FirstBranchAccount(false);
    return bank ? bank->AccountBankNum : 0;
}

int GetPaymentAccountBankNum(const std::string &paymentTypeName)
{
    if (paymentTypeName == "现金") {
        const auto cash = FindBranchCashAccount();
        return cash ? cash->AccountBankNum : 0;
    }
    if (paymentTypeName == "储值卡" || paymentTypeName == "签单" ||
        paymentTypeName == "积分消费" || paymentTypeName == "零钱包")
        return 0;
    return GetBranchBankAccountNum();
}

double RoundMoneyToFen(double amount)
{
    if (amount > 0.0001)
        return core::RoundMoney("四舍五入", "分", amount);
    return -core::RoundMoney("四舍五入", "分", std::fabs(amount));
}

double RoundToWhole(double amount)
{
    const double normal = std::strtod(core::FloatToStr(amount).c_str(), nullptr);
    return std::trunc(normal + 0.5);
}

} // namespace params
