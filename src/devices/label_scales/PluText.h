// A text of a PLU record: a view of text kept elsewhere, read as a std::string is. A download
// makes a record for every item of the cached list on the user-interface thread: the records
// BuildPluRecords makes view copies of the item's texts laid one after the other in shared
// blocks (PluTextBlocks), so that making a record allocates nothing of its own and writing the
// files reads the texts in the order they were laid down, not from all over the item list.
#pragma once

#include <compare>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

namespace devices::label_scales {

class PluText
{
public:
    using size_type = std::size_t;
    using const_iterator = std::string_view::const_iterator;
    static constexpr size_type npos = std::string_view::npos;

    constexpr PluText() = default;
    //! A literal, or any text kept while the record is read.
    constexpr PluText(const char *text)
        : m_text(text)
    {}
    constexpr explicit PluText(std::string_view text)
        : m_text(text)
    {}
    explicit PluText(const std::string &text)
        : m_text(text)
    {}
    //! A temporary string would be gone before the record is read.
    explicit PluText(std::string &&) = delete;

    PluText &operator=(const char *text)
    {
        m_text = text;
        return *this;
    }
    PluText &operator=(std::string_view text)
    {
        m_text = text;
        return *this;
    }
    PluText &operator=(const std::string &text)
    {
        m_text = text;
        return *this;
    }
    PluText &operator=(std::string &&) = delete;

    operator std::string_view() const { return m_text; }
    operator std::string() const { return std::string(m_text); }
    std::string_view view() const { return m_text; }
    std::string str() const { return std::string(m_text); }

    bool empty() const { return m_text.empty(); }
    size_type size() const { return m_text.size(); }
    size_type length() const { return m_text.size(); }
    const char *data() const { return m_text.data(); }
    const_iterator begin() const { return m_text.begin(); }
    const_iterator end() const { return m_text.end(); }
    char operator[](size_type i) const { return m_text[i]; }
    char front() const { return m_text.front(); }
    char back() const { return m_text.back(); }
    //! As std::string's: a copy of the part.
    std::string substr(size_type pos = 0, size_type count = npos) const
    {
        return std::string(m_text.substr(pos, count));
    }
    size_type find(std::string_view text, size_type pos = 0) const
    {
        return m_text.find(text, pos);
    }
    size_type find(char c, size_type pos = 0) const { return m_text.find(c, pos); }
    size_type rfind(std::string_view text, size_type pos = npos) const
    {
        return m_text.rfind(text, pos);
    }
    size_type rfind(char c, size_type pos = npos) const { return m_text.rfind(c, pos); }
    bool starts_with(std::string_view text) const { return m_text.starts_with(text); }
    bool starts_with(char c) const { return m_text.starts_with(c); }
    bool ends_with(std::string_view text) const { return m_text.ends_with(text); }
    bool ends_with(char c) const { return m_text.ends_with(c); }
    int compare(std::string_view text) const { return m_text.compare(text); }

    friend bool operator==(const PluText &a, const PluText &b) { return a.m_text == b.m_text; }
    friend bool operator==(const PluText &a, const char *b) { return a.m_text == b; }
    friend bool operator==(const PluText &a, const std::string &b) { return a.m_text == b; }
    friend bool operator==(const PluText &a, std::string_view b) { return a.m_text == b; }
    friend std::strong_ordering operator<=>(const PluText &a, const PluText &b)
    {
        return a.m_text <=> b.m_text;
    }

    friend std::string operator+(const PluText &a, const PluText &b)
    {
        return Join(a.m_text, b.m_text);
    }
    friend std::string operator+(const PluText &a, const char *b) { return Join(a.m_text, b); }
    friend std::string operator+(const char *a, const PluText &b) { return Join(a, b.m_text); }
    friend std::string operator+(const PluText &a, const std::string &b)
    {
        return Join(a.m_text, b);
    }
    friend std::string operator+(const std::string &a, const PluText &b)
    {
        return Join(a, b.m_text);
    }
    friend std::string operator+(const PluText &a, std::string_view b) { return Join(a.m_text, b); }
    friend std::string operator+(std::string_view a, const PluText &b) { return Join(a, b.m_text); }
    friend std::string operator+(const PluText &a, char b) { return Join(a.m_text, {&b, 1}); }
    friend std::string operator+(char a, const PluText &b) { return Join({&a, 1}, b.m_text); }
    //! A string being put together goes on growing in place.
    friend std::string operator+(std::string &&a, const PluText &b)
    {
        return std::move(a.append(b.m_text));
    }

    friend std::ostream &operator<<(std::ostream &out, const PluText &text)
    {
        return out << text.m_text;
    }

private:
    static std::string Join(std::string_view a, std::string_view b)
    {
        std::string out;
        out.reserve(a.size() + b.size());
        out.append(a).append(b);
        return out;
    }

    std::string_view m_text;
};

//! Keeps the block a record's texts were copied into. Records compare by their values: which
//! block holds the texts is no part of them.
struct PluTextKeeper
{
    std::shared_ptr<const char[]> Block;

    bool operator==(const PluTextKeeper &) const { return true; }
};

//! Copies of texts, one after the other in blocks of 64 KiB (a longer text gets a block of its
//! own). A record's texts go into one block, which the record keeps.
class PluTextBlocks
{
public:
    //! Room for `bytes` more in the current block; a new block when they do not fit.
    void Reserve(std::size_t bytes)
    {
        if (!m_block || m_size - m_used < bytes)
            NewBlock(bytes);
    }
    //! A copy of the text in the current block, where Reserve made room for it.
    PluText Copy(std::string_view text)
    {
        if (text.empty())
            return PluText();
        Reserve(text.size());
        char *copy = m_block.get() + m_used;
        std::memcpy(copy, text.data(), text.size());
        m_used += text.size();
        return PluText(std::string_view(copy, text.size()));
    }
    PluTextKeeper Keeper() const { return {m_block}; }

private:
    void NewBlock(std::size_t bytes);

    std::shared_ptr<char[]> m_block;
    std::size_t m_used = 0;
    std::size_t m_size = 0;
};

} // namespace devices::label_scales
