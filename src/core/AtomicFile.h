// Files that must survive a crash (configuration, default values, settings): the new content is
// written to a temporary file in the same folder, flushed to disk and renamed over the old file,
// so a failure at any point leaves either the old or the new file, never a half-written one.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace core {

//! Replaces the file's content; EInOutError with the system's reason when it cannot be written
//! (the old file is then untouched). With `permissions`, the new file gets exactly those.
void WriteFileAtomically(const std::filesystem::path &file,
                         std::string_view bytes,
                         std::optional<std::filesystem::perms> permissions = std::nullopt);

//! A file replaced as WriteFileAtomically replaces it, for a content of many megabytes made
//! piece by piece: each piece goes to the temporary file as soon as it is made (and the disk
//! starts on it at once), so the content is never held whole and most of it has reached the
//! disk by the time Commit flushes the rest and renames the temporary over the old file.
//! Destroyed without Commit (the content could not be made or written), the temporary is
//! removed and the old file stays as it was.
class TAtomicFileWriter
{
public:
    //! EInOutError with the system's reason when the temporary cannot be made.
    explicit TAtomicFileWriter(std::filesystem::path file);
    ~TAtomicFileWriter();
    TAtomicFileWriter(const TAtomicFileWriter &) = delete;
    TAtomicFileWriter &operator=(const TAtomicFileWriter &) = delete;

    //! Appends the bytes; EInOutError with the system's reason when they cannot be written.
    void Write(std::string_view bytes);
    //! Flushes the file and puts it in place of the old one; EInOutError when that fails, the
    //! old file then untouched.
    void Commit();

private:
    std::filesystem::path m_file;
    std::string m_temporary;
    int m_fd = -1;
    long long m_written = 0;
};

//! One file of a set and its whole new content.
struct TFileContent
{
    std::filesystem::path File;
    std::string Bytes;
};

//! Called before each file of a set is written; what it throws stops the set (tests make a
//! chosen file fail with it).
using TFileSetProbe = std::function<void(const std::filesystem::path &file)>;

//! Replaces several files as one: each is written in full to a temporary file in its own folder
//! and flushed; only when all are written are they renamed over the old ones, in the order
//! given. A failure before the renames removes the temporaries and leaves every old file as it
//! was (EInOutError with the system's reason, or what the probe threw).
void WriteFileSetAtomically(const std::vector<TFileContent> &files,
                            const TFileSetProbe &beforeEach = {});

//! Rewrites a work file (an export made anew on every use, such as a receipt's text for the
//! printer) in place, without waiting for the disk: no one keeps it as a record, so a crash
//! can cost only its last content. EInOutError with the system's reason when it cannot be
//! written.
void WriteWorkFile(const std::filesystem::path &file, std::string_view bytes);

//! The whole file; nothing when it does not exist or cannot be read.
std::optional<std::string> ReadWholeFile(const std::filesystem::path &file);

//! A text (a document number) as one part of a file name: letters, digits, "-" and "_" stay,
//! every other byte is written "%XX", so that no number names another folder ("../x"), a hidden
//! file or a second extension.
std::string FileNamePart(std::string_view text);

} // namespace core
