// The business server's stock, storehouse and supplier look-ups of a tenant. Stock rows are
// the data set "inventories": one object per storehouse and item in the form the till reads
// ("storehouseNum", "itemNum", "inventoryAmount", "inventoryMoney", the list objects
// "inventoryLnDetails", "inventoryBatchDetails" and "inventoryMatrixs" of its lot, batch and
// variant lines) plus the "branchNum" the storehouse belongs to. Storehouses are the set
// "storehouses", suppliers the set "suppliers".
#include "fakecenter/tenant/RouteTable.h"

#include <set>
#include <string>

namespace fakecenter::routes {

namespace stock {

using nlohmann::json;

json Reply(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

json ListObject(json list)
{
    return {{"javaClass", "java.util.ArrayList"}, {"list", std::move(list)}};
}

json Records(const TenantState &tenant, const char *name)
{
    json set = tenant.DataSet(name);
    return set.is_array() ? set : json::array();
}

//! A number of the params that is 0 chooses any.
bool Chosen(long long asked, const json &record, const char *key)
{
    return asked == 0 || Integer(At(record, key)) == asked;
}

//! The item numbers of a text such as "21, 34"; empty for an empty text.
std::set<long long> ItemNumbers(const std::string &text)
{
    std::set<long long> numbers;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t comma = text.find(',', start);
        if (comma == std::string::npos)
            comma = text.size();
        const std::string part = text.substr(start, comma - start);
        if (part.find_first_not_of(' ') != std::string::npos)
            numbers.insert(Integer(json(part)));
        start = comma + 1;
    }
    return numbers;
}

} // namespace stock

void AddStockRoutes(std::map<std::string, Route> &r)
{
    using namespace stock;
    // [book, storehouse, item]: the row, or a null result.
    r["BizJsonRPC.readInventory"] = [](Context &c) {
        const long long storehouse = Integer(Param(c.Request, 1));
        const long long item = Integer(Param(c.Request, 2));
        for (const json &row : Records(c.Tenant, "inventories"))
            if (Integer(At(row, "storehouseNum")) == storehouse && Integer(At(row, "itemNum")) == item)
                return Reply(row);
        return Reply(nullptr);
    };
    // [book, branch, storehouse, item]; 0 chooses any.
    r["BizJsonRPC.findInventoryByBranchAndItem"] = [](Context &c) {
        json list = json::array();
        for (const json &row : Records(c.Tenant, "inventories"))
            if (Chosen(Integer(Param(c.Request, 1)), row, "branchNum")
                && Chosen(Integer(Param(c.Request, 2)), row, "storehouseNum")
                && Chosen(Integer(Param(c.Request, 3)), row, "itemNum"))
                list.push_back(row);
        return Reply(ListObject(list));
    };
    // [book, storehouse, "21, 34"]: the rows of those items; an empty text asks for none.
    r["BizJsonRPC.findInventoryByItemNums"] = [](Context &c) {
        const std::set<long long> items = ItemNumbers(Text(Param(c.Request, 2)));
        json list = json::array();
        for (const json &row : Records(c.Tenant, "inventories"))
            if (Chosen(Integer(Param(c.Request, 1)), row, "storehouseNum")
                && items.count(Integer(At(row, "itemNum"))))
                list.push_back(row);
        return Reply(ListObject(list));
    };
    // [book, "storehouse", "item", flag]: the lot lines of the row.
    r["BizJsonRPC.findInventoryLnDetails"] = [](Context &c) {
        json list = json::array();
        for (const json &row : Records(c.Tenant, "inventories"))
            if (Integer(At(row, "storehouseNum")) == Integer(Param(c.Request, 1))
                && Integer(At(row, "itemNum")) == Integer(Param(c.Request, 2))) {
                const json &lines = At(At(row, "inventoryLnDetails"), "list");
                if (lines.is_array())
                    list = lines;
            }
        return Reply(ListObject(list));
    };
    // [book, first, second]: the stock quantity summed over the rows of the item (the second
    // number), the centre's over all branches, a branch's over its own (the first number).
    r["BizJsonRPC.findCenterInventory"] = [](Context &c) {
        double amount = 0;
        for (const json &row : Records(c.Tenant, "inventories"))
            if (Integer(At(row, "itemNum")) == Integer(Param(c.Request, 2)))
                amount += Number(At(row, "inventoryAmount"));
        return Reply(amount);
    };
    r["BizJsonRPC.findBranchInventory"] = [](Context &c) {
        double amount = 0;
        for (const json &row : Records(c.Tenant, "inventories"))
            if (Chosen(Integer(Param(c.Request, 1)), row, "branchNum")
                && Integer(At(row, "itemNum")) == Integer(Param(c.Request, 2)))
                amount += Number(At(row, "inventoryAmount"));
        return Reply(amount);
    };
    r["BizJsonRPC.findCenterWithDetails"] = [](Context &c) {
        return Reply(ListObject(Records(c.Tenant, "inventories")));
    };
    // Branch item records are the set "branchItemRecoreds" ("branchNum", "itemNum", ...).
    r["BizJsonRPC.findBranchItemRecored"] = [](Context &c) {
        json list = json::array();
        for (const json &row : Records(c.Tenant, "branchItemRecoreds"))
            if (Chosen(Integer(Param(c.Request, 1)), row, "branchNum"))
                list.push_back(row);
        return Reply(ListObject(list));
    };
    r["BizJsonRPC.getBranchItemRecored"] = [](Context &c) {
        for (const json &row : Records(c.Tenant, "branchItemRecoreds"))
            if (Integer(At(row, "branchNum")) == Integer(Param(c.Request, 1))
                && Integer(At(row, "itemNum")) == Integer(Param(c.Request, 2)))
                return Reply(row);
        return Reply(nullptr);
    };
    // The written item settings are kept as sent, in the sets "savedBranchItemGrades" and
    // "savedStoreMatrixCaseFlags".
    r["BizJsonRPC.saveOrUpdateBranchItemGradeV2"] = [](Context &c) {
        c.Tenant.AddRecords("savedBranchItemGrades", json::array({Param(c.Request, 1)}));
        return Reply(nullptr);
    };
    r["BizJsonRPC.saveOrUpdateStoreMatrixCaseFlagV2"] = [](Context &c) {
        c.Tenant.AddRecords("savedStoreMatrixCaseFlags", json::array({Param(c.Request, 1)}));
        return Reply(1);
    };
    // The item look-ups whose numbers and texts the till sends unnamed answer the result a test
    // sets as the data set named after the method ("findItemWholesalePrice", ...); null
    // without one.
    for (const char *method : {"findInventories", "findStoreItemSuppliers", "findItemSaleSummaryDTO",
                               "updateItemSaleCeaseFlag", "filterItem", "findItemWholesalePrice",
                               "findCentreMatrixs", "findStoreMatrixSleepFlagV2", "findPosTransferReturnFlag"}) {
        const std::string name = method;
        r["BizJsonRPC." + name] = [name](Context &c) { return Reply(c.Tenant.DataSet(name)); };
    }
    r["BizJsonRPC.findStorehouses"] = [](Context &c) {
        return Reply(ListObject(Records(c.Tenant, "storehouses")));
    };
    // [book] or [book, number, text]: the set as it is.
    r["BizJsonRPC.findSuppliers"] = [](Context &c) {
        return Reply(ListObject(Records(c.Tenant, "suppliers")));
    };
}

} // namespace fakecenter::routes
