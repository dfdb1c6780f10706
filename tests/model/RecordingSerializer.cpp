#include "RecordingSerializer.h"

#include "core/Exception.h"
#include "model/runtime/TROArray.h"
#include "model/runtime/TROBinaryMemoryStream.h"
#include "model/runtime/TROComplexType.h"

namespace testsupport {

using model::TROClassInfo;
using model::TROComplexType;

void RecordingSerializer::AnnounceClass(const TROClassInfo &cls)
{
    Calls.push_back(std::string("AnnounceClass ") + cls.Name);
}

int RecordingSerializer::Count(const std::string &operation, const char *name, int index)
{
    Calls.push_back(operation + " " + name + " " + std::to_string(index));
    ++m_calls;
    if (FailAtCall == m_calls)
        throw core::EReadError("Stream read error");
    return m_calls;
}

std::vector<std::string> RecordingSerializer::Names() const
{
    std::vector<std::string> names;
    for (const std::string &call : Calls) {
        const auto first = call.find(' ');
        const auto second = call.find(' ', first + 1);
        if (call.rfind("AnnounceClass", 0) == 0)
            continue;
        names.push_back(call.substr(first + 1, second - first - 1));
    }
    return names;
}

std::string RecordingSerializer::ReadStringValue(const char *name, const std::string &, int index, int)
{
    return "r" + std::to_string(Count("ReadStringValue", name, index));
}

std::int32_t RecordingSerializer::ReadIntegerValue(const char *name, std::int32_t, int index)
{
    return Count("ReadIntegerValue", name, index);
}

std::int64_t RecordingSerializer::ReadInt64Value(const char *name, std::int64_t, int index)
{
    return Count("ReadInt64Value", name, index);
}

bool RecordingSerializer::ReadEnumeratedValue(const char *name, bool, int index)
{
    Count("ReadEnumeratedValue", name, index);
    return true;
}

core::TDateTime RecordingSerializer::ReadDateTimeValue(const char *name, core::TDateTime, int index)
{
    return core::TDateTime(Count("ReadDateTimeValue", name, index));
}

double RecordingSerializer::ReadDoubleValue(const char *name, double, int index)
{
    return Count("ReadDoubleValue", name, index) + 0.5;
}

std::unique_ptr<TROComplexType> RecordingSerializer::ReadRecordValue(const char *name,
                                                                     const TROClassInfo &declared,
                                                                     TROComplexType *, int index)
{
    Count("ReadRecordValue", name, index);
    std::unique_ptr<TROComplexType> record = declared.Create();
    record->ReadComplex(*this);
    return record;
}

std::unique_ptr<TROComplexType> RecordingSerializer::ReadArrayValue(const char *name,
                                                                    const TROClassInfo &declared,
                                                                    TROComplexType *, int index)
{
    Count("ReadArrayValue", name, index);
    std::unique_ptr<TROComplexType> array = declared.Create();
    static_cast<model::TROArray &>(*array).Resize(ArrayLength);
    array->ReadComplex(*this);
    return array;
}

std::unique_ptr<model::TROBinaryMemoryStream> RecordingSerializer::ReadBinaryValue(
    const char *name, model::TROBinaryMemoryStream *, int index)
{
    const int n = Count("ReadBinaryValue", name, index);
    return std::make_unique<model::TROBinaryMemoryStream>("b" + std::to_string(n));
}

void RecordingSerializer::WriteStringValue(const char *name, const std::string &value, int index)
{
    Count("WriteStringValue", name, index);
    Calls.back() += " " + value;
}

void RecordingSerializer::WriteIntegerValue(const char *name, std::int32_t value, int index)
{
    Count("WriteIntegerValue", name, index);
    Calls.back() += " " + std::to_string(value);
}

void RecordingSerializer::WriteInt64Value(const char *name, std::int64_t value, int index)
{
    Count("WriteInt64Value", name, index);
    Calls.back() += " " + std::to_string(value);
}

void RecordingSerializer::WriteEnumeratedValue(const char *name, bool value, int index)
{
    Count("WriteEnumeratedValue", name, index);
    Calls.back() += value ? " True" : " False";
}

void RecordingSerializer::WriteDateTimeValue(const char *name, core::TDateTime value, int index)
{
    Count("WriteDateTimeValue", name, index);
    Calls.back() += " " + std::to_string(value.Value());
}

void RecordingSerializer::WriteDoubleValue(const char *name, double value, int index)
{
    Count("WriteDoubleValue", name, index);
    Calls.back() += " " + std::to_string(value);
}

void RecordingSerializer::WriteRecordValue(const char *name, const TROComplexType *value,
                                           const TROClassInfo &, int index)
{
    Count("WriteRecordValue", name, index);
    Calls.back() += value ? " present" : " absent";
    if (value)
        value->WriteComplex(*this);
}

void RecordingSerializer::WriteArrayValue(const char *name, const TROComplexType *value,
                                          const TROClassInfo &, int index)
{
    Count("WriteArrayValue", name, index);
    Calls.back() += value ? " present" : " absent";
    if (value)
        value->WriteComplex(*this);
}

void RecordingSerializer::WriteBinaryValue(const char *name, const model::TROBinaryMemoryStream *value,
                                           int index)
{
    Count("WriteBinaryValue", name, index);
    Calls.back() += value ? " present" : " absent";
}

} // namespace testsupport
