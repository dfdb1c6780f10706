/*
 * Turns an exception from a failed database write into one short reason for the cashier, and tells
 * separately whether another transaction held the row. DbFailureReason reads the status codes of a
 * Firebird error first, matches the error's text when they name no known kind, and ends with a
 * general reason for other soci errors. IsRowHeldFailure shares the code reading but does not use
 * the text. No state is kept between calls.
 */
#include "localdb/orders/DbFailureReason.h"

#include <ibase.h>
#include <soci/firebird/soci-firebird.h>
#include <soci/soci.h>

#include <cerrno>
#include <string_view>
#include <vector>

namespace localdb {

namespace {

constexpr const char *kReadOnlyReason = "数据库文件只读，无法保存";
constexpr const char *kDiskFullReason = "磁盘空间不足，无法保存";
constexpr const char *kRowHeldReason = "单据正被其他操作占用，请稍后重试";
constexpr const char *kIoReason = "数据库文件读写错误，无法保存";
constexpr const char *kOtherReason = "数据库保存失败";

// None means nothing was recognised, so DbFailureReason goes on to its next source. Other is given
// only there, after codes and text have both named nothing.
enum class TDbFailureKind { None, ReadOnly, DiskFull, RowHeld, Io, Other };

const char *ReasonOfKind(TDbFailureKind kind)
{
    switch (kind) {
    case TDbFailureKind::ReadOnly:
        return kReadOnlyReason;
    case TDbFailureKind::DiskFull:
        return kDiskFullReason;
    case TDbFailureKind::RowHeld:
        return kRowHeldReason;
    case TDbFailureKind::Io:
        return kIoReason;
    case TDbFailureKind::Other:
        return kOtherReason;
    case TDbFailureKind::None:
        break;
    }
    return "";
}

//! The kind a status vector names: its engine codes and the system error codes it carries. The
//! string arguments are skipped, never read (the engine's buffers they point to are gone).
TDbFailureKind KindOfStatus(const std::vector<ISC_STATUS> &status)
{
    // The flags are collected over the whole vector and ranked after the loop, because one failure
    // can carry several codes: isc_io_error followed by the system code ENOSPC sets io and
    // diskFull, and the result is DiskFull.
    bool io = false;
    bool held = false;
    bool readOnly = false;
    bool diskFull = false;
    for (std::size_t i = 0; i < status.size() && status[i] != isc_arg_end;) {
        const ISC_STATUS argument = status[i];
        if (argument == isc_arg_cstring) {
            // A counted string takes three slots (tag, length, pointer), other arguments two. A
            // step of two would take the pointer for the next tag and misread the rest.
            i += 3;
            continue;
        }
        // A tag without its value ends the scan; the flags found so far still count.
        if (i + 1 >= status.size())
            break;
        const ISC_STATUS value = status[i + 1];
        if (argument == isc_arg_gds) {
            if (value == isc_read_only_database || value == isc_read_only_trans)
                readOnly = true;
            else if (value == isc_io_error)
                io = true;
            else if (value == isc_lock_timeout || value == isc_lock_conflict || value == isc_deadlock
                     || value == isc_update_conflict)
                held = true;
        } else if (argument == isc_arg_unix) {
            if (value == ENOSPC || value == EDQUOT || value == EFBIG)
                diskFull = true;
            else if (value == EROFS || value == EACCES || value == EPERM)
                readOnly = true;
        }
        i += 2;
    }
    if (diskFull)
        return TDbFailureKind::DiskFull;
    if (readOnly)
        return TDbFailureKind::ReadOnly;
    if (held)
        return TDbFailureKind::RowHeld;
    if (io)
        return TDbFailureKind::Io;
    return TDbFailureKind::None;
}

bool Has(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

//! The kind the engine's text names (an error that lost its codes on the way).
TDbFailureKind KindOfText(std::string_view text)
{
    // The ranking matches KindOfStatus, with "I/O error" last, since such a text can also hold the
    // system's message, which says more. Matching is case-sensitive.
    if (Has(text, "No space left on device") || Has(text, "Disk quota exceeded") || Has(text, "File too large"))
        return TDbFailureKind::DiskFull;
    if (Has(text, "read-only database") || Has(text, "Read-only file system") || Has(text, "Permission denied"))
        return TDbFailureKind::ReadOnly;
    if (Has(text, "lock time-out") || Has(text, "lock conflict") || Has(text, "deadlock")
        || Has(text, "update conflicts with concurrent update"))
        return TDbFailureKind::RowHeld;
    if (Has(text, "I/O error"))
        return TDbFailureKind::Io;
    return TDbFailureKind::None;
}

} // namespace

bool IsRowHeldFailure(const std::exception &error)
{
    const auto *engine = dynamic_cast<const soci::firebird_soci_error *>(&error);
    // An error of another type gives a null pointer and so false, even if its text speaks of a
    // lock conflict.
    return engine && KindOfStatus(engine->status_) == TDbFailureKind::RowHeld;
}

std::string DbFailureReason(const std::exception &error)
{
    TDbFailureKind kind = TDbFailureKind::None;
    if (const auto *engine = dynamic_cast<const soci::firebird_soci_error *>(&error))
        kind = KindOfStatus(engine->status_);
    if (kind == TDbFailureKind::None)
        kind = KindOfText(error.what());
    // An exception that is not a soci error stays None here and gets an empty reason.
    if (kind == TDbFailureKind::None && dynamic_cast<const soci::soci_error *>(&error))
        kind = TDbFailureKind::Other;
    return ReasonOfKind(kind);
}

} // namespace localdb
