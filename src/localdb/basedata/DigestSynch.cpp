/*
 * Wraps a caller's table replacement in the digest check, one transaction and the optional log
 * lines, so that the services passing through it decide only which rows to delete and insert.
 */
#include "localdb/basedata/DigestSynch.h"

#include "core/Logging.h"

namespace localdb {

void SynchronizeReplacing(soci::session &session,
                          const model::TSynchBasic &download,
                          int count,
                          const TSynchTexts &texts,
                          const std::function<void()> &replace)
{
    TSynchDigest digest(session, download, texts.DigestSuffix);
    const std::string counted = std::to_string(count);
    if (!texts.Download.empty())
        core::LogInfo(texts.Download + counted);
    if (digest.Unchanged())
        return;
    if (!texts.Save.empty() && !texts.SaveAfterCommit)
        core::LogInfo(texts.Save + counted);
    WithTransaction(session, [&] {
        replace();
        // Comes after the rows so that a throwing replace() never reaches it; the same download is
        // then not taken for unchanged next time.
        digest.Store();
        if (!texts.Stored.empty())
            core::LogInfo(texts.Stored + counted);
    });
    if (!texts.Save.empty() && texts.SaveAfterCommit)
        core::LogInfo(texts.Save + counted);
}

} // namespace localdb
