#include "params/documents/SaveDocumentOnce.h"

#include "core/Exception.h"
#include "core/Logging.h"
#include "services/jsonrpc/HttpPost.h"

namespace params {

namespace detail {

namespace {

//! The caller's next step is written before the entry goes, so that a stop in between leaves
//! the entry (read back as unknown) and never neither. A next step that cannot be written
//! leaves the entry.
void KeepNextThenRemove(PendingDocumentStore &store, const std::string &kind, const std::string &key,
                        const std::function<void()> &saved)
{
    if (saved)
        saved();
    store.Remove(kind, key);
}

//! One send with the entry "sending": true when the server answered, false when the outcome
//! is unknown (the entry then stays "unknown"). A refusal is looked up first where the kind has
//! a query, for a server that saved the document and answered an error object in place of it
//! holds it: found is saved; confirmed absent (or no query) removes the entry and passes the
//! refusal on; a query that cannot tell keeps the entry "unknown" and raises
//! services::ERpcOutcomeUnknown, never sending again.
bool SendTracked(PendingDocumentStore &store,
                 const std::string &kind,
                 const std::string &key,
                 const nlohmann::json &document,
                 const std::function<void()> &send,
                 const std::function<bool()> &find,
                 const std::function<void()> &saved)
{
    store.Put(kind, key, document, PendingDocumentStore::kSending);
    try {
        send();
    } catch (const std::exception &error) {
        if (!services::IsRpcOutcomeUnknown(error)) {
            // a request that never left the till is refused by the transport itself: nothing to ask
            if (find && !services::ProvenNotSent(error)) {
                bool found = false;
                try {
                    found = find();
                } catch (const std::exception &readError) {
                    core::LogError("单据发送被拒绝，查询无法确认[" + kind + " " + key + "]：" + error.what() + " / "
                                   + readError.what());
                    store.Put(kind, key, document, PendingDocumentStore::kUnknown);
                    throw services::ERpcOutcomeUnknown(kDocumentOutcomeUnknownText);
                }
                if (found) {
                    core::LogInfo("单据发送返回失败，查询已保存[" + kind + " " + key + "]：" + error.what());
                    KeepNextThenRemove(store, kind, key, saved);
                    return true;
                }
            }
            store.Remove(kind, key);
            throw;
        }
        core::LogError("单据发送结果未知[" + kind + " " + key + "]：" + error.what());
        store.Put(kind, key, document, PendingDocumentStore::kUnknown);
        return false;
    }
    KeepNextThenRemove(store, kind, key, saved);
    return true;
}

//! Whether the query found the document; raises the cashier's text when it cannot tell.
bool FoundOnServer(const std::string &kind, const std::string &key, const std::function<bool()> &find)
{
    if (!find)
        throw services::ERpcOutcomeUnknown(kDocumentOutcomeUnknownText);
    try {
        return find();
    } catch (const std::exception &error) {
        core::LogError("单据查询失败[" + kind + " " + key + "]：" + error.what());
        throw services::ERpcOutcomeUnknown(kDocumentOutcomeUnknownText);
    }
}

} // namespace

void RunSaveOnce(PendingDocumentStore &store,
                 const std::string &kind,
                 const std::string &key,
                 const nlohmann::json &document,
                 const std::function<void()> &send,
                 const std::function<bool()> &find,
                 const std::function<void()> &saved)
{
    if (!store.Find(kind, key)) {
        if (SendTracked(store, kind, key, document, send, find, saved))
            return;
    } else {
        // Left by an earlier call (or a crash while sending): its outcome is unknown.
        store.Put(kind, key, store.Find(kind, key)->Document, PendingDocumentStore::kUnknown);
    }
    if (FoundOnServer(kind, key, find)) {
        KeepNextThenRemove(store, kind, key, saved);
        return;
    }
    if (!SendTracked(store, kind, key, document, send, find, saved))
        throw services::ERpcOutcomeUnknown(kDocumentOutcomeUnknownText);
}

} // namespace detail

void DiscardPending(PendingDocumentStore &store, const std::string &kind, const std::string &key)
{
    store.Remove(kind, key);
}

} // namespace params
