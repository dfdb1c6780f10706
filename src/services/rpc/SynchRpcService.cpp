/*
 * Carries the till's downloads, uploads and checks to the synchronisation service, one JSON-RPC
 * call per method, on the synchronisation caller. A method takes its fixed row from Sync,
 * optionally marked by Paged or given further handling, adds the parameters by position and lets
 * ListOf, StockListOf, RunRpc or RunGuarded run the call and convert the result. Failures come out
 * as exceptions, so a returned value stems from a call that went through. The object keeps nothing
 * between calls except the provider it was built over.
 */
#include "services/rpc/SynchRpcService.h"

#include "core/Format.h"
#include "core/Logging.h"
#include "services/json/JsonLogMask.h"
#include "services/json/card/CardUserJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/item/ItemJson.h"
#include "services/json/item/ItemRecordsJson.h"
#include "services/json/member/CardUpgradeJson.h"
#include "services/json/order/PosOrderJson.h"
#include "services/json/org/TerminalSettingsJson.h"
#include "services/json/params/StockActionJson.h"
#include "services/json/policy/PolicyReadersJson.h"
#include "services/json/shift/ShiftRecordsJson.h"
#include "services/json/shift/ShiftTableJson.h"
#include "services/json/sync/SynchBasicJson.h"
#include "services/json/sync/SynchBundleJson.h"
#include "services/json/item/ImageJson.h"
#include "services/ro/ROErrors.h"
#include "services/rpc/RpcRows.h"

#include <algorithm>
#include <vector>

namespace services::rpc {

namespace {

using model::TSynchBasicArray;

constexpr const char *kClassName = "TSynchRpcService";

//! 30-second operations put the caller back to 30 s; the longer ones leave their value.
TRpcOperation Sync(const char *method, int seconds, const char *label)
{
    const int ms = seconds * 1000;
    // Sync(method, 30, label) gives a timeout of 30000 ms and a put-back of 30000 ms; Sync(method,
    // 180, label) gives 180000 ms and no put-back value. The test is for exactly 30, so a new row
    // of, say, 60 seconds would have no put-back either.
    return Row(TJsonCallerKind::Sync,
               method,
               label,
               ms,
               seconds == 30 ? std::optional<int>(30000) : std::nullopt);
}

//! A page of a paged download: any error object fails it, one with code 0 or without a code
//! included, which would otherwise read as an empty page and end the set half way.
TRpcOperation Paged(TRpcOperation op)
{
    // The row is taken by value, so Paged can be wrapped directly around Sync(...) and hands back
    // the changed copy.
    op.Download = true;
    return op;
}

//! The result's "list" read by the converter; empty without a result or a list.
template <typename Converter>
auto ListOf(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    // Takes the type from the converter's own return type. The call inside decltype is never
    // executed, so the null pointer is not read; it only picks the overload.
    decltype(Converter::FromJsonList(static_cast<const TJsonValue *>(nullptr))) array;
    // The reader fills the local variable by reference, which works because the call is finished
    // before RunRpcOperation returns. If the call fails, the exception leaves this function and no
    // array is returned, so callers cannot mistake a failure for an empty list.
    RunRpcOperation(provider, op, params, [&](const IJsonRpcResult &r) {
        array = Converter::FromJsonList(r.GetResult());
    });
    return array;
}

//! A stock list: the rows of the answer; an empty list only when the answer says the set is
//! empty by its own count ("totalCount" or "count" 0); null for any other answer without rows
//! (no result, no list, an empty list without its count), which must not replace the stock.
std::unique_ptr<model::TInventoryArray>
StockListOf(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    std::unique_ptr<model::TInventoryArray> array;
    RunRpcOperation(provider, op, params, [&](const IJsonRpcResult &r) {
        const TJsonValue *result = r.GetResult();
        // Rows decide first: once at least one was converted, the array is returned without a look
        // at the counts. The converter is also called when result is null, and its array is used
        // without a null check, so it has to return an object in that case too.
        array = json::TInventoryJson::FromJsonList(result);
        if (array->Count() > 0)
            return;
        bool declared = false;
        // One of the two keys is enough. {"totalCount":0,"list":[]} and {"count":0,"list":[]} both
        // give an empty array, while {"list":[]} gives null.
        for (const char *key : {"totalCount", "count"}) {
            const TJsonValue *count = json::Member(result, key);
            // The type is tested before the value is read, so a count sent as the text "0" does
            // not declare the set empty.
            declared = declared || (count && count->is_number() && json::ReadInt64(count) == 0);
        }
        // The count alone is not enough either: {"count":0} without a list still ends as null.
        declared = declared && json::ListItems(result);
        if (!declared)
            array.reset();
    });
    return array;
}

//! The document numbers in an upload (the text members named "...No" or "...Fid" at any depth,
//! each once, in order): what a refused upload's log line names instead of its contents.
void CollectRecordNumbers(const TJsonValue &value, std::vector<std::string> &numbers)
{
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            const std::string &key = it.key();
            // The key must be longer than the ending, so a member called just "No" or "Fid" does
            // not count. The comparison respects case: "orderNo" matches, "orderNO" does not.
            const bool number = (key.size() > 2 && key.compare(key.size() - 2, 2, "No") == 0)
                                || (key.size() > 3 && key.compare(key.size() - 3, 3, "Fid") == 0);
            if (number && it.value().is_string()) {
                const std::string text = it.value().get<std::string>();
                // The list is searched for each text instead of being sorted, which keeps the
                // numbers in the order they were found. Empty texts are left out, as they would
                // name no record.
                if (!text.empty() && std::find(numbers.begin(), numbers.end(), text) == numbers.end())
                    numbers.push_back(text);
            } else {
                // Also reached by a member with a matching name that is not a text. An object or
                // array there is searched further; a number, boolean or null matches neither
                // branch and adds nothing.
                CollectRecordNumbers(it.value(), numbers);
            }
        }
    } else if (value.is_array()) {
        for (const TJsonValue &item : value)
            CollectRecordNumbers(item, numbers);
    }
}

// [{"orderNo":"A1"},{"orderNo":"A1"},{"shiftFid":"F7"}] becomes "[A1,F7]". An upload without such
// members gives "[]", so the log line keeps its form.
std::string RecordNumbersText(const TJsonValue &value)
{
    std::vector<std::string> numbers;
    CollectRecordNumbers(value, numbers);
    std::string text;
    for (const std::string &number : numbers)
        text += (text.empty() ? "" : ",") + number;
    return "[" + text + "]";
}

// The methods add no locking of their own around the shared provider. Their rows are
// function-local statics: built once on first use, common to all instances and never changed
// afterwards.
class TSynchRpcService final : public ISynchRpcService
{
public:
    // Borrows the provider, which must outlive this object; m_owned stays null.
    explicit TSynchRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    // Takes the provider over and binds the reference to it, so no method has to know which
    // constructor was used.
    explicit TSynchRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    std::unique_ptr<TSynchBasicArray> DownloadBasicDataByCommand(const std::string &bookCode,
                                                                 int branchNum,
                                                                 const std::string &a,
                                                                 const std::string &b,
                                                                 const std::string &c) override
    {
        // Only the method name, timeout and label are fixed here. The values of one call must stay
        // out of the static row, as it would keep those of the first call for good.
        static const TRpcOperation op = Sync("PosSynchJsonRPC.downloadBasicDataByCommand",
                                             300,
                                             "DownloadBasicDataByCommand RPC ERROR：");
        return ListOf<json::TSynchBasicJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(a).Text(b).Text(c));
    }

    std::unique_ptr<model::TPosImageArray>
    DownloadPOSImage(const std::string &bookCode,
                     int branchNum,
                     const std::string &machineId,
                     core::TDateTime lastDownload,
                     const std::string &userCode) override
    {
        // Marked as a page, so an error reply cannot pass for "no more images" and let the caller
        // stop with part of the set.
        static const TRpcOperation op =
            Paged(Sync("PosSynchJsonRPC.downloadPOSImage", 180, "DownloadPOSImage RPC ERROR："));
        return ListOf<json::TPosImageJson>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(branchNum).Text(machineId).Date(lastDownload).Text(userCode));
    }

    void LoginBranch(const std::string &bookCode,
                     int branchNum,
                     const std::string &machineId,
                     const std::string &version,
                     std::string &result) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.loginBranch", 180, "LoginBranch RPC ERROR：");
        // result is assigned only after RunRpc returned. When the call raises, the caller's string
        // keeps what it held before.
        result = RunRpc<std::string>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(branchNum).Text(machineId).Text(version),
            ReadResultText);
    }

    std::unique_ptr<TSynchBasicArray> DownloadBasicData(const std::string &bookCode,
                                                        int branchNum,
                                                        const std::string &a,
                                                        core::TDateTime from,
                                                        core::TDateTime to,
                                                        const std::string &b) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.downloadBasicData", 300, "DownloadBasicData RPC ERROR：");
        // The parameters carry no names, so their order is the contract with the server: from has
        // to stay ahead of to, and b comes last.
        return ListOf<json::TSynchBasicJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(a).Date(from).Date(to).Text(b));
    }

    std::unique_ptr<TSynchBasicArray> DownloadBasicDataV2(const std::string &bookCode,
                                                          int branchNum,
                                                          const std::string &machineId,
                                                          core::TDateTime lastDownload,
                                                          core::TDateTime lastItemDownload,
                                                          const std::string &userCode,
                                                          const std::string &dataSets) override
    {
        // The lambda finishes the row before it becomes the constant, since nothing can be added
        // to it later.
        static const TRpcOperation op = [] {
            TRpcOperation row = Sync(
                "PosSynchJsonRPC.downloadBasicDataV2", 300, "downloadBasicDataV2 RPC ERROR：");
            // When the reply is not JSON, for instance an error page with status 502, its text is
            // kept as downloadBasicDataV2.log beside the log file and the log gets "error:502".
            row.OnNoReply = KeepBadReply("downloadBasicDataV2.log", "error:");
            return row;
        }();
        return ListOf<json::TSynchBasicJson>(m_provider, op,
                                           BasicDataParams(bookCode,
                                                           branchNum,
                                                           machineId,
                                                           lastDownload,
                                                           lastItemDownload,
                                                           userCode,
                                                           dataSets));
    }

    std::unique_ptr<TSynchBasicArray> DownloadBasicDataV3(const std::string &bookCode,
                                                          int branchNum,
                                                          const std::string &machineId,
                                                          core::TDateTime lastDownload,
                                                          core::TDateTime lastItemDownload,
                                                          const std::string &userCode,
                                                          const std::string &dataSets,
                                                          bool flag) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Sync(
                "PosSynchJsonRPC.downloadBasicDataV2", 300, "downloadBasicDataV3 RPC ERROR：");
            // A file name of its own keeps a bad reply here from overwriting the one
            // DownloadBasicDataV2 may have left.
            row.OnNoReply = KeepBadReply("downloadBasicDataV3.log", "error:");
            return row;
        }();
        // The seven common parameters come from BasicDataParams and the flag follows as the
        // eighth. A parameter added to that helper would therefore move the flag to another
        // position.
        return ListOf<json::TSynchBasicJson>(m_provider, op,
                                           BasicDataParams(bookCode,
                                                           branchNum,
                                                           machineId,
                                                           lastDownload,
                                                           lastItemDownload,
                                                           userCode,
                                                           dataSets)
                                               .Bool(flag));
    }

    std::unique_ptr<model::TLocalMaxData> GetSynchMaxDataV2(const std::string &bookCode,
                                                            int branchNum,
                                                            const std::string &today,
                                                            const std::string &machineId,
                                                            const std::string &userCode,
                                                            const std::string &shiftPrefix) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.getSynchMaxDataV2", 180, "GetSynchMaxData RPC ERROR：");
        // The result goes straight to the converter, which builds the object the caller will own.
        // The reader runs only for a reply that passed the failure handling.
        return RunRpc<std::unique_ptr<model::TLocalMaxData>>(
            m_provider,
            op,
            TRpcParams()
                .Text(bookCode)
                .Int(branchNum)
                .Text(today)
                .Text(machineId)
                .Text(userCode)
                .Text(shiftPrefix),
            [](const IJsonRpcResult &r) { return json::TSynchMaxDataJson::FromJson(r.GetResult()); });
    }

    std::unique_ptr<model::TCardUserArray> DownloadExceptionCard(const std::string &bookCode,
                                                                 int branchNum,
                                                                 const std::string &a,
                                                                 const std::string &b) override
    {
        static const TRpcOperation op = Sync(
            "PosSynchJsonRPC.downloadExceptionCard", 180, "DownloadExceptionCard RPC ERROR：");
        // Fetches the cards in a single answer, hence without Paged. PageDownloadExceptionCard
        // reads the same kind of records with the same converter, but in portions.
        return ListOf<json::TCardUserJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(a).Text(b));
    }

    std::unique_ptr<model::TReplaceCardArray> DownloadReplaceCard(const std::string &bookCode,
                                                                  int branchNum,
                                                                  const std::string &a,
                                                                  core::TDateTime lastDownload,
                                                                  const std::string &b) override
    {
        static const TRpcOperation op = Sync(
            "PosSynchJsonRPC.downloadReplaceCard", 180, "DownloadReplaceCard RPC ERROR：");
        // Uses the same converter as DownloadReplaceCardV2, but its row is not marked by Paged, so
        // the stricter treatment of error replies applies to the V2 method only.
        return ListOf<json::TReplaceCardJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(a).Date(lastDownload).Text(b));
    }

    std::unique_ptr<model::TReplaceCardArray> DownloadReplaceCardV2(const std::string &bookCode,
                                                                    int branchNum,
                                                                    const std::string &machineId,
                                                                    core::TDateTime lastDownload,
                                                                    const std::string &userCode) override
    {
        // The label is the same as that of DownloadReplaceCard, so the label alone does not tell
        // which of the two calls failed.
        static const TRpcOperation op = Paged(Sync(
            "PosSynchJsonRPC.downloadReplaceCardV2", 180, "DownloadReplaceCard RPC ERROR："));
        return ListOf<json::TReplaceCardJson>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(branchNum).Text(machineId).Date(lastDownload).Text(userCode));
    }

    void UploadShiftTableBizData(const std::string &bookCode,
                                 int branchNum,
                                 model::TSynchBizArray &bundles,
                                 const std::string &machineId,
                                 const std::string &userCode) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Sync("PosSynchJsonRPC.uploadShiftTableBizData",
                                     180,
                                     "UploadShiftTableBizData RPC ERROR：");
            // Makes an error object without a code a failure too. The upload returns nothing, so a
            // refusal that raised no exception would look to the caller like a completed upload.
            row.FailOnCodelessError = true;
            return row;
        }();
        // Built once and used twice, for the request and for the numbers in the failure line, so
        // the log names exactly the records that were sent. It has to stay alive until RunGuarded
        // is done, because the lambda refers to it.
        TJsonValue list = json::TSynchBizJson::ToJsonList(bundles, true);
        TRpcParams params;
        params.Text(bookCode).Int(branchNum).Value(list).Text(machineId).Text(userCode);
        // The first nullptr stands for the reader, which RunGuarded replaces with one that does
        // nothing; the second means no suffix on the error line. The lambda runs only on failure,
        // after the error line and before the translated exception is raised.
        RunGuarded(m_provider, op, params, nullptr, nullptr, [&] {
            // The refused records are named by their numbers: their contents (card numbers,
            // phones, members) stay out of the log and are read from the database.
            core::LogError("异常数据：单据号" + RecordNumbersText(list));
        });
    }

    bool CheckShiftTableComplete(const model::TShiftTable &shift,
                                 const model::TShiftTableSummary &totals) override
    {
        static const TRpcOperation op = Sync("PosSynchJsonRPC.checkShiftBizTableDataV2",
                                             180,
                                             "CheckShiftTableComplete RPC ERROR：");
        TRpcParams params;
        // The server gets the shift and its totals as two separate objects, in this order. There
        // is no branch number parameter here, unlike in most of the neighbouring calls.
        params.Text(shift.BookCode)
            .Value(json::TShiftTableJson::ToJson(shift, true))
            .Value(json::TSynchCheckDataJson::ToJson(totals, true));
        // A failed call raises instead of returning false, so callers have to treat "not complete"
        // and "could not be checked" as two different cases.
        return RunRpc<bool>(m_provider, op, params, ReadResultBool);
    }

    std::unique_ptr<model::TSystemImageArray>
    DownloadPOSSystemImage(const std::string &bookCode,
                           int branchNum,
                           const std::string &machineId,
                           const std::string &userCode) override
    {
        static const TRpcOperation op = Paged(Sync(
            "PosSynchJsonRPC.downloadPOSSystemImage", 180, "DownloadPOSSystemImage RPC ERROR："));
        // Sends no time of the last download, unlike DownloadPOSImage, so the request gives the
        // server no point in time from which to pick changes.
        return ListOf<json::TSystemImageJson>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(machineId).Text(userCode));
    }

    std::unique_ptr<model::TAssistScreenTemplateArray> FindAssistScreenTemplate(const std::string &bookCode,
                                                                                int branchNum) override
    {
        static const TRpcOperation op = Sync(
            "PosSynchJsonRPC.findAssistScreenTemplate", 180, "findAssistScreenTemplate RPC ERROR：");
        // Returns an array even when the reply has no list. The caller gets no hint whether the
        // list was empty or absent; StockListOf is the helper that makes this difference.
        return ListOf<json::TAssistScreenTemplateJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    double SumUnSettlementDeposit(const std::string &bookCode, int branchNum) override
    {
        static const TRpcOperation op =
            Sync("BizJsonRPC.sumUnSettlementDeposit", 180, "SumUnSettlementDeposit RPC ERROR：");
        // The sum is returned as a double. A failed call raises, so callers need no special value
        // such as 0 or -1 to recognise it.
        return RunRpc<double>(
            m_provider, op, TRpcParams().Text(bookCode).Int(branchNum), ReadResultNumber);
    }

    double SumPOSCollectMoney(const std::string &bookCode,
                              int branchNum,
                              core::TDateTime from,
                              core::TDateTime to) override
    {
        static const TRpcOperation op =
            Sync("BizJsonRPC.sumPOSCollectMoney", 180, "SumPOSCollectMoney RPC ERROR：");
        // Both ends of the period are sent as they come in; nothing here checks that from lies
        // before to or cuts off the time of day.
        return RunRpc<double>(m_provider,
                              op,
                              TRpcParams().Text(bookCode).Int(branchNum).Date(from).Date(to),
                              ReadResultNumber);
    }

    std::unique_ptr<model::TPosClientArray> DownloadPosClient(const std::string &bookCode,
                                                              core::TDateTime lastDownload) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.downloadPosClient", 180, "DownloadPosClient RPC ERROR：");
        // The book code and the last download time are the whole request: no branch number is
        // sent, so the answer cannot depend on the calling branch through a parameter.
        return ListOf<json::TPosClientJson>(m_provider, op, TRpcParams().Text(bookCode).Date(lastDownload));
    }

    std::unique_ptr<model::TInventoryArray> FindValidItemInventories(const std::string &bookCode,
                                                                     int branchNum) override
    {
        static const TRpcOperation op = Sync(
            "PosSynchJsonRPC.findValidItemInventories", 30, "FindValidItemInventories RPC ERROR：");
        // The returned pointer may be null, which means that the answer proved nothing about the
        // stock. Callers must test it before use and keep their present figures in that case; an
        // empty array, by contrast, is a declared empty stock.
        return StockListOf(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    std::unique_ptr<model::TInventoryArray> FindValidItemInventoriesV2(
        const std::string &bookCode, int branchNum, const std::string &itemNums) override
    {
        static const TRpcOperation op = Sync("PosSynchJsonRPC.findValidItemInventoriesV2",
                                             30,
                                             "FindValidItemInventories RPC ERROR：");
        // The item numbers go out as one text, exactly as the caller composed them. The rule for
        // null and empty arrays is the same as in FindValidItemInventories, so an answer without
        // rows never silently counts as zero stock.
        return StockListOf(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Text(itemNums));
    }

    void SynchronizeAntiPosOrder(model::TPosOrder &order) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row = Sync("PosSynchJsonRPC.synchronizeAntiPosOrder",
                                     180,
                                     "SynchronizeAntiPosOrder RPC ERROR：");
            // The reply is not read afterwards, so the failure handling is the only way to notice
            // a refusal. An error object without a code must therefore fail the call as well.
            row.FailOnCodelessError = true;
            return row;
        }();
        TRpcParams params;
        // Book code and branch number are taken from the order itself, so the values beside the
        // order match those it was loaded with, whichever branch the till now belongs to.
        params.Text(order.SystemBookCode)
            .Int(order.BranchNum)
            .Value(json::TPosOrderJson::ToJson(order, true));
        RunRpcOperation(m_provider, op, params, [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TCustCouponActionArray> FindCustCouponActions(const std::string &bookCode,
                                                                         int branchNum) override
    {
        static const TRpcOperation op =
            Sync("BizJsonRPC.findCustCouponActions", 30, "FindCustCouponActions RPC ERROR：");
        // A 30-second row: unlike the long downloads it also carries a put-back value, so the
        // caller is set back to 30 seconds afterwards.
        return ListOf<json::TCustCouponActionJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    void SynchCustCouponDeposit(const std::string &bookCode, int branchNum,
                                model::TCustCouponDepositArray &deposits) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.synchCustCouponDeposit", 30, "synchCustCouponDeposit RPC ERROR：");
        TRpcParams params;
        // The whole array goes into one request as a single list parameter, so one exception
        // covers all deposits; nothing here tells which of them the server had taken.
        params.Text(bookCode).Int(branchNum).Value(json::TCustCouponDepositJson::ToJsonList(deposits, true));
        RunRpcOperation(m_provider, op, params, [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TVipLevelOfflineArray>
    FindVipLevelOfflines(const std::string &bookCode) override
    {
        static const TRpcOperation op =
            Sync("CustomerRPC.findVipLevelOfflines", 30, "findVipLevelOfflines RPC ERROR：");
        // The method belongs to CustomerRPC and not to PosSynchJsonRPC as most others do. The
        // prefix is part of the method name sent, so it must not be made uniform.
        return ListOf<json::TVipLevelOfflineJson>(m_provider, op, TRpcParams().Text(bookCode));
    }

    std::unique_ptr<model::TPosItemPackageArray>
    FindPosItemPackages(const std::string &bookCode) override
    {
        static const TRpcOperation op =
            Sync("BizJsonRPC.findPosItemPackages", 30, "findPosItemPackages RPC ERROR：");
        // The book code is the only parameter, so the packages are asked for without regard to a
        // branch.
        return ListOf<json::TPosItemPackageJson>(m_provider, op, TRpcParams().Text(bookCode));
    }

    std::unique_ptr<model::TBranchMatrix> FindBranchMatries(const std::string &bookCode,
                                                            int branchNum) override
    {
        static const TRpcOperation op =
            Sync("BizJsonRPC.findBranchMatries", 30, "findBranchMatries RPC ERROR：");
        // Expects one object rather than a list, so the reader calls FromJson directly and ListOf
        // is not used.
        return RunRpc<std::unique_ptr<model::TBranchMatrix>>(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(branchNum),
            [](const IJsonRpcResult &r) { return json::TBranchMatrixJson::FromJson(r.GetResult()); });
    }

    std::unique_ptr<TSynchBasicArray> BatchDownloadCommandBaseDatas(const std::string &a,
                                                                    int b,
                                                                    const std::string &c,
                                                                    const std::string &d,
                                                                    std::int64_t maxItemNum) override
    {
        static const TRpcOperation op = Sync("PosSynchJsonRPC.batchDownloadCommandBaseDatas",
                                             300,
                                             "batchDownloadCommandBaseDatas RPC ERROR：");
        // The item number is a 64-bit value and goes through the same Int call as the 32-bit one
        // before it; narrowing it to int first would cut large numbers.
        return ListOf<json::TSynchBasicJson>(m_provider, op, TRpcParams().Text(a).Int(b).Text(c).Text(d).Int(maxItemNum));
    }

    std::unique_ptr<model::TPosItemArray> DownloadPosItems(const std::string &bookCode,
                                                           std::int64_t itemNum,
                                                           core::TDateTime lastDownload) override
    {
        static const TRpcOperation op = [] {
            TRpcOperation row =
                Paged(Sync("PosSynchJsonRPC.downloadPosItems", 300, "downloadPosItems RPC ERROR："));
            row.OnNoReply = KeepBadReply("downloadPosItems.log", "item_error:");
            return row;
        }();
        std::unique_ptr<model::TPosItemArray> items;
        // Fetched before the call, because the suffix below needs the caller after a failure. It
        // uses the row's own caller kind and channel, and RunGuarded's copy changes only the
        // failure handling, so both name the same caller. The lambda reads the status when it
        // runs, not when it is created.
        TJsonCaller &caller = m_provider.GetJsonCaller(op.Caller, op.Channel);
        // Uses RunGuarded only for the suffix: a failure with status 502 is logged as label,
        // message and "; error:502". The hook in the row is separate and writes "item_error:502"
        // when the reply was not JSON.
        RunGuarded(
            m_provider,
            op,
            TRpcParams().Text(bookCode).Int(itemNum).Date(lastDownload),
            [&](const IJsonRpcResult &r) {
                // Conversion comes before the success line, so an exception from the converter
                // leaves no "completed" entry in the log. The number logged is the one the request
                // was made with, not the highest one received.
                items = json::TPosItemJson::FromJsonList(r.GetResult());
                core::LogInfo(core::Format("完成RPC下载商品数据, 最大商品[%d]", itemNum));
            },
            [&] {
                // The error line carries the reply state as well.
                return "; error:" + std::to_string(caller.Identity()->LastReplyStatus.load());
            },
            nullptr);
        return items;
    }

    std::unique_ptr<model::TStoreMatrixArray> DownloadStoreMatrixs(
        const std::string &bookCode,
        int branchNum,
        std::int64_t itemNum,
        core::TDateTime lastDownload) override
    {
        // A page like DownloadPosItems, but with the plain failure handling of the row: no
        // diagnostic file is kept and the reply status is not added to the error line.
        static const TRpcOperation op =
            Paged(Sync("PosSynchJsonRPC.downloadStoreMatrixs", 300, "downloadStoreMatrixs RPC ERROR："));
        std::unique_ptr<model::TStoreMatrixArray> prices;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(branchNum).Int(itemNum).Date(lastDownload),
                        [&](const IJsonRpcResult &r) {
                            prices = json::TStoreMatrixJson::FromJsonList(r.GetResult());
                            core::LogInfo(
                                core::Format("完成RPC下载分店价格, 最大商品[%d]", itemNum));
                        });
        // Still null only if the reader never ran. A failed call does not get this far, as its
        // exception skips the return.
        return prices;
    }

    std::unique_ptr<model::TCardUserArray> PageDownloadExceptionCard(const std::string &bookCode,
                                                                     int branchNum,
                                                                     const std::string &machineId,
                                                                     const std::string &userCode,
                                                                     std::int64_t lastCardUserNum,
                                                                     int pageSize) override
    {
        static const TRpcOperation op = Paged(Sync(
            "PosSynchJsonRPC.pageDownloadExceptionCard", 180, "pageDownloadExceptionCard RPC ERROR："));
        // The position in the set travels with each request: the caller passes the card user
        // number to continue from and the page size. Nothing is remembered here, so a failed page
        // can be asked for again with the same two values.
        return ListOf<json::TCardUserJson>(m_provider,
                                           op,
                                           TRpcParams()
                                               .Text(bookCode)
                                               .Int(branchNum)
                                               .Text(machineId)
                                               .Text(userCode)
                                               .Int(lastCardUserNum)
                                               .Int(pageSize));
    }

    std::unique_ptr<model::TBranchItemKitArray> FindBranchItemKits(const std::string &bookCode,
                                                                   int branchNum) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.findBranchItemKits", 30, "findBranchItemKits RPC ERROR：");
        // Asks for the kits of one branch in a single answer, so there is neither a page position
        // nor a last download time to pass.
        return ListOf<json::TBranchItemKitJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum));
    }

    void GetPosPersistenceParam(const std::string &bookCode, std::string &result) override
    {
        static const TRpcOperation op = Sync(
            "CustomerRPC.getPosPersistenceParam", 30, "getPosPersistenceParam RPC ERROR：");
        // The text is handed over as the reader delivers it, without being parsed here. On failure
        // the exception comes before the assignment and result keeps its old content.
        result = RunRpc<std::string>(m_provider, op, TRpcParams().Text(bookCode), ReadResultText);
    }

    void GetSmsRule(const std::string &bookCode, std::string &result) override
    {
        static const TRpcOperation op = Sync("BizJsonRPC.getSmsRule", 30, "getSmsRule RPC ERROR：");
        result = RunRpc<std::string>(
            m_provider, op, TRpcParams().Text(bookCode), [](const IJsonRpcResult &r) {
                const TJsonValue *object = r.GetResult();
                // The rule arrives as a JSON value but is handed on as text, so it is written out
                // again: {"a":1} becomes three lines with the member indented by two spaces. A
                // missing result gives an empty string, not the text "null".
                return object ? IndentedAscii(*object) : std::string();
            });
    }

    void GetMinVersion(const std::string &bookCode, std::string &result) override
    {
        static const TRpcOperation op =
            Sync("PosSynchJsonRPC.getMinVersion", 30, "getMinVersion RPC ERROR：");
        // The second parameter is a constant 0 and not an argument of this method, so all callers
        // send the same request for a given book code.
        result =
            RunRpc<std::string>(m_provider, op, TRpcParams().Text(bookCode).Int(0), ReadResultText);
    }

    std::unique_ptr<model::TInventoryArray>
    FindSaleNoStoreInventies(const std::string &bookCode, int branchNum, int storehouseNum) override
    {
        static const TRpcOperation op = Sync("PosSynchJsonRPC.findSaleNoStoreInventies",
                                             30,
                                             "FindSaleNoStoreInventies RPC ERROR：");
        TRpcParams params;
        // Six parameters by position, of which the caller supplies three. The fixed false and the
        // two nulls hold their places: leaving out the first null would move the storehouse number
        // from fifth to fourth place.
        params.Text(bookCode)
            .Int(branchNum)
            .Bool(false)
            .Value(nullptr)
            .Int(storehouseNum)
            .Value(nullptr);
        // As with the other stock queries, null means that no usable answer came, and the caller
        // has to check for it.
        return StockListOf(m_provider, op, params);
    }

    std::unique_ptr<model::TPosItemArray>
    NegativeItemByCheckOrder(const std::string &bookCode, int branchNum, int storehouseNum) override
    {
        static const TRpcOperation op = Sync(
            "PosSynchJsonRPC.negativeItemByCheckOrder", 30, "negativeItemByCheckOrder RPC ERROR：");
        // The answer is a list of items and not of stock rows, so ListOf is used: a reply without
        // a list gives an empty array here, where the stock queries give null.
        return ListOf<json::TPosItemJson>(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Int(storehouseNum));
    }

private:
    // Keeps the parameter order of the two basic data downloads in one place. It needs no object
    // state, hence static, and returns a new set each time, so a caller can append to its own
    // copy.
    static TRpcParams BasicDataParams(const std::string &bookCode,
                                      int branchNum,
                                      const std::string &machineId,
                                      core::TDateTime lastDownload,
                                      core::TDateTime lastItemDownload,
                                      const std::string &userCode,
                                      const std::string &dataSets)
    {
        TRpcParams params;
        params.Text(bookCode)
            .Int(branchNum)
            .Text(machineId)
            .Date(lastDownload)
            .Date(lastItemDownload)
            .Text(userCode)
            .Text(dataSets);
        return params;
    }

    std::unique_ptr<IJsonCallerProvider> m_owned;
    // Must stay below m_owned. Members are initialised in the order of declaration, and the owning
    // constructor dereferences m_owned to bind this reference.
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoSynchRpcService {

std::unique_ptr<ISynchRpcService> Create()
{
    // The temporary unique_ptr selects the owning constructor, so the host provider is released
    // together with the service.
    return std::make_unique<TSynchRpcService>(HostCallerProvider());
}

std::unique_ptr<ISynchRpcService> Create(IJsonCallerProvider &provider)
{
    // No ownership passes here: the returned service refers to the given provider, which has to
    // exist for as long as the service is used.
    return std::make_unique<TSynchRpcService>(provider);
}

} // namespace CoSynchRpcService

} // namespace services::rpc
