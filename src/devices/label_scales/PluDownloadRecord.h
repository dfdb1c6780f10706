// What a label-scale download sent where, kept per scale group beside the program
// (PluDownload0.json, PluDownload1.json), so a download that failed part-way can be taken up
// again at the scales it did not reach, as long as the files it would send are the same.
#pragma once

#include "config/AppPaths.h"
#include "core/TDateTime.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace devices::label_scales {

enum class PluScaleState { NotReached, Sent, Failed };

struct PluScaleOutcome
{
    std::string Name;
    std::string Address;
    PluScaleState State = PluScaleState::NotReached;
    //! Why the scale failed; empty otherwise.
    std::string Reason;
    //! Records the scale accepted, for the families that send record by record.
    int RecordsAccepted = 0;

    bool operator==(const PluScaleOutcome &) const = default;
};

struct PluDownloadRecord
{
    std::string Family;
    core::TDateTime Time{};
    //! File name to the SHA-256 of its bytes, in lowercase hex.
    std::map<std::string, std::string> Files;
    std::vector<PluScaleOutcome> Scales;

    bool operator==(const PluDownloadRecord &) const = default;

    static std::filesystem::path FileFor(const config::AppPaths &paths, int group);
    //! The group's record; nothing when there is none or it cannot be read: a value of the wrong
    //! kind or a count that is no integer of the range (a warning is logged and a full download
    //! follows then).
    static std::optional<PluDownloadRecord> Load(const config::AppPaths &paths, int group);
    //! Written whole to a temporary file and renamed over the old record.
    void Save(const config::AppPaths &paths, int group) const;

    //! The files of the folder named, with their hashes (a missing file hashes as empty).
    static std::map<std::string, std::string> HashFiles(const config::AppPaths &paths,
                                                        const std::vector<std::string> &names);
    //! A download of this family with these files may go on from this record.
    bool Resumes(const std::string &family, const std::map<std::string, std::string> &files) const;
};

} // namespace devices::label_scales
