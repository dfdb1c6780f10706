/*
 * Overwrites or extends a byte string at a moving position. The position never passes the size,
 * which Remaining relies on for its unsigned subtraction.
 */
#include "model/runtime/TROBinaryMemoryStream.h"

#include <cstring>

namespace model {

void TROBinaryMemoryStream::Write(const void *data, std::size_t count)
{
    if (count == 0)
        return;
    // With 10 bytes and position 8, writing 4 overwrites two and grows the buffer to 12.
    const std::size_t end = m_position + count;
    if (end > m_bytes.size())
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_position, data, count);
    m_position = end;
}

std::size_t TROBinaryMemoryStream::Read(void *data, std::size_t count)
{
    const std::size_t available = Remaining();
    const std::size_t n = count < available ? count : available;
    if (n > 0)
        std::memcpy(data, m_bytes.data() + m_position, n);
    m_position += n;
    // At the end of the data this is 0, not an error.
    return n;
}

void TROBinaryMemoryStream::CopyFrom(TROBinaryMemoryStream &other)
{
    if (&other != this)
        m_bytes = other.m_bytes;
    m_position = m_bytes.size();
    other.m_position = other.m_bytes.size();
}

} // namespace model
