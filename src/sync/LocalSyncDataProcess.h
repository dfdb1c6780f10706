// The second synchronisation object: made for one job by the broadcast handling, the sale
// frame, the stock-check, member-card and data-sync screens, then dropped. Its users log in at
// the sync server, run one download or upload and end it. Everything runs on the user-interface
// thread; after every remote call the host's message pump runs once, also after a failed one.
#pragma once

#include "core/Logging.h"
#include "core/TDateTime.h"
#include "platform/fetch/Fetch.h"
#include "sync/SyncHost.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace model {
class TItemPolicyTemplateArray;
class TSynchBasic;
class TSynchBasicArray;
class TSynchBiz;
class TShiftTable;
class TCardUserArray;
class TReplaceCardArray;
class TSynchBizArray;
class TPosOrderArray;
class TInvoiceChangeArray;
class TShiftTableSummaryArray;
class TShiftTablePaymentArray;
class TCardDepositArray;
class TCardConsumeArray;
class TConsumePointArray;
class TCardChangeArray;
class TPosImageArray;
} // namespace model

namespace services {
class IRetailPosRpcService;
namespace rpc {
class ISynchRpcService;
class ICardRemoteRpcService;
} // namespace rpc
} // namespace services

namespace synch {

//! The remote clients the object works with; they must outlive it.
struct TSyncDataServices
{
    services::IRetailPosRpcService *Retail = nullptr;
    services::rpc::ISynchRpcService *Synch = nullptr;
    //! The card records' uploads; null: an upload of a card user's records raises.
    services::rpc::ICardRemoteRpcService *Card = nullptr;
};

//! How a downloaded set of a command is saved: its name, the digest it is given first and the
//! local store it goes to.
struct TCommandSetRow
{
    enum class TDigest { Kept, NewId, Policy };
    const char *Name;
    TDigest Digest;
    //! Saves the set; the result of the download takes the lists it hands back.
    void (*Store)(model::TSynchBasic &set, model::TSynchBasic &result);
};

class TLocalSyncDataProcess
{
public:
    //! Records in one page of the paged downloads.
    static constexpr int kPageSize = 5000;

    TLocalSyncDataProcess(ISyncHost &host, TSyncDataServices services);
    ~TLocalSyncDataProcess();

    //! Progress is reported to the host only when this is on (the creator's handler is set).
    void SetReportsProgress(bool on) { m_reportsProgress = on; }

    //! Logs the branch in at the sync server; true, or raises in the cashier's words.
    bool RemoteLogin();
    //! The hook for end-of-run work: nothing is held, so nothing is done.
    void EndSync() {}

    //! Downloads the data sets of the command and saves them in the order of the sync kinds;
    //! the items and branch prices saved come back in the result (null lists when none).
    std::unique_ptr<model::TSynchBasic> DownloadByCommand(const std::string &command);
    //! Saves the sets in the order of the sync kinds, the first set of each name (a failure
    //! stops the walk; the sets saved before it stay saved).
    std::unique_ptr<model::TSynchBasic> SaveCommandDataSets(model::TSynchBasicArray &sets);
    //! The data sets of a command, fetched, not saved.
    std::unique_ptr<model::TSynchBasicArray> DownloadCommandData(const std::string &command);
    //! Saves one set by its name; a name without a save is only logged.
    void ApplyCommandDataSet(model::TSynchBasic &set, model::TSynchBasic &result);

    //! The 40 data-set names in the order a download by command saves them.
    static const std::vector<std::string> &SyncKindTable();
    //! The sets a download by command saves; the other names of the table are only logged.
    static const std::vector<TCommandSetRow> &CommandSetRows();

    //! Items, branch prices (and the branch grade prices when the server has them) since their
    //! marks; `run` is the general mark, asked for the grades when the branch-price mark is 0.
    std::unique_ptr<model::TSynchBasicArray> DownloadItemPriceSets(core::TDateTime run,
                                                                   core::TDateTime itemMark,
                                                                   core::TDateTime matrixMark);
    //! The five promotion kinds since their marks, in the order 促销特价单, 超额折扣, 赠送促销,
    //! 超额奖励, 超量特价单; a mark older than a week asks the whole kind (content "ALL").
    std::unique_ptr<model::TSynchBasicArray> DownloadPolicySets(core::TDateTime promotion,
                                                                core::TDateTime discount,
                                                                core::TDateTime present,
                                                                core::TDateTime money,
                                                                core::TDateTime quantity);
    //! Every item changed since `since`, as the set 商品项目 (no digest yet).
    std::unique_ptr<model::TSynchBasic> DownloadAllPosItems(core::TDateTime since);
    std::unique_ptr<model::TItemPolicyTemplateArray>
    FetchItemPolicyTemplates(core::TDateTime since);

    // --- promotions through the sync server --------------------------------------------------
    //! The five promotion kinds since their marks in one call, each merged (never replaced);
    //! true when the server returned a set.
    bool DownloadPromotionsBySynch();
    //! "name;yyyy-mm-dd hh:nn:ss" of each kind joined by ",": its own mark (in the order
    //! 促销特价单, 赠送促销, 超额奖励, 超量特价单, 超额折扣单), the general mark when that is 0.
    static std::string BuildPromotionQuery(const std::vector<core::TDateTime> &marks,
                                           core::TDateTime general);
    //! Merges one promotion set; another name is only logged.
    void ApplyPromotionSet(const model::TSynchBasic &set);

    // --- member cards --------------------------------------------------------------------------
    //! The exception card users in full and the replaced cards since the local mark; nothing
    //! on a till of ID cards or with IC cards switched online.
    void DownloadCardData();
    //! The exception card users and every replaced card; nothing on a till of ID cards.
    void DownloadAllCardData();
    std::unique_ptr<model::TCardUserArray> FetchExceptionCardPage(int page,
                                                                  std::int64_t lastCardUserNum);
    std::unique_ptr<model::TReplaceCardArray> FetchReplaceCardPage(core::TDateTime since);
    //! Sends the card user's local deposits, then consumptions, each marked sent once the
    //! server took it; the shift becomes the current and the override shift.
    void UploadCardUserRecords(const model::TShiftTable &shift, int cardUserNum);

    // --- item pictures -------------------------------------------------------------------------
    //! The sale screen's item pictures into "POSImages" beside the program: first the pictures
    //! of the local picture list again, then the pictures the sync server reports as changed
    //! since the mark "分店商品图片" (the last 30 days on the first run), page by page, the mark
    //! moved past each page done. A picture is named by its item number and its type; a record
    //! that cannot name a file is skipped. True when the server had nothing more; false when a
    //! page was larger than a page for a tenant of the third-party payment list, or when a
    //! picture's server could not be reached (the mark then stays 5 s before that picture).
    //! Raises "下载商品图片数据错误[message]！" on any failure outside one picture.
    bool DownloadItemPictures();
    //! The server's picture records changed since `since`.
    std::unique_ptr<model::TPosImageArray> FetchPosImagePage(core::TDateTime since);
    //! Test seam: the options of the picture fetches (the picture defaults).
    void SetPictureOptions(const platform::fetch::TFetchOptions &options) { m_pictureOptions = options; }

    //! The newest keys of this terminal from the sync server, into a database without shifts.
    void RestoreMaxShiftKeys();

    // --- the repair upload of a shift ------------------------------------------------------------
    //! Sends the shift record (the caller raises its number first); the shift becomes current.
    const model::TShiftTable &UploadShiftTable(const model::TShiftTable &shift);
    //! Every record of the shift counts as unsent again.
    void ReopenShiftUpload(const model::TShiftTable &shift);
    //! The shift's unsent business data: orders in calls of 100 (the last ones first), the card
    //! records, the change wallet, the coupon details of the card-pay-discount tenants in calls of
    //! 50, then the business-day sets; each order batch and the logs and coupons marked sent
    //! after their accepted call. `override` is stamped into the records. Raises on failure.
    bool UploadShiftBizDataV2(const model::TShiftTable &shift, const model::TShiftTable &override);
    //! Stamps the override shift into the records and renames them with the resend suffix.
    void FixUploadRecords(model::TPosOrderArray &records) const;
    void FixUploadRecords(model::TInvoiceChangeArray &records) const;
    void FixUploadRecords(model::TShiftTableSummaryArray &records) const;
    void FixUploadRecords(model::TShiftTablePaymentArray &records) const;
    void FixUploadRecords(model::TCardDepositArray &records) const;
    void FixUploadRecords(model::TCardConsumeArray &records) const;
    void FixUploadRecords(model::TConsumePointArray &records) const;
    void FixUploadRecords(model::TCardChangeArray &records) const;
    //! One call of the business-data upload.
    void UploadSynchBizs(model::TSynchBizArray &envelopes);
    //! The business-day envelopes of the current shift.
    std::unique_ptr<model::TSynchBizArray> BuildBizdaySets();
    //! The logs and coupons of the envelopes marked sent.
    void MarkBizdaySetsSent(const model::TSynchBizArray &envelopes);
    //! The last envelope of the item, or null.
    static model::TSynchBiz *FindSynchBiz(const model::TSynchBizArray &envelopes,
                                          const std::string &item);

    //! The code of the logged-in user; empty when nobody is or it cannot be read.
    std::string GetActiveUserCode();
    std::unique_ptr<model::TSynchBasic> NewSynchBasic(const std::string &name) const;
    //! A business-data envelope of the current shift.
    std::unique_ptr<model::TSynchBiz> NewSynchBiz(const std::string &item) const;

    //! The sync server's address, as the login failure names it.
    std::string SynchServerAddress() const;

    //! The shift an upload works on; the caller keeps it alive.
    void SetCurrentShift(const model::TShiftTable *shift) { m_currentShift = shift; }
    const model::TShiftTable *CurrentShift() const { return m_currentShift; }
    //! Its number and business day are stamped into uploaded records when set.
    void SetOverrideShift(const model::TShiftTable *shift) { m_overrideShift = shift; }
    const model::TShiftTable *OverrideShift() const { return m_overrideShift; }
    //! Appended to the numbers of uploaded documents when not empty.
    void SetResendSuffix(std::string suffix) { m_resendSuffix = std::move(suffix); }
    const std::string &ResendSuffix() const { return m_resendSuffix; }

    //! Test seam: the records of a page (kPageSize by default).
    void SetPageSize(int size) { m_pageSize = size; }

private:
    void Report(int percent, const std::string &text);
    void DownloadCards(bool all);
    services::rpc::ICardRemoteRpcService &CardRemote();
    //! One remote call: `done` is logged (when not empty) and the pump runs after it, also on
    //! failure.
    template <class Call>
    decltype(auto) Remote(Call &&call, std::string done = {})
    {
        struct Pump
        {
            ISyncHost &Host;
            std::string Done;
            ~Pump()
            {
                if (!Done.empty())
                    core::LogInfo(Done);
                Host.PumpMessages();
            }
        } pump{m_host, std::move(done)};
        return call();
    }

    ISyncHost &m_host;
    TSyncDataServices m_services;
    bool m_reportsProgress = true;
    const model::TShiftTable *m_currentShift = nullptr;
    const model::TShiftTable *m_overrideShift = nullptr;
    std::string m_resendSuffix;
    int m_pageSize = kPageSize;
    platform::fetch::TFetchOptions m_pictureOptions = platform::fetch::PictureOptions();
};

} // namespace synch
