// The synchronisation sets: the kinds a master-data download (TSynchBasic)
// walks, in download order, with the field or fields each kind fills; the
// kinds of a shift's business upload (TSynchBiz); making a set on the till;
// and the content digest that tells whether a downloaded set changed.
#pragma once

#include "core/TDateTime.h"
#include "model/sync.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace model {

struct TSynchKind
{
    const char *Name;    //!< the kind's name as the servers spell it ("分店")
    const char *Fields[3]; //!< the set's field(s) that hold its rows; unused ones are null
};

//! The 40 download kinds in the order the download walks them.
std::span<const TSynchKind> SynchBasicKinds();
//! The 17 upload kinds of a shift.
std::span<const TSynchKind> SynchBizKinds();
//! The kind of that name, or null.
const TSynchKind *FindSynchBasicKind(std::string_view name);
const TSynchKind *FindSynchBizKind(std::string_view name);

//! 32 hexadecimal digits from the random source (by default the system's
//! cryptographic one): a digest that always counts as changed.
std::string NewSynchDigestId(const std::function<std::uint64_t()> &random = {});

//! A download set made on the till: own tenant and branch, the kind, the time,
//! and a fresh identifier as its digest.
std::unique_ptr<TSynchBasic> MakeSynchBasic(const std::string &bookCode,
                                            int branchNum,
                                            const std::string &kind,
                                            core::TDateTime now,
                                            const std::string &digestId);

//! An upload set of one kind for a shift, made by the operator "SYSTEM".
std::unique_ptr<TSynchBiz> MakeSynchBiz(const std::string &bookCode,
                                        int branchNum,
                                        const std::string &shiftBizday,
                                        int shiftNum,
                                        const std::string &kind,
                                        const std::string &terminalId,
                                        core::TDateTime now);

//! The Base64 text of the MD5 digest of the kind's rows as the wire carries
//! them: any change of any row (secret fields included) changes it. A kind the
//! table does not know digests every object field of the set.
std::string SynchBasicContentDigest(const TSynchBasic &set);

} // namespace model
