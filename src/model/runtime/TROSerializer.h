// The serializer interface records and arrays read and write themselves
// through. Every value call carries the field name and an element index (-1 for
// a record field, the position for an array element). A read call receives the
// field's current value and returns the value to store; object reads return a
// new object, or null when the message holds none.
#pragma once

#include "core/TDateTime.h"
#include "model/runtime/TROClassInfo.h"

#include <cstdint>
#include <memory>
#include <string>

namespace model {

class TROArray;
class TROBinaryMemoryStream;
class TROComplexType;

class TROSerializer
{
public:
    virtual ~TROSerializer();

    //! True when fields must come in declaration order (then AnnounceClass
    //! precedes a record's fields); false for the wire's alphabetical order.
    virtual bool StrictOrder() const = 0;
    virtual void AnnounceClass(const TROClassInfo &cls) = 0;
    virtual std::string ArrayElementName(const TROClassInfo &itemType, const TROComplexType *item) = 0;

    virtual std::string ReadStringValue(const char *name, const std::string &current, int index,
                                        int maxLength = -1) = 0;
    virtual std::int32_t ReadIntegerValue(const char *name, std::int32_t current, int index) = 0;
    virtual std::int64_t ReadInt64Value(const char *name, std::int64_t current, int index) = 0;
    //! Booleans are the only enumerated values of the records.
    virtual bool ReadEnumeratedValue(const char *name, bool current, int index) = 0;
    virtual core::TDateTime ReadDateTimeValue(const char *name, core::TDateTime current, int index) = 0;
    virtual double ReadDoubleValue(const char *name, double current, int index) = 0;
    virtual std::unique_ptr<TROComplexType> ReadRecordValue(const char *name,
                                                            const TROClassInfo &declared,
                                                            TROComplexType *current,
                                                            int index) = 0;
    virtual std::unique_ptr<TROComplexType> ReadArrayValue(const char *name,
                                                           const TROClassInfo &declared,
                                                           TROComplexType *current,
                                                           int index) = 0;
    virtual std::unique_ptr<TROBinaryMemoryStream> ReadBinaryValue(const char *name,
                                                                   TROBinaryMemoryStream *current,
                                                                   int index) = 0;

    virtual void WriteStringValue(const char *name, const std::string &value, int index) = 0;
    virtual void WriteIntegerValue(const char *name, std::int32_t value, int index) = 0;
    virtual void WriteInt64Value(const char *name, std::int64_t value, int index) = 0;
    virtual void WriteEnumeratedValue(const char *name, bool value, int index) = 0;
    virtual void WriteDateTimeValue(const char *name, core::TDateTime value, int index) = 0;
    virtual void WriteDoubleValue(const char *name, double value, int index) = 0;
    virtual void WriteRecordValue(const char *name, const TROComplexType *value,
                                  const TROClassInfo &declared, int index) = 0;
    virtual void WriteArrayValue(const char *name, const TROComplexType *value,
                                 const TROClassInfo &declared, int index) = 0;
    virtual void WriteBinaryValue(const char *name, const TROBinaryMemoryStream *value,
                                  int index) = 0;
};

} // namespace model
