/*
 * Finds a reader for a template text and keeps the process-wide list of registered readers. Text
 * with the till's own root goes to the till's parser alone; other text is offered to the readers
 * in the order they registered, and the first model wins. Refusals are gathered along the way and
 * end up in a single warning when nobody takes the text.
 */
#include "reports/engine/TemplateReaders.h"

#include "core/Logging.h"
#include "reports/engine/TemplateXml.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace reports {

namespace {

std::mutex g_mutex;
std::vector<std::shared_ptr<ITemplateFormatReader>> g_readers;

// Hands out a copy so that the lock is not held while readers run: a reader may then register or
// unregister without a deadlock, and the shared pointers keep one removed meanwhile alive until
// the loop ends.
std::vector<std::shared_ptr<ITemplateFormatReader>> Readers()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_readers;
}

} // namespace

void RegisterTemplateReader(std::shared_ptr<ITemplateFormatReader> reader)
{
    if (!reader)
        return;
    std::lock_guard<std::mutex> lock(g_mutex);
    // Compares pointers: the same object is listed once, but two objects of one class both stay.
    if (std::find(g_readers.begin(), g_readers.end(), reader) == g_readers.end())
        g_readers.push_back(std::move(reader));
}

void UnregisterTemplateReader(const std::shared_ptr<ITemplateFormatReader> &reader)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_readers.erase(std::remove(g_readers.begin(), g_readers.end(), reader), g_readers.end());
}

std::optional<ReportTemplate> ReadTemplate(const std::string &text,
                                           const std::string &kind,
                                           const std::string &source,
                                           const DataSetList *dataSets)
{
    std::string reasons;
    if (HasTillRoot(text)) {
        std::string reason;
        if (std::optional<ReportTemplate> own = ReadTillTemplate(text, reason))
            return own;
        // The registered readers are not asked after this, even though the till's parser refused
        // the text.
        reasons = reason;
    } else {
        for (const std::shared_ptr<ITemplateFormatReader> &reader : Readers()) {
            ReaderAnswer answer;
            try {
                answer = reader->ReadFor(text, ReadContext{kind, source, dataSets});
            } catch (const std::exception &error) {
                // A throwing reader counts as a refusal with the exception's text as its reason,
                // so the next one still gets its turn.
                answer = ReaderAnswer::NotTaken(error.what());
            }
            if (answer.model) {
                // The engine needs the parsed references, so readers may return a model that is
                // not compiled.
                answer.model->Compile();
                return std::move(answer.model);
            }
            if (!reasons.empty())
                reasons += "; ";
            reasons += reader->Name() + ": " + answer.reason;
        }
        // Each refusal adds at least the colon, so this is empty only when no reader is
        // registered. The till's parser then runs just for its reason; its result is dropped.
        if (reasons.empty()) {
            std::string reason;
            ReadTillTemplate(text, reason);
            reasons = reason.empty() ? "没有可用的模板读取器" : reason;
        }
    }
    core::LogWarn("报表模板无法识别，使用内置模板：报表类型[" + kind + "] 来源[" + source
                  + "] 原因[" + reasons + "]");
    return std::nullopt;
}

} // namespace reports
