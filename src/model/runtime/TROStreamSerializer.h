// The binary serializer of the remote-call wire. Values are little-endian and
// carry no names: a String is a 32-bit length and its GBK bytes, an Integer 4
// bytes, Int64 8, Double and TDateTime an 8-byte IEEE double, a Boolean a 4-byte
// 0 or 1; a record is a presence byte, its class name as a String and its fields
// in wire order; an array a presence byte, a 32-bit count and its elements as
// records; a binary value a presence byte, a 32-bit length and the bytes.
//
// Reading checks every count and length against the bytes that remain before
// it allocates, and bounds the nesting depth: a malformed message raises
// EROException with "Stream read error" and never allocates more than it holds.
#pragma once

#include "model/runtime/TROSerializer.h"

namespace model {

class TROBinaryMemoryStream;

//! How the texts of a stream are held: the wire's GBK, or UTF-8 where the bytes stay on the
//! till (its journals), so that a character GBK cannot hold comes back whole.
enum class TROTextEncoding { Gbk, Utf8 };

class TROStreamSerializer final : public TROSerializer
{
public:
    //! Reads and writes at the stream's position; the stream must outlive this.
    explicit TROStreamSerializer(TROBinaryMemoryStream &stream, TROTextEncoding texts = TROTextEncoding::Gbk);

    static constexpr int kMaxClassNameLength = 256;
    static constexpr int kMaxDepth = 64;

    bool StrictOrder() const override { return false; }
    void AnnounceClass(const TROClassInfo &) override {}
    std::string ArrayElementName(const TROClassInfo &, const TROComplexType *) override
    {
        return "item";
    }

    std::string ReadStringValue(const char *name, const std::string &current, int index,
                                int maxLength = -1) override;
    std::int32_t ReadIntegerValue(const char *name, std::int32_t current, int index) override;
    std::int64_t ReadInt64Value(const char *name, std::int64_t current, int index) override;
    bool ReadEnumeratedValue(const char *name, bool current, int index) override;
    core::TDateTime ReadDateTimeValue(const char *name, core::TDateTime current, int index) override;
    double ReadDoubleValue(const char *name, double current, int index) override;
    std::unique_ptr<TROComplexType> ReadRecordValue(const char *name, const TROClassInfo &declared,
                                                    TROComplexType *current, int index) override;
    std::unique_ptr<TROComplexType> ReadArrayValue(const char *name, const TROClassInfo &declared,
                                                   TROComplexType *current, int index) override;
    std::unique_ptr<TROBinaryMemoryStream> ReadBinaryValue(const char *name,
                                                           TROBinaryMemoryStream *current,
                                                           int index) override;

    void WriteStringValue(const char *name, const std::string &value, int index) override;
    void WriteIntegerValue(const char *name, std::int32_t value, int index) override;
    void WriteInt64Value(const char *name, std::int64_t value, int index) override;
    void WriteEnumeratedValue(const char *name, bool value, int index) override;
    void WriteDateTimeValue(const char *name, core::TDateTime value, int index) override;
    void WriteDoubleValue(const char *name, double value, int index) override;
    void WriteRecordValue(const char *name, const TROComplexType *value,
                          const TROClassInfo &declared, int index) override;
    void WriteArrayValue(const char *name, const TROComplexType *value,
                         const TROClassInfo &declared, int index) override;
    void WriteBinaryValue(const char *name, const TROBinaryMemoryStream *value, int index) override;

    //! A UTF-8 text as the wire's String (for class names and messages too).
    void WriteUtf8AsGbk(const std::string &text);
    std::string ReadGbkAsUtf8();

private:
    std::string ReadText(int maxLength);

    TROBinaryMemoryStream &m_stream;
    TROTextEncoding m_texts;
    int m_depth = 0;
};

} // namespace model
