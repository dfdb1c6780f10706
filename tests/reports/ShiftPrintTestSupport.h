// What the shift printout tests share: look-ups that answer from tables and count their calls
// (optionally reading the operation logs and re-debits from the real services), a user with the
// rights a test names, and the text of a printed roll.
#pragma once

#include "core/Exception.h"
#include "core/Gbk.h"
#include "model/StateOps.h"
#include "model/organisation.h"
#include "model/settings.h"
#include "reports/shift/print/ShiftPrintLookups.h"
#include "support/UserRights.h"

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace shifttest {

// Fills the look-up interface of the shift printout from public maps that a test sets directly.
// The log sums and re-debits can be passed on to the base class through one switch, while names,
// items and variants always come from the maps. A missing key gives an empty or placeholder
// answer, not an error. The free functions below supply the rest of a scenario: a user with given
// rights, an order line in a given state, and printed GBK lines turned into text a test can
// compare.
class TableLookups : public reports::TTillShiftPrintLookups
{
public:
    reports::TPosLogSum SumShiftPosLogs(const model::TShiftTable &shift,
                                        const std::string &type) override
    {
        // Counted before anything can throw or return, so a failed read still shows in the count.
        ++logSums;
        // Checked ahead of useServices, so a set failure wins even when the real services are in
        // use.
        if (logFailure)
            throw core::Exception(*logFailure);
        if (useServices)
            return reports::TTillShiftPrintLookups::SumShiftPosLogs(shift, type);
        // A type without an entry gives a default-constructed sum, like a shift that never logged
        // it.
        const auto found = logs.find(type);
        return found == logs.end() ? reports::TPosLogSum{} : found->second;
    }
    double ReCardMoney(const model::TShiftTable &shift) override
    {
        ++reCards;
        // logFailure has no effect here; re-debits cannot be made to fail through this class.
        return useServices ? reports::TTillShiftPrintLookups::ReCardMoney(shift) : reCardMoney;
    }
    std::string PosMachineName(const std::string &terminalId) override
    {
        const auto found = machines.find(terminalId);
        return found == machines.end() ? std::string() : found->second;
    }
    std::string BranchName(const std::string &, int branchNum) override
    {
        // The book code is ignored, so one branch number means the same branch in every book.
        const auto found = branches.find(branchNum);
        return found == branches.end() ? "未知分店" : found->second;
    }
    std::shared_ptr<const model::TPosItem> FindPosItemByNum(int itemNum) override
    {
        // The caller shares the stored object, so a later change through AddItem's reference is
        // seen by it too.
        const auto found = items.find(itemNum);
        return found == items.end() ? nullptr : found->second;
    }
    std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum) override
    {
        // Both numbers must match; an item's other variants are not tried.
        const auto found = variants.find({itemNum, variantNum});
        return found == variants.end() ? nullptr : found->second;
    }
    std::vector<std::string> PaymentTypeNames() const override { return paymentTypes; }

    model::TPosItem &AddItem(int num, const std::string &code, const std::string &name)
    {
        auto item = std::make_shared<model::TPosItem>();
        item->ItemNum = num;
        item->ItemCode = code;
        item->ItemName = name;
        item->ItemUnit = "个";
        item->ItemSpec = "500g";
        items[num] = item;
        // The reference lets a test adjust the defaults. Adding the same number again replaces the
        // map's entry, so do not keep an earlier reference past that.
        return *item;
    }

    //! Reads the logs and re-debits from the till's services rather than the tables.
    bool useServices = false;
    std::map<std::string, reports::TPosLogSum> logs;
    std::optional<std::string> logFailure;
    double reCardMoney = 0.0;
    std::map<std::string, std::string> machines;
    std::map<int, std::string> branches;
    std::map<int, std::shared_ptr<model::TPosItem>> items;
    std::map<std::pair<int, int>, std::shared_ptr<model::TItemMatrix>> variants;
    std::vector<std::string> paymentTypes;
    int logSums = 0;
    int reCards = 0;
};

//! A user whose one role holds the query right of each resource.
inline std::unique_ptr<model::TAppUser> UserWithRights(const std::string &name,
                                                       const std::vector<std::string> &resources)
{
    auto user = std::make_unique<model::TAppUser>();
    user->AppUserNum = 7;
    user->AppUserCode = "cashier";
    user->AppUserName = name;
    testsupport::GrantRights(*user, resources);
    return user;
}

//! The printed lines as UTF-8, one a line.
inline std::string RollText(const std::vector<std::string> &gbkLines)
{
    // Each line gets a newline, the last included, so an expected text must end in one and an
    // empty roll gives an empty string.
    std::string text;
    for (const std::string &line : gbkLines)
        text += core::GbkToUtf8(line) + "\n";
    return text;
}

inline std::unique_ptr<model::TPosOrderDetail>
Line(int itemNum, const std::string &name, int state, double amount, double money)
{
    // Indexed by the state number: 1, 2, 4 and 8 have names and the gaps are empty. State 4 gives
    // "退货"; 3 or 9 gives an empty name, the latter through the range check below.
    static const char *const names[] = {"", "销售", "赠送", "", "退货", "", "", "", "取消"};
    auto line = std::make_unique<model::TPosOrderDetail>();
    line->ItemNum = itemNum;
    line->OrderDetailItem = name;
    line->OrderDetailType = "商品项目";
    line->OrderDetailAmount = amount;
    // Both money fields get the same figure; a test that needs them to differ changes one
    // afterwards.
    line->OrderDetailPaymentMoney = money;
    line->OrderDetailMoney = money;
    (void)line->SetOrderDetailState(model::MakeState(state, state >= 0 && state <= 8 ? names[state] : ""));
    return line;
}

} // namespace shifttest
