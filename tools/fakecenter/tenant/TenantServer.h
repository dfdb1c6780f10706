// A stand-in tenant of the central servers: the retail POS server, the synchronisation server
// and the business server of one or more tenants behind one JSON-RPC endpoint. It dispatches by
// the JSON-RPC method name on every path it serves (the path is journalled, so a test can tell
// which caller sent a call) and keeps a state per tenant:
//  - master data read from a data folder (one UTF-8 JSON file per data set, in the forms the
//    till's readers read), served in pages keyed by item number, the boundary record repeated;
//  - the POS machines with their access tokens, and the clock and heartbeat answers;
//  - the documents the till uploads, stored once per document number, with the shift checks
//    and the newest keys of a terminal answered from them.
// A fault plan per method replaces the next answers with error objects, broken bodies, HTTP
// errors, delays or a short page, one call each. Every call is journalled. The same server runs
// in-process for tests (the C++ API) and as the fakecenter program (a small HTTP control
// endpoint under /fakecenter/control/).
//
// A data folder holds one UTF-8 JSON file per data set, named after the set: "posItems.json",
// "storeMatrixs.json", "branchs.json", "policyPromotions.json", ... each an array of records in
// the members the till's readers read (the single-record sets "systemBook.json" and
// "branchMatrix.json" hold one object). Three files are special: "tenant.json" ({"branchNum": n}),
// "posMachines.json" (the tenant's POS machines, each with its "posMachineTerminalId") and
// "orderCounts.json" (the online-order counts). The cards of "members.json" and "cardUsers.json"
// join the card ledger with their "cardBalance"; "exchangeCardTypes.json" and
// "exchangeCards.json" (times-card types and cards, as the member centre answers them) join the
// times-card ledger of ExchangeCardLedger.h. A message of "messageBoards.json" without its
// "messageBoardCreateTime", a price adjustment of "priceAdjustments.json" without its
// "priceAdjustmentAuditTime" and an item of "posItems.json" without its "itemCreateTime" get
// the time the folder was loaded. The files of the folder's "pictures" (the second screen's
// pictures of "systemImages.json") are served at "/images/<file>"; a picture address of the
// data that starts with "/" reaches the till rooted at the host it called.
// The member centre answers from "members.json" and "customerLevels.json" (see AddMember):
// a member look-up matches by the one identifying member of its query object and refuses a
// query that carries none; the journal keeps every call's "x-client-trace-id".
#pragma once

#include "fakecenter/FakeCenter.h"
#include "fakecenter/JsonRpcEndpoint.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace fakecenter {

//! What the next call of a method gets instead of its answer.
struct TenantFault
{
    enum class Kind {
        ErrorWithCode,    //!< {"error":{"code":Code,"msg":Message}}
        ErrorCodeZero,    //!< an error object whose code is 0
        ErrorWithoutCode, //!< an error object without a code
        Html,             //!< an HTML page with status 200
        EmptyBody,        //!< status 200, nothing in the body
        CutBody,          //!< the answer cut in the middle (a complete reply of half the length)
        DropConnection,   //!< the full length announced, half sent, the connection closed
        Http500,
        Http502,
        Gzip,      //!< the answer gzip-compressed
        Delay,     //!< the answer after DelayMs
        ShortPage, //!< a paged answer with half a page although more records follow
        //! The call carried out (its changes stay), then the connection closed before any
        //! byte of the reply: a reply lost on its way back.
        DropBeforeReply,
        //! The peer's own refusal in place of the answer: {"result":{"code":Code,"msg":Message}}.
        //! Not carried out unless AfterEffect: then the call's changes stay (booked, reply lost
        //! behind a code).
        ResultCode,
        //! The call carried out; the peer's reply signer signs wrongly (another key, or the
        //! single form where the request asked for the level form).
        BadSign,
        //! The call carried out; the peer's reply carries no "sign".
        NoSign,
        //! A gateway's 403 in place of the answer: a status line that is no word of the peer (the
        //! call carried out only with AfterEffect).
        Http403,
    };
    Kind What = Kind::ErrorWithCode;
    int Code = 3;
    std::string Message = "msg";
    int DelayMs = 0;
    //! Calls of the method answered normally before this fault (the second page of a download).
    int AfterCalls = 0;
    //! The call is carried out (its changes stay) and only its answer is replaced: a reply
    //! lost on its way back.
    bool AfterEffect = false;
};

//! "error", "code0", "nocode", "html", "empty", "cut", "drop", "http500", "http502", "gzip",
//! "delay", "shortpage", "storeddrop", "resultcode", "badsign", "nosign", "http403".
std::optional<TenantFault::Kind> TenantFaultKindByName(const std::string &name);

struct TenantJournalEntry
{
    std::string Method;
    nlohmann::json Params;
    //! The params compact, in the order sent.
    std::string ParamsText;
    std::vector<std::pair<std::string, std::string>> Headers;
    std::string Path;
    std::chrono::system_clock::time_point Time;
    //! The tenant that answered.
    std::string Tenant;

    std::string Header(const std::string &name) const;
    nlohmann::json ToJson() const;
};

//! The kinds of stored uploads.
namespace stored {
inline constexpr const char *kOrders = "orders";
inline constexpr const char *kInvoiceChanges = "invoiceChanges";
inline constexpr const char *kShifts = "shifts";
inline constexpr const char *kSummaries = "summaries";
inline constexpr const char *kPaymentTotals = "paymentTotals";
inline constexpr const char *kPosLogs = "posLogs";
inline constexpr const char *kBizData = "bizData";
inline constexpr const char *kEvaluations = "evaluations";
inline constexpr const char *kVipCardUserLogs = "vipCardUserLogs";
inline constexpr const char *kTicketSends = "ticketSends";
inline constexpr const char *kTicketSendDetails = "ticketSendDetails";
//! The item pictures of "PosImageRPC.upload", by item number.
inline constexpr const char *kPosImages = "posImages";
} // namespace stored

//! One booking of a peer that moves money or documents: a payment, refund, reversal, ...
struct PeerLedgerEntry
{
    //! "payment", "refund", "reversal", "receipt", ...
    std::string Kind;
    //! The peer's number of it: the pay number of a payment, the refund number of a refund.
    std::string Key;
    long long Fen = 0;
    //! "paid", "prepay", "reversed", "refunded", ...
    std::string State;
    //! The request that booked it, as sent.
    nlohmann::json Request;
    //! The key of the entry it belongs to (a refund's payment).
    std::string Parent;
    //! The peer's kind of payment ("支付宝条码支付", ...).
    std::string PayType;
    //! The pay code the peer read (deciphered); no reply carries it.
    std::string PayCode;
};

//! The bookings of one peer; every member may be called from any thread.
class PeerLedger
{
public:
    std::vector<PeerLedgerEntry> Entries() const;
    std::vector<PeerLedgerEntry> EntriesOf(const std::string &kind) const;
    std::size_t Count(const std::string &kind) const;
    std::optional<PeerLedgerEntry> Find(const std::string &kind, const std::string &key) const;
    //! Adds an entry; false (nothing changed) when one of that kind and key is there already.
    bool Add(PeerLedgerEntry entry);
    //! Runs `change` on the entries under the ledger's lock: a booking that checks and adds
    //! in one step.
    void Update(const std::function<void(std::vector<PeerLedgerEntry> &entries)> &change);
    void Clear();

private:
    mutable std::mutex m_mutex;
    std::vector<PeerLedgerEntry> m_entries;
};

class TenantState
{
public:
    explicit TenantState(std::string code);

    const std::string &Code() const { return m_code; }
    int BranchNum() const;
    void SetBranchNum(int branchNum);
    //! The records of a page of a paged set whose request names no batch size (the branch
    //! prices and grades); the centre's 5,000 unless set.
    std::size_t PageSize() const;
    void SetPageSize(std::size_t records);

    //! A data set: an array of records (or one object for the single-record sets). Absent: null.
    nlohmann::json DataSet(const std::string &name) const;
    //! The same set without a copy: it stays as it is while held (a change replaces it).
    std::shared_ptr<const nlohmann::json> SharedDataSet(const std::string &name) const;
    void SetDataSet(const std::string &name, nlohmann::json value);
    //! Appends records to an array data set.
    void AddRecords(const std::string &name, const nlohmann::json &records);

    //! A member of the member centre ("members.json" of a data folder): the object the member
    //! look-ups answer ("phone", "customerId", "level", "birth", "point", "pointMultiple",
    //! "openid", a "cardUser" and a "cardUsers" list object of cards, ...), plus "paycodes",
    //! the payment codes that name it, which no answer carries.
    void AddMember(nlohmann::json member);
    //! The tenant's member levels ("customerLevels.json"): objects with "levelId", "name",
    //! "rank" and a "categories" list object of level details.
    void SetCustomerLevels(nlohmann::json levels);

    //! A POS machine as the converters read it; "posMachineTerminalId" names it.
    void AddMachine(nlohmann::json machine);
    //! Null when the terminal is unknown.
    nlohmann::json Machine(const std::string &terminalId) const;
    //! Issues a new token for a known terminal ("" when unknown).
    std::string IssueToken(const std::string &terminalId);
    //! The terminal of a valid token ("" when none).
    std::string TerminalOfToken(const std::string &token) const;
    //! Makes every token issued so far invalid (an expiry).
    void ExpireTokens();

    //! Added to the tenant's clock (tests move the server's time).
    void SetClockOffset(std::chrono::milliseconds offset);
    std::chrono::system_clock::time_point Now() const;
    //! The heartbeat's result object; the default has no messages, no commands and is enabled.
    void SetEchoServerResult(nlohmann::json result);
    nlohmann::json EchoServerResult() const;
    //! The online-order counts' result object ("newOrderCount", "refundOrderCount",
    //! "exceptionOrderCount", "selfOrderCount"); null answers a reply without a result.
    void SetOrderCountResult(nlohmann::json result);
    nlohmann::json OrderCountResult() const;

    //! The records of an array data set sorted by a paging key, made once per version of the
    //! set (and branch), so that a page costs its own records and not the whole set.
    struct PageIndex
    {
        std::shared_ptr<const nlohmann::json> Source;
        std::vector<std::tuple<std::string, long long>> Keys;
        std::vector<const nlohmann::json *> Records;
    };
    using PageKeyOf = std::tuple<std::string, long long> (*)(const nlohmann::json &);
    //! branchNum 0: every record; else the records of that branch and those without one.
    std::shared_ptr<const PageIndex> SortedForPaging(const std::string &name,
                                                     long long branchNum,
                                                     PageKeyOf keyOf) const;

    //! Stored uploads of a kind, by document key, in the order of their first arrival.
    std::vector<nlohmann::json> Stored(const std::string &kind) const;
    std::size_t StoredCount(const std::string &kind) const;
    nlohmann::json StoredOne(const std::string &kind, const std::string &key) const;
    //! Stores (or replaces) a document; the arrival number of the first store is kept.
    void Store(const std::string &kind, const std::string &key, nlohmann::json document);

    //! The bookings of a peer by its name ("allpay": the aggregated payment service and the
    //! business server's online payments), created on first use.
    PeerLedger &Ledger(const std::string &peer);

private:
    friend class TenantServer;
    mutable std::mutex m_mutex;
    std::string m_code;
    int m_branchNum = 1;
    std::size_t m_pageSize = 5000;
    std::map<std::string, std::shared_ptr<const nlohmann::json>> m_dataSets;
    //! The data sets as they were when the state file was attached (the data folders' own): a
    //! set that is no longer the same object was changed by a call and goes into the state.
    std::map<std::string, std::shared_ptr<const nlohmann::json>> m_unchangedSets;
    mutable std::map<std::tuple<std::string, long long, PageKeyOf>, std::shared_ptr<const PageIndex>>
        m_pageIndexes;
    std::map<std::string, nlohmann::json> m_machines;
    std::map<std::string, std::string> m_tokens;
    long m_tokenSerial = 0;
    std::chrono::milliseconds m_clockOffset{0};
    nlohmann::json m_echoServer;
    nlohmann::json m_orderCount = {{"newOrderCount", 0},
                                   {"refundOrderCount", 0},
                                   {"exceptionOrderCount", 0},
                                   {"selfOrderCount", 0}};
    struct Document
    {
        long Arrival = 0;
        nlohmann::json Value;
    };
    std::map<std::string, std::map<std::string, Document>> m_stored;
    long m_arrivals = 0;
    std::map<std::string, std::unique_ptr<PeerLedger>> m_ledgers;
};

class TenantServer
{
public:
    //! The paths of the till's callers: the retail POS server, the synchronisation server,
    //! their gateway forms, the aggregated payment service (its pay and mini-pay paths), the
    //! gift-card server and the partner chain's stored card.
    static std::vector<std::string> DefaultPaths();

    //! Registers the endpoint and the control routes on the server (before it starts).
    explicit TenantServer(FakeCenter &center, const std::vector<std::string> &paths = DefaultPaths());
    TenantServer(const TenantServer &) = delete;
    TenantServer &operator=(const TenantServer &) = delete;

    //! The tenant of that code, created on first use. The first tenant answers calls whose
    //! book code names none.
    TenantState &Tenant(const std::string &code);
    //! Loads a data folder into the tenant (the format is at the top of this header).
    //! Raises std::runtime_error naming the file that is not JSON. A POS machine whose
    //! "posMachineTerminalId" is empty gets `blankTerminalId` (the demo's machine becomes the
    //! computer the server runs on); without one such a machine is refused.
    void LoadDataFolder(const std::string &code,
                        const std::filesystem::path &folder,
                        const std::string &blankTerminalId = {});
    //! Adds `count` items with a fixed seed: one barcode per item, a grade on every tenth item
    //! and a branch price per item for the tenant's branch. Their numbers (and the codes and
    //! barcodes made of them) follow the tenant's own items, so that a data folder's items stay.
    void AddGeneratedItems(const std::string &code, int count);

    //! Appends a fault for the next call of the method that has none planned before it.
    void PlanFault(const std::string &method, TenantFault fault);
    void ClearFaults();
    //! Refuses every call but the token calls without a valid Pos-Token header, in the
    //! gateway's error form.
    void SetRequireToken(bool on);
    //! A switch of the fault plan that ClearFaults leaves as it is: a member centre whose card
    //! deposits and card payments (CardRPC.deposit, CardRPC.consume) book a record sent again
    //! under a number they hold already, as a second booking, instead of refusing it. No till may
    //! count on a refusal the centre never promised: on such a centre a record sent again on a
    //! guess lands on the card twice.
    void SetBooksRepeatedNumbers(bool on);
    //! Appends one JSON line per call to the file.
    void SetJournalFile(const std::filesystem::path &file);
    //! Keeps every tenant's uploads, peer ledgers (cards, payments) and the data sets its calls
    //! changed (check orders, document locks, members, machines, ...) in the file, so that a
    //! restarted server still holds what the tills sent and made: read now when the file exists
    //! (call it after the data folders are loaded; a ledger or set read replaces the folder's),
    //! written anew after every call. Raises std::runtime_error naming a file that is not such
    //! a state.
    void SetStateFile(const std::filesystem::path &file);
    //! Called at once with the name of every method the server does not answer (the demo
    //! prints "method not found: <name>").
    void SetUnknownMethodReport(std::function<void(const std::string &)> report);

    std::vector<TenantJournalEntry> Journal() const;
    std::vector<TenantJournalEntry> JournalOf(const std::string &method) const;
    JsonRpcEndpoint &Endpoint() { return m_endpoint; }

private:
    struct Answer;
    std::optional<JsonRpcEndpoint::Reply> Respond(const JsonRpcEndpoint::Request &request);
    std::optional<JsonRpcEndpoint::Reply> Dispatch(const JsonRpcEndpoint::Request &request);
    void SaveState();
    TenantState &TenantOf(const JsonRpcEndpoint::Request &request);
    std::optional<TenantFault> NextFault(const std::string &method);
    void AddControlRoutes(FakeCenter &center);

    JsonRpcEndpoint m_endpoint;
    mutable std::mutex m_mutex;
    std::map<std::string, std::unique_ptr<TenantState>> m_tenants;
    std::string m_firstTenant;
    std::map<std::string, std::deque<TenantFault>> m_faults;
    bool m_requireToken = false;
    bool m_booksRepeatedNumbers = false;
    std::function<void(const std::string &)> m_unknownMethodReport;
    //! The picture files of the data folders by file name ("/images/<file>").
    std::map<std::string, std::string> m_pictures;
    std::vector<TenantJournalEntry> m_journal;
    std::ofstream m_journalFile;
    std::filesystem::path m_stateFile;
    std::mutex m_stateMutex;
};

} // namespace fakecenter
