/*
 * Backs the receipt tests with in-memory look-ups, generated orders and a ready printing
 * environment. ReceiptFixture fills a TableLookups with one branch, one machine and one cashier,
 * then registers an environment that points at it and at the fixture's own printers, and
 * unregisters it on destruction. MakeOrder produces an order whose branch, terminal and payee
 * match those entries, and AddLine, AddPayment and AddTicket append to it. The look-ups read the
 * tables at call time, so a test may change an entry until the moment it prints.
 */
#include "ReceiptTestSupport.h"

#include "core/TDateTime.h"
#include "model/StateOps.h"

namespace receipttest {

TableLookups::TableLookups()
{
    // SaleParam() hands out this same object, so a test that changes a field of param afterwards
    // changes what the next reader sees.
    param->PrecisionOfMoney = 2;
    param->PrecisionOfWeight = 3;
    param->LengthOfWeight = 5;
    param->ChooseBarType = 1;
}

std::shared_ptr<const model::TPosItem> TableLookups::FindPosItemByNum(int itemNum)
{
    const auto found = items.find(itemNum);
    return found == items.end() ? nullptr : found->second;
}

std::shared_ptr<const model::TItemMatrix> TableLookups::FindItemMatrix(int itemNum, int variantNum)
{
    // Both numbers form the key, so a variant stored under another item number is not found.
    const auto found = variants.find({itemNum, variantNum});
    return found == variants.end() ? nullptr : found->second;
}

std::shared_ptr<const model::TPosItemMatrix> TableLookups::FindPosItemMatrix(int itemNum)
{
    const auto found = attributes.find(itemNum);
    return found == attributes.end() ? nullptr : found->second;
}

std::string TableLookups::OrderDetailDisplayName(const model::TPosOrderDetail &line)
{
    // The mark depends on the line's flag alone: a line named 苹果 gives 【促销】苹果 with the flag set
    // and plain 苹果 without it.
    return (line.OrderDetailPolicyPromotionMoneyFlag ? "【促销】" : "") + line.OrderDetailItem;
}

bool TableLookups::IsWeightOrderDetail(const model::TPosOrderDetail &line)
{
    // Decided by item number, not by the line or the item's unit. An item put straight into items,
    // without AddItem, counts as unweighed until its number is in weighedItems.
    return weighedItems.count(line.ItemNum) != 0;
}

std::shared_ptr<const model::TCardType> TableLookups::FindCardType(int cardTypeCode)
{
    const auto found = cardTypes.find(cardTypeCode);
    return found == cardTypes.end() ? nullptr : found->second;
}

std::string TableLookups::MemberAddress(int cardUserNum)
{
    // Counted before the failure check, so a read that throws is counted too.
    ++addressReads;
    if (addressFails)
        throw std::runtime_error("会员服务不可用");
    // An unknown member gives an empty address, and operator[] leaves an empty entry for that
    // number in the map.
    return addresses[cardUserNum];
}

std::string TableLookups::MarketingText(const model::TPosOrder &)
{
    ++marketingDraws;
    return marketing;
}

std::shared_ptr<const model::TPosMachine>
TableLookups::FindPosMachineByTerminalId(const std::string &terminalId)
{
    const auto found = machines.find(terminalId);
    return found == machines.end() ? nullptr : found->second;
}

std::shared_ptr<const model::TBranch> TableLookups::FindBranch(const std::string &, int branchNum)
{
    const auto found = branches.find(branchNum);
    return found == branches.end() ? nullptr : found->second;
}

std::string TableLookups::BranchTitle(const std::string &, int branchNum)
{
    // Answered before the table is searched, so a branch added under 99 does not change this
    // title.
    if (branchNum == 99)
        return tenantName;
    const auto found = branches.find(branchNum);
    // With the fixture's branch the title is "7|人民路店"; a number not in the table gets the fixed
    // text instead of an error.
    return found == branches.end() ? "未知分店"
                                   : std::to_string(branchNum) + "|" + found->second->BranchName;
}

std::string TableLookups::CashierCode(const std::string &payee, const std::string &, int)
{
    // Looked up by payee only; book and branch are ignored. An unknown payee gives an empty code
    // and gains an empty entry.
    return cashiers[payee];
}

model::TPosItem &TableLookups::AddItem(int num, const std::string &name, const std::string &barcode,
                                       bool weighed)
{
    auto item = std::make_shared<model::TPosItem>();
    item->ItemNum = num;
    item->ItemName = name;
    item->ItemCode = "C" + std::to_string(num);
    item->ItemBarcode = barcode;
    item->ItemUnit = weighed ? "千克" : "个";
    // Replaces an earlier item of the same number. The map shares ownership, so the returned
    // reference stays usable while the entry remains, and edits through it show up in later
    // look-ups.
    items[num] = item;
    // Numbers are only added here: adding the same item again with weighed false leaves the
    // earlier mark in place.
    if (weighed)
        weighedItems.insert(num);
    return *item;
}

model::TBranch &TableLookups::AddBranch(int num, const std::string &name)
{
    auto branch = std::make_shared<model::TBranch>();
    branch->BranchNum = num;
    branch->BranchName = name;
    // As with items, a second branch of the same number takes the place of the first, and a
    // reference to the first must no longer be used unless someone else holds it.
    branches[num] = branch;
    return *branch;
}

namespace {

std::string StateName(int code)
{
    switch (code) {
    case 1:
        return "销售";
    case 2:
        return "赠送";
    case 4:
        return "退货";
    case 8:
        return "取消";
    // Codes are matched whole, so a combination such as 3 gets an empty name.
    default:
        return {};
    }
}

} // namespace

void AddLine(model::TPosOrder &order, const LineSpec &spec)
{
    model::TPosOrderDetail *line = order.GetPosOrderDetailArray()->Add();
    line->OrderNo = order.OrderNo;
    line->ItemNum = spec.item;
    line->OrderDetailItem = spec.name;
    line->OrderDetailAmount = spec.amount;
    line->OrderDetailPrice = spec.price;
    line->OrderDetailStdPrice = spec.stdPrice;
    // Amount times price, with the discount recorded beside it and not subtracted: 2 at 3.5 with
    // discount 1 gives 7 here and 7 as payment money.
    line->OrderDetailMoney = spec.amount * spec.price;
    line->OrderDetailDiscount = spec.discount;
    line->OrderDetailPaymentMoney = spec.amount * spec.price;
    line->OrderDetailType = spec.type;
    line->OrderDetailPolicyPromotionMoneyFlag = spec.moneyPromotion;
    line->SetOrderDetailState(model::MakeState(spec.state, StateName(spec.state)));
}

void AddPayment(model::TPosOrder &order, const std::string &type, double money, double receive)
{
    model::TPayment *payment = order.GetPaymentArray()->Add();
    payment->PaymentPayBy = type;
    payment->PaymentMoney = money;
    // Any negative value means the exact sum was handed over: money 20 with the default gives 20,
    // with 50 gives 50. An explicit 0 is kept as 0.
    payment->PaymentReceive = receive < 0 ? money : receive;
    // The count is taken after Add, so numbering starts at 1: the first payment of order 00070001
    // is "00070001-1".
    payment->PaymentNo = order.OrderNo + "-" + std::to_string(order.GetPaymentArray()->Count());
}

void AddTicket(model::TPosOrder &order, const std::string &type, const std::string &number,
               double value)
{
    model::TTicketSendDetail *ticket = order.GetPresendTicketSendDetails()->Add();
    ticket->TicketSendDetailType = type;
    ticket->TicketSendDetailPrintNum = number;
    ticket->TicketSendDetailValue = value;
    // Fixed dates keep printed validity periods the same on every run.
    ticket->TicketSendDetailValidStart = core::EncodeDateTime(2026, 12, 15, 0, 0, 0, 0);
    ticket->TicketSendDetailValidDate = core::EncodeDateTime(2027, 1, 14, 0, 0, 0, 0);
}

std::unique_ptr<model::TPosOrder> MakeOrder(const std::string &orderNo)
{
    auto order = std::make_unique<model::TPosOrder>();
    order->OrderNo = orderNo;
    // Book, branch, terminal and payee must agree with what ReceiptFixture sets up; otherwise the
    // look-ups for this order come back empty.
    order->SystemBookCode = "1001";
    order->BranchNum = 7;
    order->OrderMachine = "T-01";
    order->OrderPayee = "李四";
    order->OrderTime = core::EncodeDateTime(2026, 12, 15, 9, 30, 5, 0);
    order->OrderDate = order->OrderTime;
    order->OrderExternalNo = "EXT" + orderNo;
    return order;
}

ReceiptFixture::ReceiptFixture()
{
    session.Book = "1001";
    session.Branch = 7;
    session.BranchNameText = "人民路店";
    receiptPrinter.WinName = "Receipt58";
    receiptPrinter.Auto = true;
    cardPrinter.WinName = "CardPrinter";
    cardPrinter.Auto = true;
    // The environment holds the address of a member, so it is usable only while this fixture
    // lives.
    receiptEnv.lookups = &lookups;
    receiptEnv.programDir = folder.Path();
    receiptEnv.addresses.TraceBaseUrl = "https://trace.example.test";
    receiptEnv.addresses.TraceBaseUrlAlt = "https://trace-alt.example.test";
    receiptEnv.addresses.EInvoiceBaseUrl = "https://einvoice.example.test";
    receiptEnv.addresses.EInvoiceBaseUrlTest = "https://einvoice-test.example.test";
    receiptEnv.addresses.InvoicePortalBaseUrl = "https://portal.example.test";
    receiptEnv.addresses.InvoicePortalBaseUrlTest = "https://portal-test.example.test";
    receiptEnv.addresses.OwnInvoiceBaseUrl = "https://own.example.test";
    // The printer is copied out on each call, so a change a test makes to receiptPrinter after
    // construction takes effect at the next ask.
    receiptEnv.receiptPrinter = [this] { return receiptPrinter; };
    receiptEnv.cardPrinter = [this] { return cardPrinter; };
    receiptEnv.defaultPrinterName = [] { return std::string("Office"); };
    // Failure texts are collected in order instead of being shown, for the test to compare.
    receiptEnv.showFailure = [this](const std::string &text) { failures.push_back(text); };
    // Registered by pointer, not by copy: later changes to receiptEnv remain visible through it.
    reports::SetReceiptEnvironment(&receiptEnv);
    lookups.AddBranch(7, "人民路店");
    lookups.machines["T-01"] = std::make_shared<model::TPosMachine>();
    lookups.machines["T-01"]->PosMachineName = "1号机";
    lookups.cashiers["李四"] = "0012";
}

ReceiptFixture::~ReceiptFixture()
{
    // Withdraws the pointer before the members it leads to are destroyed; left in place, it would
    // dangle into the next test.
    reports::SetReceiptEnvironment(nullptr);
}

} // namespace receipttest
