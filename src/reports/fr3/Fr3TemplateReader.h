// The reader of the report documents the tenants keep centrally (the report records' template
// text) and that technicians drop into the "report" folder: the part of them that receipts and
// shift printouts use, read into the till's template model. Anything that would change what is
// printed and is outside that part refuses the whole document, so the print form's built-in
// template prints instead: a half-understood template could print wrong amounts. Decoration
// (frames, fills, colours, font names, shapes) is dropped with one INFO line per kind.
#pragma once

#include "reports/engine/TemplateReaders.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace platform {
class SettingsFile;
}

namespace reports::fr3 {

//! Checked on the text before anything is parsed.
inline constexpr std::size_t kMaxTextBytes = 4 * 1024 * 1024;
inline constexpr int kMaxPages = 32;
inline constexpr int kMaxBands = 256;
inline constexpr int kMaxObjects = 4096;
inline constexpr int kMaxDepth = 64;

//! What one read of a document gives: the model or the reason, and the INFO lines of what was
//! dropped.
struct Fr3ReadResult
{
    std::optional<ReportTemplate> model;
    std::string reason;
    std::vector<std::string> notes;
};

//! Reads one document. `dataSets` (may be null) are the print form's: a band or reference on
//! another data set refuses the document. Never throws for a document it does not understand.
Fr3ReadResult ReadFr3Document(const std::string &text, const DataSetList *dataSets);

class Fr3TemplateReader final : public ITemplateFormatReader
{
public:
    std::string Name() const override { return "fr3"; }
    //! Without a print form: data sets are not checked, nothing is kept.
    ReaderAnswer Read(const std::string &text) override;
    //! Keeps what it read per kind, source and text digest for the process: a receipt does not
    //! parse its template on every print, and a changed text is read again.
    ReaderAnswer ReadFor(const std::string &text, const ReadContext &context) override;

    //! How many documents were parsed (a kept answer is not counted).
    int Parses() const;
    void Forget();

private:
    using Key = std::tuple<std::string, std::string, std::string>;
    ReaderAnswer Answer(const Fr3ReadResult &result, const std::string &source);

    mutable std::mutex m_mutex;
    std::map<Key, ReaderAnswer> m_memo;
    int m_parses = 0;
};

//! The setting of TillSettings.ini that switches the reader off when it is "0".
inline constexpr const char *kReadStoredTemplatesKey = "ReadStoredTemplates";

//! The process's reader.
std::shared_ptr<Fr3TemplateReader> StoredTemplateReader();
//! Registers the process's reader with the report layer unless the setting is "0" (then it is
//! taken out); answers whether it is registered.
bool RegisterStoredTemplateReader(const platform::SettingsFile &settings);

} // namespace reports::fr3
