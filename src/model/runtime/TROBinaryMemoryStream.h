// A growable byte buffer with a read/write position: the value of binary record
// fields and the buffer the binary serializer reads and writes.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace model {

class TROBinaryMemoryStream
{
public:
    TROBinaryMemoryStream() = default;
    explicit TROBinaryMemoryStream(std::string bytes)
        : m_bytes(std::move(bytes))
    {}

    std::size_t Size() const { return m_bytes.size(); }
    std::size_t Position() const { return m_position; }
    //! Clamped to the size.
    void Seek(std::size_t position) { m_position = position < m_bytes.size() ? position : m_bytes.size(); }
    std::size_t Remaining() const { return m_bytes.size() - m_position; }

    //! Writes at the position (overwriting, extending), moving it on.
    void Write(const void *data, std::size_t count);
    void Write(std::string_view bytes) { Write(bytes.data(), bytes.size()); }
    //! Reads up to count bytes from the position; returns how many were read.
    std::size_t Read(void *data, std::size_t count);

    void Clear()
    {
        m_bytes.clear();
        m_position = 0;
    }
    //! Replaces the content with a copy of other's; both end up positioned at their end.
    void CopyFrom(TROBinaryMemoryStream &other);

    const std::string &Bytes() const { return m_bytes; }
    void SetBytes(std::string bytes)
    {
        m_bytes = std::move(bytes);
        m_position = 0;
    }

private:
    std::string m_bytes;
    std::size_t m_position = 0;
};

} // namespace model
