// What the sales receipt looks up while its data sets answer a template: items, variants and
// their attributes, card types, the till's machines, branch names and records, the cashier's
// code, the member's address and the marketing text, and the sale parameters. The shell wires
// the till's cached look-ups behind it at start-up; tests give a table of answers.
#pragma once

#include "model/cards.h"
#include "model/itemdata.h"
#include "model/items.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "model/settings.h"

#include <cstdint>
#include <memory>
#include <string>

namespace reports {

class IReceiptLookups
{
public:
    virtual ~IReceiptLookups() = default;

    // --- items -------------------------------------------------------------------------------
    virtual std::shared_ptr<const model::TPosItem> FindPosItemByNum(int itemNum) = 0;
    virtual std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum,
                                                                     int variantNum) = 0;
    //! The item's attributes.
    virtual std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int itemNum) = 0;
    //! The line's name as the order view shows it (with its promotion marks).
    virtual std::string OrderDetailDisplayName(const model::TPosOrderDetail &line) = 0;
    virtual bool IsWeightOrderDetail(const model::TPosOrderDetail &line) = 0;

    // --- members -----------------------------------------------------------------------------
    virtual std::shared_ptr<const model::TCardType> FindCardType(int cardTypeCode) = 0;
    //! The member's address; raises when the member cannot be read.
    virtual std::string MemberAddress(int cardUserNum) = 0;
    //! A marketing text for the receipt of the order (empty when none).
    virtual std::string MarketingText(const model::TPosOrder &order) = 0;

    // --- the till and its branch -------------------------------------------------------------
    virtual std::shared_ptr<const model::TPosMachine>
    FindPosMachineByTerminalId(const std::string &terminalId) = 0;
    //! The branch record of the tenant; null when none.
    virtual std::shared_ptr<const model::TBranch> FindBranch(const std::string &bookCode,
                                                             int branchNum) = 0;
    //! Branch 99: the tenant's name; else "<number>|<name>", or "未知分店".
    virtual std::string BranchTitle(const std::string &bookCode, int branchNum) = 0;
    //! The code of the cashier named `payee` at that branch; empty when none.
    virtual std::string CashierCode(const std::string &payee,
                                    const std::string &bookCode,
                                    int branchNum) = 0;

    // --- settings ----------------------------------------------------------------------------
    //! Never null.
    virtual std::shared_ptr<const model::TPosSaleParam> SaleParam() = 0;
    //! The promotion-tip scope includes the receipt (the hiding settings apply to it).
    virtual bool PromotionTipOnReceipt() = 0;
};

} // namespace reports
