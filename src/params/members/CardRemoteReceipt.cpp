// The order data and the stored template of the two-colour receipt printer (declared in
// CardRemote.h beside the other card remote routines).
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "params/cache/ParamCache.h"
#include "params/items/ItemRules.h"
#include "params/members/CardRemote.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "services/json/receipt/MasfTemplateJson.h"

#include <mutex>

namespace params {

namespace {

using services::json::receipt::IndentedAsciiJson;
using services::json::receipt::TDllMasfPosTemplateContext;
using services::json::receipt::TOuterJson;
using services::json::receipt::TOuterPaymentJson;
using services::json::receipt::TOuterTableJson;

// Builds the JSON that the two-colour receipt printer's template takes for one order, and looks
// after the template stored for the till. Order data comes from the order itself, the session, the
// cached branch record and a mutex-guarded set of links and tenant name, which must be registered
// before the first order is built for them to show up in it. On the template side, a switch
// resource both turns the feature on and names the template to keep; saving picks that template
// out of a list and writes it as a second branch resource, and reading goes through the session
// cache and parses the stored text.
constexpr const char *kMasfSwitchResource = "MASF_POS_ORDER";
constexpr const char *kMasfTemplateResource = "旷印小票模板";
// Delphi-style pattern: "mm" is the month and "nn" the minutes, so the two must not be swapped.
constexpr const char *kOuterDateFormat = "yyyy-mm-dd HH:nn:ss";

// Guards g_outerLinks. It is not recursive, so code that already holds it must not call
// OuterLinks().
std::mutex g_outerLinksLock;
TOuterOrderLinks g_outerLinks;

// Returns a copy, so the caller works on one consistent set of name and addresses after the lock
// is released.
TOuterOrderLinks OuterLinks()
{
    std::lock_guard guard(g_outerLinksLock);
    return g_outerLinks;
}

std::string Money2(double value)
{
    return core::FormatFloat("0.00", value);
}

// Quantities carry three decimals where money has two: 1.25 becomes "1.250".
std::string Amount3(double value)
{
    return core::FormatFloat("0.000", value);
}

//! A query value: letters, digits and "-._~" as they are, every other UTF-8 byte as %XX.
std::string QueryValue(std::string_view text)
{
    static const char *hex = "0123456789ABCDEF";
    std::string out;
    // The bytes are taken as unsigned because a UTF-8 byte above 0x7F could otherwise be negative,
    // and the shift below would then index before the hex table.
    for (const unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
            || c == '.' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then the low half: byte 0xE4 gives 14 and 4, so "%E4"; a space
            // (0x20) gives "%20".
            out += hex[c >> 4];
            out += hex[c & 0x0F];
        }
    }
    return out;
}

//! The e-invoice link of the order; empty when the server's address is not configured.
std::string InvoiceLink(const model::TPosOrder &order, const TOuterOrderLinks &links)
{
    const std::shared_ptr<model::TBranch> branch = CurrentBranch();
    const std::string book = QueryValue(order.SystemBookCode);
    const std::string branchNum = std::to_string(order.BranchNum);
    // The current branch's setting picks the server. The two links also differ in the number they
    // carry: this one sends the external order number as orderNo, the other the till's own number
    // as posOrderNo. Without a current branch the e-invoice link is used.
    if (branch && branch->BasicSetSource == "费用中心") {
        if (links.InvoiceBaseUrl.empty())
            return {};
        return links.InvoiceBaseUrl + "/invoice/index?systemBookCode=" + book
               + "&branchNum=" + branchNum + "&orderNo=" + QueryValue(order.OrderExternalNo);
    }
    if (links.EInvoiceBaseUrl.empty())
        return {};
    return links.EInvoiceBaseUrl + "/einvoice/pos/v1/redirect?systemBookCode=" + book
           + "&branchNum=" + branchNum + "&posOrderNo=" + QueryValue(order.OrderNo);
}

// Reads under the session's book and branch, not those of an order. Callers must check the result
// for null.
std::unique_ptr<model::TBranchResource> ReadTillResource(const char *name)
{
    ISessionState &session = Session();
    return localdb::GetBranchResourceService()->ReadBranchResource(
        session.BookCode(), session.BranchNum(), name);
}

std::string DefaultTemplateId(const std::string &param)
{
    // Without a "|" find gives npos and substr keeps the whole text: "7|x" and "7" both give "7".
    // An empty parameter gives an empty id.
    return param.substr(0, param.find('|'));
}

} // namespace

void RegisterOuterOrderLinks(TOuterOrderLinks links)
{
    std::lock_guard guard(g_outerLinksLock);
    // The old name has to be moved out before the assignment below overwrites it. Registering new
    // addresses with an empty name therefore keeps a name set earlier through
    // SetOuterOrderTenantName.
    if (links.TenantName.empty())
        links.TenantName = std::move(g_outerLinks.TenantName);
    g_outerLinks = std::move(links);
}

void SetOuterOrderTenantName(std::string name)
{
    std::lock_guard guard(g_outerLinksLock);
    g_outerLinks.TenantName = std::move(name);
}

std::string BuildOuterOrderJson(const model::TPosOrder &order,
                                const std::vector<std::unique_ptr<model::TPosOrderDetail>> &lines,
                                bool withoutInvoiceLink)
{
    ISessionState &session = Session();
    const TOuterOrderLinks links = OuterLinks();
    TOuterJson outer;
    outer.OrderCardPhone = order.OrderCardPhone;
    outer.BookName = links.TenantName;
    // The names cross over here: the order's CardPoint goes out as the point balance, while the
    // template's CardPoint takes the order's own OrderPoint.
    outer.CardPointBalance = Money2(order.CardPoint);
    outer.OrderCardUser = order.OrderCardUser;
    outer.CardBalanceMoney = Money2(order.CardBalance);
    outer.CardPrintedNo = order.OrderPrintedNum;
    outer.CardPoint = Money2(order.OrderPoint);
    outer.OrderOprateDate = core::FormatDateTime(kOuterDateFormat, order.OrderTime);
    outer.BranchName = session.BranchName();
    outer.BookCode = session.BookCode();
    outer.OrderSoldBy = order.OrderSoldBy;
    // The session's time at the moment of building, so printing the same order again changes this
    // value but not the order date.
    outer.PrintedTime = core::FormatDateTime(kOuterDateFormat, session.Now());
    // The branch is looked up by the order's book and number, whereas the name, book code and
    // number sent are the session's. Without cached lists or a matching branch, memo, phone and
    // address are left unset.
    if (TCachedLists *lists = session.CachedLists())
        if (const model::TBranch *branch =
                lists->FindCacheBranch(order.SystemBookCode, order.BranchNum)) {
            outer.BranchMemo = branch->BranchMemo;
            outer.BranchPhone = branch->BranchPhone;
            outer.BranchAddress = branch->BranchAddr;
        }
    outer.BranchNum = std::to_string(session.BranchNum());
    outer.TerminalId = order.OrderMachine;
    outer.OrderOperator = order.OrderOperator;
    outer.OrderNo = order.OrderNo;
    outer.OrderMemo = order.OrderMemo;
    outer.OrderExternalNo = order.OrderExternalNo;
    outer.OrderTotalMoney = Money2(order.OrderTotalMoney);
    outer.OrderRound = Money2(order.OrderRound);
    outer.OrderPaymentMoney = Money2(order.OrderPaymentMoney);
    outer.OrderDiscount = Money2(order.OrderDiscountMoney);
    outer.OrderChange = Money2(order.OrderChange);
    outer.OrderDetailItemCount = std::to_string(lines.size());
    if (!withoutInvoiceLink)
        outer.InvoiceLOGO = InvoiceLink(order, links);

    std::vector<TOuterTableJson> details;
    details.reserve(lines.size());
    for (const auto &line : lines) {
        if (!line)
            continue;
        TOuterTableJson row;
        row.OrderDetailStdPrice = Money2(line->OrderDetailStdPrice);
        row.OrderDetailAmount = Amount3(line->OrderDetailAmount);
        row.ItemName = line->OrderDetailItem;
        row.OrderDetailPrice = Money2(line->OrderDetailPrice);
        // The line's money is its payment money, taken as stored and not worked out from price
        // times amount.
        row.OrderDetailMoney = Money2(line->OrderDetailPaymentMoney);
        details.push_back(std::move(row));
    }
    outer.OrderDetails = std::move(details);

    std::vector<TOuterPaymentJson> payments;
    // An order without a payment array still gets a payment list, just an empty one.
    if (const model::TPaymentArray *all = order.PeekPaymentArray())
        for (int i = 0; i < all->Count(); ++i)
            if (const model::TPayment *payment = all->GetItems(i)) {
                TOuterPaymentJson row;
                row.PayTypeName = payment->PaymentPayBy;
                row.PaymentReceiveMoney = Money2(payment->PaymentMoney);
                payments.push_back(std::move(row));
            }
    outer.Payments = std::move(payments);
    return outer.ToIndentedAsciiJson();
}

bool IsMasfTemplateEnabled()
{
    const std::unique_ptr<model::TBranchResource> resource = ReadTillResource(kMasfSwitchResource);
    // Only emptiness counts here, not the content: even "0" switches the template on.
    return resource && !resource->BranchResourceParam.empty();
}

std::unique_ptr<TDllMasfPosTemplateContext> GetMasfTemplateContext()
{
    static cache::TKeyMemo memo{kMasfTemplateResource};
    ISessionState &session = Session();
    // Kept for the run once read: a template stored later by the report download replaces it.
    const auto list = cache::GetList<model::TBranchResourceArray>(
        session.Cache(), memo, []() -> std::unique_ptr<model::TBranchResourceArray> {
            // Runs when the cache has to load the list. A missing or empty resource gives null, so
            // no list is built around a template that has no text.
            std::unique_ptr<model::TBranchResource> resource =
                ReadTillResource(kMasfTemplateResource);
            if (!resource || resource->BranchResourceParam.empty())
                return nullptr;
            // The cache helper works with lists, so the single resource is wrapped in an array of
            // one and read back as item 0.
            auto array = std::make_unique<model::TBranchResourceArray>();
            array->Add(std::move(resource));
            return array;
        });
    if (!list || list->Count() < 1 || !list->GetItems(0)
        || list->GetItems(0)->BranchResourceParam.empty())
        return nullptr;
    // The cache holds the raw resource, not the parsed template, so each call parses again and the
    // caller owns its own object.
    return TDllMasfPosTemplateContext::FromJsonText(list->GetItems(0)->BranchResourceParam);
}

const TDllMasfPosTemplateContext *
FindMasfTemplate(const std::vector<TDllMasfPosTemplateContext> &list, const std::string &id)
{
    // The returned pointer refers into the caller's list and is valid only while that list lives
    // unchanged. Ids are compared exactly, including case.
    for (const TDllMasfPosTemplateContext &entry : list)
        if (entry.Id == id)
            return &entry;
    return nullptr;
}

void SaveDefaultMasfTemplate(std::string_view templateListText)
{
    const std::unique_ptr<model::TBranchResource> setting = ReadTillResource(kMasfSwitchResource);
    // Without the switch resource nothing is logged or saved. One with an empty parameter does go
    // on, looking for an empty id.
    if (!setting)
        return;
    const std::string id = DefaultTemplateId(setting->BranchResourceParam);
    core::LogInfo("默认模板:" + id);
    const std::vector<TDllMasfPosTemplateContext> list =
        TDllMasfPosTemplateContext::FromArrayText(templateListText);
    core::LogInfo("dll-count:" + std::to_string(list.size()));
    const TDllMasfPosTemplateContext *found = FindMasfTemplate(list, id);
    // With no match the function leaves before the save, so a template stored earlier stays as it
    // was.
    if (!found) {
        core::LogInfo("未保存模板:" + id);
        return;
    }
    ISessionState &session = Session();
    model::TBranchResource resource;
    resource.SystemBookCode = session.BookCode();
    resource.BranchNum = session.BranchNum();
    resource.BranchResourceName = kMasfTemplateResource;
    // The text is written anew from the parsed entry, not cut from the incoming list, and holds
    // this one template as a single object, the form GetMasfTemplateContext parses.
    resource.BranchResourceParam = IndentedAsciiJson(found->ToJson());
    localdb::GetBranchResourceService()->SaveBranchResource(&resource);
}

} // namespace params
