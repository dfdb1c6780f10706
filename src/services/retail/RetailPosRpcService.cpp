/*
 * Carries out the till's calls to the retail POS server. A method pairs a static row (wire name,
 * log label, time-outs, failure mode) with request parameters and hands both to RunRpcOperation,
 * whose callback reads the reply. The templates share that reading: ReadResult carries the value
 * out of the callback, ReadList adds an empty list where there is none, and InnerList, PolicyOf
 * and InnerRecord choose the converter function. The row's failure mode decides what a caller
 * meets after an error: an exception for Raise, an empty or untouched value for Quiet. Calls about
 * the till's machine record go on to the retail functions with the same provider.
 */
#include "services/retail/RetailPosRpcService.h"

#include "core/SecretMask.h"
#include "core/Codec.h"
#include "core/Logging.h"
#include "services/context/ContextCallerProvider.h"
#include "services/json/JsonValueForms.h"
#include "services/json/RetailRequests.h"
#include "services/json/item/CustomizePackageJson.h"
#include "services/json/item/ItemJson.h"
#include "services/json/item/ItemRecordsJson.h"
#include "services/json/member/MemberPostingJson.h"
#include "services/json/org/BranchMachineJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/json/org/TerminalSettingsJson.h"
#include "services/json/params/RetailListJson.h"
#include "services/json/params/StockActionJson.h"
#include "services/json/policy/PolicyJson.h"
#include "services/json/policy/PolicyReadersJson.h"
#include "services/json/sync/SynchBasicJson.h"
#include "services/json/sync/SynchBundleJson.h"
#include "services/retail/PosMachineRpc.h"
#include "services/retail/RetailJsonResponse.h"
#include "services/json/item/ImageJson.h"
#include "services/ro/ROErrors.h"
#include "services/rpc/RpcRows.h"

namespace services {

namespace {

using json::TcommonRequest;
using json::TQuestDTO;

constexpr const char *kClassName = "TRetailPosRpcService";

// A row of this service: the retail POS caller, a time-out and the value put back.
TRpcOperation
RetailRow(const char *method, const char *label, int timeout, int putBack, TRpcFailure failure)
{
    // putBack is what the caller's time-out becomes once the call is over, so on the same caller
    // it is also what a later Current row runs with. With 180000 and 30000, this call gets the
    // long limit and the next one without a limit of its own gets 30000.
    TRpcOperation op = rpc::Row(TJsonCallerKind::RetailPos, method, label, timeout, putBack);
    op.Failure = failure;
    return op;
}

// A row without a time-out of its own: the call runs with the caller's current one.
TRpcOperation
Current(const char *method, const char *label, TRpcFailure failure = TRpcFailure::Raise)
{
    // The two empty braces leave both the time-out and the value put back unset, so such a call
    // changes neither. Failure defaults to Raise; a method whose caller is to carry on after an
    // error has to pass Quiet itself.
    TRpcOperation op = rpc::Row(TJsonCallerKind::RetailPos, method, label, {}, {});
    op.Failure = failure;
    return op;
}

// For calls where a reply without an error is answer enough. What the server put in the result is
// dropped, so a method that must tell one kind of success from another needs a reader of its own,
// as UploadExchangeRecord has.
void IgnoreResult(const IJsonRpcResult &) {}

//! What `read` makes of the call's result; its empty value when the call failed quietly.
template <typename Read>
auto ReadResult(IJsonCallerProvider &provider,
                const TRpcOperation &op,
                const TRpcParams &params,
                const Read &read)
{
    // decltype does not run the reader, it only takes its return type, so the value starts
    // default-constructed: null for a unique_ptr. The callback fills it during RunRpcOperation,
    // and after a quiet failure the starting value is what goes back. A reader returning a plain
    // number would leave that start undefined, so keep to types with a default constructor.
    decltype(read(static_cast<const TJsonValue *>(nullptr))) value;
    RunRpcOperation(
        provider, op, params, [&](const IJsonRpcResult &r) { value = read(r.GetResult()); });
    return value;
}

//! A list download; never null, also after a quiet failure. Any error object of the reply
//! fails it: an error page read as an empty list would end a paged download half way.
template <typename Read>
auto ReadList(IJsonCallerProvider &provider,
              const TRpcOperation &op,
              const TRpcParams &params,
              const Read &read)
{
    // The rows are static const and shared by later calls, so the download flag is set on a copy.
    // Setting it in this one place means that a method reading its list through ReadList,
    // InnerList or PolicyOf cannot forget it.
    TRpcOperation download = op;
    download.Download = true;
    auto array = ReadResult(provider, download, params, read);
    // The reader is asked again with a null result to make the empty list. A converter used here
    // must therefore accept null and return an array for it; one that returned null there would
    // break the promise of a list that callers need not test.
    if (!array)
        array = read(nullptr);
    return array;
}

//! The inner result's list read by the converter.
template <typename Converter>
auto InnerList(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    // FromJsonListResult gets the call's outer result and finds the list inside it by itself. A
    // converter whose reader has another name goes through ReadList with its own lambda, as in
    // ReadSystemBook and FindAssistScreenTemplate.
    return ReadList(provider, op, params, [](const TJsonValue *result) {
        return Converter::FromJsonListResult(result);
    });
}

//! A policy download by the book code and the time of the last change held: the list under
//! the policy kind's member of the inner result.
template <typename Converter>
auto PolicyOf(IJsonCallerProvider &provider,
              const TRpcOperation &op,
              const std::string &bookCode,
              core::TDateTime lastEditTime)
{
    // Goes through ReadList rather than InnerList because FromPolicyResult is the reader that
    // knows the policy kind's member. The strict error check of a download and the never-null list
    // come with it.
    return ReadList(provider,
                    op,
                    ObjectParam(TcommonRequest::ToEditTimeJson(bookCode, lastEditTime)),
                    [](const TJsonValue *result) { return Converter::FromPolicyResult(result); });
}

//! One record of the inner result; null without one.
template <typename Converter>
auto InnerRecord(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    // There is no substitute for a missing record, unlike in ReadList: null reaches the caller and
    // has to be tested. On a Quiet row null has two meanings, no such record or a failed call, and
    // the return value does not tell them apart.
    return ReadResult(provider, op, params, [](const TJsonValue *result) {
        return Converter::FromJsonResult(result);
    });
}

// Holds nothing but its provider: no reply, key or position is kept between calls, so as far as
// this object goes the methods can be called in any order. A parameter left unnamed in an override
// is not sent. That often concerns the tenant code, which the interface asks for while the request
// goes out without it; requests that do carry it take bookCode by name.
class TRetailPosRpcService final : public IRetailPosRpcService
{
public:
    // The methods work through m_provider alone, whether or not the service owns what it refers
    // to. When owned is given, it must be the very object that provider refers to, or the
    // reference would not be kept alive by it.
    TRetailPosRpcService(IJsonCallerProvider &provider, std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(provider)
    {}

    // --- 1 to 9 ----------------------------------------------------------------------------------
    std::vector<json::TPosItemReport> FindItemReports(const std::string &,
                                                      const std::string &itemNums) override
    {
        // Built on the first call and reused afterwards, like the rows of the other methods, so it
        // may hold nothing that belongs to one call; what varies goes into the parameters. The
        // result is a vector filled by its own callback, and a failed call raises, so an empty
        // vector is a reading of the server's reply and not a hidden error.
        static const TRpcOperation op =
            Current("PosItemReportRPC.find", "PosItemReportRPC.find RPC ERROR：");
        const TRpcParams params = ObjectParam(json::TPosItemReport::ItemNumsRequest(itemNums));
        std::vector<json::TPosItemReport> reports;
        RunRpcOperation(m_provider, op, params, [&](const IJsonRpcResult &r) {
            reports = json::TPosItemReport::FromResultList(r.GetResult());
        });
        return reports;
    }
    // A normal return means that the call went through. Nothing is handed back, so the exception
    // is the caller's one sign that the image did not reach the server.
    void UploadImage(const std::string &, const json::TPosImageUpload &image) override
    {
        static const TRpcOperation op = Current("PosImageRPC.upload", "PosImageRPC.upload RPC ERROR：");
        RunRpcOperation(m_provider, op, ObjectParam(json::TPosImageUpload::ToJson(image)), IgnoreResult);
    }
    std::unique_ptr<model::TCustomizePackageArray>
    FindCustomizePackages(const std::string &) override
    {
        static const TRpcOperation op = Current("CustomizePackageRPC.find", "CustomizePackageRPC.find RPC ERROR：");
        return InnerList<json::TCustomizePackageJson>(m_provider, op, ObjectParam(TQuestDTO::ToBookJson("")));
    }
    std::unique_ptr<model::TItemPolicyTemplateArray>
    FindItemPolicyTemplates(const std::string &, core::TDateTime lastEditTime) override
    {
        // Asks by the time alone: this TQuestDTO form has no place for the tenant code, unlike
        // TcommonRequest::ToEditTimeJson, which takes both. The two share a name but are not
        // interchangeable.
        static const TRpcOperation op =
            Current("PosItemPolicyTemplateRPC.find", "PosItemPolicyTemplateRPC.find RPC ERROR：");
        return InnerList<json::TItemPolicyTemplateJson>(
            m_provider, op, ObjectParam(TQuestDTO::ToEditTimeJson(lastEditTime)));
    }
    TJsonValue FindConfigurationV2(const std::string &) override
    {
        RaiseNotImplemented(kClassName);
    }
    // message is emptied in the callback, which a quiet failure skips. Text the caller put there
    // before the call therefore survives a failure and is gone after a success.
    void BatchSave(const std::string &, const TJsonValue &records, std::string &message) override
    {
        static const TRpcOperation op =
            Current("PosAiRecordRPC.batchsave", "batchsave RPC ERROR：", TRpcFailure::Quiet);
        RunRpcOperation(m_provider, op, ObjectParam(records), [&](const IJsonRpcResult &) {
            message.clear();
        });
    }
    void FindSynchLogOssUrl(const std::string &, std::string &ossUrl) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findSynchLogOssUrl",
                                                "PosBasicDataRPC.findSynchLogOssUrl RPC ERROR：",
                                                TRpcFailure::Quiet);
        // Cleared before the call because a quiet failure skips the callback; otherwise an address
        // from an earlier call would still stand there and look like the answer to this one.
        ossUrl.clear();
        // An empty request: the server names the package of the tenant its caller is logged in as.
        RunRpcOperation(
            m_provider, op, ObjectParam(TQuestDTO::ToBookJson("")), [&](const IJsonRpcResult &r) {
                // dump needs a real value, so the log line is guarded, while ReadOssUrl is called
                // either way and gives an empty text for a null result. It is handed GetResult,
                // not the whole reply: from {"result":{"result":{"ossUrl":"u"}}} it receives
                // {"result":{"ossUrl":"u"}} and returns u.
                if (const TJsonValue *result = r.GetResult())
                    core::LogDebug(result->dump());
                ossUrl = TRetailResponse::ReadOssUrl(r.GetResult());
            });
    }
    TJsonValue QueryShopRecharges(const std::string &, const std::string &) override
    {
        RaiseNotImplemented(kClassName);
    }
    void CreateShopRecharge(const std::string &, const TJsonValue &) override
    {
        RaiseNotImplemented(kClassName);
    }

    // --- 10 to 20 --------------------------------------------------------------------------------
    std::unique_ptr<model::TBranchArray> QueryBranches(const std::string &bookCode,
                                                       core::TDateTime branchLastEditTime) override
    {
        static const TRpcOperation op = Current("BranchRPC.query", "BranchRPC.query RPC ERROR：");
        // Uses the branch form of the edit-time request, not the ToEditTimeJson that the role and
        // policy downloads send.
        return InnerList<json::TBranchJson>(
            m_provider,
            op,
            ObjectParam(TcommonRequest::ToBranchEditTimeJson(bookCode, branchLastEditTime)));
    }
    std::vector<TPointDetailItem> SumConsumePointAmount(const std::string &,
                                                        const std::vector<TPointDetailItem> &lines) override
    {
        // Quiet, so a failed call gives an empty list, the same as a reply without amounts. An
        // empty answer therefore does not prove that the lines cost no points.
        static const TRpcOperation op = Current("ConsumePointRPC.sumConsumePointAmount",
                                                "ConsumePointRPC.sumConsumePointAmount RPC ERROR：",
                                                TRpcFailure::Quiet);
        // Started as an array because a default JSON value is null. push_back would turn null into
        // an array anyway, but with no lines at all the request would carry null instead of [].
        TJsonValue list = TJsonValue::array();
        for (const TPointDetailItem &line : lines) {
            TJsonValue item = {{"javaClass", "com.tarvik.module.crm.dto.ConsumePointAmountPosQueryDTO"},
                               {"pointOrderFid", std::string(core::TrimControl(line.PointOrderFid))},
                               {"itemNum", line.ItemNum}};
            // A grade number of 0 stands for no grade and the member is left out: a line for item
            // 12 without a grade is sent with its class name, pointOrderFid and itemNum alone.
            if (line.ItemGradeNum != 0)
                item["itemGradeNum"] = line.ItemGradeNum;
            list.push_back(std::move(item));
        }
        // The lines are wrapped twice: consumePointAmounts holds an object typed as
        // java.util.ArrayList, and the array itself sits in that object's "list" member. An empty
        // set of lines is not held back; the call is made with an empty array.
        const TJsonValue query = {{"javaClass", "com.tarvik.module.crm.dto.ConsumePointAmountPosQueryListDTO"},
                                  {"consumePointAmounts", {{"javaClass", "java.util.ArrayList"}, {"list", list}}}};
        std::vector<TPointDetailItem> amounts;
        RunRpcOperation(m_provider, op, ObjectParam(query), [&](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            // Two optional wrappers are peeled off in turn, so four shapes end at the same array:
            // [..], {"list":[..]}, {"result":[..]} and {"result":{"list":[..]}}. The order
            // matters, since the list lies inside the inner result. contains comes first because
            // operator[] on a const value may be used only with a key that exists.
            if (result && result->is_object() && result->contains("result"))
                result = &(*result)["result"];
            if (result && result->is_object() && result->contains("list"))
                result = &(*result)["list"];
            // Any other shape, null included, leaves amounts empty without raising an error.
            if (!result || !result->is_array())
                return;
            for (const TJsonValue &item : *result) {
                if (!item.is_object())
                    continue;
                TPointDetailItem amount;
                // An item without a usable number cannot be matched to a line, so it is logged and
                // dropped while the rest are kept. Of three items whose second has no itemNum, two
                // amounts come back; match them to the lines by number and not by position.
                const std::optional<int> itemNum = ReadIntMember(item, "itemNum");
                if (!itemNum) {
                    core::LogWarn("积分商品编号不正确，已忽略：" + item.dump());
                    continue;
                }
                amount.ItemNum = *itemNum;
                amount.ItemGradeNum = json::ReadInt64(json::Member(&item, "itemGradeNum"));
                // An absent order id becomes the empty text and an absent amount 0.0; unlike a
                // missing itemNum, neither drops the item.
                amount.PointOrderFid = item.value("pointOrderFid", std::string());
                amount.Amount = item.value("amount", 0.0);
                amounts.push_back(std::move(amount));
            }
        });
        return amounts;
    }
    void RedFlushing(const std::string &, const std::string &) override
    {
        RaiseNotImplemented(kClassName);
    }
    std::unique_ptr<model::TSystemBookArray> ReadSystemBook(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.readSystemBook", "PosBasicDataRPC.readSystemBook RPC ERROR：");
        // FromResultArray takes the place of FromJsonListResult here, so the InnerList shortcut
        // does not fit. Running the reader under ReadList keeps the strict error check and the
        // never-null result all the same.
        return ReadList(m_provider, op, TRpcParams(), [](const TJsonValue *result) {
            return json::TSystemBookJson::FromResultArray(result);
        });
    }
    std::unique_ptr<model::TBranchRegionArray> FindBranchRegion(const std::string &) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findBranchRegion",
                                                "PosBasicDataRPC.findBranchRegion RPC ERROR：");
        // An empty TRpcParams sends nothing of the caller's: neither tenant code nor edit time.
        // The other downloads that pass one work the same way, so the till cannot ask them for
        // changes since a given moment.
        return InnerList<json::TBranchRegionJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TBranchGroupArray> FindBranchGroup(const std::string &) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findBranchGroup",
                                                "PosBasicDataRPC.findBranchGroup RPC ERROR：");
        return InnerList<json::TBranchGroupJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TSystemRoleArray> FindSystemRole(const std::string &bookCode,
                                                            core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findSystemRole", "PosBasicDataRPC.findSystemRole RPC ERROR：");
        // Unlike the region and group downloads beside it, this one sends the tenant code and an
        // edit time, so the caller has to keep the time of the last change it holds.
        return InnerList<json::TSystemRoleJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToEditTimeJson(bookCode, lastEditTime)));
    }
    std::unique_ptr<model::TPrivilegeResourceNewArray>
    FindPrivilegeResources(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PrivilegeResourceRPC.find", "PrivilegeResourceRPC.find RPC ERROR：");
        return InnerList<json::TPrivilegeResourceNewJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TBookResourceArray> FindBookResource(const std::string &) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findBookResource",
                                                "PosBasicDataRPC.findBookResource RPC ERROR：");
        return InnerList<json::TBookResourceJson>(m_provider, op, TRpcParams());
    }
    // The branch number is not sent, so nothing done here limits the list to that branch.
    std::unique_ptr<model::TAppUserArray> FindAppUser(const std::string &, int) override
    {
        static const TRpcOperation op =
            Current("AppUserRPC.findAppUser", "AppUserRPC.findAppUser RPC ERROR：");
        return InnerList<json::TAppUserJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TStorehouseArray> FindStorehouses(const std::string &) override
    {
        static const TRpcOperation op =
            Current("StorehouseRPC.find", "StorehouseRPC.find RPC ERROR：");
        return InnerList<json::TStorehouseJson>(m_provider, op, TRpcParams());
    }

    // --- 21, 22: the paged item downloads --------------------------------------------------------
    std::unique_ptr<model::TPosItemArray> FindPosItem(const std::string &bookCode,
                                                      std::int64_t itemNum,
                                                      int batchSize,
                                                      core::TDateTime lastEditTime) override
    {
        // The lambda runs once to build the row: OnNoReply has to be set after RetailRow returns,
        // and this way the row can still be static const. A page gets a time-out of 30000, and
        // 10000 is put back after it.
        static const TRpcOperation op = [] {
            TRpcOperation row = RetailRow("PosBasicDataRPC.findPosItem",
                                          "PosBasicDataRPC.findPosItem RPC ERROR：",
                                          30000,
                                          10000,
                                          TRpcFailure::Raise);
            // A page that is not JSON is kept and fails the download, never read as the last page.
            row.OnNoReply = rpc::KeepBadReply("retailPosItems.log", "item_error:");
            return row;
        }();
        // One call is one page. Nothing here loops or remembers a position, so the caller passes
        // itemNum and batchSize anew for each page and decides for itself when the download is
        // complete.
        return InnerList<json::TPosItemJson>(m_provider,
                                             op,
                                             ObjectParam(TcommonRequest::ToItemBatchJson(
                                                 bookCode, itemNum, batchSize, lastEditTime)));
    }
    std::unique_ptr<model::TStoreMatrixArray> FindStoreMatrix(const std::string &bookCode,
                                                              int branchNum,
                                                              std::int64_t itemNum,
                                                              core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = RetailRow("PosBasicDataRPC.findStoreMatrix",
                                          "PosBasicDataRPC.findStoreMatrix RPC ERROR：",
                                          30000,
                                          10000,
                                          TRpcFailure::Raise);
            // A log file and prefix of its own keep unreadable store pages apart from those that
            // FindPosItem puts in retailPosItems.log.
            row.OnNoReply = rpc::KeepBadReply("retailMatrixs.log", "store_error:");
            return row;
        }();
        // No batch size goes into this request, unlike that of FindPosItem, so the till does not
        // set the length of a page. A caller cannot conclude that a page was the last by measuring
        // it against a number of its own.
        return InnerList<json::TStoreMatrixJson>(m_provider,
                                                 op,
                                                 ObjectParam(TcommonRequest::ToBranchItemBatchJson(
                                                     bookCode, branchNum, itemNum, lastEditTime)));
    }

    // --- 23 to 29: promotion policies ------------------------------------------------------------
#define TILL_POLICY_DOWNLOAD(Name, Array, Converter, Wire)                                         \
    std::unique_ptr<model::Array> Name(const std::string &bookCode, core::TDateTime lastEditTime)  \
        override                                                                                   \
    {                                                                                              \
        static const TRpcOperation op = Current(Wire, Wire " RPC ERROR：");                        \
        return PolicyOf<json::Converter>(m_provider, op, bookCode, lastEditTime);                  \
    }
    // Each use of the macro writes out a whole override with its own static row. Wire has to be a
    // string literal, because it is joined at compile time with the text after it to form the log
    // label: "PolicyDataRPC.findPolicyPresent" gives "PolicyDataRPC.findPolicyPresent RPC ERROR：".
    // Array and Converter must belong together, or the value returned will not fit the override's
    // type. FindPolicyPresent and FindPolicyPresentOld share both and differ in the wire method
    // alone.
    TILL_POLICY_DOWNLOAD(FindPolicyPromotion,
                         TPolicyPromotionArray,
                         TPolicyPromotionJson,
                         "PolicyDataRPC.findPolicyPromotion")
    TILL_POLICY_DOWNLOAD(FindPolicyPresent,
                         TPolicyPresentArray,
                         TPolicyPresentJson,
                         "PolicyDataRPC.findPolicyPresent")
    TILL_POLICY_DOWNLOAD(FindPolicyPresentOld,
                         TPolicyPresentArray,
                         TPolicyPresentJson,
                         "PolicyDataRPC.findPolicyPresentOld")
    TILL_POLICY_DOWNLOAD(FindPolicyPromotionMoney,
                         TPolicyPromotionMoneyArray,
                         TPolicyPromotionMoneyJson,
                         "PolicyDataRPC.findPolicyPromotionMoney")
    TILL_POLICY_DOWNLOAD(FindPolicyPromotionQuantity,
                         TPolicyPromotionQuantityArray,
                         TPolicyPromotionQuantityJson,
                         "PolicyDataRPC.findPolicyPromotionQuantity")
    TILL_POLICY_DOWNLOAD(FindPolicyDiscount,
                         TPolicyDiscountArray,
                         TPolicyDiscountJson,
                         "PolicyDataRPC.findPolicyDiscount")
#undef TILL_POLICY_DOWNLOAD
    std::unique_ptr<model::TPolicyTimeslotArray>
    FindPolicyTimeslot(const std::string &bookCode, core::TDateTime lastEditTime) override
    {
        // Written out instead of using the macro because the list is read by FromJsonListResult
        // and not by FromPolicyResult. The request is the same as that of the policies above.
        // FindPolicyPackage further down is read this way too.
        static const TRpcOperation op = Current("PolicyDataRPC.findPolicyTimeslot",
                                                "PolicyDataRPC.findPolicyTimeslot RPC ERROR：");
        return InnerList<json::TPolicyTimeslotJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToEditTimeJson(bookCode, lastEditTime)));
    }

    // --- 30 to 49 --------------------------------------------------------------------------------
    std::unique_ptr<model::TAccountBankArray> FindAccountBank(const std::string &) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findAccountBank",
                                                "PosBasicDataRPC.findAccountBank RPC ERROR：");
        return InnerList<json::TAccountBankJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TBranchResourceArray> FindBranchResource(const std::string &,
                                                                    int) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findBranchResource",
                                                "PosBasicDataRPC.findBranchResource RPC：");
        return InnerList<json::TBranchResourceJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TPointPolicyArray> FindPointPolicy(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PointPolicyRPC.findPointPolicy", "PointPolicyRPC.findPointPolicy RPC：");
        return InnerList<json::TPointPolicyJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TBranchItemArray> FindBranchItem() override
    {
        // Same array type and converter as FindByLastEditTime, but with no time in the request, so
        // both results can be stored by the same code.
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findBranchItem", "PosBasicDataRPC.findBranchItem RPC：");
        return InnerList<json::TBranchItemJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TBranchItemArray>
    FindByLastEditTime(core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findByLastEditTime",
                                                "PosBasicDataRPC.findByLastEditTime RPC：");
        // The one method whose params value is the object itself.
        TJsonValue object = TJsonValue::object();
        // A zero time is left out rather than sent as a date: the params are then {}, and
        // otherwise hold the single member lastEditTime. The object is started explicitly as {} so
        // that a request without a time is not null.
        if (lastEditTime.Value() != 0)
            object["lastEditTime"] = json::DateObject(lastEditTime);
        return InnerList<json::TBranchItemJson>(
            m_provider, op, TRpcParams().Whole(std::move(object)));
    }
    std::unique_ptr<model::TBranchItemGradeArray>
    FindBranchItemGrade(const std::string &bookCode,
                        int branchNum,
                        std::int64_t itemNum,
                        core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findBranchItemGrade",
                                                "PosBasicDataRPC.findBranchItemGrade RPC ERROR：");
        // Shares the request form of FindStoreMatrix, the same four values with no batch size, so
        // here too the caller supplies the position for each page.
        return InnerList<json::TBranchItemGradeJson>(
            m_provider,
            op,
            ObjectParam(
                TcommonRequest::ToBranchItemBatchJson(bookCode, branchNum, itemNum, lastEditTime)));
    }
    std::unique_ptr<model::TEmployeeArray> FindEmployee(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findEmployee", "PosBasicDataRPC.findEmployee RPC：");
        return InnerList<json::TEmployeeJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TPosMachineArray> FindByBranch(const std::string &bookCode,
                                                          int branchNum) override
    {
        // The machine calls are free functions that take the provider as an argument. This method,
        // RefreshToken, FetchToken and UpdatePosMachine pass their values straight on, so a change
        // of their time-outs or failure handling is not made in this class.
        return retail::FindByBranch(m_provider, bookCode, branchNum);
    }
    std::unique_ptr<model::TMarketActionArray> FindMarketAction(const std::string &) override
    {
        static const TRpcOperation op =
            Current("MarketActionRPC.findMarketAction", "MarketActionRPC.findMarketAction RPC：");
        return InnerList<json::TMarketActionJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TPointOrderArray> FindPointOrder(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PointOrderRPC.findPointOrder", "PointOrderRPC.findPointOrder RPC：");
        return InnerList<json::TPointOrderJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TSaleModeArray> FindSaleMode(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findSaleMode", "PosBasicDataRPC.findSaleMode RPC：");
        return InnerList<json::TSaleModeJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TSaleModeItemArray> FindSaleModeItem(const std::string &) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findSaleModeItem", "PosBasicDataRPC.findSaleModeItem RPC：");
        return InnerList<json::TSaleModeItemJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TSaleModeBranchArray>
    FindSaleModeItemBranch(const std::string &) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findSaleModeItemBranch",
                                                "PosBasicDataRPC.findSaleModeItemBranch RPC：");
        return InnerList<json::TSaleModeBranchJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TManagementTemplateArray>
    FindManagementTemplate(const std::string &bookCode, int, core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findManagementTemplate",
                                                "PosBasicDataRPC.findManagementTemplate RPC：");
        // The branch number stays behind while the tenant code and the edit time are sent, so the
        // templates are asked for by tenant and not by branch.
        return InnerList<json::TManagementTemplateJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToEditTimeJson(bookCode, lastEditTime)));
    }
    std::unique_ptr<model::TPosScreenArray> FindPosScreenBottom(const std::string &, int) override
    {
        static const TRpcOperation op =
            Current("PosScreenRPC.findPosScreenBottom", "PosScreenRPC.findPosScreenBottom RPC：");
        return InnerList<json::TPosScreenJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TSynchBasic> FindItemLabel(const std::string &bookCode,
                                                      int branchNum) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findItemLabel", "PosBasicDataRPC.findItemLabel RPC：");
        // A single record comes back, read by FromItemLabelResult and not by the FromJsonResult
        // that InnerRecord calls, so ReadResult is used directly. If the converter gives null,
        // null is what the caller gets; the empty-list step of ReadList does not apply.
        return ReadResult(m_provider,
                          op,
                          ObjectParam(TQuestDTO::ToBookBranchJson(bookCode, branchNum)),
                          [](const TJsonValue *result) {
                              return json::TSynchBasicJson::FromItemLabelResult(result);
                          });
    }
    std::unique_ptr<model::TDiscountCodeArray> FindDiscountCode(const std::string &) override
    {
        static const TRpcOperation op =
            Current("DiscountCodeRPC.findDiscountCode", "DiscountCodeRPC.find RPC：");
        // The interface passes no time for this download, so an empty one fills the edit-time
        // request.
        return InnerList<json::TDiscountCodeJson>(
            m_provider, op, ObjectParam(TQuestDTO::ToEditTimeJson({})));
    }
    std::unique_ptr<model::TPosPointExchangeArray>
    FindPointConvertParams(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            Current("PointConvertParamRPC.find", "PointConvertParamPRC.find RPC：");
        return InnerList<json::TPosPointExchangeJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToBranchJson(bookCode, branchNum)));
    }
    std::unique_ptr<model::TPosPaymentTypeArray> FindPosPaymentType(const std::string &bookCode,
                                                                    int branchNum) override
    {
        static const TRpcOperation op = Current("PosBasicDataRPC.findPosPaymentType",
                                                "PosBasicDataRPC.findPosPaymentType RPC：");
        return InnerList<json::TPosPaymentTypeJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToBranchJson(bookCode, branchNum)));
    }
    std::unique_ptr<model::TItemPolicyTemplateDetailArray>
    FindTrafficDriveItem(const std::string &bookCode) override
    {
        static const TRpcOperation op = Current("PolicyDataRPC.findTrafficDriveItem",
                                                "PolicyDataRPC.findTrafficDriveItem RPC：");
        // The request form wants a branch and this method is given none, so 0 is passed in its
        // place.
        return InnerList<json::TItemPolicyTemplateDetailJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToBranchJson(bookCode, 0)));
    }

    // --- 50 to 56 --------------------------------------------------------------------------------
    void LoginBranchForBramble(const std::string &bookCode,
                               int branchNum,
                               const std::string &terminalId,
                               const std::string &touchVersion,
                               const std::string &synchVersion,
                               const std::string &firebirdVersion,
                               std::string &message) override
    {
        static const TRpcOperation op =
            Current("PosLoginRPC.loginBranchForBramble", "PosLoginRPC.LoginBranchForBramble RPC：");
        // Emptied here and not written again: the reply is ignored and a failed call raises. After
        // a normal return message is therefore empty, and the reason for a failure is to be found
        // in the exception, not in this text.
        message.clear();
        RunRpcOperation(
            m_provider,
            op,
            ObjectParam(TcommonRequest::ToLoginJson(
                bookCode, branchNum, terminalId, touchVersion, synchVersion, firebirdVersion)),
            IgnoreResult);
    }
    std::unique_ptr<model::TLocalMaxData> GetMaxPrimaryKey(const std::string &bookCode,
                                                           int branchNum,
                                                           const std::string &shiftTableBizday,
                                                           const std::string &terminalId) override
    {
        static const TRpcOperation op =
            Current("PosOrderRPC.getMaxPrimaryKey", "PosOrderRPC.getMaxPrimaryKey RPC：");
        // Null means that the reply carried no record. A failed call raises instead, so a caller
        // that gets null knows it is not looking at a hidden error.
        return InnerRecord<json::TSynchMaxDataJson>(
            m_provider,
            op,
            ObjectParam(
                TcommonRequest::ToShiftJson(bookCode, branchNum, shiftTableBizday, terminalId)));
    }
    std::unique_ptr<model::TBookResourceArray>
    FindBookResourceByName(const std::string &, const std::string &exceptNames) override
    {
        static const TRpcOperation op =
            Current("PosBasicDataRPC.findBookResourceByName",
                    "PosBasicDataRPC.findBookResourceByName RPC ERROR：");
        // Converter and array are those of FindBookResource; the difference lies in the request,
        // which carries the names given in exceptNames.
        return InnerList<json::TBookResourceJson>(
            m_provider, op, ObjectParam(json::TListComonRequst::ToJson(exceptNames)));
    }
    std::unique_ptr<model::TPolicyPackageArray>
    FindPolicyPackage(const std::string &bookCode, core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = Current("PolicyDataRPC.findPolicyPackage",
                                                "PolicyDataRPC.findPolicyPackage RPC ERROR：");
        return InnerList<json::TPolicyPackageJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToEditTimeJson(bookCode, lastEditTime)));
    }
    std::unique_ptr<model::TLimitPolicyBarcodeArray>
    FindLimitTimePolicyBarcodes(const std::string &bookCode, core::TDateTime time) override
    {
        static const TRpcOperation op = Current("LimitTimePolicyBarcodeRPC.findPos",
                                                "LimitTimePolicyBarcodeRPC.findPos RPC ERROR：");
        return InnerList<json::TLimitPolicyBarcodeJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToTimeJson(bookCode, time)));
    }
    std::unique_ptr<model::TLimitPolicyBarcode>
    ReadLimitTimePolicyBarcodeByCode(const std::string &bookCode,
                                     const std::string &barcode) override
    {
        static const TRpcOperation op = Current("LimitTimePolicyBarcodeRPC.readByCode",
                                                "LimitTimePolicyBarcodeRPC.readByCode RPC ERROR：",
                                                TRpcFailure::Quiet);
        // The row is Quiet, so null covers both a reply without a record and a call that failed;
        // it is no proof that the server does not know the barcode. FindLimitTimePolicyBarcodes,
        // the download of the same records, raises on failure instead.
        return InnerRecord<json::TLimitPolicyBarcodeJson>(
            m_provider, op, ObjectParam(TcommonRequest::ToBarcodeJson(bookCode, barcode)));
    }
    std::unique_ptr<model::TAppUser>
    FindAppUserByAuthorizeCode(const std::string &authorizeCode) override
    {
        static const TRpcOperation op = RetailRow("AppUserRPC.findAppUserByAuthorizeCode",
                                                  "findAppUserByAuthorizeCode RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // The reader is FromJsonResultWithRole, while InnerRecord would call FromJsonResult, so
        // ReadResult is used directly. Null is possible here and has to be tested by the caller.
        return ReadResult(m_provider,
                          op,
                          ObjectParam(TcommonRequest::ToAuthorizeCodeJson(authorizeCode)),
                          [](const TJsonValue *result) {
                              return json::TAppUserJson::FromJsonResultWithRole(result);
                          });
    }

    // --- 57 to 67 --------------------------------------------------------------------------------
    std::vector<json::TPosExchangeActivityPosDTO> FindExchangeActivities(const std::string &) override
    {
        static const TRpcOperation op = RetailRow("PosExchangeActivityRPC.find",
                                                  "PosExchangeActivityRPC.find RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        std::vector<json::TPosExchangeActivityPosDTO> activities;
        // No parameters are sent, and a failure raises, so an empty vector does not stand for a
        // call that went wrong.
        RunRpcOperation(m_provider, op, TRpcParams(), [&](const IJsonRpcResult &r) {
            activities = json::TPosExchangeActivityPosDTO::FromResultList(r.GetResult());
        });
        return activities;
    }
    std::vector<json::TPosExchangeRecordPagePosDTO> PageExchangeRecords(const std::string &,
                                                                        int pageNumber,
                                                                        core::TDateTime dateFrom,
                                                                        core::TDateTime dateTo,
                                                                        int pageSize) override
    {
        static const TRpcOperation op = RetailRow("PosExchangeActivityRPC.pageRecord",
                                                  "PosExchangeActivityRPC.pageRecord RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        std::vector<json::TPosExchangeRecordPagePosDTO> records;
        // The request is put together by hand. Both dates go through DateObject because a date
        // travels as an object of its own form, and the page number and size are sent as given,
        // with no check of their range.
        const TJsonValue request = {{"dateFrom", json::DateObject(dateFrom)},
                                    {"dateTo", json::DateObject(dateTo)},
                                    {"pageNumber", pageNumber},
                                    {"pageSize", pageSize}};
        RunRpcOperation(m_provider, op, ObjectParam(request), [&](const IJsonRpcResult &r) {
            // Only Content is handed on; the rest of the page object ends here, so a caller cannot
            // learn from the return value how many pages there are. A reply without a page object
            // leaves the vector empty, just as a page without records does.
            if (auto page = json::TPosExchangeRecordPageTotalDTO::FromResult(r.GetResult()))
                records = std::move(page->Content);
        });
        return records;
    }
    void UploadExchangeRecord(const std::string &, const model::TPosExchangeRecordPosDTO &record) override
    {
        // This row does not set FailOnCodelessError, as the one in ReadExchangeRecord does, so an
        // error of code 0 can get as far as the callback. There it becomes ERpcOutcomeUnknown,
        // which a caller can tell from an ordinary failure: the record may or may not have been
        // kept. ReadExchangeRecord can then ask for it by the till's record number.
        static const TRpcOperation op = RetailRow("PosExchangeActivityRPC.upload",
                                                  "PosExchangeActivityRPC.upload RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        RunRpcOperation(m_provider, op, ObjectParam(json::TPosExchangeRecordPosDTOJson::ToJson(record)),
                        [](const IJsonRpcResult &r) {
                            // the server answers a taken record with an empty result; an error of
                            // code 0 or a result code says nothing of whether it was kept
                            const TJsonValue *reply = r.GetJson().get();
                            // The error is looked for in the whole reply because GetResult shows
                            // the result part alone. A reply that is absent or not an object
                            // counts as having no error member.
                            const TJsonValue *error = reply && reply->is_object() && reply->contains("error")
                                                          ? &reply->at("error")
                                                          : nullptr;
                            const TJsonValue *result = r.GetResult();
                            // An "error" member that is null is treated as absent, so
                            // {"error":null,"result":{}} passes. {"error":{"code":0}} and
                            // {"result":{"code":0}} both throw: the number plays no part, the
                            // presence of the error object or of a code in the result is enough.
                            if ((error && !error->is_null()) || (result && result->is_object() && result->contains("code")))
                                throw ERpcOutcomeUnknown("兑奖记录上传结果未确认");
                        });
    }
    std::optional<json::TPosExchangeRecordPagePosDTO> ReadExchangeRecord(const std::string &,
                                                                         const std::string &tillRecordNo) override
    {
        // The answer has three forms that must stay apart: a record, nullopt when the server says
        // it holds none, and an exception when neither is certain. Were an unclear reply read as
        // nullopt, the caller would take a record that may exist for one that never arrived, so
        // the checks below throw.
        static const TRpcOperation op = [] {
            TRpcOperation row = RetailRow("PosExchangeActivityRPC.readRecord",
                                          "PosExchangeActivityRPC.readRecord RPC ERROR：",
                                          30000,
                                          30000,
                                          TRpcFailure::Raise);
            // any error object, of code 0 too, leaves the question open
            row.FailOnCodelessError = true;
            return row;
        }();
        std::optional<json::TPosExchangeRecordPagePosDTO> found;
        RunRpcOperation(m_provider, op, ObjectParam({{"tillRecordNo", tillRecordNo}}), [&](const IJsonRpcResult &r) {
            const TJsonValue *outer = r.GetResult();
            // A missing inner "result" is not the same as a null one: {"result":{}} throws here,
            // while {"result":{"result":null}} goes on to the null test below. The reply is taken
            // apart by hand for this reason, since the null of InnerRecord would not show which of
            // the two it was.
            if (!outer || !outer->is_object() || !outer->contains("result"))
                throw ERpcOutcomeUnknown("兑奖记录查询结果不可读");
            const TJsonValue &held = outer->at("result");
            // The one reply that leads to nullopt: the server answered in the expected form and
            // holds nothing under this number.
            if (held.is_null())
                return;
            found = json::TPosExchangeRecordPagePosDTO::FromJson(&held);
            // A record counts only if it has a RecordFid and carries the number asked for. When A1
            // was asked for, a reply holding A2 throws, so the record of another exchange cannot
            // pass as confirmation of this one.
            if (!found || found->RecordFid.empty() || found->TillRecordNo != tillRecordNo)
                throw ERpcOutcomeUnknown("兑奖记录查询结果不是该记录");
        });
        return found;
    }
    void UpdatePricetagRequestPrintCount(const std::string &bookCode, const std::string &requestFid) override
    {
        // A count the server missed only understates the prints; the print itself stands.
        static const TRpcOperation op = RetailRow("PriceTagRequestRPC.updatePricetagRequestPrintCount",
                                                  "PriceTagRequestRPC.updatePricetagRequestPrintCount RPC ERROR：",
                                                  30000,
                                                  10000,
                                                  TRpcFailure::Quiet);
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam({{"systemBookCode", bookCode}, {"priceTagRequestFid", requestFid}}),
                        IgnoreResult);
    }
    std::unique_ptr<model::TPosItemPackageArray> FindPosItemPackages(const std::string &) override
    {
        static const TRpcOperation op = RetailRow("PosItemPackageRPC.findPosItemPackages",
                                                  "findPosItemPackages RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        return InnerList<json::TPosItemPackageJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TRetailReportArray> FindReportFormat(
        const std::string &, const std::string &reportType, core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = RetailRow("RetailReportFormatRPC.findReportFormat",
                                                  "findReportFormat RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // The report type and the edit time narrow the request; the tenant code is not part of it.
        return InnerList<json::TRetailReportJson>(
            m_provider, op, ObjectParam(json::TReportQuest::ToJson(reportType, lastEditTime)));
    }
    std::unique_ptr<model::TAssistScreenTemplateArray> FindAssistScreenTemplate(const std::string &,
                                                                                int) override
    {
        // the server knows the tenant and branch from the session: nothing is sent
        static const TRpcOperation op = [] {
            // Built with rpc::Row directly because RetailRow takes a plain int for putBack and
            // cannot leave it empty. Passing by RetailRow also means passing by its failure
            // argument, so Raise has to be set by hand.
            TRpcOperation row = rpc::Row(TJsonCallerKind::RetailPos,
                                         "AssistScreenTemplateRPC.findAssistScreenTemplate",
                                         "findAssistScreenTemplate RPC ERROR：",
                                         180000,
                                         {});
            row.Failure = TRpcFailure::Raise;
            return row;
        }();
        return ReadList(m_provider, op, TRpcParams(), [](const TJsonValue *result) {
            return json::TAssistScreenTemplateJson::FromSuffixJsonListResult(result);
        });
    }
    std::unique_ptr<model::TVipPointRuleArray> FindPointRule(const std::string &) override
    {
        static const TRpcOperation op = RetailRow("PointRuleRPC.findPointRule",
                                                  "PointRuleRPC.findPointRule RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        return InnerList<json::TVipPointRuleJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TPackageItem>
    ReadPackageItem(const std::string &, int, const std::string &packageItemCode) override
    {
        static const TRpcOperation op = RetailRow("PackageItemRPC.readPackageItem",
                                                  "PackageItemRPC.readPackageItem RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // The code alone names the package; tenant and branch are not sent. A reply without a
        // record gives null, a failed call raises.
        return InnerRecord<json::TPackageItemJson>(
            m_provider, op, ObjectParam({{"packageItemCode", packageItemCode}}));
    }
    std::unique_ptr<model::TPackageItem>
    SavePackageItem(const std::string &, int, const model::TPackageItem &item) override
    {
        static const TRpcOperation op = RetailRow("PackageItemRPC.savePackageItem",
                                                  "PackageItemRPC.savePackageItem RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // The item returned is read from the server's answer and is not the one passed in, so a
        // value the server filled in or changed is found there alone. It can be null when the
        // answer holds no record, even though the call succeeded.
        return InnerRecord<json::TPackageItemJson>(
            m_provider, op, ObjectParam(json::TPackageItemJson::ToJson(item, true)));
    }
    void SaveBranchResource(const model::TBranchResource &resource) override
    {
        static const TRpcOperation op = RetailRow("BranchResourceRPC.saveBranchResource",
                                                  "BranchResourceRPC.saveBranchResource RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // Nothing is read back, unlike in SavePackageItem: the caller keeps its own copy and
        // learns of a failure by the exception.
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam(json::TBranchResourceJson::ToJson(resource, true)),
                        IgnoreResult);
    }

    // --- 68 to 70: the POS cache -----------------------------------------------------------------
    void DeleteCache(const std::string &, const std::string &key) override
    {
        static const TRpcOperation op = RetailRow("PosCacheRPC.deleteCache",
                                                  "PosCacheRPC.deleteCache RPC ERROR：",
                                                  30000,
                                                  10000,
                                                  TRpcFailure::Quiet);
        // After a failure the entry may still be at the server, and the normal return does not
        // show it.
        RunRpcOperation(m_provider, op, ObjectParam({{"key", key}}), IgnoreResult);
    }
    void GetCache(const std::string &, const std::string &key, std::string &value) override
    {
        static const TRpcOperation op = RetailRow("PosCacheRPC.getCache",
                                                  "PosCacheRPC.getCache RPC ERROR：",
                                                  30000,
                                                  10000,
                                                  TRpcFailure::Quiet);
        // The reader runs only after a successful reply, so a failure leaves the value.
        RunRpcOperation(m_provider, op, ObjectParam({{"key", key}}), [&](const IJsonRpcResult &r) {
            // ResultText starts from the whole reply and goes down both result levels, hence
            // GetJson and not GetResult. From {"result":{"result":"v"}} it gives v; handed the
            // outer result {"result":"v"}, it would look for a member inside a text and give an
            // empty one. A successful reply that lacks the text empties value, whereas a failed
            // call leaves it as it was.
            const auto reply = r.GetJson();
            TRetailJsonResponse::ResultText(reply.get(), value);
        });
    }
    void SetCache(const std::string &,
                  const std::string &key,
                  const std::string &value,
                  int expireTime) override
    {
        static const TRpcOperation op = RetailRow("PosCacheRPC.setCache",
                                                  "PosCacheRPC.setCache RPC ERROR：",
                                                  30000,
                                                  10000,
                                                  TRpcFailure::Quiet);
        // A normal return does not prove that the entry was stored; reading the key back with
        // GetCache is a way to find out. expireTime is passed on as given, with no conversion or
        // range check.
        RunRpcOperation(
            m_provider,
            op,
            ObjectParam({{"key", key}, {"cacheValue", value}, {"expireTime", expireTime}}),
            IgnoreResult);
    }

    // --- 71 to 80 --------------------------------------------------------------------------------
    std::unique_ptr<model::TItemSpecArray> FindItemSpec(const std::string &bookCode,
                                                        int batchSize,
                                                        std::int64_t itemNum,
                                                        core::TDateTime lastEditTime) override
    {
        static const TRpcOperation op = RetailRow("PosBasicDataRPC.findItemSpec",
                                                  "findItemSpec RPC ERROR：",
                                                  180000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // Mind the argument order: this method takes batchSize before itemNum, FindPosItem takes
        // them the other way round, and ToItemBatchJson wants itemNum first. Both are integers, so
        // swapped values would still compile, and item 7 with a batch of 500 would go out as item
        // 500 with a batch of 7.
        return InnerList<json::TItemSpecJson>(m_provider,
                                              op,
                                              ObjectParam(TcommonRequest::ToItemBatchJson(
                                                  bookCode, itemNum, batchSize, lastEditTime)));
    }
    void ChangePassword(const std::string &,
                        int appUserNum,
                        const std::string &oldPassword,
                        const std::string &newPassword) override
    {
        // A refused change raises: the till must not report a new password the server never
        // took (the next user download would bring the old one back).
        static const TRpcOperation op = RetailRow("AppUserRPC.changePassword",
                                                  "changePassword RPC ERROR：",
                                                  30000,
                                                  10000,
                                                  TRpcFailure::Raise);
        // The old password travels with the new one and nothing is compared here, so whether it is
        // right is for the server to decide.
        RunRpcOperation(m_provider,
                        op,
                        ObjectParam({{"oldPassword", oldPassword},
                                     {"newPassword", newPassword},
                                     {"appUserNum", appUserNum}}),
                        IgnoreResult);
    }
    std::unique_ptr<model::TBranchMatrix> FindBranchMatrix(const std::string &, int) override
    {
        static const TRpcOperation op = RetailRow("BranchMatrixRPC.findBranchMatrix",
                                                  "findBranchMatrix RPC ERROR：",
                                                  30000,
                                                  30000,
                                                  TRpcFailure::Raise);
        // Neither tenant nor branch is put in the request. The single record may be missing, in
        // which case null comes back.
        return InnerRecord<json::TBranchMatrixJson>(m_provider, op, TRpcParams());
    }
    std::unique_ptr<model::TPosMachine> RefreshToken(const std::string &bookCode,
                                                     int branchNum,
                                                     const std::string &terminalId,
                                                     const std::string &token,
                                                     const std::string &requestId) override
    {
        // Hands on the token in use, which FetchToken has no parameter for. requestId goes through
        // untouched in both, so the caller has to supply it.
        return retail::RefreshToken(m_provider, bookCode, branchNum, terminalId, token, requestId);
    }
    std::unique_ptr<model::TPosMachine> FetchToken(const std::string &bookCode,
                                                   int branchNum,
                                                   const std::string &terminalId,
                                                   const std::string &requestId) override
    {
        return retail::FetchToken(m_provider, bookCode, branchNum, terminalId, requestId);
    }
    void UpdatePosMachine(const model::TPosMachine &machine) override
    {
        retail::UpdatePosMachine(m_provider, machine);
    }
    std::unique_ptr<model::TPolicyPromotionArray>
    FindPolicyPromotionWithoutDetail(const std::string &bookCode) override
    {
        static const TRpcOperation op =
            Current("PolicyDataRPC.findPolicyPromotionWithoutDetail",
                    "PolicyDataRPC.findPolicyPromotionWithoutDetail RPC ERROR：");
        // An empty edit time is passed, as the caller has none to give. Converter and array are
        // those of FindPolicyPromotion, so the type does not show that these policies came without
        // their details; those are downloaded by FindDetailByPos.
        return PolicyOf<json::TPolicyPromotionJson>(m_provider, op, bookCode, {});
    }
    std::unique_ptr<model::TPolicyPromotionDetailArray>
    FindDetailByPos(const std::string &,
                    const std::string &policyNos,
                    const std::string &lastNo,
                    int lastDetailNum,
                    int batchSize) override
    {
        // The label keeps the name of the promotion download: the line reads as it always has.
        static const TRpcOperation op =
            Current("PolicyDataRPC.findDetailByPos",
                    "PolicyDataRPC.findPolicyPromotionWithoutDetail RPC ERROR：");
        // Each call is one step of a paged download, and its position is a pair: a detail number
        // alone would not say which policy it belongs to. If the last row held was detail 40 of
        // policy P1, the next call passes P1 and 40. InnerList makes an error page raise, so a
        // broken step is not mistaken for an empty last one.
        return InnerList<json::TPolicyPromotionDetailJson>(
            m_provider,
            op,
            ObjectParam(
                TcommonRequest::ToPolicyDetailJson(policyNos, lastNo, lastDetailNum, batchSize)));
    }
    void AuditShiftTable(const model::TShiftTable &,
                         const model::TShiftTablePaymentArray &) override
    {
        RaiseNotImplemented(kClassName);
    }
    void SendMessageByTemplate(const std::string &phone,
                               const std::string &templateId,
                               const std::string &name1,
                               const std::string &,
                               const std::string &name2) override
    {
        // The fourth text is the caller's and never goes to the server. A failure raises, so
        // the caller can tell the cashier's message was not sent.
        static const TRpcOperation op = RetailRow("SmsCenterRPC.sendMessageByTemplate",
                                                  "sendMessageByTemplate RPC ERROR：",
                                                  30000,
                                                  10000,
                                                  TRpcFailure::Raise);
        const TJsonValue request = TcommonRequest::ToSmsJson(phone, templateId, name1, name2);
        // the phone is the customer's own: the log keeps its last four digits
        TJsonValue shown = request;
        // The mask goes on a copy because request itself is sent and needs the full number. The
        // line is written before the call, so it shows an attempt and not a message delivered.
        shown["phone"] = core::MaskPaymentCode(phone);
        core::LogInfo(shown.dump());
        RunRpcOperation(m_provider, op, ObjectParam(request), IgnoreResult);
    }

private:
    // Null when the service works over a provider that belongs to someone else. No method reads
    // it; it is held so that the provider behind m_provider lives as long as the service.
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoRetailPosRpcService {

std::unique_ptr<IRetailPosRpcService> Create()
{
    // The reference is to the provider object and not to the unique_ptr, so it stays good when the
    // pointer moves into the service: the object keeps its address. The context is asked of Host()
    // anew for each service made.
    auto provider = std::make_unique<TContextCallerProvider>(Host().RoContext());
    IJsonCallerProvider &ref = *provider;
    return std::make_unique<TRetailPosRpcService>(ref, std::move(provider));
}

std::unique_ptr<IRetailPosRpcService> Create(IJsonCallerProvider &provider)
{
    // With a null owner, destroying the service leaves the provider alone. Several services can
    // share one provider this way, as long as it outlives each of them.
    return std::make_unique<TRetailPosRpcService>(provider, nullptr);
}

} // namespace CoRetailPosRpcService

} // namespace services
