#include "fakecenter/tenant/TenantServer.h"

#include "core/AtomicFile.h"
#include "core/Codec.h"

#include "fakecenter/tenant/CardLedger.h"
#include "fakecenter/tenant/ExchangeCardLedger.h"
#include "fakecenter/tenant/RouteTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <cctype>
#include <functional>
#include <iostream>
#include <optional>
#include <httplib.h>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <tuple>

#include "fakecenter/tenant/PriceTagRoutes.h"

namespace fakecenter {

using nlohmann::json;

// ---- small JSON helpers ---------------------------------------------------------------------

namespace routes {

const json &Nil()
{
    static const json nil;
    return nil;
}

const json &At(const json &value, const std::string &key)
{
    if (!value.is_object())
        return Nil();
    const auto it = value.find(key);
    return it == value.end() ? Nil() : *it;
}

const json &Param(const JsonRpcEndpoint::Request &request, std::size_t index)
{
    if (!request.Params.is_array() || index >= request.Params.size())
        return Nil();
    return request.Params[index];
}

std::string Text(const json &value)
{
    if (value.is_string())
        return value.get<std::string>();
    if (value.is_number_integer())
        return std::to_string(value.get<long long>());
    return {};
}

long long Integer(const json &value)
{
    if (value.is_number_integer())
        return value.get<long long>();
    if (value.is_number())
        return static_cast<long long>(value.get<double>());
    if (value.is_string()) {
        try {
            return std::stoll(value.get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

double Number(const json &value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        try {
            return std::stod(value.get<std::string>());
        } catch (...) {
            return 0;
        }
    }
    return 0;
}

} // namespace routes

namespace {

using routes::At;
using routes::Integer;
using routes::Number;
using routes::Nil;
using routes::Param;
using routes::Text;

std::string Upper(std::string text)
{
    for (char &c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

json ListObject(json items)
{
    return {{"javaClass", "java.util.ArrayList"}, {"list", std::move(items)}};
}

//! The elements of a list object (or of a plain array).
json Items(const json &value)
{
    if (value.is_array())
        return value;
    const json &list = At(value, "list");
    return list.is_array() ? list : json::array();
}

json AsArray(const json &value)
{
    return value.is_array() ? value : json::array();
}

//! A money member in fen, sent as a number or as its text ("5.00").
long long FenOf(const json &value)
{
    return value.is_number() ? std::llround(value.get<double>() * 100)
           : value.is_string() ? std::llround(std::atof(value.get<std::string>().c_str()) * 100)
                               : 0;
}

long long EpochMs(std::chrono::system_clock::time_point time)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(time.time_since_epoch()).count();
}

json DateObject(long long ms)
{
    return {{"javaClass", "java.util.Date"}, {"time", ms}};
}

//! The till's TDateTime of an epoch time in the process's zone (days since 1899-12-30).
double DayCount(std::chrono::system_clock::time_point time)
{
    const std::time_t seconds = std::chrono::system_clock::to_time_t(time);
    std::tm local{};
    localtime_r(&seconds, &local);
    const long long ms = EpochMs(time) % 1000;
    const double utcDays = static_cast<double>(seconds + local.tm_gmtoff) / 86400.0;
    return 25569.0 + utcDays + static_cast<double>(ms) / 86400000.0;
}

json Envelope(json result)
{
    return {{"result", std::move(result)}, {"id", 1}};
}

//! The retail POS server's wrapping: the data in the result's own "result".
json Inner(json data)
{
    return Envelope({{"result", std::move(data)}});
}

using routes::RouteError;

// ---- paging ---------------------------------------------------------------------------------

using Key = std::tuple<std::string, long long>;

//! Records of the sorted index from the key `from` on (the boundary record again), at most
//! `size`; a short page holds half of them when more would follow.
json PageFrom(const TenantState::PageIndex &index, const Key &from, std::size_t size, bool shortPage)
{
    const auto start =
        static_cast<std::size_t>(std::lower_bound(index.Keys.begin(), index.Keys.end(), from)
                                 - index.Keys.begin());
    const std::size_t available = index.Records.size() - start;
    const std::size_t count = std::min(available, size);
    const bool more = available > count;
    std::size_t taken = count;
    if (shortPage && (more || count > 1))
        taken = std::max<std::size_t>(1, count / 2);
    json page = json::array();
    for (std::size_t i = 0; i < taken; ++i)
        page.push_back(*index.Records[start + i]);
    return page;
}

Key ItemKey(const json &record)
{
    return {std::string(), Integer(At(record, "itemNum"))};
}

Key CardUserKey(const json &record)
{
    return {std::string(), Integer(At(record, "cardUserNum"))};
}

//! Replaced cards go by their operation time (milliseconds), then their number.
Key ReplaceCardKey(const json &record)
{
    return {std::string(), Integer(At(At(record, "replaceCardOperateTime"), "time"))};
}

//! Item pictures go by their last change (milliseconds).
Key PosImageKey(const json &record)
{
    return {std::string(), Integer(At(At(record, "posImageLastModdate"), "time"))};
}

Key DetailKey(const json &record)
{
    return {Text(At(record, "policyPromotionNo")), Integer(At(record, "policyPromotionDetailNum"))};
}

constexpr std::size_t kDefaultBatch = 5000;

//! The request's batch size; without one, the tenant's page (the centre's 5,000 unless a test
//! set a smaller one).
std::size_t BatchOf(const json &request, const TenantState &tenant)
{
    const long long size = Integer(At(request, "batchSize"));
    return size > 0 ? static_cast<std::size_t>(size) : tenant.PageSize();
}

// ---- the method tables ----------------------------------------------------------------------

using routes::Context;
using routes::Route;

//! Retail POS downloads that answer the whole data set as the inner result's list.
const std::map<std::string, std::string> &RetailLists()
{
    static const std::map<std::string, std::string> lists = {
        {"BranchRPC.query", "branchs"},
        {"PosBasicDataRPC.findBranchRegion", "branchRegions"},
        {"PosBasicDataRPC.findBranchGroup", "branchGroups"},
        {"PosBasicDataRPC.findSystemRole", "systemRoles"},
        {"PrivilegeResourceRPC.find", "privilegeResourceNews"},
        {"PosBasicDataRPC.findBookResource", "bookResources"},
        {"PosBasicDataRPC.findBookResourceByName", "bookResources"},
        {"AppUserRPC.findAppUser", "appUsers"},
        {"StorehouseRPC.find", "storehouses"},
        {"PosBasicDataRPC.findAccountBank", "accountBanks"},
        {"PosBasicDataRPC.findBranchResource", "branchResources"},
        {"PointPolicyRPC.findPointPolicy", "pointPolicies"},
        {"PosBasicDataRPC.findEmployee", "employees"},
        {"MarketActionRPC.findMarketAction", "marketActions"},
        {"PointOrderRPC.findPointOrder", "pointOrders"},
        {"PosBasicDataRPC.findSaleMode", "saleModes"},
        {"PosBasicDataRPC.findSaleModeItem", "saleModeItems"},
        {"PosBasicDataRPC.findSaleModeItemBranch", "saleModeBranchs"},
        {"PosBasicDataRPC.findManagementTemplate", "managementTemplates"},
        {"PosScreenRPC.findPosScreenBottom", "posScreens"},
        {"PointConvertParamRPC.find", "pointConvertParams"},
        {"PosBasicDataRPC.findPosPaymentType", "posPaymentTypes"},
        {"RetailReportFormatRPC.findReportFormat", "reportFormats"},
        {"AssistScreenTemplateRPC.findAssistScreenTemplate", "assistScreenTemplates"},
        {"PointRuleRPC.findPointRule", "pointRules"},
        {"PosBasicDataRPC.findBranchItem", "branchItems"},
        {"PosBasicDataRPC.findByLastEditTime", "branchItems"},
        {"PosItemPackageRPC.findPosItemPackages", "posItemPackages"},
        {"CustomizePackageRPC.find", "customizePackages"},
        {"PosItemPolicyTemplateRPC.find", "itemPolicyTemplates"},
        {"PolicyDataRPC.findTrafficDriveItem", "trafficDriveItems"},
        {"DiscountCodeRPC.findDiscountCode", "discountCodes"},
        {"LimitTimePolicyBarcodeRPC.findPos", "limitPolicyBarcodes"},
        {"PosMachineRPC.findByBranch", "posMachines"},
    };
    return lists;
}

//! Promotion downloads: the inner result names the list after the policy kind.
const std::map<std::string, std::string> &PolicyLists()
{
    static const std::map<std::string, std::string> lists = {
        {"PolicyDataRPC.findPolicyPromotion", "policyPromotions"},
        {"PolicyDataRPC.findPolicyPromotionWithoutDetail", "policyPromotions"},
        {"PolicyDataRPC.findPolicyPresent", "policyPresents"},
        {"PolicyDataRPC.findPolicyPresentOld", "policyPresents"},
        {"PolicyDataRPC.findPolicyPromotionMoney", "policyPromotionMoneys"},
        {"PolicyDataRPC.findPolicyPromotionQuantity", "policyPromotionQuantities"},
        {"PolicyDataRPC.findPolicyDiscount", "policyDiscounts"},
        {"PolicyDataRPC.findPolicyPackage", "policyPackages"},
        {"PolicyDataRPC.findPolicyTimeslot", "policyTimeslots"},
    };
    return lists;
}

//! Synchronisation downloads that answer the data set as the result's list.
const std::map<std::string, std::string> &SyncLists()
{
    static const std::map<std::string, std::string> lists = {
        {"PosSynchJsonRPC.downloadPosClient", "posClients"},
        {"PosSynchJsonRPC.findValidItemInventories", "inventories"},
        {"PosSynchJsonRPC.findSaleNoStoreInventies", "inventories"},
        {"PosSynchJsonRPC.negativeItemByCheckOrder", "negativeItems"},
        {"PosSynchJsonRPC.findBranchItemKits", "branchItemKits"},
        {"BizJsonRPC.findPosItemPackages", "posItemPackages"},
        {"BizJsonRPC.findCustCouponActions", "custCouponActions"},
        {"PosSynchJsonRPC.findAssistScreenTemplate", "assistScreenTemplates"},
        {"BizJsonRPC.findPosClientsByVar", "posClients"},
    };
    return lists;
}

//! The members of the download set that the data sets of those names fill.
const std::vector<std::string> &DownloadSetMembers()
{
    static const std::vector<std::string> members = {
        "accountBanks",      "appUsers",         "bookResources",       "branchGroups",
        "branchItemGrades",  "branchItems",      "branchRegions",       "branchResources",
        "branchs",           "discountCodes",    "employees",           "inventories",
        "itemLabelBranchItems", "itemLabelItems", "itemLabels",         "managementTemplates",
        "marketActions",     "pointOrders",      "pointPolicies",       "pointRules",
        "policyDiscounts",   "policyPresents",   "policyPromotionMoneys", "policyPromotionQuantities",
        "policyPromotions",  "posMachines",      "posScreens",          "privilegeResourceNews",
        "privilegeResources", "saleModeBranchs", "saleModeItems",       "saleModes",
        "storehouses",       "systemBooks",      "systemRoles",
    };
    return members;
}

std::string ShiftKey(const json &object, const std::string &terminalKey)
{
    return Text(At(object, "shiftTableBizday")) + "|" + Text(At(object, "shiftTableNum")) + "|"
           + Upper(Trim(Text(At(object, terminalKey))));
}

//! Orders arrive with their shift in the request; each stored order carries it.
void StoreOrder(TenantState &tenant, json order, const json &request, const std::string &terminal)
{
    if (!order.is_object())
        return;
    for (const char *key : {"shiftTableNum", "shiftTableBizday"})
        if (!order.contains(key) && request.contains(key))
            order[key] = request[key];
    if (!order.contains("terminalId") && !terminal.empty())
        order["terminalId"] = terminal;
    const std::string no = Text(At(order, "orderNo"));
    tenant.Store(stored::kOrders, no.empty() ? order.dump() : no, std::move(order));
}

//! Payments and money of the orders received for a shift.
std::pair<long long, double> ShiftPayments(const TenantState &tenant,
                                           const std::string &bizday,
                                           long long shiftNum)
{
    long long count = 0;
    double money = 0;
    for (const json &order : tenant.Stored(stored::kOrders)) {
        if (Text(At(order, "shiftTableBizday")) != bizday
            || Integer(At(order, "shiftTableNum")) != shiftNum)
            continue;
        for (const json &payment : Items(At(order, "payments"))) {
            ++count;
            money += Number(At(payment, "paymentMoney"));
        }
    }
    return {count, money};
}

bool FiguresMatch(const TenantState &tenant,
                  const std::string &bizday,
                  long long shiftNum,
                  long long count,
                  double money)
{
    const auto [have, sum] = ShiftPayments(tenant, bizday, shiftNum);
    return have == count && std::abs(sum - money) < 0.005;
}

//! The newest stored order of a terminal and that terminal's shifts.
json NewestOf(const TenantState &tenant, const std::string &terminal, const char *paidOrderKey)
{
    json answer = json::object();
    const std::string wanted = Upper(Trim(terminal));
    json newest;
    for (const json &order : tenant.Stored(stored::kOrders))
        if (wanted.empty() || Upper(Trim(Text(At(order, "terminalId")))) == wanted)
            newest = order;
    if (!newest.is_null()) {
        answer["posOrder"] = newest;
        answer[paidOrderKey] = newest;
    }
    json shifts = json::array();
    for (const json &shift : tenant.Stored(stored::kShifts))
        if (wanted.empty() || Upper(Trim(Text(At(shift, "shiftTableTerminalId")))) == wanted)
            shifts.push_back(shift);
    if (!shifts.empty())
        answer["shiftTables"] = ListObject(shifts);
    return answer;
}

json MachineAnswer(const json &machine)
{
    return Inner(machine);
}

// ---- member centre ----------------------------------------------------------------------------

//! Every card of a member: its current card user and the cards of its list.
std::vector<json> CardsOf(const json &member)
{
    std::vector<json> cards;
    const json &current = At(member, "cardUser");
    if (current.is_object())
        cards.push_back(current);
    for (const json &card : Items(At(member, "cardUsers")))
        if (card.is_object())
            cards.push_back(card);
    return cards;
}

//! The card as the centre answers it: a card the card ledger holds carries what the ledger made
//! of it (its state after a loss or its cancellation, its printed number after a replacement,
//! its deadline after a renewal, its data after a change), the ledger's balance after its
//! bookings and its payment and deposit totals moved by them; its other purse figures stay as
//! the card has them.
json WithLedgerBalance(TenantState &tenant, json card)
{
    const json held = cards::Card(tenant, Integer(At(card, "cardUserNum")));
    if (held.is_object()) {
        for (const auto &[key, value] : held.items())
            if (key != "cardBalance")
                card[key] = value;
        if (!card["cardBalance"].is_object())
            card["cardBalance"] = json::object();
        json &purse = card["cardBalance"];
        purse["cardBalanceMoney"] = held["cardBalance"]["cardBalanceMoney"];
        for (const char *total : {"cardBalanceTotalConsume", "cardBalanceTotalDeposit"})
            purse[total] = Number(At(purse, total)) + Number(At(held["cardBalance"], total));
    }
    return card;
}

//! The member as the member centre answers it: its cards with their balances in the card
//! ledger, the test-only payment codes left out.
json MemberAnswer(TenantState &tenant, json member)
{
    if (!member.is_object())
        return member;
    member.erase("paycodes");
    if (member["cardUser"].is_object())
        member["cardUser"] = WithLedgerBalance(tenant, member["cardUser"]);
    if (member.contains("cardUsers") && member["cardUsers"].is_object() && member["cardUsers"]["list"].is_array())
        for (json &card : member["cardUsers"]["list"])
            if (card.is_object())
                card = WithLedgerBalance(tenant, card);
    return member;
}

bool HasCard(const json &member, const std::function<bool(const json &card)> &match)
{
    for (const json &card : CardsOf(member))
        if (match(card))
            return true;
    return false;
}

//! The identifying members a member query may carry, in the order the till writes them.
constexpr const char *kQueryKeys[] = {"paycode", "openid", "print", "phone", "phoneSuffix",
                                      "customerId", "cardUserNum"};

//! The query object of a member look-up; refused when it names no member.
const json &MemberQuery(const Context &c)
{
    const json &query = Param(c.Request, 0);
    for (const char *key : kQueryKeys)
        if (!At(query, key).is_null())
            return query;
    throw RouteError{500, "会员查询条件为空"};
}

//! The members matching the query's one identifying member.
std::vector<json> MatchMembers(TenantState &tenant, const json &query)
{
    const std::string paycode = Trim(Text(At(query, "paycode")));
    const std::string openid = Trim(Text(At(query, "openid")));
    const std::string print = Trim(Text(At(query, "print")));
    const std::string phone = Trim(Text(At(query, "phone")));
    const std::string suffix = Trim(Text(At(query, "phoneSuffix")));
    const std::string customerId = Text(At(query, "customerId"));
    const long long cardUserNum = Integer(At(query, "cardUserNum"));
    std::vector<json> found;
    for (const json &member : AsArray(tenant.DataSet("members"))) {
        bool match = false;
        if (!paycode.empty()) {
            for (const json &code : AsArray(At(member, "paycodes")))
                match = match || Text(code) == paycode;
        } else if (!openid.empty()) {
            match = Text(At(member, "openid")) == openid;
        } else if (!print.empty()) {
            match = HasCard(member, [&](const json &card) {
                return Text(At(card, "cardUserPrintedNum")) == print;
            });
        } else if (!phone.empty()) {
            match = Text(At(member, "phone")) == phone;
        } else if (!suffix.empty()) {
            const std::string own = Text(At(member, "phone"));
            match = own.size() >= suffix.size()
                    && own.compare(own.size() - suffix.size(), suffix.size(), suffix) == 0;
        } else if (!customerId.empty()) {
            match = Text(At(member, "customerId")) == customerId;
        } else if (cardUserNum > 0) {
            match = HasCard(member, [&](const json &card) {
                return Integer(At(card, "cardUserNum")) == cardUserNum;
            });
        }
        if (match)
            found.push_back(MemberAnswer(tenant, member));
    }
    return found;
}

//! The first card of any member that matches.
json FindCard(const TenantState &tenant, const std::function<bool(const json &card)> &match)
{
    for (const json &member : AsArray(tenant.DataSet("members")))
        for (const json &card : CardsOf(member))
            if (match(card))
                return card;
    return nullptr;
}

//! Moves a member's points by `points` (a negative number takes them): the member's "point", and
//! the points of its card `cardNum` (0: of each of its cards) in the card records and in the data
//! set "cardPointBalances" ({"<card user number>": points}) the card's read answers from.
void MovePoints(TenantState &tenant, json &member, long long cardNum, double points)
{
    member["point"] = Number(At(member, "point")) + points;
    json balances = tenant.DataSet("cardPointBalances");
    bool balanceMoved = false;
    const auto move = [&](json &card) {
        if (!card.is_object() || (cardNum != 0 && Integer(At(card, "cardUserNum")) != cardNum))
            return;
        if (card["cardBalance"].is_object())
            card["cardBalance"]["cardBalancePoint"] = Number(At(card["cardBalance"], "cardBalancePoint")) + points;
        const std::string num = std::to_string(Integer(At(card, "cardUserNum")));
        if (balances.is_object() && balances.contains(num) && !balanceMoved) {
            balances[num] = Number(balances[num]) + points;
            balanceMoved = true;
        }
    };
    if (member["cardUser"].is_object())
        move(member["cardUser"]);
    if (member["cardUsers"].is_object() && member["cardUsers"]["list"].is_array())
        for (json &card : member["cardUsers"]["list"])
            move(card);
    if (balanceMoved)
        tenant.SetDataSet("cardPointBalances", balances);
}

void AddMemberRoutes(std::map<std::string, Route> &r)
{
    for (const char *method :
         {"CustomerRPC.readByPhoneV2", "CustomerRPC.readByPrintV2", "CustomerRPC.readByPaycodeV3",
          "CustomerRPC.readByOpenidV2", "CustomerRPC.readByOpenIdGenerallyV2",
          "CustomerRPC.readByCardUserNumV2", "CustomerRPC.readV2"})
        r[method] = [](Context &c) {
            const std::vector<json> found = MatchMembers(c.Tenant, MemberQuery(c));
            return Inner(found.empty() ? json() : found.front());
        };
    // Phone bindings: the member holding the card gets the phone (kept in "members"); bindPhone
    // answers that member, changeBind nothing. An unknown card is an error.
    const auto bindPhone = [](Context &c, bool answer) {
        const json &request = Param(c.Request, 0);
        const long long num = Integer(At(request, "cardUserNum"));
        json members = AsArray(c.Tenant.DataSet("members"));
        for (json &member : members)
            if (HasCard(member, [&](const json &card) { return Integer(At(card, "cardUserNum")) == num; })) {
                member["phone"] = Text(At(request, "phone"));
                const json bound = member;
                c.Tenant.SetDataSet("members", members);
                return answer ? Inner(bound) : Envelope(nullptr);
            }
        throw RouteError{500, "会员卡不存在"};
    };
    r["CustomerRPC.bindPhone"] = [bindPhone](Context &c) { return bindPhone(c, true); };
    r["CustomerRPC.changeBind"] = [bindPhone](Context &c) { return bindPhone(c, false); };
    r["CustomerRPC.findByPhoneSuffixV2"] = [](Context &c) {
        const std::vector<json> found = MatchMembers(c.Tenant, MemberQuery(c));
        return Inner({{"list", json(found)}});
    };
    r["CardRPC.readCardByOpenId"] = [](Context &c) {
        const std::string openid = Text(Param(c.Request, 0));
        return Inner(FindCard(c.Tenant, [&](const json &card) {
            return !openid.empty() && Text(At(card, "cardUserOpenId")) == openid;
        }));
    };
    r["CardRPC.readByPrintedNum"] = [](Context &c) {
        const std::string printed = Text(Param(c.Request, 0));
        return Inner(FindCard(c.Tenant, [&](const json &card) {
            return !printed.empty() && Text(At(card, "cardUserPrintedNum")) == printed;
        }));
    };
    // A level's detail per category for one member; no result for an unknown level.
    r["VipLevelRPC.read"] = [](Context &c) {
        const std::string levelId = Text(At(Param(c.Request, 0), "levelId"));
        for (const json &level : AsArray(c.Tenant.DataSet("customerLevels")))
            if (Text(At(level, "levelId")) == levelId) {
                json answer = json::object();
                if (level.contains("categories"))
                    answer["categories"] = level["categories"];
                return Inner(answer);
            }
        return Envelope(nullptr);
    };
    r["VipLevelRPC.findCustomerLevels"] = [](Context &c) {
        return Inner({{"list", AsArray(c.Tenant.DataSet("customerLevels"))}});
    };
    // The member centre's settings for tills, as the data set "crmConfig" holds them; no result
    // without one.
    r["CustomerRPC.getConfig"] = [](Context &c) {
        const json config = c.Tenant.DataSet("crmConfig");
        return config.is_null() ? Envelope(nullptr) : Inner(config);
    };
    // Point movements: the ledger "points", each under its bill number ("refBillNo"), of kind
    // "earned" ("GET") or "spent" ("USE"), its points in hundredths as its fen. A movement sent with
    // its bill number checked under a number the ledger holds already is answered
    // "积分单据号重复" and not booked again.
    r["CustomerRPC.addPoint"] = [](Context &c) {
        const json sent = Param(c.Request, 0);
        PeerLedgerEntry entry;
        entry.Kind = Text(At(sent, "type")) == "USE" ? "spent" : "earned";
        entry.Key = Text(At(sent, "refBillNo"));
        entry.Fen = Integer(At(sent, "pointValue")) * 100;
        entry.State = "booked";
        entry.Request = sent;
        const json &checked = At(sent, "checkBillNo");
        const bool checkBillNo = checked.is_boolean() && checked.get<bool>();
        bool booked = true;
        c.Tenant.Ledger("points").Update([&](std::vector<PeerLedgerEntry> &entries) {
            if (checkBillNo)
                for (const PeerLedgerEntry &known : entries)
                    if (known.Key == entry.Key) {
                        booked = false;
                        return;
                    }
            entries.push_back(entry);
        });
        if (!booked)
            throw RouteError{8, "积分单据号重复"};
        // the member's points move by the value as the till signs it, whatever its kind: a sale
        // pays with points as a USE below zero and earns them as a GET above it; a return's
        // movements carry the sign of the points it gives back or takes
        json members = c.Tenant.DataSet("members");
        const std::string customerId = Text(At(sent, "customerId"));
        for (json &member : members)
            if (members.is_array() && !customerId.empty() && Text(At(member, "customerId")) == customerId) {
                MovePoints(c.Tenant, member, 0, static_cast<double>(Integer(At(sent, "pointValue"))));
                c.Tenant.SetDataSet("members", members);
                break;
            }
        return Envelope(nullptr);
    };
    // A coin-wallet movement is kept as "coinWalletDetails" (the sent object with its new
    // "id") and answered with its identifier.
    r["CustomerRPC.addCoinWalletDetail"] = [](Context &c) {
        json detail = Param(c.Request, 0);
        const std::string id = "CW" + std::to_string(AsArray(c.Tenant.DataSet("coinWalletDetails")).size() + 1);
        detail["id"] = id;
        c.Tenant.AddRecords("coinWalletDetails", json::array({detail}));
        return Envelope(id);
    };
    // A card's points from the data set "cardPointBalances" ({"<card user number>": points}).
    r["CardJsonRPC.getCardPointBalanceV2"] = [](Context &c) {
        const json balances = c.Tenant.DataSet("cardPointBalances");
        const std::string num = Text(Param(c.Request, 1));
        if (!balances.is_object() || !balances.contains(num))
            return Envelope(nullptr);
        return Envelope(balances[num]);
    };
    // The partner programme's deductions and refunds are kept as "partnerPoints" (the sent
    // request with "kind" "pay" or "refund") and answered with success. The programme's ledger
    // "partnerPoints" books each under its POS order number ("deduction" or "refund", the money's
    // magnitude in fen): the member's points the programme took or gave back. The programme keeps
    // no check of that number: a request sent twice is booked twice, as the programme would.
    const auto partnerPoint = [](const char *kind) {
        return [kind](Context &c) {
            json request = Param(c.Request, 1);
            PeerLedgerEntry entry;
            entry.Kind = std::string(kind) == "pay" ? "deduction" : "refund";
            entry.Key = Text(At(request, "pos_order_no"));
            entry.Fen = std::llabs(std::llround(Number(At(request, "money")) * 100));
            entry.State = "booked";
            entry.Request = request;
            entry.Parent = Text(At(request, "order_no"));
            c.Tenant.Ledger("partnerPoints").Update(
                [&](std::vector<PeerLedgerEntry> &entries) { entries.push_back(entry); });
            request["kind"] = kind;
            c.Tenant.AddRecords("partnerPoints", json::array({request}));
            return Envelope({{"code", 0}, {"message", ""}, {"success", true}});
        };
    };
    // Member-centre writes of the card screens: the member made is kept as a member (found by
    // the look-ups after) and answered. A centre numbers its members (the demo's from 6001),
    // and the card it issued names its member.
    const auto newMember = [](Context &c, json member) {
        const long long id = 6001 + static_cast<long long>(AsArray(c.Tenant.DataSet("members")).size());
        member["customerId"] = id;
        if (member.contains("cardUser") && member["cardUser"].is_object())
            member["cardUser"]["customerId"] = std::to_string(id);
        c.Tenant.AddMember(member);
        return Inner(member);
    };
    r["CustomerRPC.create"] = [newMember](Context &c) {
        const json &sent = Param(c.Request, 0);
        return newMember(c, {{"phone", At(sent, "phone")}, {"name", At(sent, "name")}});
    };
    r["CustomerRPC.createCustomerByOpenid"] = [newMember](Context &c) {
        const json &sent = Param(c.Request, 0);
        return newMember(c, {{"phone", At(sent, "phone")}, {"openid", At(sent, "openid")}});
    };
    // A card sent without a number (an electronic card) is numbered 9000 + the members made, and
    // one sent without a printed number gets that number printed, as a centre numbers the cards
    // it makes. A card the card ledger holds (one initialised before) becomes the issued card
    // there too, keeping its money.
    r["CustomerRPC.deliver"] = [newMember](Context &c) {
        json card = At(Param(c.Request, 0), "cardUser");
        if (card.is_object() && Integer(At(card, "cardUserNum")) == 0)
            card["cardUserNum"] = 9001 + static_cast<long long>(AsArray(c.Tenant.DataSet("members")).size());
        const long long num = Integer(At(card, "cardUserNum"));
        if (card.is_object() && Text(At(card, "cardUserPrintedNum")).empty())
            card["cardUserPrintedNum"] = std::to_string(num);
        // a card initialised before is in use once issued, as the centre's read-back then shows it
        if (card.is_object() && Integer(At(At(card, "state"), "stateCode")) == 1)
            card["state"] = {{"stateCode", 2}, {"stateName", "启用"}};
        if (json held = cards::Card(c.Tenant, num); held.is_object() && card.is_object()) {
            for (const auto &[key, value] : card.items())
                if (key != "cardBalance")
                    held[key] = value;
            cards::AddCard(c.Tenant, held, cards::Balance(c.Tenant, num));
        } else if (card.is_object()) {
            // the card the centre makes is a card of its ledger: its first deposit books on it
            cards::AddCard(c.Tenant, card, 0);
        }
        // the issue record is kept with the card, as the card's registers read it back: a till
        // finds the card it issued by its phone and the number its record carried
        const json &record = At(Param(c.Request, 0), "cardUserRegister");
        if (card.is_object() && record.is_object()) {
            json registers = c.Tenant.DataSet("cardUserRegisters");
            if (!registers.is_object())
                registers = json::object();
            json kept = record;
            kept["cardUserRegisterCustNum"] = num;
            registers[std::to_string(num)].push_back(kept);
            c.Tenant.SetDataSet("cardUserRegisters", registers);
        }
        // the member it makes starts at the centre's first level (the lowest rank), as a
        // centre's new members do; a centre without levels gives none
        json member = {{"phone", At(card, "cardUserPhone")}, {"cardUser", card}};
        const json levels = AsArray(c.Tenant.DataSet("customerLevels"));
        const json *first = nullptr;
        for (const json &level : levels)
            if (!first || Integer(At(level, "rank")) < Integer(At(*first, "rank")))
                first = &level;
        if (first)
            member["level"] = Integer(At(*first, "levelId"));
        return newMember(c, std::move(member));
    };
    r["payPointV2"] = partnerPoint("pay");
    r["refundPointV2"] = partnerPoint("refund");
    // Gold-bean payments and refunds are booked in the ledger "giftclient": a "payment" keyed
    // by the sale's "order_id" (its bill number "JD<n>" answered as "data"), a "refund" keyed
    // by "return_no" under the sale. The data set "jinDouAnswer" ({"code", "message"}) with a
    // code other than 0 is answered instead and books nothing.
    const auto jinDouRefusal = [](Context &c) -> std::optional<json> {
        const json planned = c.Tenant.DataSet("jinDouAnswer");
        if (planned.is_object() && Integer(At(planned, "code")) != 0)
            return Envelope({{"code", At(planned, "code")}, {"message", At(planned, "message")}});
        return std::nullopt;
    };
    // Books the entry once under its kind and key and answers its bill number ("JD<n>" for a
    // payment, "JR<n>" for a refund); a second booking of the same key is refused.
    const auto bookBeans = [](Context &c, PeerLedgerEntry entry, const char *prefix, const char *repeated) {
        std::string bill;
        c.Tenant.Ledger("giftclient").Update([&](std::vector<PeerLedgerEntry> &entries) {
            for (const auto &known : entries)
                if (known.Kind == entry.Kind && known.Key == entry.Key)
                    return;
            bill = prefix + std::to_string(entries.size() + 1);
            entries.push_back(entry);
        });
        if (bill.empty())
            return Envelope({{"code", 2}, {"message", repeated}});
        return Envelope({{"code", 0}, {"message", ""}, {"data", bill}});
    };
    const auto beanEntry = [](const json &request, const char *kind, const char *key, const char *amount) {
        PeerLedgerEntry entry;
        entry.Kind = kind;
        entry.Key = Text(At(request, key));
        entry.Fen = std::llround(Number(At(request, amount)) * 100);
        entry.Request = request;
        entry.PayType = "金豆";
        return entry;
    };
    r["payJinDou"] = [jinDouRefusal, bookBeans, beanEntry](Context &c) {
        if (auto refusal = jinDouRefusal(c))
            return *refusal;
        PeerLedgerEntry entry = beanEntry(Param(c.Request, 1), "payment", "order_id", "pay_integral");
        entry.State = "paid";
        return bookBeans(c, std::move(entry), "JD", "该订单已支付");
    };
    r["refundJinDou"] = [jinDouRefusal, bookBeans, beanEntry](Context &c) {
        if (auto refusal = jinDouRefusal(c))
            return *refusal;
        const json request = Param(c.Request, 1);
        PeerLedgerEntry entry = beanEntry(request, "refund", "return_no", "change_integral");
        entry.Parent = Text(At(request, "order_id"));
        entry.State = "refunded";
        return bookBeans(c, std::move(entry), "JR", "该退款已处理");
    };
    // The deduction pre-check answers the data set "qualifications" (a whole reply object)
    // when there is one, else that the whole money may be deducted at 100 points a yuan.
    r["qualifications"] = [](Context &c) {
        const json planned = c.Tenant.DataSet("qualifications");
        if (planned.is_object())
            return Envelope(planned);
        const double money = Number(At(Param(c.Request, 1), "money"));
        return Envelope({{"code", 0},
                         {"message", ""},
                         {"success", true},
                         {"data",
                          {{"deduction_able", true},
                           {"deduction_money", money},
                           {"deduction_point", money * 100},
                           {"order_no", ""},
                           {"message", ""}}}});
    };
    // Box-mode sales uploaded to the payment platform's device service are kept as "iotOrders".
    r["iotOrder"] = [](Context &c) {
        c.Tenant.AddRecords("iotOrders", json::array({Param(c.Request, 1)}));
        return Envelope({{"code", 0}, {"message", ""}, {"success", true}});
    };
    // The payment platform's card programme of the data set "bpCard" (an object); code 1
    // without one.
    r["findCardParam"] = [](Context &c) {
        const json card = c.Tenant.DataSet("bpCard");
        if (!card.is_object() || card.empty())
            return Envelope({{"code", 1}, {"message", "未配置"}});
        return Envelope({{"code", 0}, {"data", card}});
    };
}

//! The sent members of a known machine replace its stored ones (never its token).
void MergeMachine(TenantState &tenant, const json &machine)
{
    json merged = tenant.Machine(Text(At(machine, "posMachineTerminalId")));
    if (merged.is_null())
        throw RouteError{500, "POS机不存在"};
    for (auto it = machine.begin(); it != machine.end(); ++it)
        if (it.key() != "javaClass" && it.key() != "posMachineToken")
            merged[it.key()] = it.value();
    tenant.AddMachine(merged);
}

// ---- coupons of the outside platforms ----
// "platformCoupons": objects with "code" (the entered code), "platform", "confirmedCode" (the
// platform's code; default "P" + code), "usable" (default true), "uses" (how often a multi-use
// coupon may be redeemed; default once) and, once redeemed, "relateOrderNo" and "usedCount".
// "platformConsumeAnswer" "codes" answers a redemption without details (the confirmed codes in
// "couponCodes" only), "none" with a null result. A coupon is found by the code the customer
// shows or by the code the platform redeemed it under (the till's line keeps the latter as its
// ticket number, and checks and cancels the redemption by it).
std::string ConfirmedCode(const json &coupon)
{
    const std::string own = Text(At(coupon, "confirmedCode"));
    return own.empty() ? "P" + Text(At(coupon, "code")) : own;
}

json *FindPlatformCoupon(json &coupons, const std::string &code)
{
    for (json &coupon : coupons)
        if (Text(At(coupon, "code")) == code)
            return &coupon;
    for (json &coupon : coupons)
        if (!code.empty() && ConfirmedCode(coupon) == code)
            return &coupon;
    return nullptr;
}

bool IsUsable(const json &coupon)
{
    if (At(coupon, "usable").is_boolean() && !coupon["usable"].get<bool>())
        return false;
    if (At(coupon, "uses").is_number())
        return Integer(At(coupon, "usedCount")) < Integer(coupon["uses"]);
    return Text(At(coupon, "relateOrderNo")).empty();
}

// The look-up's answer for a coupon: its "ticket*", "orderId", "userId", "grouponType",
// "timeCount" and "count" members as given, dates as "<name>Ms" numbers, "details" (each
// detail read the same way) as a list object.
json QueryAnswer(const json &coupon)
{
    json answer = json::object();
    for (auto it = coupon.begin(); it != coupon.end(); ++it) {
        const std::string &key = it.key();
        if (key == "details") {
            json details = json::array();
            for (const json &detail : AsArray(it.value()))
                details.push_back(QueryAnswer(detail));
            answer["details"] = ListObject(details);
        } else if (key.size() > 2 && key.ends_with("Ms") && it.value().is_number()) {
            answer[key.substr(0, key.size() - 2)] = DateObject(Integer(it.value()));
        } else if (key.starts_with("ticket") || key == "orderId" || key == "userId" || key == "grouponType"
                   || key == "timeCount" || key == "count" || key == "platform") {
            answer[key] = it.value();
        }
    }
    return answer;
}

void AddPlatformCouponRoutes(std::map<std::string, Route> &r)
{
    // The look-up of an entered code: the coupon's own fields (QueryAnswer), "ticketStatus"
    // from its state unless given; a null result for an unknown code.
    r["BizJsonRPC.queryTicket"] = [](Context &c) {
        json coupons = AsArray(c.Tenant.DataSet("platformCoupons"));
        const json *coupon = FindPlatformCoupon(coupons, Trim(Text(At(Param(c.Request, 0), "ticketPrintNum"))));
        if (!coupon)
            return Envelope(nullptr);
        json answer = QueryAnswer(*coupon);
        if (!answer.contains("ticketStatus"))
            answer["ticketStatus"] = IsUsable(*coupon);
        return Envelope(answer);
    };
    // The tenant's Meituan authorisation: the text of the data set "meituanAuthWay".
    r["BizJsonRPC.getMeiTuanAuthWay"] = [](Context &c) {
        return Envelope({{"result", Text(c.Tenant.DataSet("meituanAuthWay"))}});
    };
    r["BizJsonRPC.checkTicket"] = [](Context &c) {
        json coupons = AsArray(c.Tenant.DataSet("platformCoupons"));
        const json *coupon = FindPlatformCoupon(coupons, Trim(Text(At(Param(c.Request, 0), "ticketPrintNum"))));
        if (!coupon)
            return Envelope(nullptr);
        json answer = {{"ticketStatus", IsUsable(*coupon)},
                       {"ticketCode", IsUsable(*coupon) ? "" : ConfirmedCode(*coupon)},
                       {"relateOrderNo", Text(At(*coupon, "relateOrderNo"))},
                       {"platform", Text(At(*coupon, "platform"))}};
        if (!IsUsable(*coupon))
            answer["originalCode"] = ConfirmedCode(*coupon);
        return Envelope(answer);
    };
    r["BizJsonRPC.consumeTicket"] = [](Context &c) {
        if (Text(c.Tenant.DataSet("platformConsumeAnswer")) == "none")
            return Envelope(nullptr);
        const json &request = Param(c.Request, 0);
        json entries = Items(At(request, "coupons"));
        if (!entries.is_array() || entries.empty())
            entries = json::array({request});
        json coupons = AsArray(c.Tenant.DataSet("platformCoupons"));
        json details = json::array();
        json codes = json::array();
        bool all = true;
        std::string platform;
        for (const json &entry : entries) {
            json *coupon = FindPlatformCoupon(coupons, Text(At(entry, "barcode")));
            const bool ok = coupon && IsUsable(*coupon);
            all = all && ok;
            json detail = {{"ticketStatus", ok}};
            if (coupon) {
                platform = Text(At(*coupon, "platform"));
                detail["ticketCode"] = ConfirmedCode(*coupon);
                detail["relateOrderNo"] = ok ? Text(At(entry, "relateOrderNo"))
                                             : Text(At(*coupon, "relateOrderNo"));
                if (ok) {
                    (*coupon)["relateOrderNo"] = Text(At(entry, "relateOrderNo"));
                    (*coupon)["usedCount"] = Integer(At(*coupon, "usedCount")) + 1;
                    coupon->erase("cancelledFor");
                }
                codes.push_back(ConfirmedCode(*coupon));
            }
            if (!ok)
                detail["ticketStatusMsg"] = coupon ? "券码已核销" : "券码不存在";
            details.push_back(detail);
        }
        if (all)
            c.Tenant.SetDataSet("platformCoupons", coupons);
        json answer = {{"ticketStatus", all}, {"platform", platform}};
        if (!all)
            answer["ticketStatusMsg"] = "部分券核销失败";
        if (Text(c.Tenant.DataSet("platformConsumeAnswer")) == "codes")
            answer["couponCodes"] = ListObject(all ? codes : json::array());
        else
            answer["details"] = ListObject(details);
        return Envelope(answer);
    };
    // The use of a coupon redeemed before payment: kept per coupon as "platformUses".
    r["BizJsonRPC.updateConsumedTicket"] = [](Context &c) {
        c.Tenant.AddRecords("platformUses", json::array({Param(c.Request, 0)}));
        return Envelope(nullptr);
    };
    r["BizJsonRPC.cancelConsumeTicket"] = [](Context &c) {
        const json &request = Param(c.Request, 0);
        json coupons = AsArray(c.Tenant.DataSet("platformCoupons"));
        json *coupon = FindPlatformCoupon(coupons, Trim(Text(At(request, "ticketPrintNum"))));
        const std::string forOrder = Text(At(request, "relateOrderNo"));
        // the same cancel sent again (its first answer lost) is answered as the platform does
        if (coupon && Text(At(*coupon, "relateOrderNo")).empty() && !forOrder.empty()
            && Text(At(*coupon, "cancelledFor")) == forOrder)
            throw RouteError{500, "券核销已被撤销，请勿重复撤销"};
        if (!coupon || Text(At(*coupon, "relateOrderNo")).empty())
            throw RouteError{500, "券未核销，不能撤销"};
        const long long used = Integer(At(*coupon, "usedCount")) - 1;
        if (used > 0) {
            (*coupon)["usedCount"] = used;
        } else {
            coupon->erase("relateOrderNo");
            coupon->erase("usedCount");
            (*coupon)["cancelledFor"] = forOrder;
        }
        c.Tenant.SetDataSet("platformCoupons", coupons);
        // every cancel the platform carried out, in its ledger "platformCoupons": a coupon given
        // back twice for one order shows as the two entries it is
        PeerLedgerEntry given;
        given.Kind = "cancel";
        given.Key = Text(At(*coupon, "code"));
        given.Parent = forOrder;
        given.State = "cancelled";
        given.Request = request;
        c.Tenant.Ledger("platformCoupons").Update([&](std::vector<PeerLedgerEntry> &entries) { entries.push_back(given); });
        return Envelope(nullptr);
    };

    // Every write-off and give-back the centre carried out, in its ledger "coupons": the kind, the
    // coupon's print number, its value (else the line's), the bill it was used by and the request.
    static const auto BookCouponMove = [](Context &c, const char *kind, const json &ticket, const json &line,
                                          const std::string &bill) {
        PeerLedgerEntry entry;
        entry.Kind = kind;
        entry.Key = Text(At(ticket, "printNum"));
        const json &value = At(ticket, "value").is_number() ? At(ticket, "value") : At(line, "orderDetailPaymentMoney");
        entry.Fen = FenOf(value);
        entry.State = kind;
        entry.Parent = bill;
        entry.Request = line;
        c.Tenant.Ledger("coupons").Update([&](std::vector<PeerLedgerEntry> &entries) { entries.push_back(entry); });
    };
    // ---- the coupon centre: "centreTickets" objects with "printNum", "stateCode" (1 usable,
    // 3 used), "stateName" (its name, following the code as a write-off or its undoing sets it), "orderNo" once used and "channel" (the issuing channel's name,
    // default "POS"); the read by barcode also gives "source", "type", "value", "barcode"
    // (default the print number), "validDateMs", "validStartMs", "password", "uuid", "actionId"
    // and "branches" (the applied branch numbers as comma text) ----
    r["BizJsonRPC.readTicketSendDetailByBarcode"] = [](Context &c) {
        const std::string code = Text(Param(c.Request, 1));
        for (const json &ticket : AsArray(c.Tenant.DataSet("centreTickets")))
            if (Text(At(ticket, "printNum")) == code) {
                const std::string barcode = Text(At(ticket, "barcode"));
                json answer = {{"ticketSendDetailPrintNum", code},
                               {"ticketSendDetailOrderNo", Text(At(ticket, "orderNo"))},
                               {"state", {{"stateCode", Integer(At(ticket, "stateCode"))},
                                          {"stateName", Text(At(ticket, "stateName"))}}},
                               {"ticketSendDetailSource", Text(At(ticket, "source"))},
                               {"ticketSendDetailType", Text(At(ticket, "type"))},
                               {"ticketSendDetailValue", At(ticket, "value").is_number() ? ticket["value"] : json(0)},
                               {"ticketSendBarCode", barcode.empty() ? code : barcode},
                               {"ticketSendDetailUuid", Text(At(ticket, "uuid"))},
                               {"actionId", Text(At(ticket, "actionId"))},
                               {"applyBranchNums", Text(At(ticket, "branches"))}};
                if (At(ticket, "validDateMs").is_number())
                    answer["ticketSendDetailValidDate"] = DateObject(Integer(ticket["validDateMs"]));
                if (At(ticket, "validStartMs").is_number())
                    answer["ticketSendDetailValidStart"] = DateObject(Integer(ticket["validStartMs"]));
                if (!Text(At(ticket, "password")).empty())
                    answer["ticketSendDetailPassword"] = Text(At(ticket, "password"));
                return Envelope(answer);
            }
        return Envelope(nullptr);
    };
    // The member centre's read by coupon id ("uuid"), with "stateName" and "validDateMs".
    r["BizJsonRPC.readDetailByUUid"] = [](Context &c) {
        const std::string uuid = Text(At(Param(c.Request, 0), "couponId"));
        for (const json &ticket : AsArray(c.Tenant.DataSet("centreTickets")))
            if (!uuid.empty() && Text(At(ticket, "uuid")) == uuid) {
                json answer = {{"ticketSendDetailPrintNum", Text(At(ticket, "printNum"))},
                               {"state", {{"stateCode", Integer(At(ticket, "stateCode"))},
                                          {"stateName", Text(At(ticket, "stateName"))}}}};
                if (At(ticket, "validDateMs").is_number())
                    answer["ticketSendDetailValidDate"] = DateObject(Integer(ticket["validDateMs"]));
                return Envelope(answer);
            }
        return Envelope(nullptr);
    };
    r["BizJsonRPC.usedTicket"] = [](Context &c) {
        const json &line = Param(c.Request, 1);
        const std::string code = Text(At(line, "orderDetailMemo"));
        json tickets = AsArray(c.Tenant.DataSet("centreTickets"));
        for (json &ticket : tickets)
            if (Text(At(ticket, "printNum")) == code) {
                if (Integer(At(ticket, "stateCode")) != 1)
                    throw RouteError{500, "消费券已使用"};
                ticket["stateCode"] = 3;
                ticket["stateName"] = "已使用";
                ticket["orderNo"] = Text(At(line, "orderNo"));
                c.Tenant.SetDataSet("centreTickets", tickets);
                BookCouponMove(c, "writeOff", ticket, line, Text(At(line, "orderNo")));
                const std::string channel = Text(At(ticket, "channel"));
                return Envelope(channel.empty() ? "POS" : channel);
            }
        throw RouteError{500, "消费券不存在"};
    };
    r["BizJsonRPC.antiUsedTicket"] = [](Context &c) {
        const json &line = Param(c.Request, 1);
        const std::string code = Text(At(line, "orderDetailMemo"));
        // a coupon that paid a card deposit is named by its id instead
        const std::string uuid = Text(At(line, "orderDetailTicketUuid"));
        json tickets = AsArray(c.Tenant.DataSet("centreTickets"));
        for (json &ticket : tickets)
            if ((Text(At(ticket, "printNum")) == code || (!uuid.empty() && Text(At(ticket, "uuid")) == uuid))
                && Integer(At(ticket, "stateCode")) == 3) {
                const std::string bill = Text(At(ticket, "orderNo"));
                ticket["stateCode"] = 1;
                ticket["stateName"] = "启用";
                ticket["refundOrderNo"] = Text(At(line, "refundOrderNo"));
                ticket.erase("orderNo");
                c.Tenant.SetDataSet("centreTickets", tickets);
                BookCouponMove(c, "giveBack", ticket, line, bill);
                return Envelope(nullptr);
            }
        throw RouteError{500, "消费券未使用"};
    };
}

// ---- card systems outside the order: "giftCards" of the member centre ({"cardId","balance"}),
// their payments kept as "giftCardConsumes"; the gift-card server's debits as
// "giftServerConsumes" (one per payment number); farm-market consumptions as
// "crmCardConsumes"; the partner chain's "vrnCards" ({"card","balance"}) ----
void AddCardRoutes(std::map<std::string, Route> &r)
{
    r["CustomerRPC.saveGiftCardConsume"] = [](Context &c) {
        const json &consume = Param(c.Request, 0);
        json cards = AsArray(c.Tenant.DataSet("giftCards"));
        for (json &card : cards)
            if (Text(At(card, "cardId")) == Text(At(consume, "cardId"))) {
                const double balance = Number(At(card, "balance")) - Number(At(consume, "totalConsumeMoney"));
                if (balance < -0.001)
                    throw RouteError{500, "礼品卡余额不足"};
                card["balance"] = balance;
            }
        c.Tenant.SetDataSet("giftCards", cards);
        c.Tenant.AddRecords("giftCardConsumes", json::array({consume}));
        return Envelope(consume);
    };
    r["CustomerRPC.findGiftCardConsumes"] = [](Context &c) {
        const std::string paymentNo = Text(Param(c.Request, 0));
        const std::string orderNo = Text(Param(c.Request, 1));
        json found = json::array();
        for (const json &consume : AsArray(c.Tenant.DataSet("giftCardConsumes")))
            if (Text(At(consume, "relationPaymentNo")) == paymentNo && Text(At(consume, "relationOrderNo")) == orderNo)
                found.push_back(consume);
        return Envelope(ListObject(found));
    };
    r["withdrawal"] = [](Context &c) {
        const std::string fid = Text(Param(c.Request, 1));
        for (const json &consume : AsArray(c.Tenant.DataSet("giftServerConsumes")))
            if (Text(At(consume, "fid")) == fid)
                return Envelope({{"status", "repeat"}, {"message", "重复扣款"}});
        c.Tenant.AddRecords("giftServerConsumes",
                            json::array({{{"fid", fid}, {"money", Text(Param(c.Request, 4))}}}));
        return Envelope({{"status", "success"}, {"message", ""}});
    };
    r["cancel"] = [](Context &c) {
        const std::string fid = Text(Param(c.Request, 1));
        json kept = json::array();
        bool found = false;
        for (const json &consume : AsArray(c.Tenant.DataSet("giftServerConsumes"))) {
            if (Text(At(consume, "fid")) == fid)
                found = true;
            else
                kept.push_back(consume);
        }
        if (!found)
            return Envelope({{"status", "fail"}, {"message", "扣款记录不存在"}});
        c.Tenant.SetDataSet("giftServerConsumes", kept);
        return Envelope({{"status", "success"}, {"message", ""}});
    };
    r["CustomerRPC.crmCardConsume"] = [](Context &c) {
        c.Tenant.AddRecords("crmCardConsumes", json::array({Param(c.Request, 1)}));
        return Envelope(nullptr);
    };
    r["CustomRPC.vrnCardConsume"] = [](Context &c) {
        const std::string memo = Text(Param(c.Request, 5));
        const double amount = Number(Param(c.Request, 8));
        json cards = AsArray(c.Tenant.DataSet("vrnCards"));
        for (json &card : cards)
            if (Text(At(card, "card")) == memo) {
                const double left = Number(At(card, "balance")) - amount;
                if (left < -0.001)
                    return Envelope({{"code", "E01"}, {"message", "余额不足"}});
                card["balance"] = left;
                c.Tenant.SetDataSet("vrnCards", cards);
                return Envelope({{"code", "0"}, {"message", ""}, {"debitLeft", left}});
            }
        return Envelope({{"code", "E02"}, {"message", "卡不存在"}});
    };
    // The mall's points refunds, booked once per order in the ledger "mall"; a second refund of
    // the same order is refused.
    r["CustomRPC.mvkdRefund"] = [](Context &c) {
        PeerLedgerEntry entry;
        entry.Kind = "refund";
        entry.Key = Text(Param(c.Request, 1));
        entry.State = "refunded";
        entry.Request = json::array({Param(c.Request, 0), Param(c.Request, 1)});
        bool booked = false;
        c.Tenant.Ledger("mall").Update([&](std::vector<PeerLedgerEntry> &entries) {
            for (const auto &known : entries)
                if (known.Kind == entry.Kind && known.Key == entry.Key)
                    return;
            entries.push_back(entry);
            booked = true;
        });
        if (!booked)
            throw RouteError{7, "订单已退款"};
        return Envelope(nullptr);
    };
    // A count card's use taken back, booked once per relation order number in the ledger
    // "exchange" (a second one is refused); the returned units go back to the card's exchanges
    // left when the ledger holds the card. The split money answered is the returned units times
    // the card's price in the data set "exchangeCardPrices" ({cardId: price}, 0 when missing).
    r["ExchangeCardRPC.antiConsume"] = [](Context &c) {
        const json &sent = Param(c.Request, 0);
        PeerLedgerEntry entry;
        entry.Kind = "antiConsume";
        entry.Key = Text(At(sent, "relationOrderNo"));
        entry.State = "returned";
        entry.Request = sent;
        bool booked = false;
        c.Tenant.Ledger("exchange").Update([&](std::vector<PeerLedgerEntry> &entries) {
            for (const auto &known : entries)
                if (known.Kind == entry.Kind && known.Key == entry.Key)
                    return;
            for (PeerLedgerEntry &card : entries)
                if (card.Kind == "card" && card.Key == Text(At(sent, "cardId")))
                    card.Request["balanceTime"] = Integer(At(card.Request, "balanceTime")) + Integer(At(sent, "times"));
            entries.push_back(entry);
            booked = true;
        });
        if (!booked)
            throw RouteError{7, "次卡消费已撤销"};
        const json prices = c.Tenant.DataSet("exchangeCardPrices");
        const std::string cardId = Text(At(sent, "cardId"));
        const double price = prices.is_object() && prices.contains(cardId) ? Number(prices[cardId]) : 0;
        const double times = Number(At(sent, "times"));
        return Envelope({{"cardId", cardId},
                         {"relationOrderNo", entry.Key},
                         {"times", At(sent, "times")},
                         {"sellPriceSplitMoney", times * price}});
    };
    r["CustomRPC.vrnCancelCardConsume"] = [](Context &) {
        return Envelope({{"code", "0"}, {"message", ""}});
    };

    // Anonymous coupons uploaded and used, kept as "anonymousCoupons", each also held used under
    // its pre-order number among "preOrderCoupons" (what the read by that number answers) and in
    // the ledger "coupons" as an "anonymousWriteOff" (its value, the bill in Parent): an upload sent
    // twice holds its coupons twice, as a centre that cannot tell two bearer coupons apart does.
    // The mobile operator's coupons "cmccCoupons" ({"code", "used"}) written off by their code.
    r["BizJsonRPC.uploadAndUseTicketSendDetails"] = [](Context &c) {
        const json coupons = Items(Param(c.Request, 1));
        c.Tenant.AddRecords("anonymousCoupons", coupons);
        json held = c.Tenant.DataSet("preOrderCoupons");
        if (!held.is_object())
            held = json::object();
        for (json coupon : AsArray(coupons)) {
            coupon["state"] = {{"stateCode", 3}, {"stateName", "启用|已消费"}};
            const std::string bill = Text(At(coupon, "ticketSendDetailPreOrderNo"));
            if (!held[bill].is_array())
                held[bill] = json::array();
            held[bill].push_back(coupon);
            PeerLedgerEntry entry;
            entry.Kind = "anonymousWriteOff";
            entry.Key = bill;
            entry.Parent = Text(At(coupon, "ticketSendDetailOrderNo"));
            entry.Fen = FenOf(At(coupon, "ticketSendDetailValue"));
            entry.State = "used";
            entry.Request = coupon;
            c.Tenant.Ledger("coupons").Update([&](std::vector<PeerLedgerEntry> &entries) { entries.push_back(entry); });
        }
        c.Tenant.SetDataSet("preOrderCoupons", held);
        return Envelope(nullptr);
    };
    // The member's daily coupon counts, "couponConsumeCounts" ({"<member>-<type>": n}).
    r["CustomerRPC.couponConsumeIncrement"] = [](Context &c) {
        const json &use = Param(c.Request, 0);
        json counts = c.Tenant.DataSet("couponConsumeCounts");
        if (!counts.is_object())
            counts = json::object();
        const std::string key = Text(At(use, "customerId")) + "-" + Text(At(use, "typeId"));
        const long long total = Integer(At(counts, key)) + Integer(At(use, "consumeNum"));
        counts[key] = total;
        c.Tenant.SetDataSet("couponConsumeCounts", counts);
        return Envelope(std::to_string(total));
    };
    // The members' coupons, "memberCoupons" (coupon detail records with their "customerId"): a
    // page of a member's coupons, as many as "limit" asks from "offset".
    r["CustomerRPC.findCustomerCouponsWithoutApplyBranch"] = [](Context &c) {
        const json &query = Param(c.Request, 0);
        json page = json::array();
        for (const json &coupon : AsArray(c.Tenant.DataSet("memberCoupons")))
            if (Text(At(coupon, "customerId")) == Text(At(query, "customerId")))
                page.push_back(coupon);
        const long long offset = std::max(0LL, Integer(At(query, "offset")));
        const long long limit = std::max(0LL, Integer(At(query, "limit")));
        json rows = json::array();
        for (long long i = offset; i < static_cast<long long>(page.size()) && i - offset < limit; ++i)
            rows.push_back(page[static_cast<std::size_t>(i)]);
        return Envelope({{"totalCount", page.size()}, {"ticketSendDetails", {{"list", rows}}}});
    };
    // The sent coupons in effect, "effectTickets" (coupon detail records): one by its printed
    // number, or those whose number lies in the range, compared as texts of the same length.
    r["BizJsonRPC.readTicketSendByCode"] = [](Context &c) {
        const std::string number = Text(Param(c.Request, 1));
        for (const json &coupon : AsArray(c.Tenant.DataSet("effectTickets")))
            if (!number.empty() && Text(At(coupon, "ticketSendDetailPrintNum")) == number)
                return Envelope(coupon);
        return Envelope(nullptr);
    };
    r["BizJsonRPC.findEffectTicketByCode"] = [](Context &c) {
        const std::string first = Text(Param(c.Request, 1));
        const std::string last = Text(Param(c.Request, 2));
        json rows = json::array();
        for (const json &coupon : AsArray(c.Tenant.DataSet("effectTickets"))) {
            const std::string number = Text(At(coupon, "ticketSendDetailPrintNum"));
            if (number.size() == first.size() && number.size() == last.size() && number >= first && number <= last)
                rows.push_back(coupon);
        }
        return Envelope({{"list", rows}});
    };
    // The members' enterprise-WeChat states, "wecomCustomers" ({"<member>": {"display",
    // "errorMessage"}}); a member not listed has no answer.
    // The members' analyses, "customerAnalyses" ({"<member id>": {...}}); none for a member
    // not listed.
    r["CustomerRPC.readCustomerAnalyseInfo"] = [](Context &c) {
        const json info = At(c.Tenant.DataSet("customerAnalyses"), Text(Param(c.Request, 0)));
        return info.is_object() ? Inner(info) : Envelope(nullptr);
    };
    r["BizJsonRPC.checkWecomCustomer"] = [](Context &c) {
        const json state = At(c.Tenant.DataSet("wecomCustomers"), Text(Param(c.Request, 1)));
        return Envelope(state.is_object() ? state : json(nullptr));
    };
    r["useCmccCoupon"] = [](Context &c) {
        const json &request = Param(c.Request, 1);
        json coupons = AsArray(c.Tenant.DataSet("cmccCoupons"));
        for (json &coupon : coupons)
            if (Text(At(coupon, "code")) == Text(At(request, "card_code"))) {
                if (At(coupon, "used").is_boolean() && coupon["used"].get<bool>())
                    return Envelope({{"code", 5}, {"message", "券已使用"}, {"success", false}});
                coupon["used"] = true;
                coupon["orderNo"] = Text(At(request, "pos_order_no"));
                c.Tenant.SetDataSet("cmccCoupons", coupons);
                return Envelope({{"code", 0}, {"message", ""}, {"success", true}});
            }
        return Envelope({{"code", 4}, {"message", "券不存在"}, {"success", false}});
    };
    // A coupon of "effectTickets" recorded as used: its state and order number as the till sent
    // them; a coupon no longer enabled is refused. A coupon the till uploaded ("uploadedCoupons")
    // joins "effectTickets" first.
    r["BizJsonRPC.usedTicketSendDetail"] = [](Context &c) {
        const json &used = Param(c.Request, 1);
        const std::string number = Text(At(used, "ticketSendDetailPrintNum"));
        json coupons = AsArray(c.Tenant.DataSet("effectTickets"));
        const auto known = [&](const json &list) {
            return std::any_of(list.begin(), list.end(), [&](const json &coupon) {
                return Text(At(coupon, "ticketSendDetailPrintNum")) == number;
            });
        };
        if (!known(coupons))
            for (const json &uploaded : AsArray(c.Tenant.DataSet("uploadedCoupons")))
                if (!number.empty() && Text(At(uploaded, "ticketSendDetailPrintNum")) == number)
                    coupons.push_back(uploaded);
        for (json &coupon : coupons)
            if (!number.empty() && Text(At(coupon, "ticketSendDetailPrintNum")) == number) {
                if (Integer(At(At(coupon, "state"), "stateCode")) != 1)
                    throw RouteError{500, "消费券已使用"};
                coupon["state"] = At(used, "state");
                coupon["ticketSendDetailOrderNo"] = Text(At(used, "ticketSendDetailOrderNo"));
                coupon["ticketSendDetailMemo"] = Text(At(used, "ticketSendDetailMemo"));
                c.Tenant.SetDataSet("effectTickets", coupons);
                return Envelope(nullptr);
            }
        throw RouteError{500, "消费券不存在"};
    };
}

// The card-type upgrades: the tasks of "cardUserUpgrades" ({"cardUserNum", ...} each) are
// pending until the till reports them applied; a reported task is kept as "appliedCardUpgrades"
// ({"upgrade", "user"}) under its card user number.
void AddCardUpgradeRoutes(std::map<std::string, Route> &r)
{
    r["CardJsonRPC.getCardUserUpgradeV2"] = [](Context &c) {
        const long long cardUserNum = Integer(Param(c.Request, 1));
        for (const json &task : AsArray(c.Tenant.DataSet("cardUserUpgrades")))
            if (Integer(At(task, "cardUserNum")) == cardUserNum
                && c.Tenant.StoredOne("appliedCardUpgrades", std::to_string(cardUserNum)).is_null())
                return Envelope(task);
        return Envelope(nullptr);
    };
    r["CardJsonRPC.updateCardUserUpgradeV3"] = [](Context &c) {
        const json &upgrade = Param(c.Request, 1);
        c.Tenant.Store("appliedCardUpgrades", std::to_string(Integer(At(upgrade, "cardUserNum"))),
                       {{"upgrade", upgrade}, {"user", Param(c.Request, 2)}});
        return Envelope(nullptr);
    };
}

// The uploads of the coupons the till hands out, each kept as it came: "ticketSendRequests"
// and "ticketSendDetailRequests" (the member centre's request objects), "importedTicketSends"
// (the send of an import, its coupons inside), "importedAllTickets" ({"sends", "coupons"}),
// "uploadedCoupons", "invalidatedCoupons" (the coupons of the lists) and "queueMessages"
// ({"keys", "body", "charset"}).
void AddCouponUploadRoutes(std::map<std::string, Route> &r)
{
    r["BizJsonRPC.importTicket"] = [](Context &c) {
        c.Tenant.AddRecords("importedTicketSends", json::array({Param(c.Request, 1)}));
        return Envelope(nullptr);
    };
    r["BizJsonRPC.importAllTicketsV2"] = [](Context &c) {
        c.Tenant.AddRecords("importedAllTickets",
                            json::array({{{"sends", Items(Param(c.Request, 1))}, {"coupons", Items(Param(c.Request, 2))}}}));
        return Envelope(nullptr);
    };
    r["PosSynchJsonRPC.uploadTicketSendDetails"] = [](Context &c) {
        c.Tenant.AddRecords("uploadedCoupons", Items(Param(c.Request, 1)));
        return Envelope(nullptr);
    };
    // The coupons of a refunded order's lines, invalidated for its refund: one record a line with
    // the tenant's branch, the refunded order and the line as sent.
    r["BizJsonRPC.invalidPosCoupons"] = [](Context &c) {
        json records = json::array();
        for (const json &line : Items(Param(c.Request, 3))) {
            json record = json::object();
            record["branchNum"] = Param(c.Request, 1);
            record["refundedOrderNo"] = Param(c.Request, 2);
            record["line"] = line;
            records.push_back(record);
        }
        c.Tenant.AddRecords("invalidatedPosCoupons", records);
        return Envelope(nullptr);
    };
    r["BizJsonRPC.invalidTicketSendDetails"] = [](Context &c) {
        c.Tenant.AddRecords("invalidatedCoupons", Items(Param(c.Request, 1)));
        return Envelope(nullptr);
    };
    // A card's usable coupons: those of "cardTickets" whose "ticketSendDetailCardNum" is the card.
    r["CardJsonRPC.findCardBindValidTickets"] = [](Context &c) {
        const long long card = Integer(Param(c.Request, 2));
        json found = json::array();
        for (const json &coupon : AsArray(c.Tenant.DataSet("cardTickets")))
            if (Integer(At(coupon, "ticketSendDetailCardNum")) == card)
                found.push_back(coupon);
        return Envelope(ListObject(found));
    };
    r["BizJsonRPC.putMNSV2"] = [](Context &c) {
        c.Tenant.AddRecords("queueMessages",
                            json::array({{{"keys", json::array({Param(c.Request, 0), Param(c.Request, 1)})},
                                          {"body", Param(c.Request, 2)},
                                          {"charset", Param(c.Request, 3)}}}));
        return Envelope(nullptr);
    };
}

//! Every card the tenant has: the members' cards, the data set "cardUsers" of cards that belong
//! to no member and the cards the till issued or initialised, each card user number once, with
//! their balances in the card ledger (WithLedgerBalance).
std::vector<json> TenantCards(TenantState &tenant)
{
    std::vector<json> found;
    std::set<long long> seen;
    auto add = [&](const json &card) {
        if (!card.is_object() || !seen.insert(Integer(At(card, "cardUserNum"))).second)
            return;
        found.push_back(WithLedgerBalance(tenant, card));
    };
    for (const json &member : AsArray(tenant.DataSet("members")))
        for (const json &card : CardsOf(member))
            add(card);
    for (const json &card : AsArray(tenant.DataSet("cardUsers")))
        add(card);
    for (const PeerLedgerEntry &entry : tenant.Ledger(cards::kCardLedger).EntriesOf("cardUser"))
        add(cards::Card(tenant, std::stoll(entry.Key)));
    return found;
}

// The card programme's look-ups and the member centre's optional deposits: the cards of a
// phone among the members' cards, the gift card types of the data set "giftCardTypes", the
// offer of the data set "optionalDeposit" (no result without one) and the applied offers,
// kept as "optionalDepositApplies". A card is read by number among the tenant's cards (the
// member centre's cache answers the same); the cards of a printed number come as one card, or
// as a list when several share it; the check of a card answers the text of the data set
// "cardCheckRefusals" for its printed number, nothing when it may be used.
void AddCardProgrammeRoutes(std::map<std::string, Route> &r)
{
    const auto readCard = [](Context &c) {
        const long long number = Integer(Param(c.Request, 1));
        for (const json &card : TenantCards(c.Tenant))
            if (Integer(At(card, "cardUserNum")) == number)
                return Envelope(card);
        return Envelope(nullptr);
    };
    r["CardJsonRPC.readCardV2"] = readCard;
    r["CardJsonRPC.readCardInMemcache"] = readCard;
    r["CardJsonRPC.findCardByPrintedNumV2"] = [](Context &c) {
        const std::string printed = Text(Param(c.Request, 1));
        json found = json::array();
        for (const json &card : TenantCards(c.Tenant))
            if (!printed.empty() && Text(At(card, "cardUserPrintedNum")) == printed)
                found.push_back(card);
        if (found.empty())
            return Envelope(nullptr);
        return Envelope(found.size() == 1 ? found.front() : ListObject(found));
    };
    r["CardJsonRPC.checkCardUserV2"] = [](Context &c) {
        c.Tenant.AddRecords("cardChecks", json::array({Param(c.Request, 1)}));
        const std::string printed = Text(At(Param(c.Request, 1), "cardUserPrintedNum"));
        const json &refusals = c.Tenant.DataSet("cardCheckRefusals");
        const json &reason = At(refusals, printed);
        return Envelope(reason.is_string() ? reason : json(nullptr));
    };
    // A member payment code names one of the tenant's cards through the data set
    // "cardPayCodes" ({"<code>": <card user number>}); an unknown code has no card.
    r["CardJsonRPC.getCardUserByPayCodeV2"] = [](Context &c) {
        const json codes = c.Tenant.DataSet("cardPayCodes");
        const json &number = At(codes, Text(Param(c.Request, 1)));
        if (number.is_number())
            for (const json &card : TenantCards(c.Tenant))
                if (Integer(At(card, "cardUserNum")) == Integer(number))
                    return Envelope(card);
        return Envelope(nullptr);
    };
    // The cards of a phone: each card once, as the centre holds it now (balance and state).
    r["CardJsonRPC.findCardsByPhoneV2"] = [](Context &c) {
        const std::string phone = Text(Param(c.Request, 1));
        json cards = json::array();
        for (const json &card : TenantCards(c.Tenant))
            if (!phone.empty() && Text(At(card, "cardUserPhone")) == phone)
                cards.push_back(card);
        return Envelope({{"list", cards}});
    };
    r["GiftCardTypeRPC.find"] = [](Context &c) {
        return Inner({{"list", AsArray(c.Tenant.DataSet("giftCardTypes"))}});
    };
    r["CustomerActionRPC.optionalDepositGet"] = [](Context &c) {
        const json offer = c.Tenant.DataSet("optionalDeposit");
        return offer.is_null() ? Envelope(nullptr) : Inner(offer);
    };
    r["CustomerActionRPC.applyOptionalDeposit"] = [](Context &c) {
        c.Tenant.AddRecords("optionalDepositApplies", json::array({Param(c.Request, 0)}));
        return Envelope(nullptr);
    };
}

// Point exchanges and prize exchanges: a member's point consumptions are kept as
// "consumePoints"; the coupons issued for them are answered with an identifier each and kept
// as "issuedTickets"; the retail POS server's prize exchanges are kept as "exchangeRecords".
// The member centre's coupon sends and coupon details of a shift are stored once by number.
//! A kept exchange record in the form the server lists it: a sale is refunded once a record
//! names it as "refundRecordFid"; item names come from the object data set "exchangeItemNames"
//! ({"<item number>": name}), else from the tenant's items ("posItems"), as the server joins
//! the record to its item.
json ListedExchangeRecord(const TenantState &tenant, const json &record, const json &kept)
{
    const json names = tenant.DataSet("exchangeItemNames");
    const auto items = tenant.SharedDataSet("posItems");
    const auto nameOf = [&names, &items](int itemNum) {
        const std::string key = std::to_string(itemNum);
        if (names.is_object() && names.contains(key))
            return names.value(key, std::string());
        if (items && items->is_array())
            for (const json &item : *items)
                if (Integer(At(item, "itemNum")) == itemNum)
                    return Text(At(item, "itemName"));
        return std::string();
    };
    const auto itemOf = [&nameOf, &record](const char *num, const char *grade) {
        const int itemNum = record.value(num, 0);
        return json{{"itemNum", itemNum}, {"itemGradeNum", record.value(grade, 0)}, {"itemName", nameOf(itemNum)}};
    };
    const std::string fid = record.value("recordFid", std::string());
    bool refunded = false;
    for (const json &other : kept)
        refunded = refunded || (!fid.empty() && other.value("refundRecordFid", std::string()) == fid);
    return {{"recordFid", fid},
            {"recordOperator", record.value("recordOperator", std::string())},
            {"paymentType", record.value("paymentType", std::string())},
            {"paymentTransactionNo", record.value("paymentTransactionNo", std::string())},
            {"posExchangeNo", record.value("posExchangeNo", std::string())},
            {"tillRecordNo", record.value("tillRecordNo", std::string())},
            {"createTime", At(record, "createTime")},
            {"cardUserNum", record.value("cardUserNum", 0)},
            {"refundFlag", refunded},
            {"itemAmount", At(record, "itemAmount")},
            {"exchangeAmount", At(record, "exchangeAmount")},
            {"exchangeAddMoney", At(record, "exchangeAddMoney")},
            {"itemRegularPrice", At(record, "itemRegularPrice")},
            {"posItem", itemOf("itemNum", "itemGradeNum")},
            {"exchangePosItem", itemOf("exchangeItemNum", "exchangeItemGradeNum")}};
}

//! A member's points after the point consumptions: each record takes its "consumePointPoint"
//! from the member of its "customerId" (else of the card "consumePointCustNum"), from the
//! member's "point" and from the points of that card (a negative record gives them back).
void SpendPoints(TenantState &tenant, const json &records)
{
    json members = tenant.DataSet("members");
    if (!members.is_array())
        return;
    bool changed = false;
    for (const json &record : AsArray(records)) {
        const double points = Number(At(record, "consumePointPoint"));
        const std::string customerId = Text(At(record, "customerId"));
        const long long cardNum = Integer(At(record, "consumePointCustNum"));
        if (std::fabs(points) < 0.001)
            continue;
        for (json &member : members) {
            const bool ours = !customerId.empty()
                                  ? Text(At(member, "customerId")) == customerId
                                  : HasCard(member, [&](const json &card) {
                                        return Integer(At(card, "cardUserNum")) == cardNum;
                                    });
            if (!ours)
                continue;
            // a card number 0 (none given) is no card of the member's
            MovePoints(tenant, member, cardNum == 0 ? -1 : cardNum, -points);
            changed = true;
            break;
        }
    }
    if (changed)
        tenant.SetDataSet("members", members);
}

void AddPointExchangeRoutes(std::map<std::string, Route> &r)
{
    r["CustomerRPC.saveConsumePoints"] = [](Context &c) {
        c.Tenant.AddRecords("consumePoints", Items(Param(c.Request, 0)));
        SpendPoints(c.Tenant, Items(Param(c.Request, 0)));
        return Envelope(nullptr);
    };
    r["CustomerRPC.saveConsumePointsAndImportTickets"] = [](Context &c) {
        c.Tenant.AddRecords("consumePoints", Items(Param(c.Request, 2)));
        SpendPoints(c.Tenant, Items(Param(c.Request, 2)));
        json issued = json::array();
        std::size_t next = AsArray(c.Tenant.DataSet("issuedTickets")).size();
        for (json coupon : Items(Param(c.Request, 3))) {
            coupon["ticketSendDetailUuid"] = "TK" + std::to_string(++next);
            issued.push_back(coupon);
        }
        c.Tenant.AddRecords("issuedTickets", issued);
        return Envelope({{"javaClass", "java.util.ArrayList"}, {"list", issued}});
    };
    // the pieces of each queried activity goods among the kept point consumptions
    r["ConsumePointRPC.sumConsumePointAmount"] = [](Context &c) {
        const json query = Param(c.Request, 0);
        json answer = json::array();
        for (const json &line : Items(At(query, "consumePointAmounts"))) {
            double amount = 0;
            for (const json &point : AsArray(c.Tenant.DataSet("consumePoints")))
                if (point.value("pointOrderFid", std::string()) == line.value("pointOrderFid", std::string()) &&
                    point.value("consumePointItemNum", 0) == line.value("itemNum", 0) &&
                    (line.value("itemGradeNum", 0) == 0 ||
                     point.value("consumePointItemGradeNum", 0) == line.value("itemGradeNum", 0)))
                    amount += point.value("consumePointAmount", 0.0);
            json item = line;
            item["amount"] = amount;
            answer.push_back(item);
        }
        return Envelope({{"javaClass", "java.util.ArrayList"}, {"list", answer}});
    };
    // the day's limit of points turned into stored value: the data set "pointDepositDayLimit"
    // (true unless set otherwise)
    r["CustomerRPC.checkTransferDepositMoneyDayLimit"] = [](Context &c) {
        const json limit = c.Tenant.DataSet("pointDepositDayLimit");
        return Envelope(limit.is_boolean() ? limit : json(true));
    };
    // each kept record gets its number "PE<n>" and the time it arrived; a record is kept as often
    // as it is sent (the till's own number, "tillRecordNo", is only kept with it)
    r["PosExchangeActivityRPC.upload"] = [](Context &c) {
        json record = Param(c.Request, 0);
        if (record.is_object()) {
            record["recordFid"] = "PE" + std::to_string(AsArray(c.Tenant.DataSet("exchangeRecords")).size() + 1);
            record["createTime"] = DateObject(EpochMs(std::chrono::system_clock::now()));
        }
        c.Tenant.AddRecords("exchangeRecords", json::array({record}));
        return Envelope(nullptr);
    };
    // [{"tillRecordNo"}]: the first kept record the till sent under that number, in the listed
    // form, or an empty answer
    r["PosExchangeActivityRPC.readRecord"] = [](Context &c) {
        const std::string number = Text(At(Param(c.Request, 0), "tillRecordNo"));
        const json kept = AsArray(c.Tenant.DataSet("exchangeRecords"));
        for (const json &record : kept)
            if (!number.empty() && record.value("tillRecordNo", std::string()) == number)
                return Inner(ListedExchangeRecord(c.Tenant, record, kept));
        return Inner(nullptr);
    };
    // the activities of the data set "exchangeActivities" (a list, each with its "details" list)
    r["PosExchangeActivityRPC.find"] = [](Context &c) {
        return Inner(ListObject(AsArray(c.Tenant.DataSet("exchangeActivities"))));
    };
    // [{"dateFrom", "dateTo", "pageNumber", "pageSize"}]: a page of the kept exchange records in
    // the listed form (the dates are not compared: the till's test clocks are not the server's)
    r["PosExchangeActivityRPC.pageRecord"] = [](Context &c) {
        const json query = Param(c.Request, 0);
        const json kept = AsArray(c.Tenant.DataSet("exchangeRecords"));
        json content = json::array();
        for (const json &record : kept)
            content.push_back(ListedExchangeRecord(c.Tenant, record, kept));
        const int size = std::max(1, query.is_object() ? query.value("pageSize", 100) : 100);
        const int number = std::max(1, query.is_object() ? query.value("pageNumber", 1) : 1);
        json page = json::array();
        for (std::size_t i = static_cast<std::size_t>((number - 1) * size);
             i < content.size() && page.size() < static_cast<std::size_t>(size); ++i)
            page.push_back(content[i]);
        const int pages = static_cast<int>((content.size() + static_cast<std::size_t>(size) - 1) / size);
        return Inner({{"totalPages", pages}, {"content", ListObject(page)}});
    };
    // the POS cache: the object data set "posCache" ({"<key>": {"value", "expireTime"}})
    r["PosCacheRPC.getCache"] = [](Context &c) {
        const json cache = c.Tenant.DataSet("posCache");
        const std::string key = Text(At(Param(c.Request, 0), "key"));
        if (!cache.is_object() || !cache.contains(key))
            return Envelope(json::object());
        return Inner(At(cache[key], "value"));
    };
    r["PosCacheRPC.setCache"] = [](Context &c) {
        const json entry = Param(c.Request, 0);
        json cache = c.Tenant.DataSet("posCache");
        if (!cache.is_object())
            cache = json::object();
        cache[Text(At(entry, "key"))] = {{"value", At(entry, "cacheValue")}, {"expireTime", At(entry, "expireTime")}};
        c.Tenant.SetDataSet("posCache", cache);
        return Envelope(nullptr);
    };
    r["TicketSendRPC.ticketSend"] = [](Context &c) {
        c.Tenant.AddRecords("ticketSendRequests", json::array({Param(c.Request, 0)}));
        for (const json &send : Items(At(Param(c.Request, 0), "ticketSends")))
            c.Tenant.Store(stored::kTicketSends, Text(At(send, "ticketSendFid")), send);
        return Envelope(nullptr);
    };
    r["TicketSendRPC.ticketSendDetail"] = [](Context &c) {
        c.Tenant.AddRecords("ticketSendDetailRequests", json::array({Param(c.Request, 0)}));
        for (const json &coupon : Items(At(Param(c.Request, 0), "ticketSendDetails")))
            c.Tenant.Store(stored::kTicketSendDetails,
                           Text(At(coupon, "ticketSendFid")) + "/" + Text(At(coupon, "ticketSendDetailPrintNum")),
                           coupon);
        return Envelope(nullptr);
    };
    // [{"systemBookCode", "priceTagRequestFid"}]: one more print of the request, counted in the
    // object data set "pricetagPrintCounts" ({"<request number>": prints}).
    r["PriceTagRequestRPC.updatePricetagRequestPrintCount"] = [](Context &c) {
        const std::string fid = Text(At(Param(c.Request, 0), "priceTagRequestFid"));
        json counts = c.Tenant.DataSet("pricetagPrintCounts");
        if (!counts.is_object())
            counts = json::object();
        counts[fid] = counts.value(fid, 0) + 1;
        c.Tenant.SetDataSet("pricetagPrintCounts", counts);
        return Envelope(nullptr);
    };
    // [{"clientId", "phone", "templateId", "params"}]: one text message, kept in the list data
    // set "smsMessages".
    r["SmsCenterRPC.sendMessageByTemplate"] = [](Context &c) {
        json sent = c.Tenant.DataSet("smsMessages");
        if (!sent.is_array())
            sent = json::array();
        sent.push_back(Param(c.Request, 0));
        c.Tenant.SetDataSet("smsMessages", sent);
        return Envelope(nullptr);
    };
}

// The market actions' counters: "actionAmounts" ({"<action id>": {"branches": {"<branch>": n},
// "total": n}}) read and raised by the grants; "cardActionCounts" ({"<action id>-<card>": n});
// the coupons granted with a deposit or an order, "grantedCoupons" (record form, matched by
// their "depositFid"); the lottery draws given per order, kept as "lotterySends" and
// "lotteryRefunds", with each member's balance in "lotteryDraws" ({"<member>": n}).
void AddMarketActionRoutes(std::map<std::string, Route> &r)
{
    r["BizJsonRPC.getActionAmount"] = [](Context &c) {
        const json amounts = c.Tenant.DataSet("actionAmounts");
        const json &action = At(amounts, Text(Param(c.Request, 2)));
        return Envelope({{"actionBranchAmount", Integer(At(At(action, "branches"), std::to_string(Integer(Param(c.Request, 1)))))},
                         {"actionTotalAmount", Integer(At(action, "total"))}});
    };
    r["BizJsonRPC.addActionAmount"] = [](Context &c) {
        json amounts = c.Tenant.DataSet("actionAmounts");
        if (!amounts.is_object())
            amounts = json::object();
        json &action = amounts[Text(Param(c.Request, 2))];
        const std::string branch = std::to_string(Integer(Param(c.Request, 1)));
        const long long count = Integer(Param(c.Request, 3));
        action["branches"][branch] = Integer(At(At(action, "branches"), branch)) + count;
        action["total"] = Integer(At(action, "total")) + count;
        c.Tenant.SetDataSet("actionAmounts", amounts);
        return Envelope(nullptr);
    };
    r["BizJsonRPC.cardActionCountV2"] = [](Context &c) {
        const std::string key = Text(Param(c.Request, 2)) + "-" + std::to_string(Integer(Param(c.Request, 1)));
        return Envelope(Integer(At(c.Tenant.DataSet("cardActionCounts"), key)));
    };
    r["BizJsonRPC.findTicketSendDetailByDepositFid"] = [](Context &c) {
        const std::string number = Text(Param(c.Request, 1));
        json found = json::array();
        for (const json &coupon : AsArray(c.Tenant.DataSet("grantedCoupons")))
            if (Text(At(coupon, "depositFid")) == number)
                found.push_back(coupon);
        return Envelope(ListObject(found));
    };
    r["LotteryRPC.send"] = [](Context &c) {
        const json &send = Param(c.Request, 0);
        c.Tenant.AddRecords("lotterySends", json::array({send}));
        json draws = c.Tenant.DataSet("lotteryDraws");
        if (!draws.is_object())
            draws = json::object();
        const std::string member = Text(At(send, "customerId"));
        draws[member] = Integer(At(draws, member)) + Integer(At(send, "giftLottery"));
        c.Tenant.SetDataSet("lotteryDraws", draws);
        return Envelope(nullptr);
    };
    r["LotteryRPC.refund"] = [](Context &c) {
        const json &refund = Param(c.Request, 0);
        c.Tenant.AddRecords("lotteryRefunds", json::array({refund}));
        json draws = c.Tenant.DataSet("lotteryDraws");
        if (!draws.is_object())
            draws = json::object();
        const std::string member = Text(At(refund, "customerId"));
        for (const json &send : AsArray(c.Tenant.DataSet("lotterySends")))
            if (Text(At(send, "orderNo")) == Text(At(refund, "orderNo")) && Text(At(send, "customerId")) == member)
                draws[member] = Integer(At(draws, member)) - Integer(At(send, "giftLottery"));
        c.Tenant.SetDataSet("lotteryDraws", draws);
        return Envelope(nullptr);
    };
}

//! [book, line, ...]: the sent line, with `mark` set, replaces the stored line of its order and
//! number in "checkOrders"; the line as stored.
json ReplaceCheckOrderLine(Context &c, const char *mark)
{
    json detail = Param(c.Request, 1);
    detail.erase("javaClass");
    detail[mark] = true;
    json orders = AsArray(c.Tenant.DataSet("checkOrders"));
    for (json &order : orders) {
        if (Text(At(order, "checkOrderFid")) != Text(At(detail, "checkOrderFid")))
            continue;
        json &lines = order["checkOrderDetails"];
        json list = Items(lines);
        for (json &line : list)
            if (Integer(At(line, "checkOrderDetailNum")) == Integer(At(detail, "checkOrderDetailNum")))
                line = detail;
        lines = ListObject(list);
    }
    c.Tenant.SetDataSet("checkOrders", orders);
    return detail;
}

const std::map<std::string, Route> &Routes()
{
    static const std::map<std::string, Route> routes = [] {
        std::map<std::string, Route> r;
        AddMemberRoutes(r);
        AddPlatformCouponRoutes(r);
        AddCardRoutes(r);
        AddCouponUploadRoutes(r);
        AddCardProgrammeRoutes(r);
        AddPointExchangeRoutes(r);
        AddMarketActionRoutes(r);
        routes::AddAllpayRoutes(r);
        routes::AddMessageBoardRoutes(r);
        routes::AddCardTenderRoutes(r);
        routes::AddCardConsumeRoutes(r);
        routes::AddCardLedgerRoutes(r);
        routes::AddDocumentRoutes(r);
        routes::AddStockRoutes(r);
        // the tenant proxy
        routes::AddTenantProxyRoutes(r);
        // the online-order platform
        routes::AddOmsRoutes(r);
        AddCardUpgradeRoutes(r);
        // the member centre's paid membership
        routes::AddPaidMemberRoutes(r);
        // the tenant's own cards and the partner platform's reads
        routes::AddCustomCardRoutes(r);
        routes::AddExchangeCardRoutes(r);
        routes::AddMemberQueryRoutes(r);

        // ---- clock and heartbeat ----
        r["PosEchoRPC.echoTime"] = [](Context &c) {
            return Envelope(DayCount(c.Tenant.Now()));
        };
        r["PosEchoRPC.echoServer"] = [](Context &c) {
            return Envelope(c.Tenant.EchoServerResult());
        };
        r["cobaltOrderRpc.countOrder"] = [](Context &c) {
            return Envelope(c.Tenant.OrderCountResult());
        };
        // The reminder seen: the new orders are no longer counted.
        r["cobaltOrderRpc.clearOrder"] = [](Context &c) {
            json counts = c.Tenant.OrderCountResult();
            if (counts.is_object()) {
                counts["newOrderCount"] = 0;
                c.Tenant.SetOrderCountResult(counts);
            }
            return Envelope(nullptr);
        };

        // ---- POS machines and tokens ----
        r["PosMachineRPC.fetchToken"] = [](Context &c) {
            const std::string terminal = Text(At(Param(c.Request, 0), "posMachineTerminalId"));
            const std::string token = c.Tenant.IssueToken(terminal);
            if (token.empty())
                throw RouteError{500, "POS机不存在"};
            return MachineAnswer(c.Tenant.Machine(terminal));
        };
        r["PosMachineRPC.refreshToken"] = [](Context &c) {
            const std::string terminal =
                c.Tenant.TerminalOfToken(Trim(Text(At(Param(c.Request, 0), "token"))));
            if (terminal.empty())
                throw RouteError{500, "token无效或token已过期"};
            c.Tenant.IssueToken(terminal);
            return MachineAnswer(c.Tenant.Machine(terminal));
        };
        r["PosMachineRPC.updatePosMachine"] = [](Context &c) {
            MergeMachine(c.Tenant, Param(c.Request, 0));
            return Inner(nullptr);
        };
        r["PosLoginRPC.loginBranchForBramble"] = [](Context &c) {
            const std::string terminal = Text(At(Param(c.Request, 0), "terminalId"));
            if (c.Tenant.Machine(terminal).is_null())
                throw RouteError{500, "POS机不存在"};
            return Inner(nullptr);
        };

        // ---- paged item downloads ----
        r["PosBasicDataRPC.findPosItem"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            return Inner({{"list",
                           PageFrom(*c.Tenant.SortedForPaging("posItems", 0, ItemKey),
                                    {std::string(), Integer(At(q, "itemNum"))},
                                    BatchOf(q, c.Tenant),
                                    c.ShortPage)}});
        };
        r["PosBasicDataRPC.findItemSpec"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            return Inner({{"list",
                           PageFrom(*c.Tenant.SortedForPaging("itemSpecs", 0, ItemKey),
                                    {std::string(), Integer(At(q, "itemNum"))},
                                    BatchOf(q, c.Tenant),
                                    c.ShortPage)}});
        };
        for (const char *method :
             {"PosBasicDataRPC.findStoreMatrix", "PosBasicDataRPC.findBranchItemGrade"}) {
            const std::string set = std::string(method).find("Grade") != std::string::npos
                                        ? "branchItemGrades"
                                        : "storeMatrixs";
            r[method] = [set](Context &c) {
                const json &q = Param(c.Request, 0);
                return Inner({{"list",
                               PageFrom(*c.Tenant.SortedForPaging(
                                            set, Integer(At(q, "branchNum")), ItemKey),
                                        {std::string(), Integer(At(q, "itemNum"))},
                                        BatchOf(q, c.Tenant),
                                        c.ShortPage)}});
            };
        }
        r["PolicyDataRPC.findDetailByPos"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            std::vector<std::string> nos;
            for (const json &no : Items(At(q, "policyPromotionNos")))
                nos.push_back(Text(no));
            const Key from{Text(At(q, "lastPolicyPromotionNo")),
                           Integer(At(q, "lastPolicyPromotionDetailNum"))};
            const auto all = c.Tenant.SortedForPaging("policyPromotionDetails", 0, DetailKey);
            if (nos.empty())
                return Inner({{"list", PageFrom(*all, from, BatchOf(q, c.Tenant), c.ShortPage)}});
            TenantState::PageIndex asked;
            for (std::size_t i = 0; i < all->Records.size(); ++i)
                if (std::find(nos.begin(), nos.end(), std::get<0>(all->Keys[i])) != nos.end()) {
                    asked.Records.push_back(all->Records[i]);
                    asked.Keys.push_back(all->Keys[i]);
                }
            return Inner({{"list", PageFrom(asked, from, BatchOf(q, c.Tenant), c.ShortPage)}});
        };

        // ---- single-record and composed downloads ----
        r["PosBasicDataRPC.readSystemBook"] = [](Context &c) {
            return Inner(c.Tenant.DataSet("systemBook"));
        };
        r["BranchMatrixRPC.findBranchMatrix"] = [](Context &c) {
            return Inner(c.Tenant.DataSet("branchMatrix"));
        };
        r["BizJsonRPC.findBranchMatries"] = [](Context &c) {
            return Envelope(c.Tenant.DataSet("branchMatrix"));
        };
        r["PosBasicDataRPC.findItemLabel"] = [](Context &c) {
            return Inner({{"itemLabelPosDTOS", ListObject(AsArray(c.Tenant.DataSet("itemLabels")))},
                          {"itemLabelItemPosDTOS",
                           ListObject(AsArray(c.Tenant.DataSet("itemLabelItems")))},
                          {"itemLabelBranchItemPosDTOS",
                           ListObject(AsArray(c.Tenant.DataSet("itemLabelBranchItems")))}});
        };
        r["LimitTimePolicyBarcodeRPC.readByCode"] = [](Context &c) {
            const std::string code = Text(At(Param(c.Request, 0), "barcode"));
            for (const json &barcode : AsArray(c.Tenant.DataSet("limitPolicyBarcodes")))
                if (!code.empty() && Text(At(barcode, "barcode")) == code)
                    return Inner(barcode);
            return Inner(nullptr);
        };
        r["PosBasicDataRPC.findSynchLogOssUrl"] = [](Context &c) {
            const json url = c.Tenant.DataSet("ossUrl");
            return Inner(url.is_null() ? json(nullptr) : json{{"ossUrl", url}});
        };
        // ---- the member-card lists: exception card users by card user number, replaced cards
        // by operation time (each page from the time asked, the boundary record repeated) ----
        r["PosSynchJsonRPC.pageDownloadExceptionCard"] = [](Context &c) {
            const long long size = Integer(Param(c.Request, 5));
            return Envelope({{"list",
                              PageFrom(*c.Tenant.SortedForPaging("exceptionCards", 0, CardUserKey),
                                       {std::string(), Integer(Param(c.Request, 4))},
                                       size > 0 ? static_cast<std::size_t>(size) : c.Tenant.PageSize(),
                                       c.ShortPage)}});
        };
        r["PosSynchJsonRPC.downloadExceptionCard"] = [](Context &c) {
            return Envelope({{"list", AsArray(c.Tenant.DataSet("exceptionCards"))}});
        };
        for (const char *method : {"PosSynchJsonRPC.downloadReplaceCardV2", "PosSynchJsonRPC.downloadReplaceCard"})
            r[method] = [](Context &c) {
                const long long since = Integer(At(Param(c.Request, 3), "time"));
                return Envelope({{"list",
                                  PageFrom(*c.Tenant.SortedForPaging("replaceCards", 0, ReplaceCardKey),
                                           {std::string(), since},
                                           c.Tenant.PageSize(),
                                           c.ShortPage)}});
            };
        // The item pictures changed since the time asked for, oldest first, a page at a time
        // (the tenant's page size): the till asks again from after the last one it got.
        r["PosSynchJsonRPC.downloadPOSImage"] = [](Context &c) {
            const long long since = Integer(At(Param(c.Request, 3), "time"));
            return Envelope({{"list",
                              PageFrom(*c.Tenant.SortedForPaging("posImages", 0, PosImageKey),
                                       {std::string(), since},
                                       c.Tenant.PageSize(),
                                       c.ShortPage)}});
        };
        r["PosSynchJsonRPC.downloadPosItems"] = [](Context &c) {
            return Envelope({{"list",
                              PageFrom(*c.Tenant.SortedForPaging("posItems", 0, ItemKey),
                                       {std::string(), Integer(Param(c.Request, 1))},
                                       kDefaultBatch,
                                       c.ShortPage)}});
        };
        r["PosSynchJsonRPC.downloadStoreMatrixs"] = [](Context &c) {
            return Envelope(
                {{"list",
                  PageFrom(*c.Tenant.SortedForPaging(
                               "storeMatrixs", Integer(Param(c.Request, 1)), ItemKey),
                           {std::string(), Integer(Param(c.Request, 2))},
                           kDefaultBatch,
                           c.ShortPage)}});
        };
        // The promotion query of the sync data process ("name;time" items joined by ","
        // naming promotion kinds only): one set per named kind that holds records.
        r["PosSynchJsonRPC.downloadBasicDataV2"] = [](Context &c) {
            static const std::map<std::string, std::string> kinds = {
                {"促销特价单", "policyPromotions"},   {"赠送促销", "policyPresents"},
                {"超额奖励", "policyPromotionMoneys"}, {"超量特价单", "policyPromotionQuantities"},
                {"超额折扣单", "policyDiscounts"}};
            const std::string query = Text(Param(c.Request, 6));
            std::vector<std::string> names;
            for (std::size_t at = 0; at < query.size();) {
                const std::size_t end = std::min(query.find(',', at), query.size());
                const std::string item = query.substr(at, end - at);
                names.push_back(item.substr(0, item.find(';')));
                at = end + 1;
            }
            const bool promotions = !names.empty() && std::all_of(names.begin(), names.end(), [](const std::string &n) {
                return kinds.count(n) > 0;
            });
            json sets = json::array();
            if (promotions) {
                for (const std::string &name : names) {
                    const json records = c.Tenant.DataSet(kinds.at(name));
                    if (records.is_array() && !records.empty())
                        sets.push_back({{"systemBookCode", c.Tenant.Code()},
                                        {"branchNum", c.Tenant.BranchNum()},
                                        {"synchBasicItemName", name},
                                        {kinds.at(name), ListObject(records)}});
                }
                return Envelope({{"list", sets}});
            }
            json set = {{"systemBookCode", c.Tenant.Code()}, {"branchNum", c.Tenant.BranchNum()}};
            for (const std::string &member : DownloadSetMembers()) {
                const json records = c.Tenant.DataSet(member);
                if (records.is_array() && !records.empty())
                    set[member] = ListObject(records);
            }
            return Envelope({{"list", json::array({set})}});
        };
        for (const char *method : {"PosSynchJsonRPC.downloadBasicData",
                                   "PosSynchJsonRPC.downloadBasicDataByCommand",
                                   "PosSynchJsonRPC.batchDownloadCommandBaseDatas"}) {
            r[method] = [](Context &c) {
                json set = {{"systemBookCode", c.Tenant.Code()},
                            {"branchNum", c.Tenant.BranchNum()}};
                for (const std::string &member : DownloadSetMembers()) {
                    const json records = c.Tenant.DataSet(member);
                    if (records.is_array() && !records.empty())
                        set[member] = ListObject(records);
                }
                return Envelope({{"list", json::array({set})}});
            };
        }
        // Read by the synchronisation client (the result's list) and the member client (the
        // inner result's list) alike.
        r["CustomerRPC.findVipLevelOfflines"] = [](Context &c) {
            const json records = AsArray(c.Tenant.DataSet("vipLevelOfflines"));
            return Envelope({{"list", records}, {"result", {{"list", records}}}});
        };
        // New coupon numbers: "couponNumbers" of the tenant when set, else the count asked for,
        // numbered on from the numbers issued before.
        r["CustomerRPC.createCouponBarcodes"] = [](Context &c) {
            const json fixed = c.Tenant.DataSet("couponNumbers");
            if (fixed.is_array())
                return Inner({{"list", fixed}});
            const long long count = Integer(Param(c.Request, 0));
            const json issued = c.Tenant.DataSet("issuedCouponNumbers");
            long long next = issued.is_number() ? issued.get<long long>() : 0;
            json numbers = json::array();
            for (long long i = 0; i < count; ++i)
                numbers.push_back("C" + std::to_string(100000000 + ++next));
            c.Tenant.SetDataSet("issuedCouponNumbers", next);
            return Inner({{"list", numbers}});
        };
        r["CouponTypeRPC.download"] = [](Context &c) {
            return Inner({{"list", AsArray(c.Tenant.DataSet("couponTypes"))}});
        };
        r["KivCustomerRPC.getPosPersistenceParam"] = [](Context &c) {
            return Inner(c.Tenant.DataSet("posPersistenceParam"));
        };
        r["CustomerRPC.getPosPersistenceParam"] = [](Context &c) {
            return Envelope(c.Tenant.DataSet("posPersistenceParam"));
        };
        r["BizJsonRPC.getSmsRule"] = [](Context &c) {
            return Envelope(c.Tenant.DataSet("smsRule"));
        };
        r["PosSynchJsonRPC.getMinVersion"] = [](Context &c) {
            return Envelope(c.Tenant.DataSet("minVersion"));
        };
        // "loginRefusal": a text the login fails with (an outdated client, say); "loginAnswer":
        // the error text the login returns instead of the empty one.
        r["PosSynchJsonRPC.loginBranch"] = [](Context &c) {
            if (c.Tenant.Machine(Text(Param(c.Request, 2))).is_null())
                throw RouteError{500, "POS机不存在"};
            const json refusal = c.Tenant.DataSet("loginRefusal");
            if (refusal.is_string())
                throw RouteError{500, refusal.get<std::string>()};
            const json answer = c.Tenant.DataSet("loginAnswer");
            return Envelope(answer.is_string() ? answer : json(""));
        };
        r["BizJsonRPC.readBookResource"] = [](Context &c) {
            const std::string name = Text(Param(c.Request, 1));
            for (const json &resource : AsArray(c.Tenant.DataSet("bookResources")))
                if (Text(At(resource, "bookResourceName")) == name)
                    return Envelope(resource);
            return Envelope(nullptr);
        };
        // ---- the login: branch balances, the stock carry-over, machines and the user centre ----
        // "branchBalance": the balance object (absent: a null result).
        r["BizJsonRPC.findLoginBranchBalance"] = [](Context &c) {
            return Envelope(c.Tenant.DataSet("branchBalance"));
        };
        // "lastStockCarryDay": the day as the server writes it (absent: a null result).
        r["BizJsonRPC.getLastStockCarryDay"] = [](Context &c) {
            return Envelope(c.Tenant.DataSet("lastStockCarryDay"));
        };
        // the price tags' extension texts and inspection report numbers (PriceTagRoutes.h)
        r["BizJsonRPC.findPosItemMatries"] = [](Context &c) {
            return Envelope(PosItemMatriesResult(c.Tenant, c.Request.Params));
        };
        r["PosItemReportRPC.find"] = [](Context &c) {
            return Inner(PosItemReportsResult(c.Tenant, c.Request.Params));
        };
        // a branch's resource (its price-tag formats, its touch layout): kept in
        // "branchResources" in place of the branch's resource of that name, so that the next
        // download hands it out; the request stays in the journal for the tests
        r["BranchResourceRPC.saveBranchResource"] = [](Context &c) {
            const json &saved = Param(c.Request, 0);
            if (!saved.is_object())
                return Inner(nullptr);
            json resources = c.Tenant.DataSet("branchResources");
            if (!resources.is_array())
                resources = json::array();
            bool replaced = false;
            for (json &resource : resources)
                if (Integer(At(resource, "branchNum")) == Integer(At(saved, "branchNum"))
                    && Text(At(resource, "branchResourceName")) == Text(At(saved, "branchResourceName"))) {
                    resource = saved;
                    replaced = true;
                }
            if (!replaced)
                resources.push_back(saved);
            c.Tenant.SetDataSet("branchResources", resources);
            return Inner(nullptr);
        };
        // "posItemKits": the kit lines by item number ({"12": [...]}); an item without entry
        // gets a null result.
        r["BizJsonRPC.findPosItemKits"] = [](Context &c) {
            const json kits = c.Tenant.DataSet("posItemKits");
            const std::string item = Param(c.Request, 1).dump();
            if (kits.is_object() && kits.contains(item))
                return Envelope({{"list", kits[item]}});
            return Envelope(nullptr);
        };
        // ---- the shift close: the negative-stock check and the shift's error mark ----
        // "negativeStock": the answer of the check (absent: false).
        r["BizJsonRPC.checkNegativeItem"] = [](Context &c) {
            const json answer = c.Tenant.DataSet("negativeStock");
            return Envelope(answer.is_boolean() ? answer.get<bool>() : false);
        };
        // every marked shift is kept in "shiftErrorFlags" as [branch, shift number, day]
        r["ShiftTableRpc.updateErrorFlag"] = [](Context &c) {
            json marks = c.Tenant.DataSet("shiftErrorFlags");
            if (!marks.is_array())
                marks = json::array();
            marks.push_back({Param(c.Request, 1), Param(c.Request, 2), Param(c.Request, 3)});
            c.Tenant.SetDataSet("shiftErrorFlags", marks);
            return Envelope(nullptr);
        };
        // ---- stock-check orders ----
        // "checkOrders": the documents with their "checkOrderDetails" list; the search answers
        // those of the asked branch whose "checkOrderDate" lies within the asked dates (an
        // order without a date, or with the empty one, matches any), the read one by its number.
        r["BizJsonRPC.findCheckOrders"] = [](Context &c) {
            const long long branch = Integer(Param(c.Request, 1));
            const long long from = Integer(At(Param(c.Request, 2), "time"));
            const long long to = Integer(At(Param(c.Request, 3), "time"));
            const auto inPeriod = [&](const json &order) {
                // The empty date (1899 as the till writes it) is no date either.
                const long long time = Integer(At(At(order, "checkOrderDate"), "time"));
                if (time <= 0)
                    return true;
                return (from == 0 || time >= from) && (to == 0 || time <= to);
            };
            json found = json::array();
            for (const json &order : AsArray(c.Tenant.DataSet("checkOrders")))
                if (Integer(At(order, "branchNum")) == branch && inPeriod(order)) {
                    json brief = order;
                    brief.erase("checkOrderDetails");
                    found.push_back(brief);
                }
            return Envelope(ListObject(found));
        };
        r["BizJsonRPC.readCheckOrder"] = [](Context &c) {
            const std::string fid = Text(Param(c.Request, 1));
            for (const json &order : AsArray(c.Tenant.DataSet("checkOrders")))
                if (Text(At(order, "checkOrderFid")) == fid)
                    return Envelope(order);
            return Envelope(nullptr);
        };
        // A counted line replaces the stored line of the same number, marked synchronised.
        r["BizJsonRPC.synchCheckOrderDetail"] = [](Context &c) {
            return Envelope(ReplaceCheckOrderLine(c, "checkOrderDetailSynchronized"));
        };
        // A saved order replaces the stored one of its number; a new one (without
        // "checkOrderFid") gets "PD" and the next sequence number and is appended.
        r["BizJsonRPC.saveOrUpdateCheckOrderV2"] = [](Context &c) {
            json saved = Param(c.Request, 1);
            saved.erase("javaClass");
            json orders = AsArray(c.Tenant.DataSet("checkOrders"));
            if (Text(At(saved, "checkOrderFid")).empty()) {
                std::set<std::string> taken;
                for (const json &order : orders)
                    taken.insert(Text(At(order, "checkOrderFid")));
                std::size_t sequence = orders.size() + 1;
                while (taken.count("PD" + std::to_string(sequence)))
                    ++sequence;
                saved["checkOrderFid"] = "PD" + std::to_string(sequence);
            }
            bool replaced = false;
            for (json &order : orders)
                if (Text(At(order, "checkOrderFid")) == Text(At(saved, "checkOrderFid"))) {
                    order = saved;
                    replaced = true;
                }
            if (!replaced)
                orders.push_back(saved);
            c.Tenant.SetDataSet("checkOrders", orders);
            return Envelope(saved);
        };
        // [book, line, user name]: the stored line of that order and number marked finished.
        r["BizJsonRPC.finishCheckOrderDetail"] = [](Context &c) {
            return Envelope(ReplaceCheckOrderLine(c, "checkOrderDetailFinished"));
        };
        // [book, order]: the stored order of its number in the audited state.
        r["BizJsonRPC.auditCheckOrderV2"] = [](Context &c) {
            const json sent = Param(c.Request, 1);
            json orders = AsArray(c.Tenant.DataSet("checkOrders"));
            json audited;
            for (json &order : orders)
                if (Text(At(order, "checkOrderFid")) == Text(At(sent, "checkOrderFid"))) {
                    order["state"] = {{"javaClass", "com.tarvik.module.origin.export.State"},
                                      {"stateCode", 3},
                                      {"stateName", "制单|审核"}};
                    audited = order;
                }
            if (audited.is_null())
                throw RouteError{1001, "盘点单不存在"};
            c.Tenant.SetDataSet("checkOrders", orders);
            return Envelope(audited);
        };
        // "orderLocks": {"<type>/<number>": {"appUserNum": n, "appUserName": "..."}}. A lock
        // held by another user answers its text; the holder may lock again.
        // A test may script the whole reply body as the object "orderLockReply".
        r["BizJsonRPC.checkOrderLockV2"] = [](Context &c) {
            if (json scripted = c.Tenant.DataSet("orderLockReply"); scripted.is_object())
                return scripted;
            const json &user = Param(c.Request, 1);
            const std::string key = Text(Param(c.Request, 2)) + "/" + Text(Param(c.Request, 3));
            json locks = c.Tenant.DataSet("orderLocks");
            if (!locks.is_object())
                locks = json::object();
            const json &held = At(locks, key);
            if (held.is_object() && Integer(At(held, "appUserNum")) != Integer(At(user, "appUserNum")))
                return Envelope("单据已被[" + Text(At(held, "appUserName")) + "]锁定");
            locks[key] = {{"appUserNum", At(user, "appUserNum")}, {"appUserName", At(user, "appUserName")},
                          {"seconds", Param(c.Request, 4)}};
            c.Tenant.SetDataSet("orderLocks", locks);
            return Envelope("");
        };
        r["BizJsonRPC.releaseOrderLockV2"] = [](Context &c) {
            const std::string key = Text(Param(c.Request, 2)) + "/" + Text(Param(c.Request, 3));
            json locks = c.Tenant.DataSet("orderLocks");
            const json &held = At(locks, key);
            if (held.is_object() && Integer(At(held, "appUserNum")) == Integer(Param(c.Request, 1))) {
                locks.erase(key);
                c.Tenant.SetDataSet("orderLocks", locks);
            }
            return Envelope(nullptr);
        };
        r["BizJsonRPC.updatePosMachineV2"] = [](Context &c) {
            MergeMachine(c.Tenant, Param(c.Request, 1));
            return Envelope(nullptr);
        };
        // "issuedSequence": the sequence the next issue answers (absent: a null result).
        // The issued machine joins the tenant's machines under its terminal id (a reply lost
        // on its way back leaves it registered).
        r["BizJsonRPC.issuePosMachineSequence"] = [](Context &c) {
            const json sequence = c.Tenant.DataSet("issuedSequence");
            if (sequence.is_null())
                return Envelope(nullptr);
            json machine = Param(c.Request, 1);
            machine.erase("javaClass");
            machine["posMachineSequence"] = sequence;
            if (!Trim(Text(At(machine, "posMachineTerminalId"))).empty())
                c.Tenant.AddMachine(machine);
            return Envelope(machine);
        };
        // The machines of the branch asked for.
        r["BizJsonRPC.findPosMachines"] = [](Context &c) {
            const long long branch = Integer(Param(c.Request, 1));
            json list = json::array();
            for (const json &machine : AsArray(c.Tenant.DataSet("posMachines")))
                if (Integer(At(machine, "branchNum")) == branch)
                    list.push_back(machine);
            return Envelope({{"list", list}});
        };
        // "userCenterUsers": the users the user centre knows, each with its "password".
        r["BizJsonRPC.userCenterLogin"] = [](Context &c) {
            const std::string code = Text(Param(c.Request, 2));
            const std::string password = Text(Param(c.Request, 3));
            for (const json &user : AsArray(c.Tenant.DataSet("userCenterUsers")))
                if (Text(At(user, "appUserCode")) == code) {
                    if (Text(At(user, "password")) != password)
                        throw RouteError{500, "密码错误"};
                    json answer = user;
                    answer.erase("password");
                    return Envelope(answer);
                }
            return Envelope(nullptr);
        };
        for (const char *method : {"BizJsonRPC.sumUnSettlementDeposit", "BizJsonRPC.sumPOSCollectMoney"}) {
            const std::string set =
                std::string(method).find("Deposit") != std::string::npos ? "unSettlementDeposit"
                                                                         : "posCollectMoney";
            r[method] = [set](Context &c) {
                const json value = c.Tenant.DataSet(set);
                return Envelope(value.is_null() ? json(0) : value);
            };
        }

        // ---- clients of the on-account tender ----
        // "posClients" by "clientFid", the last param (two params for the book, three for the
        // branch); none: a null result. "unClearData": the uncleared money by client
        // ({"C-1": 12.5}); a client without entry has 0.
        r["BizJsonRPC.getPosClient"] = [](Context &c) {
            const json &params = c.Request.Params;
            const std::string fid = params.is_array() && !params.empty() ? Text(params.back()) : std::string();
            for (const json &client : AsArray(c.Tenant.DataSet("posClients")))
                if (!fid.empty() && Text(At(client, "clientFid")) == fid)
                    return Envelope(client);
            return Envelope(nullptr);
        };
        r["BizJsonRPC.findUnClearData"] = [](Context &c) {
            const json money = c.Tenant.DataSet("unClearData");
            const std::string fid = Text(Param(c.Request, 2));
            if (money.is_object() && money.contains(fid))
                return Envelope(money[fid]);
            return Envelope(0);
        };

        // ---- uploads, each document stored once by its number ----
        r["PosOrderRPC.batchUploadPosOrder"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            for (const json &order : Items(At(q, "posOrders")))
                StoreOrder(c.Tenant, order, q, Text(At(q, "terminalId")));
            return Inner(true);
        };
        r["PosOrderRPC.uploadPosOrder"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            StoreOrder(c.Tenant, At(q, "posOrder"), q, Text(At(q, "terminalId")));
            return Inner(true);
        };
        r["PosSynchJsonRPC.synchronizeAntiPosOrder"] = [](Context &c) {
            const json &order = Param(c.Request, 2);
            StoreOrder(c.Tenant, order, order, Text(At(order, "terminalId")));
            return Envelope(nullptr);
        };
        // the coupon-sale deposits: taken, nothing answered
        r["PosSynchJsonRPC.synchCustCouponDeposit"] = [](Context &) { return Envelope(nullptr); };
        r["PosOrderRPC.batchUploadInvoiceChanges"] = [](Context &c) {
            for (const json &change : Items(At(Param(c.Request, 0), "invoiceChanges")))
                c.Tenant.Store(stored::kInvoiceChanges, Text(At(change, "invoiceChangeNo")), change);
            return Inner(true);
        };
        r["RetailPosLogRPC.batchUpload"] = [](Context &c) {
            for (const json &log : Items(At(Param(c.Request, 0), "retailPosLogs")))
                c.Tenant.Store(stored::kPosLogs, Text(At(log, "retailPosLogId")), log);
            return Inner(true);
        };
        r["ShiftTableRPC.upload"] = [](Context &c) {
            const json &shift = Param(c.Request, 0);
            c.Tenant.Store(stored::kShifts, ShiftKey(shift, "shiftTableTerminalId"), shift);
            return Inner(true);
        };
        r["ShiftTablePaymentRPC.batchUploadShiftTablePayment"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            c.Tenant.Store(stored::kPaymentTotals, ShiftKey(q, "posMachineTerminalId"), q);
            return Inner(true);
        };
        r["ShiftTableSummaryRPC.batchUploadShiftTableSummary"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            c.Tenant.Store(stored::kSummaries, ShiftKey(q, "posMachineTerminalId"), q);
            return Inner(true);
        };
        // the member centre's paid-member card logs, each stored once by its log number
        r["CustomerRPC.vipCardUserLog"] = [](Context &c) {
            for (const json &log : Items(At(Param(c.Request, 0), "vipCardUserLogs")))
                c.Tenant.Store(stored::kVipCardUserLogs, Text(At(log, "vipCardUserLogFid")), log);
            return Envelope(nullptr);
        };
        // a price adjustment saved and put into effect: the request stays in the journal; the
        // answer is the data set "priceAdjustmentSaveAndEffective" as the result object (a test
        // scripts {"result":"ok"}); without it the result's text is empty
        r["PriceAdjustmentRPC.saveAndEffective"] = [](Context &c) {
            json answer = c.Tenant.DataSet("priceAdjustmentSaveAndEffective");
            if (answer.is_null())
                answer = {{"result", ""}};
            return Envelope(std::move(answer));
        };
        r["PosOrderEvaluationRPC.batchUpload"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            for (const json &evaluation : Items(At(q, "posOrderEvaluations")))
                c.Tenant.Store(stored::kEvaluations, Text(At(evaluation, "orderNo")), evaluation);
            return Inner(true);
        };
        r["PosSynchJsonRPC.uploadShiftTableBizData"] = [](Context &c) {
            const std::string terminal = Text(Param(c.Request, 3));
            for (const json &bundle : Items(Param(c.Request, 2))) {
                c.Tenant.Store(stored::kBizData, bundle.dump(), bundle);
                const json &shift = At(bundle, "shiftTable");
                for (const json &order : Items(At(bundle, "posOrders")))
                    StoreOrder(c.Tenant, order, shift.is_object() ? shift : json::object(), terminal);
            }
            return Envelope(nullptr);
        };

        // ---- orders read back ----
        r["PosOrderRPC.read"] = [](Context &c) {
            const json order =
                c.Tenant.StoredOne(stored::kOrders, Text(At(Param(c.Request, 0), "orderNo")));
            return Envelope(order);
        };
        r["PosOrderRPC.find"] = [](Context &c) {
            const std::string no = Text(At(Param(c.Request, 0), "orderNo"));
            json orders = json::array();
            for (const json &order : c.Tenant.Stored(stored::kOrders))
                if (no.empty() || Text(At(order, "orderNo")) == no)
                    orders.push_back(order);
            return Envelope({{"list", orders}});
        };
        r["PosOrderRPC.checkPosOrderByRefBillNo"] = [](Context &c) {
            const std::string bill = Text(At(Param(c.Request, 0), "orderRefBillNo"));
            bool found = false;
            for (const json &order : c.Tenant.Stored(stored::kOrders))
                found = found || (!bill.empty() && Text(At(order, "orderRefBillNo")) == bill);
            return Envelope({{"result", {{"result", found}}}});
        };

        // ---- shift checks and newest keys ----
        r["PosOrderRPC.checkShiftTableData"] = [](Context &c) {
            const json &q = Param(c.Request, 0);
            return Inner(FiguresMatch(c.Tenant,
                                      Text(At(q, "shiftTableBizday")),
                                      Integer(At(q, "shiftTableNum")),
                                      Integer(At(q, "paymentCount")),
                                      Number(At(q, "paymentMoney"))));
        };
        r["PosSynchJsonRPC.checkShiftBizTableDataV2"] = [](Context &c) {
            const json &shift = Param(c.Request, 1);
            const json &totals = Param(c.Request, 2);
            const json &count = totals.contains("totalPaymentCount") ? At(totals, "totalPaymentCount")
                                                                     : At(totals, "paymentCount");
            const json &money = totals.contains("totalPaymentMoney") ? At(totals, "totalPaymentMoney")
                                                                     : At(totals, "paymentMoney");
            return Envelope(FiguresMatch(c.Tenant,
                                         Text(At(shift, "shiftTableBizday")),
                                         Integer(At(shift, "shiftTableNum")),
                                         Integer(count),
                                         Number(money)));
        };
        r["PosOrderRPC.getMaxPrimaryKey"] = [](Context &c) {
            return Inner(NewestOf(
                c.Tenant, Text(At(Param(c.Request, 0), "terminalId")), "posOrderByPayment"));
        };
        r["CardRPC.getMaxData"] = [](Context &c) {
            return Inner(NewestOf(
                c.Tenant, Text(At(Param(c.Request, 0), "terminalId")), "posOrderByPayment"));
        };
        r["PosSynchJsonRPC.getSynchMaxDataV2"] = [](Context &c) {
            return Envelope(NewestOf(c.Tenant, Text(Param(c.Request, 3)), "paymentPosOrder"));
        };

        // the AI weighing records of a sale: each call's list is kept as "aiRecordCalls"
        r["PosAiRecordRPC.batchsave"] = [](Context &c) {
            c.Tenant.AddRecords("aiRecordCalls", json::array({AsArray(At(Param(c.Request, 0), "list"))}));
            return Inner(nullptr);
        };

        // The user of an authorisation code, with the privileges of its role: from the data set
        // "authorizeCodes" (the user of each code, {"AC1": {...}}) or "authorizeCodeUsers" (user
        // objects, each with the code under "authorizeCode"); an unknown code: a null result.
        r["AppUserRPC.findAppUserByAuthorizeCode"] = [](Context &c) {
            const std::string code = Text(At(Param(c.Request, 0), "authorizeCode"));
            if (code.empty())
                return Inner(nullptr);
            const json codes = c.Tenant.DataSet("authorizeCodes");
            const json &user = At(codes, code);
            if (user.is_object())
                return Inner(user);
            for (const json &listed : AsArray(c.Tenant.DataSet("authorizeCodeUsers")))
                if (Text(At(listed, "authorizeCode")) == code)
                    return Inner(listed);
            return Inner(nullptr);
        };
        // A password change of one of "appUsers": the old password must be the stored one (the
        // till sends the form it stores); the new one, sent in plain, is stored as the centre
        // stores every password, enciphered under the user's key, so that the next user download
        // brings the till the form it checks.
        r["AppUserRPC.changePassword"] = [](Context &c) {
            const json &request = Param(c.Request, 0);
            const long long num = Integer(At(request, "appUserNum"));
            json users = AsArray(c.Tenant.DataSet("appUsers"));
            for (json &user : users)
                if (Integer(At(user, "appUserNum")) == num) {
                    if (Text(At(user, "appUserPassword")) != Text(At(request, "oldPassword")))
                        throw RouteError{500, "原密码错误"};
                    const std::string fresh = Text(At(request, "newPassword"));
                    const std::string key = Trim(Text(At(user, "appUserPwKey")));
                    user["appUserPassword"] = key.empty() ? fresh : core::EncryptWithHexKey(fresh, key);
                    c.Tenant.SetDataSet("appUsers", users);
                    return Inner(nullptr);
                }
            throw RouteError{500, "用户不存在"};
        };

        for (const auto &[method, set] : RetailLists())
            r[method] = [set](Context &c) {
                return Inner({{"list", AsArray(c.Tenant.DataSet(set))}});
            };
        for (const auto &[method, set] : PolicyLists())
            r[method] = [set](Context &c) {
                return Inner({{set, ListObject(AsArray(c.Tenant.DataSet(set)))}});
            };
        // The set's own count goes with it: an empty list is an empty set only by its count.
        for (const auto &[method, set] : SyncLists())
            r[method] = [set](Context &c) {
                json list = AsArray(c.Tenant.DataSet(set));
                const std::size_t count = list.size();
                return Envelope({{"list", std::move(list)}, {"totalCount", count}});
            };
        // The client search of the client chooser and of a scanned client barcode: the text (the
        // third parameter) begins a client's code, shorthand, phone or barcode, or is part of its
        // name; no text lists them all.
        r["BizJsonRPC.findPosClientsByVar"] = [](Context &c) {
            const std::string text = Upper(Trim(Text(Param(c.Request, 2))));
            const auto begins = [&text](const json &client, const char *key) {
                return Upper(Text(At(client, key))).rfind(text, 0) == 0;
            };
            json list = json::array();
            for (const json &client : AsArray(c.Tenant.DataSet("posClients")))
                if (text.empty() || begins(client, "clientCode") || begins(client, "clientPinyin")
                    || begins(client, "clientPhone") || begins(client, "clientMobile")
                    || begins(client, "clientBarcode")
                    || Text(At(client, "clientName")).find(Trim(Text(Param(c.Request, 2)))) != std::string::npos)
                    list.push_back(client);
            const std::size_t count = list.size();
            return Envelope({{"list", std::move(list)}, {"totalCount", count}});
        };
        // The stock of the listed items only (the third parameter, item numbers joined by ",").
        r["PosSynchJsonRPC.findValidItemInventoriesV2"] = [](Context &c) {
            std::set<long long> asked;
            std::stringstream items(Text(Param(c.Request, 2)));
            for (std::string piece; std::getline(items, piece, ',');)
                if (!piece.empty())
                    asked.insert(std::atoll(piece.c_str()));
            json list = json::array();
            for (const json &row : AsArray(c.Tenant.DataSet("inventories")))
                if (asked.count(Integer(At(row, "itemNum"))))
                    list.push_back(row);
            const std::size_t count = list.size();
            return Envelope({{"list", std::move(list)}, {"totalCount", count}});
        };
        // The second screen's pictures: an address of the folder ("/images/<file>") is rooted
        // at the host the till called, so that the pictures come from this server whatever port
        // it runs on.
        r["PosSynchJsonRPC.downloadPOSSystemImage"] = [](Context &c) {
            json list = AsArray(c.Tenant.DataSet("systemImages"));
            const std::string host = c.Request.Header("Host");
            for (json &image : list) {
                const std::string url = Text(At(image, "systemImageUrl"));
                if (!host.empty() && url.rfind("/", 0) == 0)
                    image["systemImageUrl"] = "http://" + host + url;
            }
            const std::size_t count = list.size();
            return Envelope({{"list", std::move(list)}, {"totalCount", count}});
        };
        // an item's display picture: the latest upload per item number is kept as sent
        r["PosImageRPC.upload"] = [](Context &c) {
            const json &image = Param(c.Request, 0);
            if (!image.is_object())
                throw RouteError{500, "图片为空"};
            c.Tenant.Store(stored::kPosImages, std::to_string(Integer(At(image, "itemNum"))), image);
            return Inner(nullptr);
        };
        // The change-wallet switches of members are kept as "coinWalletSwitches" ({"customerId",
        // "enable"}).
        r["CustomerRPC.setCustomerEnableCoinWallet"] = [](Context &c) {
            c.Tenant.AddRecords("coinWalletSwitches",
                                json::array({{{"customerId", Param(c.Request, 0)}, {"enable", Param(c.Request, 1)}}}));
            return Inner(nullptr);
        };
        // Pre-packed items: each saved package gets a barcode of its own ("29", the item number
        // in five digits, the package's sequence in six) and is kept under it as "packageItems".
        r["PackageItemRPC.savePackageItem"] = [](Context &c) {
            json package = Param(c.Request, 0);
            if (!package.is_object())
                throw RouteError{500, "包装商品为空"};
            package.erase("javaClass");
            char code[32];
            std::snprintf(code, sizeof code, "29%05lld%06zu", Integer(At(package, "itemNum")) % 100000,
                          c.Tenant.StoredCount("packageItems") + 1);
            package["packageItemCode"] = code;
            package["packageItemId"] = code;
            c.Tenant.Store("packageItems", code, package);
            return Inner(package);
        };
        // A package barcode's package: one saved here, else one of the data set "packageItems" (by
        // "packageItemCode"); null when unknown.
        r["PackageItemRPC.readPackageItem"] = [](Context &c) {
            const std::string code = Text(At(Param(c.Request, 0), "packageItemCode"));
            json saved = c.Tenant.StoredOne("packageItems", code);
            if (!saved.is_null())
                return Inner(saved);
            for (const json &package : AsArray(c.Tenant.DataSet("packageItems")))
                if (!code.empty() && Text(At(package, "packageItemCode")) == code)
                    return Inner(package);
            return Inner(nullptr);
        };
        return r;
    }();
    return routes;
}

bool IsTokenCall(const std::string &method)
{
    return method == "PosMachineRPC.fetchToken" || method == "PosMachineRPC.refreshToken";
}

JsonRpcEndpoint::Reply Faulted(const TenantFault &fault, JsonRpcEndpoint::Reply normal)
{
    using Kind = TenantFault::Kind;
    switch (fault.What) {
    case Kind::ErrorWithCode:
        return JsonRpcEndpoint::ServiceError(fault.Code, fault.Message, "trace of " + fault.Message);
    case Kind::ErrorCodeZero:
        return JsonRpcEndpoint::Json(
            {{"error", {{"code", 0}, {"msg", fault.Message}}}, {"id", 1}});
    case Kind::ErrorWithoutCode:
        return JsonRpcEndpoint::Json({{"error", {{"msg", fault.Message}}}, {"id", 1}});
    case Kind::Html:
        return JsonRpcEndpoint::Html();
    case Kind::EmptyBody:
        return JsonRpcEndpoint::Empty();
    case Kind::CutBody:
        return JsonRpcEndpoint::CutBody(std::move(normal));
    case Kind::DropConnection:
        return JsonRpcEndpoint::Dropped(std::move(normal));
    case Kind::Http500:
        return JsonRpcEndpoint::HttpError(500);
    case Kind::Http502:
        return JsonRpcEndpoint::HttpError(502);
    case Kind::Http403:
        return JsonRpcEndpoint::HttpError(403);
    case Kind::Gzip:
        normal.GzipEncoding = "gzip";
        return normal;
    case Kind::Delay:
        return JsonRpcEndpoint::Delayed(std::move(normal), fault.DelayMs);
    case Kind::ShortPage:
        return normal;
    case Kind::DropBeforeReply:
        return JsonRpcEndpoint::Aborted();
    case Kind::ResultCode:
        return JsonRpcEndpoint::Json(
            {{"result", {{"code", fault.Code}, {"msg", fault.Message}}}, {"id", 1}});
    case Kind::BadSign:
    case Kind::NoSign:
        return normal;
    }
    return normal;
}

//! The faults after which the server has not taken the call.
bool Refused(TenantFault::Kind kind)
{
    using Kind = TenantFault::Kind;
    return kind == Kind::ErrorWithCode || kind == Kind::ErrorCodeZero
           || kind == Kind::ErrorWithoutCode || kind == Kind::Html || kind == Kind::EmptyBody
           || kind == Kind::Http500 || kind == Kind::Http502 || kind == Kind::ResultCode || kind == Kind::Http403;
}

} // namespace

std::optional<TenantFault::Kind> TenantFaultKindByName(const std::string &name)
{
    using Kind = TenantFault::Kind;
    static const std::map<std::string, Kind> kinds = {
        {"error", Kind::ErrorWithCode},  {"code0", Kind::ErrorCodeZero},
        {"nocode", Kind::ErrorWithoutCode}, {"html", Kind::Html},
        {"empty", Kind::EmptyBody},      {"cut", Kind::CutBody},
        {"drop", Kind::DropConnection},  {"http500", Kind::Http500},
        {"http502", Kind::Http502},      {"gzip", Kind::Gzip},
        {"delay", Kind::Delay},          {"shortpage", Kind::ShortPage},
        {"storeddrop", Kind::DropBeforeReply},
        {"resultcode", Kind::ResultCode}, {"badsign", Kind::BadSign},
        {"nosign", Kind::NoSign},        {"http403", Kind::Http403},
    };
    const auto it = kinds.find(name);
    if (it == kinds.end())
        return std::nullopt;
    return it->second;
}

// ---- journal --------------------------------------------------------------------------------

namespace {

//! Passwords in a request's params, starred: the journal is written to files and shown in
//! test failures.
json MaskedParams(const json &params)
{
    json masked = params;
    if (!masked.is_array())
        return masked;
    for (json &param : masked)
        if (param.is_object())
            for (const char *key : {"oldPassword", "newPassword"})
                if (param.contains(key))
                    param[key] = "***";
    return masked;
}

} // namespace

std::string TenantJournalEntry::Header(const std::string &name) const
{
    for (const auto &[key, value] : Headers)
        if (key.size() == name.size()
            && std::equal(key.begin(), key.end(), name.begin(), [](char a, char b) {
                   return std::tolower(static_cast<unsigned char>(a))
                          == std::tolower(static_cast<unsigned char>(b));
               }))
            return value;
    return {};
}

json TenantJournalEntry::ToJson() const
{
    json headers = json::object();
    for (const auto &[key, value] : Headers)
        // The token is a secret even in a test journal.
        headers[key] = (key == "Pos-Token" || key == "pos-token") ? "***" : value;
    return {{"method", Method},
            {"params", Params},
            {"path", Path},
            {"tenant", Tenant},
            {"time", EpochMs(Time)},
            {"traceId", Header("x-client-trace-id")},
            {"headers", headers}};
}

// ---- tenant state ---------------------------------------------------------------------------

TenantState::TenantState(std::string code)
    : m_code(std::move(code))
    , m_echoServer({{"messageCount", 0},
                    {"posEnabled", true},
                    {"notDelete", true},
                    {"commands", ListObject(json::array())}})
{}

int TenantState::BranchNum() const
{
    std::lock_guard lock(m_mutex);
    return m_branchNum;
}

void TenantState::SetBranchNum(int branchNum)
{
    std::lock_guard lock(m_mutex);
    m_branchNum = branchNum;
}

std::size_t TenantState::PageSize() const
{
    std::lock_guard lock(m_mutex);
    return m_pageSize;
}

void TenantState::SetPageSize(std::size_t records)
{
    std::lock_guard lock(m_mutex);
    m_pageSize = records > 0 ? records : kDefaultBatch;
}

json TenantState::DataSet(const std::string &name) const
{
    const auto set = SharedDataSet(name);
    return set ? *set : json();
}

std::shared_ptr<const json> TenantState::SharedDataSet(const std::string &name) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_dataSets.find(name);
    return it == m_dataSets.end() ? nullptr : it->second;
}

void TenantState::SetDataSet(const std::string &name, json value)
{
    auto set = std::make_shared<const json>(std::move(value));
    std::lock_guard lock(m_mutex);
    m_dataSets[name] = std::move(set);
}

std::shared_ptr<const TenantState::PageIndex> TenantState::SortedForPaging(const std::string &name,
                                                                           long long branchNum,
                                                                           PageKeyOf keyOf) const
{
    const std::shared_ptr<const json> source = SharedDataSet(name);
    const auto key = std::make_tuple(name, branchNum, keyOf);
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_pageIndexes.find(key);
        if (it != m_pageIndexes.end() && it->second->Source == source)
            return it->second;
    }
    auto index = std::make_shared<PageIndex>();
    index->Source = source;
    if (source && source->is_array()) {
        for (const json &record : *source)
            if (branchNum == 0 || !At(record, "branchNum").is_number()
                || Integer(At(record, "branchNum")) == branchNum)
                index->Records.push_back(&record);
        std::stable_sort(index->Records.begin(),
                         index->Records.end(),
                         [&](const json *a, const json *b) { return keyOf(*a) < keyOf(*b); });
        for (const json *record : index->Records)
            index->Keys.push_back(keyOf(*record));
    }
    std::lock_guard lock(m_mutex);
    m_pageIndexes[key] = index;
    return index;
}

void TenantState::AddMember(json member)
{
    AddRecords("members", json::array({std::move(member)}));
}

void TenantState::SetCustomerLevels(json levels)
{
    SetDataSet("customerLevels", std::move(levels));
}

void TenantState::AddRecords(const std::string &name, const json &records)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_dataSets.find(name);
    json set = it != m_dataSets.end() && it->second->is_array() ? *it->second : json::array();
    for (const json &record : AsArray(records))
        set.push_back(record);
    m_dataSets[name] = std::make_shared<const json>(std::move(set));
}

void TenantState::AddMachine(json machine)
{
    const std::string terminal = Upper(Trim(Text(At(machine, "posMachineTerminalId"))));
    if (terminal.empty())
        throw std::runtime_error("a POS machine needs its posMachineTerminalId");
    std::lock_guard lock(m_mutex);
    if (!machine.contains("branchNum"))
        machine["branchNum"] = m_branchNum;
    m_machines[terminal] = std::move(machine);
    json list = json::array();
    for (const auto &entry : m_machines)
        list.push_back(entry.second);
    m_dataSets["posMachines"] = std::make_shared<const json>(std::move(list));
}

json TenantState::Machine(const std::string &terminalId) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_machines.find(Upper(Trim(terminalId)));
    return it == m_machines.end() ? json() : it->second;
}

std::string TenantState::IssueToken(const std::string &terminalId)
{
    const std::string terminal = Upper(Trim(terminalId));
    const auto now = Now();
    std::lock_guard lock(m_mutex);
    const auto it = m_machines.find(terminal);
    if (terminal.empty() || it == m_machines.end())
        return {};
    // Renewing replaces the terminal's old token.
    for (auto token = m_tokens.begin(); token != m_tokens.end();)
        token = token->second == terminal ? m_tokens.erase(token) : std::next(token);
    const std::string token = "tk-" + m_code + "-" + terminal + "-" + std::to_string(++m_tokenSerial);
    m_tokens[token] = terminal;
    it->second["posMachineToken"] = token;
    it->second["posMachineTokenCreateTime"] = DateObject(EpochMs(now));
    return token;
}

std::string TenantState::TerminalOfToken(const std::string &token) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_tokens.find(token);
    return it == m_tokens.end() ? std::string() : it->second;
}

void TenantState::ExpireTokens()
{
    std::lock_guard lock(m_mutex);
    m_tokens.clear();
}

void TenantState::SetClockOffset(std::chrono::milliseconds offset)
{
    std::lock_guard lock(m_mutex);
    m_clockOffset = offset;
}

std::chrono::system_clock::time_point TenantState::Now() const
{
    std::lock_guard lock(m_mutex);
    return std::chrono::system_clock::now() + m_clockOffset;
}

void TenantState::SetEchoServerResult(json result)
{
    std::lock_guard lock(m_mutex);
    m_echoServer = std::move(result);
}

json TenantState::EchoServerResult() const
{
    std::lock_guard lock(m_mutex);
    return m_echoServer;
}

void TenantState::SetOrderCountResult(json result)
{
    std::lock_guard lock(m_mutex);
    m_orderCount = std::move(result);
}

json TenantState::OrderCountResult() const
{
    std::lock_guard lock(m_mutex);
    return m_orderCount;
}

std::vector<json> TenantState::Stored(const std::string &kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<std::pair<long, json>> documents;
    const auto it = m_stored.find(kind);
    if (it != m_stored.end())
        for (const auto &[key, document] : it->second)
            documents.emplace_back(document.Arrival, document.Value);
    std::sort(documents.begin(), documents.end(), [](const auto &a, const auto &b) {
        return a.first < b.first;
    });
    std::vector<json> out;
    for (auto &document : documents)
        out.push_back(std::move(document.second));
    return out;
}

std::size_t TenantState::StoredCount(const std::string &kind) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_stored.find(kind);
    return it == m_stored.end() ? 0 : it->second.size();
}

json TenantState::StoredOne(const std::string &kind, const std::string &key) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_stored.find(kind);
    if (it == m_stored.end())
        return json();
    const auto doc = it->second.find(key);
    return doc == it->second.end() ? json() : doc->second.Value;
}

void TenantState::Store(const std::string &kind, const std::string &key, json document)
{
    std::lock_guard lock(m_mutex);
    auto &documents = m_stored[kind];
    const auto it = documents.find(key);
    if (it == documents.end())
        documents.emplace(key, Document{++m_arrivals, std::move(document)});
    else
        it->second.Value = std::move(document);
}

PeerLedger &TenantState::Ledger(const std::string &peer)
{
    std::lock_guard lock(m_mutex);
    auto &ledger = m_ledgers[peer];
    if (!ledger)
        ledger = std::make_unique<PeerLedger>();
    return *ledger;
}

// ---- peer ledgers ---------------------------------------------------------------------------

std::vector<PeerLedgerEntry> PeerLedger::Entries() const
{
    std::lock_guard lock(m_mutex);
    return m_entries;
}

std::vector<PeerLedgerEntry> PeerLedger::EntriesOf(const std::string &kind) const
{
    std::lock_guard lock(m_mutex);
    std::vector<PeerLedgerEntry> out;
    for (const auto &entry : m_entries)
        if (entry.Kind == kind)
            out.push_back(entry);
    return out;
}

std::size_t PeerLedger::Count(const std::string &kind) const
{
    std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(std::count_if(
        m_entries.begin(), m_entries.end(), [&](const PeerLedgerEntry &e) { return e.Kind == kind; }));
}

std::optional<PeerLedgerEntry> PeerLedger::Find(const std::string &kind, const std::string &key) const
{
    std::lock_guard lock(m_mutex);
    for (const auto &entry : m_entries)
        if (entry.Kind == kind && entry.Key == key)
            return entry;
    return std::nullopt;
}

bool PeerLedger::Add(PeerLedgerEntry entry)
{
    std::lock_guard lock(m_mutex);
    for (const auto &held : m_entries)
        if (held.Kind == entry.Kind && held.Key == entry.Key)
            return false;
    m_entries.push_back(std::move(entry));
    return true;
}

void PeerLedger::Update(const std::function<void(std::vector<PeerLedgerEntry> &entries)> &change)
{
    std::lock_guard lock(m_mutex);
    change(m_entries);
}

void PeerLedger::Clear()
{
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

// ---- server ---------------------------------------------------------------------------------

std::vector<std::string> TenantServer::DefaultPaths()
{
    return {"/tundra-retail-pos/JSON-RPC",
            "/meadow-pos-gateway/tundra-retail-pos/JSON-RPC",
            "/tundraCenter/JSON-RPC",
            "/meadow-pos-gateway/tundraCenter/JSON-RPC",
            "/corvid-pos/JSON-RPC",
            "/meadow-pos-gateway/corvid-pos/JSON-RPC",
            "/cobalt-server/rpc/card",
            "/glacierQzqzCard/JSON-RPC",
            "/glacierV3Pos/JSON-RPC",
            "/allpay/json",
            "/minipay/json/JSON-RPC",
            // the online-order counts of the sale screen's reminder
            "/tundraOMS/json",
            // the tenant proxy
            "/harbor-desk/JSON-RPC",
            // the online-order platform and its gateway path
            "/cobalt-server/rpc/order",
            "/meadow-pos-gateway/cobalt-server-v2/onlineorder/rpc"};
}

TenantServer::TenantServer(FakeCenter &center, const std::vector<std::string> &paths)
    : m_endpoint(center, paths)
{
    m_endpoint.SetResponder(
        [this](const JsonRpcEndpoint::Request &request) { return Respond(request); });
    AddControlRoutes(center);
}

TenantState &TenantServer::Tenant(const std::string &code)
{
    std::lock_guard lock(m_mutex);
    auto &tenant = m_tenants[code];
    if (!tenant) {
        tenant = std::make_unique<TenantState>(code);
        if (m_firstTenant.empty())
            m_firstTenant = code;
    }
    return *tenant;
}

void TenantServer::LoadDataFolder(const std::string &code,
                                  const std::filesystem::path &folder,
                                  const std::string &blankTerminalId)
{
    TenantState &tenant = Tenant(code);
    if (!std::filesystem::is_directory(folder))
        throw std::runtime_error("no data folder " + folder.string());
    std::vector<std::filesystem::path> files;
    for (const auto &entry : std::filesystem::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const auto &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        json value = json::parse(text.str(), nullptr, false);
        if (value.is_discarded())
            throw std::runtime_error(file.string() + " is not JSON");
        const std::string name = file.stem().string();
        if (name == "tenant") {
            if (value.contains("branchNum"))
                tenant.SetBranchNum(static_cast<int>(Integer(value["branchNum"])));
        } else if (name == "orderCounts") {
            // the online-order counts of the sale screen's reminder
            tenant.SetOrderCountResult(std::move(value));
        } else if (name == "posMachines") {
            for (json machine : AsArray(value)) {
                if (!blankTerminalId.empty() && Trim(Text(At(machine, "posMachineTerminalId"))).empty())
                    machine["posMachineTerminalId"] = blankTerminalId;
                tenant.AddMachine(std::move(machine));
            }
        } else {
            // Messages, audited documents and new items of a folder carry no time of their own:
            // they are as new as the centre's start, so that the periods the till asks for (this
            // month's messages, today's documents, the days an item counts as new) hold them
            // whatever the day.
            static const std::map<std::string, std::string> kTimeOfStart = {
                {"messageBoards", "messageBoardCreateTime"},
                {"priceAdjustments", "priceAdjustmentAuditTime"},
                {"posItems", "itemCreateTime"}};
            if (const auto timed = kTimeOfStart.find(name); timed != kTimeOfStart.end() && value.is_array()) {
                const long long now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                          tenant.Now().time_since_epoch())
                                          .count();
                for (json &record : value)
                    if (record.is_object() && !record.contains(timed->second))
                        record[timed->second] = DateObject(now);
            }
            tenant.SetDataSet(name, std::move(value));
        }
    }
    // The picture files of the folder's "pictures", served at "/images/<file>".
    const std::filesystem::path pictures = folder / "pictures";
    if (std::filesystem::is_directory(pictures))
        for (const auto &entry : std::filesystem::directory_iterator(pictures)) {
            if (!entry.is_regular_file())
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::stringstream bytes;
            bytes << in.rdbuf();
            std::lock_guard lock(m_mutex);
            m_pictures[entry.path().filename().string()] = bytes.str();
        }
    // The card ledger holds the folder's cards with their balances, so that deposits,
    // payments, renewals and losses find the cards the look-ups answer.
    auto book = [&tenant](const json &card) {
        const long long num = Integer(At(card, "cardUserNum"));
        if (card.is_object() && num > 0 && cards::Card(tenant, num).is_null())
            cards::AddCard(tenant, card, Number(At(At(card, "cardBalance"), "cardBalanceMoney")));
    };
    for (const json &member : AsArray(tenant.DataSet("members")))
        for (const json &card : CardsOf(member))
            book(card);
    for (const json &card : AsArray(tenant.DataSet("cardUsers")))
        book(card);
    // The times-card types a till may sell and the members' times cards, in the member
    // centre's times-card ledger.
    for (const json &type : AsArray(tenant.DataSet("exchangeCardTypes")))
        if (type.is_object() && !Text(At(type, "id")).empty())
            exchange_cards::AddCardType(tenant, type);
    for (const json &card : AsArray(tenant.DataSet("exchangeCards")))
        if (card.is_object() && !Text(At(card, "cardId")).empty())
            exchange_cards::AddCard(tenant, card);
}

void TenantServer::AddGeneratedItems(const std::string &code, int count)
{
    TenantState &tenant = Tenant(code);
    const int branch = tenant.BranchNum();
    std::mt19937 random(20261215u);
    std::uniform_int_distribution<int> cents(100, 99900);
    json items = json::array();
    json prices = json::array();
    const long long editMs = 1765756800000LL; // a fixed edit time
    long long first = 1;
    if (const auto own = tenant.SharedDataSet("posItems"); own && own->is_array())
        for (const json &item : *own)
            first = std::max(first, Integer(At(item, "itemNum")) + 1);
    for (long long i = first; i < first + count; ++i) {
        const double price = cents(random) / 100.0;
        char codeText[24];
        std::snprintf(codeText, sizeof codeText, "%08lld", i);
        json item = {{"itemNum", i},
                     {"systemBookCode", code},
                     {"itemCode", codeText},
                     {"itemName", "商品" + std::to_string(i)},
                     {"itemUnit", "个"},
                     {"itemRegularPrice", price},
                     {"itemLastEditTime", DateObject(editMs)},
                     {"itemBars",
                      ListObject(json::array({{{"itemNum", i},
                                               {"itemBarNum", 1},
                                               {"systemBookCode", code},
                                               {"itemBarCode", "69" + std::string(codeText)},
                                               {"itemBarRate", 1}}}))}};
        if (i % 10 == 0)
            item["posItemGrades"] =
                ListObject(json::array({{{"itemGradeNum", 4294967296LL + i},
                                         {"itemNum", i},
                                         {"systemBookCode", code},
                                         {"itemGradeCode", std::string(codeText) + "-1"},
                                         {"itemGradeName", "规格1"},
                                         {"itemGradeRegularPrice", price}}}));
        items.push_back(std::move(item));
        prices.push_back({{"systemBookCode", code},
                          {"branchNum", branch},
                          {"itemNum", i},
                          {"storeMatrixRegularPrice", price},
                          {"storeMatrixLastEditTime", DateObject(editMs)}});
    }
    tenant.AddRecords("posItems", items);
    tenant.AddRecords("storeMatrixs", prices);
}

void TenantServer::SetUnknownMethodReport(std::function<void(const std::string &)> report)
{
    std::lock_guard lock(m_mutex);
    m_unknownMethodReport = std::move(report);
}

void TenantServer::PlanFault(const std::string &method, TenantFault fault)
{
    std::lock_guard lock(m_mutex);
    m_faults[method].push_back(std::move(fault));
}

void TenantServer::ClearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

void TenantServer::SetRequireToken(bool on)
{
    std::lock_guard lock(m_mutex);
    m_requireToken = on;
}

void TenantServer::SetBooksRepeatedNumbers(bool on)
{
    std::lock_guard lock(m_mutex);
    m_booksRepeatedNumbers = on;
}

void TenantServer::SetJournalFile(const std::filesystem::path &file)
{
    std::lock_guard lock(m_mutex);
    m_journalFile.close();
    m_journalFile.open(file, std::ios::app | std::ios::binary);
    if (!m_journalFile)
        throw std::runtime_error("cannot write the journal " + file.string());
}

std::vector<TenantJournalEntry> TenantServer::Journal() const
{
    std::lock_guard lock(m_mutex);
    return m_journal;
}

std::vector<TenantJournalEntry> TenantServer::JournalOf(const std::string &method) const
{
    std::vector<TenantJournalEntry> out;
    for (auto &entry : Journal())
        if (entry.Method == method)
            out.push_back(std::move(entry));
    return out;
}

std::optional<TenantFault> TenantServer::NextFault(const std::string &method)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_faults.find(method);
    if (it == m_faults.end() || it->second.empty())
        return std::nullopt;
    if (it->second.front().AfterCalls > 0) {
        --it->second.front().AfterCalls;
        return std::nullopt;
    }
    TenantFault fault = std::move(it->second.front());
    it->second.pop_front();
    return fault;
}

TenantState &TenantServer::TenantOf(const JsonRpcEndpoint::Request &request)
{
    std::string code = request.Header("Book-Code");
    if (code.empty())
        code = request.Header("x-book-code");
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_tenants.find(code);
        if (it != m_tenants.end())
            return *it->second;
        if (!m_firstTenant.empty())
            return *m_tenants.at(m_firstTenant);
    }
    return Tenant(code);
}

namespace {

json LedgerEntryJson(const PeerLedgerEntry &entry)
{
    return {{"kind", entry.Kind},   {"key", entry.Key},       {"fen", entry.Fen},
            {"state", entry.State}, {"request", entry.Request}, {"parent", entry.Parent},
            {"payType", entry.PayType}, {"payCode", entry.PayCode}};
}

PeerLedgerEntry LedgerEntryOf(const json &value)
{
    PeerLedgerEntry entry;
    entry.Kind = Text(At(value, "kind"));
    entry.Key = Text(At(value, "key"));
    entry.Fen = Integer(At(value, "fen"));
    entry.State = Text(At(value, "state"));
    entry.Request = At(value, "request");
    entry.Parent = Text(At(value, "parent"));
    entry.PayType = Text(At(value, "payType"));
    entry.PayCode = Text(At(value, "payCode"));
    return entry;
}

} // namespace

void TenantServer::SetStateFile(const std::filesystem::path &file)
{
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[code, tenant] : m_tenants) {
            std::lock_guard held(tenant->m_mutex);
            tenant->m_unchangedSets = tenant->m_dataSets;
        }
    }
    if (std::filesystem::exists(file)) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const json state = json::parse(text.str(), nullptr, false);
        if (!state.is_object() || !At(state, "tenants").is_object())
            throw std::runtime_error(file.string() + " is not a state file of fakecenter");
        for (const auto &[code, held] : state["tenants"].items()) {
            TenantState &tenant = Tenant(code);
            {
                std::lock_guard lock(tenant.m_mutex);
                tenant.m_arrivals = static_cast<long>(Integer(At(held, "arrivals")));
                for (const auto &[kind, documents] : At(held, "stored").items())
                    for (const json &document : AsArray(documents))
                        tenant.m_stored[kind][Text(At(document, "key"))] =
                            TenantState::Document{static_cast<long>(Integer(At(document, "arrival"))),
                                                  At(document, "value")};
            }
            // A machine is kept by its terminal too: it goes in as one more machine.
            for (const auto &[name, set] : At(held, "dataSets").items()) {
                if (name == "posMachines") {
                    for (const json &machine : AsArray(set))
                        tenant.AddMachine(machine);
                } else {
                    tenant.SetDataSet(name, set);
                }
            }
            for (const auto &[peer, entries] : At(held, "ledgers").items())
                tenant.Ledger(peer).Update([&entries](std::vector<PeerLedgerEntry> &kept) {
                    kept.clear();
                    for (const json &entry : AsArray(entries))
                        kept.push_back(LedgerEntryOf(entry));
                });
        }
    }
    std::lock_guard lock(m_stateMutex);
    m_stateFile = file;
}

void TenantServer::SaveState()
{
    std::lock_guard saving(m_stateMutex);
    if (m_stateFile.empty())
        return;
    std::vector<TenantState *> tenants;
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[code, tenant] : m_tenants)
            tenants.push_back(tenant.get());
    }
    json all = json::object();
    for (TenantState *tenant : tenants) {
        json stored = json::object();
        json changed = json::object();
        std::vector<std::pair<std::string, PeerLedger *>> ledgers;
        long arrivals = 0;
        {
            std::lock_guard lock(tenant->m_mutex);
            arrivals = tenant->m_arrivals;
            for (const auto &[name, set] : tenant->m_dataSets) {
                const auto was = tenant->m_unchangedSets.find(name);
                if (was == tenant->m_unchangedSets.end() || was->second != set)
                    changed[name] = *set;
            }
            for (const auto &[kind, documents] : tenant->m_stored) {
                json list = json::array();
                for (const auto &[key, document] : documents)
                    list.push_back({{"key", key}, {"arrival", document.Arrival}, {"value", document.Value}});
                stored[kind] = std::move(list);
            }
            for (const auto &[peer, ledger] : tenant->m_ledgers)
                ledgers.emplace_back(peer, ledger.get());
        }
        json books = json::object();
        for (const auto &[peer, ledger] : ledgers) {
            json list = json::array();
            for (const PeerLedgerEntry &entry : ledger->Entries())
                list.push_back(LedgerEntryJson(entry));
            books[peer] = std::move(list);
        }
        all[tenant->Code()] = {{"arrivals", arrivals},
                               {"stored", std::move(stored)},
                               {"ledgers", std::move(books)},
                               {"dataSets", std::move(changed)}};
    }
    core::WriteFileAtomically(m_stateFile, json{{"tenants", std::move(all)}}.dump());
}

std::optional<JsonRpcEndpoint::Reply> TenantServer::Respond(const JsonRpcEndpoint::Request &request)
{
    std::optional<JsonRpcEndpoint::Reply> reply = Dispatch(request);
    try {
        SaveState();
    } catch (const std::exception &e) {
        // the answer stands; the state file is written again after the next call
        std::cerr << "fakecenter: the state file is not written: " << e.what() << std::endl;
    }
    return reply;
}

std::optional<JsonRpcEndpoint::Reply> TenantServer::Dispatch(const JsonRpcEndpoint::Request &request)
{
    TenantState &tenant = TenantOf(request);
    TenantJournalEntry entry{request.RpcMethod,
                             MaskedParams(request.Params),
                             request.ParamsText,
                             request.Headers,
                             request.Path,
                             request.Time,
                             tenant.Code()};
    if (entry.Params != request.Params)
        entry.ParamsText = entry.Params.dump();
    bool requireToken = false;
    bool booksRepeatedNumbers = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_journalFile.is_open()) {
            m_journalFile << entry.ToJson().dump() << '\n';
            m_journalFile.flush();
        }
        m_journal.push_back(entry);
        requireToken = m_requireToken;
        booksRepeatedNumbers = m_booksRepeatedNumbers;
    }

    if (requireToken && !IsTokenCall(request.RpcMethod)
        && tenant.TerminalOfToken(request.Header("Pos-Token")).empty())
        return JsonRpcEndpoint::Json(
            {{"code", -1}, {"message", "token无效或token已过期"}});

    const auto &routes = Routes();
    const auto route = routes.find(request.RpcMethod);
    if (route == routes.end()) {
        std::function<void(const std::string &)> report;
        {
            std::lock_guard lock(m_mutex);
            report = m_unknownMethodReport;
        }
        if (report)
            report(request.RpcMethod);
        return JsonRpcEndpoint::ServiceError(
            -32601, "method not found: " + request.RpcMethod, "");
    }

    const std::optional<TenantFault> fault = NextFault(request.RpcMethod);
    if (fault && Refused(fault->What) && !fault->AfterEffect)
        return Faulted(*fault, {});

    Context context{tenant,
                    request,
                    fault && fault->What == TenantFault::Kind::ShortPage,
                    fault && fault->What == TenantFault::Kind::BadSign,
                    fault && fault->What == TenantFault::Kind::NoSign,
                    booksRepeatedNumbers};
    JsonRpcEndpoint::Reply reply;
    try {
        reply = JsonRpcEndpoint::Json(route->second(context));
    } catch (const RouteError &error) {
        reply = JsonRpcEndpoint::ServiceError(error.Code, error.Message, error.Message);
    }
    if (fault)
        return Faulted(*fault, std::move(reply));
    return reply;
}

void TenantServer::AddControlRoutes(FakeCenter &center)
{
    center.Get(R"(/images/([A-Za-z0-9_-]+\.(png|jpg|jpeg|gif|bmp)))",
               [this](const httplib::Request &req, httplib::Response &res) {
                   std::string bytes;
                   {
                       std::lock_guard lock(m_mutex);
                       const auto found = m_pictures.find(req.matches[1].str());
                       if (found == m_pictures.end()) {
                           res.status = 404;
                           return;
                       }
                       bytes = found->second;
                   }
                   const std::string type = req.matches[2].str() == "jpg" ? "jpeg" : req.matches[2].str();
                   res.set_content(bytes, "image/" + type);
               });
    auto answer = [](httplib::Response &res, const json &body, int status = 200) {
        res.status = status;
        res.set_content(body.dump(), "application/json");
    };
    center.Post("/fakecenter/control/fault",
                [this, answer](const httplib::Request &req, httplib::Response &res) {
                    const json body = json::parse(req.body, nullptr, false);
                    const auto kind = TenantFaultKindByName(Text(At(body, "kind")));
                    if (!body.is_object() || !kind || Text(At(body, "method")).empty())
                        return answer(res, {{"error", "method and kind wanted"}}, 400);
                    TenantFault fault;
                    fault.What = *kind;
                    if (body.contains("code"))
                        fault.Code = static_cast<int>(Integer(body["code"]));
                    if (body.contains("message"))
                        fault.Message = Text(body["message"]);
                    fault.DelayMs = static_cast<int>(Integer(At(body, "delayMs")));
                    fault.AfterCalls = static_cast<int>(Integer(At(body, "afterCalls")));
                    fault.AfterEffect =
                        At(body, "afterEffect").is_boolean() && body["afterEffect"].get<bool>();
                    PlanFault(Text(body["method"]), fault);
                    answer(res, {{"planned", true}});
                });
    // The fault plan emptied: every method answers normally again (a demo walk that planned a
    // fault it never met need not restart the centre).
    center.Post("/fakecenter/control/fault/clear",
                [this, answer](const httplib::Request &, httplib::Response &res) {
                    ClearFaults();
                    answer(res, {{"cleared", true}});
                });
    // How the customer holding a QR code the till shows acts from now on ({"pays": "atTheWait",
    // "afterTheWait", "afterTheReadBack", "never" or "declines"}; the tenant's data set "qrCustomer").
    center.Post("/fakecenter/control/customer",
                [this, answer](const httplib::Request &req, httplib::Response &res) {
                    const json body = json::parse(req.body, nullptr, false);
                    if (!body.is_object() || Text(At(body, "pays")).empty())
                        return answer(res, {{"error", "pays wanted"}}, 400);
                    Tenant(Text(At(body, "tenant")).empty() ? m_firstTenant : Text(body["tenant"]))
                        .SetDataSet("qrCustomer", {{"pays", Text(body["pays"])}});
                    answer(res, {{"set", true}});
                });
    center.Post("/fakecenter/control/clock",
                [this, answer](const httplib::Request &req, httplib::Response &res) {
                    const json body = json::parse(req.body, nullptr, false);
                    if (!body.is_object())
                        return answer(res, {{"error", "offsetMs wanted"}}, 400);
                    Tenant(Text(At(body, "tenant")).empty() ? m_firstTenant : Text(body["tenant"]))
                        .SetClockOffset(std::chrono::milliseconds(Integer(At(body, "offsetMs"))));
                    answer(res, {{"set", true}});
                });
    // New online orders arriving on the platform: the counts the order count answers from now
    // on ({"newOrderCount": 3, ...}; the names not given keep their values).
    center.Post("/fakecenter/control/ordercount",
                [this, answer](const httplib::Request &req, httplib::Response &res) {
                    const json body = json::parse(req.body, nullptr, false);
                    if (!body.is_object())
                        return answer(res, {{"error", "the counts wanted"}}, 400);
                    TenantState &tenant = Tenant(Text(At(body, "tenant")).empty() ? m_firstTenant : Text(body["tenant"]));
                    json counts = tenant.OrderCountResult();
                    if (!counts.is_object())
                        counts = json::object();
                    for (const auto &[name, value] : body.items())
                        if (name != "tenant" && value.is_number_integer())
                            counts[name] = value;
                    tenant.SetOrderCountResult(counts);
                    answer(res, {{"set", true}});
                });
    // The member centre books a card deposit or payment sent again under a number it holds
    // ({"book": true}) or refuses it as its database does ({"book": false}, the default); the
    // fault plan's clearing leaves it as it is.
    center.Post("/fakecenter/control/repeatednumbers",
                [this, answer](const httplib::Request &req, httplib::Response &res) {
                    const json body = json::parse(req.body, nullptr, false);
                    if (!body.is_object() || !At(body, "book").is_boolean())
                        return answer(res, {{"error", "book wanted"}}, 400);
                    SetBooksRepeatedNumbers(body["book"].get<bool>());
                    answer(res, {{"set", true}});
                });
    center.Post("/fakecenter/control/token",
                [this, answer](const httplib::Request &req, httplib::Response &res) {
                    const json body = json::parse(req.body, nullptr, false);
                    SetRequireToken(At(body, "require").is_boolean() && body["require"].get<bool>());
                    answer(res, {{"set", true}});
                });
    // The palm-pay certificates a tenant's "vxSettings" point at ("certTempUrl"), from the data
    // set "palmCertificates" ({"<name>": "<certificate text>"}); an unknown name is a 404.
    center.Get(R"(/fakecenter/palmcert/([^/]+)/([^/]+))",
               [this](const httplib::Request &req, httplib::Response &res) {
                   const json certificates = Tenant(req.matches[1].str()).DataSet("palmCertificates");
                   const std::string text = Text(At(certificates, req.matches[2].str()));
                   if (text.empty()) {
                       res.status = 404;
                       return;
                   }
                   res.set_content(text, "text/plain");
               });
    center.Get("/fakecenter/control/journal",
               [this, answer](const httplib::Request &, httplib::Response &res) {
                   json list = json::array();
                   for (const auto &entry : Journal())
                       list.push_back(entry.ToJson());
                   answer(res, list);
               });
}

} // namespace fakecenter
