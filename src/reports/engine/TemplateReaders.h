// Format recognition of stored template texts. A text whose root is <TillReport> is read by
// this layer; any other text goes to the format readers registered with the layer (the reader
// of the tenants' stored documents among them), each taking it into the same model or
// refusing it with a reason. A text nobody takes prints the print form's built-in template,
// with one WARN line naming the kind, where the text came from and what was not understood.
#pragma once

#include "reports/engine/TemplateModel.h"

#include <memory>
#include <optional>
#include <string>

namespace reports {

class DataSetList;

//! What a format reader answers: a template, or "not taken" with the reason.
struct ReaderAnswer
{
    std::optional<ReportTemplate> model;
    std::string reason;

    static ReaderAnswer Taken(ReportTemplate report) { return {std::move(report), {}}; }
    static ReaderAnswer NotTaken(std::string why) { return {std::nullopt, std::move(why)}; }
};

//! What a reader may know of the print form a text is read for.
struct ReadContext
{
    std::string kind;
    //! The record name or the override file.
    std::string source;
    //! The data sets the print form declares; null when no form is known.
    const DataSetList *dataSets = nullptr;
};

class ITemplateFormatReader
{
public:
    virtual ~ITemplateFormatReader() = default;
    //! A short name for the log ("fr3").
    virtual std::string Name() const = 0;
    //! Reads the text into the till's model, or refuses it with the reason. Never throws for a
    //! text it does not understand.
    virtual ReaderAnswer Read(const std::string &text) = 0;
    //! The same for a known print form; a reader that does not look at the form reads as above.
    virtual ReaderAnswer ReadFor(const std::string &text, const ReadContext &context)
    {
        static_cast<void>(context);
        return Read(text);
    }
};

//! Adds a reader (tried in the order of registration); the same reader twice is kept once.
void RegisterTemplateReader(std::shared_ptr<ITemplateFormatReader> reader);
void UnregisterTemplateReader(const std::shared_ptr<ITemplateFormatReader> &reader);

//! The template of a stored text, compiled; nothing when no reader takes it (after one WARN
//! line with the kind, the source (record name or override file) and the reasons). The
//! readers see the print form's data sets when they are given.
std::optional<ReportTemplate> ReadTemplate(const std::string &text,
                                           const std::string &kind,
                                           const std::string &source,
                                           const DataSetList *dataSets = nullptr);

} // namespace reports
