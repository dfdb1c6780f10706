// The business server's logistics documents of a tenant: every kind (adjustment, request,
// transfer in and out, receive, return, wholesale, other in/out, assemble/split, processing-in,
// inner order) is kept as entries of the ledger "documents", keyed by its number. A save
// without a number gets the next number of its kind; a save with a number replaces that
// document, so a repeated save is still one document. An audit stores the document in the
// audited state, a delete removes it. The stored document is the reply's result.
#include "fakecenter/tenant/RouteTable.h"

#include <cstdio>
#include <string>

namespace fakecenter::routes {

namespace documents {

using nlohmann::json;

constexpr const char *kLedger = "documents";

enum class Action { Save, Audit, SaveAndAudit, Delete };

struct Kind
{
    const char *Name;
    //! The member that holds the document's number.
    const char *Key;
    const char *Prefix;
};

constexpr Kind kAdjustment{"adjustment", "adjustmentOrderFid", "TZ"};
constexpr Kind kRequest{"request", "requestOrderFid", "YH"};
constexpr Kind kTransferIn{"transferIn", "inOrderFid", "DR"};
constexpr Kind kTransferOut{"transferOut", "outOrderFid", "DC"};
constexpr Kind kReceive{"receive", "receiveOrderFid", "SH"};
constexpr Kind kReturn{"return", "returnOrderFid", "TH"};
constexpr Kind kWholesale{"wholesale", "wholesaleOrderFid", "PF"};
constexpr Kind kOtherInout{"otherInout", "otherInoutBillNo", "B"};
constexpr Kind kAssembleSplit{"assembleSplit", "assembleSplitFid", "ZC"};
constexpr Kind kProcessingIn{"processingIn", "processingInOrderFid", "JG"};
constexpr Kind kInner{"inner", "innerOrderFid", "NB"};
constexpr Kind kElementPrice{"elementPriceAdjustment", "elementPriceAdjustmentFid", "TJ"};

json Reply(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

std::string NumberOf(const Kind &kind, int serial)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%04d", serial);
    return std::string(kind.Prefix) + digits;
}

//! Stores the document of the call's second param as the action says; the stored document
//! (null for a delete or a param that is not a document).
json Apply(Context &c, const Kind &kind, Action action)
{
    json document = Param(c.Request, 1);
    if (!document.is_object())
        throw RouteError{1001, "单据格式错误"};
    std::string number = Text(At(document, kind.Key));
    PeerLedger &ledger = c.Tenant.Ledger(kLedger);
    json stored;
    ledger.Update([&](std::vector<PeerLedgerEntry> &entries) {
        auto found = entries.end();
        int count = 0;
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->Kind != kind.Name)
                continue;
            ++count;
            if (!number.empty() && it->Key == number)
                found = it;
        }
        if (action == Action::Delete) {
            if (found != entries.end())
                entries.erase(found);
            return;
        }
        if (number.empty()) {
            number = NumberOf(kind, count + 1);
            document[kind.Key] = number;
        }
        std::string state = found == entries.end() ? "saved" : found->State;
        if (action != Action::Save) {
            state = "audited";
            document["state"] = {{"javaClass", "com.tarvik.module.origin.export.State"},
                                 {"stateCode", 3},
                                 {"stateName", "审核"}};
        }
        PeerLedgerEntry entry;
        entry.Kind = kind.Name;
        entry.Key = number;
        entry.State = state;
        entry.Request = document;
        if (found != entries.end())
            *found = std::move(entry);
        else
            entries.push_back(std::move(entry));
        stored = document;
    });
    return stored;
}

//! [book, branch, from, to]: whether the record is the branch's and its time member (when it
//! has one) lies within the period.
bool OfBranchInPeriod(Context &c, const json &record, const char *timeKey)
{
    if (Integer(At(record, "branchNum")) != Integer(Param(c.Request, 1)))
        return false;
    const json &date = At(record, timeKey);
    if (!date.is_object())
        return true;
    const long long time = Integer(At(date, "time"));
    const long long from = Integer(At(Param(c.Request, 2), "time"));
    const long long to = Integer(At(Param(c.Request, 3), "time"));
    return (from == 0 || time >= from) && (to == 0 || time <= to);
}

json ListReply(json list)
{
    return Reply({{"javaClass", "java.util.ArrayList"}, {"list", std::move(list)}});
}

json Records(const TenantState &tenant, const char *name)
{
    json set = tenant.DataSet(name);
    return set.is_array() ? set : json::array();
}

void Add(std::map<std::string, Route> &r, const std::string &method, const Kind &kind, Action action)
{
    r[method] = [&kind, action](Context &c) { return Reply(Apply(c, kind, action)); };
}

} // namespace documents

void AddDocumentRoutes(std::map<std::string, Route> &r)
{
    using namespace documents;
    Add(r, "BizJsonRPC.saveAdjustmentOrderV2", kAdjustment, Action::Save);
    Add(r, "BizJsonRPC.auditAdjustmentOrderV2", kAdjustment, Action::Audit);
    Add(r, "BizJsonRPC.saveOrUpdateRequestOrderV2", kRequest, Action::Save);
    Add(r, "BizJsonRPC.auditRequestOrderV2", kRequest, Action::Audit);
    Add(r, "BizJsonRPC.saveOrUpdateTransferInOrderV2", kTransferIn, Action::Save);
    Add(r, "BizJsonRPC.auditTransferInOrderV2", kTransferIn, Action::Audit);
    Add(r, "BizJsonRPC.saveAndAuditTransferInOrderV2", kTransferIn, Action::SaveAndAudit);
    Add(r, "BizJsonRPC.deleteInOrderV2", kTransferIn, Action::Delete);
    Add(r, "BizJsonRPC.saveOrUpdateOutOrderV2", kTransferOut, Action::Save);
    Add(r, "BizJsonRPC.auditOutOrderV2", kTransferOut, Action::Audit);
    Add(r, "BizJsonRPC.saveOrUpdateReceiveOrderV2", kReceive, Action::Save);
    Add(r, "BizJsonRPC.auditReceiveOrderV2", kReceive, Action::Audit);
    Add(r, "BizJsonRPC.saveReturnOrderV2", kReturn, Action::Save);
    Add(r, "BizJsonRPC.auditReturnOrderV2", kReturn, Action::Audit);
    Add(r, "BizJsonRPC.saveOrUpdateWholesaleOrderV2", kWholesale, Action::Save);
    Add(r, "BizJsonRPC.auditWholesaleOrderV2", kWholesale, Action::Audit);
    Add(r, "BizJsonRPC.saveOrUpdateOtherInoutV2", kOtherInout, Action::Save);
    Add(r, "BizJsonRPC.auditOtherInoutV2", kOtherInout, Action::Audit);
    Add(r, "BizJsonRPC.saveAndAuditOtherInout", kOtherInout, Action::SaveAndAudit);
    Add(r, "BizJsonRPC.saveOrUpdateAssembleSplitV2", kAssembleSplit, Action::Save);
    Add(r, "BizJsonRPC.auditAssembleSplitV2", kAssembleSplit, Action::Audit);
    Add(r, "BizJsonRPC.saveProcessingInOrder", kProcessingIn, Action::Save);
    Add(r, "InnerOrderRpc.saveOrUpdateAll", kInner, Action::Save);
    Add(r, "InnerOrderRpc.audit", kInner, Action::Audit);
    Add(r, "BizJsonRPC.saveAndAuditElementPriceAdjustment", kElementPrice, Action::SaveAndAudit);

    // The price-tag sources: the audited transfer-out orders of the ledger, and the data sets
    // "pricetagRequests" and "priceAdjustments", each of the asked branch and audited within
    // the asked period.
    r["BizJsonRPC.findAuditOutOrders"] = [](Context &c) {
        json list = json::array();
        for (const PeerLedgerEntry &entry : c.Tenant.Ledger(kLedger).EntriesOf(kTransferOut.Name))
            if (entry.State == "audited" && OfBranchInPeriod(c, entry.Request, "outOrderAuditTime")) {
                json brief = entry.Request;
                brief.erase("outOrderDetails");
                list.push_back(std::move(brief));
            }
        return ListReply(list);
    };
    // [book, order number]: the order's lines.
    r["BizJsonRPC.findOutOrderDetails"] = [](Context &c) {
        const auto entry = c.Tenant.Ledger(kLedger).Find(kTransferOut.Name, Text(Param(c.Request, 1)));
        const json &lines = entry ? At(At(entry->Request, "outOrderDetails"), "list") : Nil();
        return ListReply(lines.is_array() ? lines : json::array());
    };
    r["BizJsonRPC.findAuditPricetagRequests"] = [](Context &c) {
        json list = json::array();
        for (const json &request : Records(c.Tenant, "pricetagRequests"))
            if (OfBranchInPeriod(c, request, "pricetagRequestAuditTime"))
                list.push_back(request);
        return ListReply(list);
    };
    r["BizJsonRPC.findPriceAdjustments"] = [](Context &c) {
        json list = json::array();
        for (const json &adjustment : Records(c.Tenant, "priceAdjustments"))
            if (OfBranchInPeriod(c, adjustment, "priceAdjustmentAuditTime"))
                list.push_back(adjustment);
        return ListReply(list);
    };
    // [book, number]: the adjustment of "priceAdjustments", or a null result.
    r["BizJsonRPC.readPriceAdjustment"] = [](Context &c) {
        for (const json &adjustment : Records(c.Tenant, "priceAdjustments"))
            if (Text(At(adjustment, "priceAdjustmentFid")) == Text(Param(c.Request, 1)))
                return Reply(adjustment);
        return Reply(nullptr);
    };
    // [book, list object of photos]: kept in the data set "ossObjects"; the result true. A
    // test that sets the data set "batchSaveByPos" to false has the server keep nothing and
    // answer false.
    r["BizJsonRPC.batchSaveByPos"] = [](Context &c) {
        if (const json refused = c.Tenant.DataSet("batchSaveByPos"); refused.is_boolean() && !refused.get<bool>())
            return Reply(false);
        const json &photos = At(Param(c.Request, 1), "list");
        c.Tenant.AddRecords("ossObjects", photos.is_array() ? photos : json::array());
        return Reply(true);
    };
    r["BizJsonRPC.findValidRequestAmount"] = [](Context &c) {
        return Reply(c.Tenant.DataSet("findValidRequestAmount"));
    };

    // Orders for returns, over the uploaded sale orders: [book, branch, from, to, phone, 100]
    // by "orderCardPhone", [book, branch, external number, from, to] by "orderExternalNo";
    // both within the period of "orderTime" when it has one.
    const auto ordersWhere = [](Context &c, const char *key, const std::string &value, std::size_t fromAt) {
        const long long from = Integer(At(Param(c.Request, fromAt), "time"));
        const long long to = Integer(At(Param(c.Request, fromAt + 1), "time"));
        json list = json::array();
        for (const json &order : c.Tenant.Stored(stored::kOrders)) {
            if (Text(At(order, key)) != value || Integer(At(order, "branchNum")) != Integer(Param(c.Request, 1)))
                continue;
            const long long time = Integer(At(At(order, "orderTime"), "time"));
            if (time != 0 && ((from != 0 && time < from) || (to != 0 && time > to)))
                continue;
            list.push_back(order);
        }
        return Reply({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
    r["BizJsonRPC.findOrderByPhone"] = [ordersWhere](Context &c) {
        return ordersWhere(c, "orderCardPhone", Text(Param(c.Request, 4)), 2);
    };
    r["BizJsonRPC.findOrderByExternalNoV2"] = [ordersWhere](Context &c) {
        return ordersWhere(c, "orderExternalNo", Text(Param(c.Request, 2)), 3);
    };
    // [book, branch, external number]: the same without a period.
    r["BizJsonRPC.findOrderByExternalNo"] = [ordersWhere](Context &c) {
        return ordersWhere(c, "orderExternalNo", Text(Param(c.Request, 2)), 99);
    };
    // [book, order number]: whether an uploaded order refers to it as the order it returns.
    r["BizJsonRPC.checkPosOrderByRefBillNo"] = [](Context &c) {
        const std::string no = Text(Param(c.Request, 1));
        for (const json &order : c.Tenant.Stored(stored::kOrders))
            if (!no.empty() && Text(At(order, "orderRefBillno")) == no)
                return Reply(true);
        return Reply(false);
    };

    // [book, bill number]: the stored document or a null result.
    r["BizJsonRPC.readOtherInout"] = [](Context &c) {
        const auto entry = c.Tenant.Ledger(kLedger).Find(kOtherInout.Name, Text(Param(c.Request, 1)));
        return Reply(entry ? entry->Request : json());
    };
    // [book, number, from, to, flag]: the transfer-out orders, without their lines.
    r["BizJsonRPC.findTransferOutOrders"] = [](Context &c) {
        json list = json::array();
        for (const PeerLedgerEntry &entry : c.Tenant.Ledger(kLedger).EntriesOf(kTransferOut.Name)) {
            json brief = entry.Request;
            brief.erase("outOrderDetails");
            list.push_back(std::move(brief));
        }
        return Reply({{"javaClass", "java.util.ArrayList"}, {"list", list}});
    };
}

} // namespace fakecenter::routes
