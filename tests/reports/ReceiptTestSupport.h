// What the sales receipt tests share: a table of look-up answers behind IReceiptLookups, a
// session of book "1001", branch 7, and generated orders with sale, present, return,
// cancelled, coupon and weighed lines, payments and present tickets.
#pragma once

#include "ReportTestSupport.h"
#include "config/TenantLists.h"
#include "params/session/SessionState.h"
#include "params/sources/ParamSources.h"
#include "reports/receipt/ReceiptLookups.h"
#include "reports/receipt/ReceiptPrinting.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace receipttest {

// Answers every look-up from public tables that tests fill directly or through AddItem and
// AddBranch. Pointer look-ups return null for an unknown key, text look-ups return an empty or
// fixed text, and the counters record how often address and marketing text were asked for.
class TableLookups final : public reports::IReceiptLookups
{
public:
    TableLookups();

    std::shared_ptr<const model::TPosItem> FindPosItemByNum(int itemNum) override;
    std::shared_ptr<const model::TItemMatrix> FindItemMatrix(int itemNum, int variantNum) override;
    std::shared_ptr<const model::TPosItemMatrix> FindPosItemMatrix(int itemNum) override;
    std::string OrderDetailDisplayName(const model::TPosOrderDetail &line) override;
    bool IsWeightOrderDetail(const model::TPosOrderDetail &line) override;
    std::shared_ptr<const model::TCardType> FindCardType(int cardTypeCode) override;
    std::string MemberAddress(int cardUserNum) override;
    std::string MarketingText(const model::TPosOrder &order) override;
    std::shared_ptr<const model::TPosMachine>
    FindPosMachineByTerminalId(const std::string &terminalId) override;
    std::shared_ptr<const model::TBranch> FindBranch(const std::string &bookCode,
                                                     int branchNum) override;
    std::string BranchTitle(const std::string &bookCode, int branchNum) override;
    std::string CashierCode(const std::string &payee,
                            const std::string &bookCode,
                            int branchNum) override;
    // Shares the object rather than a copy, so readers see later changes to param.
    std::shared_ptr<const model::TPosSaleParam> SaleParam() override { return param; }
    bool PromotionTipOnReceipt() override { return tipOnReceipt; }

    //! An item of that number, name and first barcode (added to the table).
    model::TPosItem &AddItem(int num, const std::string &name, const std::string &barcode,
                             bool weighed = false);
    // The returned reference is to the stored branch, for setting further fields after the call.
    model::TBranch &AddBranch(int num, const std::string &name);

    std::map<int, std::shared_ptr<model::TPosItem>> items;
    // Item numbers treated as weighed. Kept apart from items, so a number can be marked without an
    // item of that number existing.
    std::set<int> weighedItems;
    // Keyed by item number first, variant number second.
    std::map<std::pair<int, int>, std::shared_ptr<model::TItemMatrix>> variants;
    std::map<int, std::shared_ptr<model::TPosItemMatrix>> attributes;
    std::map<int, std::shared_ptr<model::TCardType>> cardTypes;
    std::map<int, std::string> addresses;
    // While true, MemberAddress throws std::runtime_error instead of answering.
    bool addressFails = false;
    // Successful and failed address reads together.
    int addressReads = 0;
    std::string marketing = "扫码关注有礼";
    // Rises by one for each MarketingText call, which lets a test see whether the text was drawn
    // once or repeatedly.
    int marketingDraws = 0;
    std::map<std::string, std::shared_ptr<model::TPosMachine>> machines;
    std::map<int, std::shared_ptr<model::TBranch>> branches;
    //! Branch 99's title (the tenant's name).
    std::string tenantName = "测试商贸";
    // Payee name to cashier code.
    std::map<std::string, std::string> cashiers;
    // Created with the object and given its values in the constructor; replacing the pointer with
    // null would make SaleParam() return null.
    std::shared_ptr<model::TPosSaleParam> param = std::make_shared<model::TPosSaleParam>();
    bool tipOnReceipt = true;
};

//! Answers no service: the receipt reads none through the session.
class NoSources final : public params::IParamSources
{
public:
    std::shared_ptr<services::IRetailParamService> RetailParamService() override { return {}; }
    std::shared_ptr<services::IStoreMatrixService> StoreMatrixService() override { return {}; }
    std::shared_ptr<services::IPosMachineService> PosMachineService() override { return {}; }
    std::shared_ptr<services::IStorehouseService> StorehouseService() override { return {}; }
};

//! The line kinds of the generated orders.
struct LineSpec
{
    // The defaults describe one sold piece at price 0, so a test names only the fields it cares
    // about.
    int item = 0;
    std::string name;
    double amount = 1;
    double price = 0;
    // Not derived from price: left alone, the standard price stays 0 even when price is set.
    double stdPrice = 0;
    // AddLine passes the number on together with its display name, and a value outside these four
    // gets an empty name.
    int state = 1; // 1 sale, 2 present, 4 return, 8 cancelled
    std::string type = "商品项目";
    double discount = 0;
    // Makes OrderDetailDisplayName put the promotion mark in front of the name.
    bool moneyPromotion = false;
};

void AddLine(model::TPosOrder &order, const LineSpec &spec);
// Leave receive out when the customer pays exactly; pass it to produce change, as with money 20
// and receive 50.
void AddPayment(model::TPosOrder &order, const std::string &type, double money,
                double receive = -1);
void AddTicket(model::TPosOrder &order, const std::string &type, const std::string &number,
               double value);
// The default number is that of an order of branch 7; lines, payments and tickets are added
// separately, and the caller owns the result.
std::unique_ptr<model::TPosOrder> MakeOrder(const std::string &orderNo = "00070001");

//! The receipt's environment over the printing fixture: session, look-ups, printers.
class ReceiptFixture : public reporttest::PrintingFixture
{
public:
    ReceiptFixture();
    ~ReceiptFixture();

    // Declared before receiptEnv, which keeps its address, and so destroyed after it.
    TableLookups lookups;
    NoSources sources;
    config::TTenantLists tenants;
    // Built from references to sources and tenants, so both must stay declared above it; members
    // are constructed in this order.
    params::TSessionState session{host, host, sources, tenants};
    // Follows session because it is built from it, and is destroyed first, ending the scope while
    // the session still exists.
    params::TScopedSession scoped{session};
    reports::ReceiptEnvironment receiptEnv;
    // Handed out by copy through receiptEnv, so tests adjust this member rather than a printer
    // obtained earlier.
    config::TPrinter receiptPrinter;
    config::TPrinter cardPrinter;
    // Texts passed to showFailure, oldest first. An empty list means that no failure was reported.
    std::vector<std::string> failures;
};

} // namespace receipttest
