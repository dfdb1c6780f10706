/*
 * Turns each recorded call on the message into one text line in Log and serves each Read from the
 * front of the Answers queue. The channel writes its Dispatch line into the Log of the message it
 * was built with, so the steps of both appear in one sequence. That message is held by reference
 * and must outlive the channel. A test fills Answers, in reading order, and FailWith before it
 * makes the proxy call.
 */
#include "RecordingMessage.h"

#include "core/Exception.h"
#include "core/FormatFloat.h"
#include "model/runtime/TROComplexType.h"
#include "model/runtime/TText.h"
#include "services/ro/ROErrors.h"

namespace testsupport {

namespace {

// The value arrives untyped and Kind alone picks the cast, so the pointer must address exactly the
// C++ type of that kind. Scalars, strings and texts are dereferenced and need a real object;
// records, arrays and binaries may be null and then print as nil.
std::string ValueText(const services::TROParamType &type, const void *value)
{
    using model::TFieldKind;
    switch (type.Kind) {
    case TFieldKind::String:
        return *static_cast<const std::string *>(value);
    case TFieldKind::Text:
        return static_cast<const model::TText *>(value)->str();
    case TFieldKind::Integer:
        return std::to_string(*static_cast<const std::int32_t *>(value));
    case TFieldKind::Int64:
        return std::to_string(*static_cast<const std::int64_t *>(value));
    case TFieldKind::Double:
        return core::FloatToStr(*static_cast<const double *>(value));
    case TFieldKind::DateTime:
        return core::FloatToStr(static_cast<const core::TDateTime *>(value)->Value());
    case TFieldKind::Boolean:
        return *static_cast<const bool *>(value) ? "True" : "False";
    case TFieldKind::Record:
    case TFieldKind::Array:
        return value ? static_cast<const model::TROComplexType *>(value)->ClassName() : "nil";
    case TFieldKind::Binary:
        return value ? "binary" : "nil";
    }
    return "?";
}

std::string TypeText(const services::TROParamType &type)
{
    // A class name takes precedence over the kind, so a record is logged under its own type name.
    return type.Class ? type.Class->Name : model::FieldKindName(type.Kind);
}

} // namespace

void RecordingMessage::InitializeRequest(services::ITransportChannel &,
                                         const std::string &module,
                                         const std::string &interfaceName,
                                         const std::string &method)
{
    Log.push_back("InitializeRequest " + module + " " + interfaceName + " " + method);
}

void RecordingMessage::Write(const char *name,
                             const services::TROParamType &type,
                             const void *value,
                             services::TParamAttributes attributes)
{
    Log.push_back(std::string("Write ") + name + " " + TypeText(type)
                  + " attrs=" + std::to_string(attributes) + " value=" + ValueText(type, value));
}

void RecordingMessage::FinalizeMessage()
{
    Log.push_back("FinalizeMessage");
}

void RecordingMessage::Read(const char *name,
                            const services::TROParamType &type,
                            services::TROValueBox &into,
                            services::TParamAttributes attributes)
{
    // Logged before the queue is looked at, so a read that fails for want of an answer still
    // leaves its line.
    Log.push_back(std::string("Read ") + name + " " + TypeText(type)
                  + " attrs=" + std::to_string(attributes));
    if (Answers.empty())
        throw core::EReadError("Stream read error");
    // The answer is taken off the queue before it runs, so it counts as used even if it throws.
    auto answer = std::move(Answers.front());
    Answers.pop_front();
    answer(into);
}

void RecordingMessage::ClearAttributes(services::ITransportChannel &)
{
    Log.push_back("ClearAttributes");
}

void RecordingMessage::ReleaseStream()
{
    Log.push_back("ReleaseStream");
}

void RecordingChannel::Dispatch(services::IROMessage &)
{
    // The line is written before the failure is raised, so a log that ends in Dispatch shows how
    // far the call got.
    m_log.Log.push_back("Dispatch");
    if (!FailWith.empty())
        throw services::EROTransportError(FailWith);
}

} // namespace testsupport
