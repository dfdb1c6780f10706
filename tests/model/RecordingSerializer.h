// A serializer that records every call ("WriteStringValue ItemName -1") so tests
// can check the order and names of fields without bytes. Reads hand back
// predictable values (strings "r<n>", numbers n, where n counts the calls),
// create nested records and arrays (of ArrayLength elements) and read them
// through the same serializer; FailAtCall makes the n-th value call throw
// EReadError "Stream read error".
#pragma once

#include "model/runtime/TROSerializer.h"

#include <string>
#include <vector>

namespace testsupport {

class RecordingSerializer final : public model::TROSerializer
{
public:
    std::vector<std::string> Calls;
    bool Strict = false;
    int FailAtCall = 0; //!< 1-based value call that throws; 0 = never
    int ArrayLength = 2;

    bool StrictOrder() const override { return Strict; }
    void AnnounceClass(const model::TROClassInfo &cls) override;
    std::string ArrayElementName(const model::TROClassInfo &, const model::TROComplexType *) override
    {
        return "item";
    }

    std::string ReadStringValue(const char *name, const std::string &current, int index,
                                int maxLength) override;
    std::int32_t ReadIntegerValue(const char *name, std::int32_t current, int index) override;
    std::int64_t ReadInt64Value(const char *name, std::int64_t current, int index) override;
    bool ReadEnumeratedValue(const char *name, bool current, int index) override;
    core::TDateTime ReadDateTimeValue(const char *name, core::TDateTime current, int index) override;
    double ReadDoubleValue(const char *name, double current, int index) override;
    std::unique_ptr<model::TROComplexType> ReadRecordValue(const char *name,
                                                           const model::TROClassInfo &declared,
                                                           model::TROComplexType *current,
                                                           int index) override;
    std::unique_ptr<model::TROComplexType> ReadArrayValue(const char *name,
                                                          const model::TROClassInfo &declared,
                                                          model::TROComplexType *current,
                                                          int index) override;
    std::unique_ptr<model::TROBinaryMemoryStream> ReadBinaryValue(
        const char *name, model::TROBinaryMemoryStream *current, int index) override;

    void WriteStringValue(const char *name, const std::string &value, int index) override;
    void WriteIntegerValue(const char *name, std::int32_t value, int index) override;
    void WriteInt64Value(const char *name, std::int64_t value, int index) override;
    void WriteEnumeratedValue(const char *name, bool value, int index) override;
    void WriteDateTimeValue(const char *name, core::TDateTime value, int index) override;
    void WriteDoubleValue(const char *name, double value, int index) override;
    void WriteRecordValue(const char *name, const model::TROComplexType *value,
                          const model::TROClassInfo &declared, int index) override;
    void WriteArrayValue(const char *name, const model::TROComplexType *value,
                         const model::TROClassInfo &declared, int index) override;
    void WriteBinaryValue(const char *name, const model::TROBinaryMemoryStream *value,
                          int index) override;

    //! The names of the value calls, in order (without the operation).
    std::vector<std::string> Names() const;

private:
    int Count(const std::string &operation, const char *name, int index);
    int m_calls = 0;
};

} // namespace testsupport
