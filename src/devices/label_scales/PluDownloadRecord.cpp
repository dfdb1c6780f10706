/*
 * Converts a download record to JSON and back, and hashes the files it covers. Save and
 * ReadPluRecord spell the same keys, so a key changed in one must change in the other. Load passes
 * the file's bytes through ReadPluRecord, which yields a complete record or nothing. Resumes looks
 * at the family and the hashes only; whether the saved scales still fit the current list is not
 * decided here.
 */
#include "devices/label_scales/PluDownloadRecord.h"

#include "core/AtomicFile.h"
#include "core/Logging.h"
#include "services/jsonrpc/JsonUtils.h"

#include <QCryptographicHash>

#include <nlohmann/json.hpp>

namespace devices::label_scales {

namespace {

// Indexed by the value of PluScaleState, so the order must follow the enum. The texts are stored
// in the record files: after renaming one, older records no longer match it.
constexpr const char *kPluStateNames[] = {"not reached", "sent", "failed"};

std::string PluStateName(PluScaleState state)
{
    return kPluStateNames[static_cast<int>(state)];
}

PluScaleState PluStateOf(const std::string &name)
{
    // The bound equals the number of names above; a state added without raising it would be read
    // back as NotReached.
    for (int i = 0; i < 3; ++i)
        if (name == kPluStateNames[i])
            return static_cast<PluScaleState>(i);
    // An unknown name counts as not reached, so that scale is sent to again rather than skipped.
    return PluScaleState::NotReached;
}

std::optional<PluDownloadRecord> ReadPluRecord(const std::string &bytes)
{
    // The file is the till's own, but it may be damaged or edited: every value is checked.
    const services::TJsonValue doc = services::TJsonValue::parse(bytes, nullptr, false);
    // Parsing runs with exceptions off; broken JSON gives a discarded value, which is no object
    // and ends here too.
    if (!doc.is_object())
        return std::nullopt;
    // A missing key or a value of the wrong type throws inside this block, and the handler turns
    // it into "no record".
    try {
        PluDownloadRecord record;
        record.Family = doc.at("family").get<std::string>();
        record.Time = core::TDateTime(doc.at("time").get<double>());
        record.Files = doc.at("files").get<std::map<std::string, std::string>>();
        // One bad scale entry rejects the whole record. Only "reason" may be absent, since Save
        // leaves it out when empty.
        for (const services::TJsonValue &s : doc.at("scales")) {
            const std::optional<int> accepted = services::ReadIntMember(s, "recordsAccepted");
            if (!s.is_object() || !accepted)
                return std::nullopt;
            record.Scales.push_back({s.at("name").get<std::string>(),
                                     s.at("address").get<std::string>(),
                                     PluStateOf(s.at("state").get<std::string>()),
                                     s.value("reason", std::string()),
                                     *accepted});
        }
        return record;
    } catch (const services::TJsonValue::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::filesystem::path PluDownloadRecord::FileFor(const config::AppPaths &paths, int group)
{
    // Any group other than 1 shares the file of group 0.
    return paths.File(group == 1 ? "PluDownload1.json" : "PluDownload0.json");
}

std::optional<PluDownloadRecord> PluDownloadRecord::Load(const config::AppPaths &paths, int group)
{
    const std::filesystem::path file = FileFor(paths, group);
    const std::optional<std::string> bytes = core::ReadWholeFile(file);
    // Returns without a warning; the log line below is for content that was read but not
    // understood.
    if (!bytes)
        return std::nullopt;
    if (std::optional<PluDownloadRecord> record = ReadPluRecord(*bytes))
        return record;
    core::LogWarn("标签秤下发记录无法读取，将全部重新下发：" + file.string());
    return std::nullopt;
}

void PluDownloadRecord::Save(const config::AppPaths &paths, int group) const
{
    nlohmann::json scales = nlohmann::json::array();
    for (const PluScaleOutcome &s : Scales) {
        nlohmann::json one{{"name", s.Name},
                           {"address", s.Address},
                           {"state", PluStateName(s.State)},
                           {"recordsAccepted", s.RecordsAccepted}};
        if (!s.Reason.empty())
            one["reason"] = s.Reason;
        scales.push_back(std::move(one));
    }
    const nlohmann::json doc{{"family", Family},
                             {"time", Time.Value()},
                             {"files", Files},
                             {"scales", std::move(scales)}};
    core::WriteFileAtomically(FileFor(paths, group), doc.dump(2) + "\n");
}

std::map<std::string, std::string> PluDownloadRecord::HashFiles(
    const config::AppPaths &paths, const std::vector<std::string> &names)
{
    std::map<std::string, std::string> hashes;
    for (const std::string &name : names) {
        const std::string bytes = core::ReadWholeFile(paths.File(name)).value_or(std::string());
        const QByteArray digest = QCryptographicHash::hash(
            QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
            QCryptographicHash::Sha256);
        hashes[name] = digest.toHex().toStdString();
    }
    return hashes;
}

bool PluDownloadRecord::Resumes(const std::string &family,
                                const std::map<std::string, std::string> &files) const
{
    // Both maps are sorted by name, so the order in which files were listed does not matter, but
    // one added, dropped or changed file makes this false.
    return Family == family && Files == files;
}

} // namespace devices::label_scales
