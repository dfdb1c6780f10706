// A document saved to the business server is saved once. The document is kept in the pending
// store while it is sent; when the outcome of a send is unknown (the request left, no usable
// reply came back), nothing is sent again before the document's identity query has looked for
// it on the server: found means saved, confirmed absent means one new send. A kind without
// such a query is never resent by itself: the cashier checks on the server and discards the
// entry. An entry left "sending" by a crash counts as unknown at the next save of its kind
// and key.
#pragma once

#include "params/documents/PendingDocumentStore.h"

#include <functional>
#include <memory>
#include <string>

namespace params {

//! What the cashier is told while the fate of a sent document is not known.
inline constexpr const char *kDocumentOutcomeUnknownText = "网络超时，请稍后查看是否生成";

namespace detail {
//! `send` stores what the server gave back; `find` (may be empty) looks the document up and
//! tells whether it found it; `saved` (may be empty) runs once the server holds the document,
//! before its entry goes.
void RunSaveOnce(PendingDocumentStore &store,
                 const std::string &kind,
                 const std::string &key,
                 const nlohmann::json &document,
                 const std::function<void()> &send,
                 const std::function<bool()> &find,
                 const std::function<void()> &saved = {});
} // namespace detail

//! Sends `document` (the form sent, kept in the store) through `send` once as described
//! above. A refusal (or a failure that never reached the server) is looked up by `find` before
//! it is believed: found is saved; confirmed absent, or a kind without a query, removes the
//! entry and raises its text; a look-up that fails keeps the entry "unknown" as below. An unknown outcome that the query cannot settle raises services::ERpcOutcomeUnknown
//! with kDocumentOutcomeUnknownText and keeps the entry "unknown" (callers decide by the type). Returns the stored document
//! (what `send` or `find` gave). `next` (may be empty) writes the caller's next step of a
//! document the server holds (what `send` or `find` gave) before the document's entry goes, so
//! that no moment leaves neither; when it raises, the entry stays and its error passes on.
template <typename TDocument>
std::unique_ptr<TDocument> SaveDocumentOnce(PendingDocumentStore &store,
                                            const std::string &kind,
                                            const std::string &key,
                                            const nlohmann::json &document,
                                            const std::function<std::unique_ptr<TDocument>()> &send,
                                            const std::function<std::unique_ptr<TDocument>()> &find = {},
                                            const std::function<void(const TDocument &)> &next = {})
{
    std::unique_ptr<TDocument> stored;
    std::function<bool()> look;
    if (find)
        look = [&] {
            stored = find();
            return stored != nullptr;
        };
    std::function<void()> saved;
    if (next)
        saved = [&] {
            if (stored)
                next(*stored);
        };
    detail::RunSaveOnce(store, kind, key, document, [&] { stored = send(); }, look, saved);
    return stored;
}

//! Forgets a document whose outcome the cashier has checked on the server.
void DiscardPending(PendingDocumentStore &store, const std::string &kind, const std::string &key);

} // namespace params
