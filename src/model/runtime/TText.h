// A text field held by reference: the record keeps one pointer, nothing more while the text is
// empty, and copies of a record share the text instead of copying it. Meant for the wide records
// held by the hundred thousand (the item record), whose texts are mostly empty or the same for
// many records (a unit, a department, the tenant's code): a std::string costs 32 bytes even when
// empty. Equal texts of a whole list are made one by TTextPool.
//
// A TText reads as a `const std::string &` wherever one is expected; it is changed only by
// assigning a whole new text. The text a TText points at never changes, so records sharing it
// may be read on several threads at once.
#pragma once

#include <atomic>
#include <compare>
#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory_resource>
#include <string>
#include <string_view>
#include <unordered_map>

namespace model {

class TText
{
public:
    TText() noexcept = default;
    // Explicit from a std::string, so that `found ? item.ItemUnit : std::string()` is a std::string.
    explicit TText(const std::string &text) : m_rep(Make(std::string(text))) {}
    explicit TText(std::string &&text) : m_rep(Make(std::move(text))) {}
    TText(const char *text) : m_rep(text ? Make(std::string(text)) : nullptr) {}
    explicit TText(std::string_view text) : m_rep(Make(std::string(text))) {}
    TText(const TText &other) noexcept : m_rep(other.m_rep) { Hold(); }
    TText(TText &&other) noexcept : m_rep(other.m_rep) { other.m_rep = nullptr; }
    ~TText() { Release(); }

    TText &operator=(const TText &other) noexcept
    {
        if (m_rep != other.m_rep) {
            other.Hold();
            Release();
            m_rep = other.m_rep;
        }
        return *this;
    }
    TText &operator=(TText &&other) noexcept
    {
        if (this != &other) {
            Release();
            m_rep = other.m_rep;
            other.m_rep = nullptr;
        }
        return *this;
    }
    TText &operator=(const std::string &text) { return *this = TText(text); }
    TText &operator=(std::string &&text) { return *this = TText(std::move(text)); }
    TText &operator=(const char *text) { return *this = TText(text); }
    TText &operator=(std::string_view text) { return *this = TText(text); }

    operator const std::string &() const noexcept { return str(); }
    operator std::string_view() const noexcept { return str(); }
    const std::string &str() const noexcept { return m_rep ? m_rep->Text : Empty(); }

    bool empty() const noexcept { return m_rep == nullptr; }
    std::size_t size() const noexcept { return str().size(); }
    std::size_t length() const noexcept { return str().size(); }
    const char *c_str() const noexcept { return str().c_str(); }
    const char *data() const noexcept { return str().data(); }
    std::string::const_iterator begin() const noexcept { return str().begin(); }
    std::string::const_iterator end() const noexcept { return str().end(); }
    char operator[](std::size_t i) const noexcept { return str()[i]; }
    std::string substr(std::size_t pos, std::size_t count = std::string::npos) const { return str().substr(pos, count); }
    std::size_t find(std::string_view what, std::size_t pos = 0) const noexcept { return str().find(what, pos); }
    std::size_t find(char what, std::size_t pos = 0) const noexcept { return str().find(what, pos); }
    std::size_t rfind(std::string_view what, std::size_t pos = std::string::npos) const noexcept
    {
        return str().rfind(what, pos);
    }
    std::size_t find_first_of(std::string_view what, std::size_t pos = 0) const noexcept
    {
        return str().find_first_of(what, pos);
    }
    std::size_t find_first_not_of(std::string_view what, std::size_t pos = 0) const noexcept
    {
        return str().find_first_not_of(what, pos);
    }
    std::size_t find_first_not_of(char what, std::size_t pos = 0) const noexcept
    {
        return str().find_first_not_of(what, pos);
    }
    int compare(const std::string &other) const noexcept { return str().compare(other); }
    bool starts_with(std::string_view prefix) const noexcept { return str().starts_with(prefix); }
    bool ends_with(std::string_view suffix) const noexcept { return str().ends_with(suffix); }
    void clear() noexcept { Release(); }
    TText &operator+=(std::string_view more) { return *this = str() + std::string(more); }

    //! Both hold the very same text (a pooled or copied one), not merely equal ones.
    bool SharesWith(const TText &other) const noexcept { return m_rep == other.m_rep; }

    friend bool operator==(const TText &a, const TText &b) noexcept { return a.m_rep == b.m_rep || a.str() == b.str(); }
    friend bool operator==(const TText &a, std::string_view b) noexcept { return std::string_view(a.str()) == b; }
    friend bool operator==(const TText &a, const std::string &b) noexcept { return a.str() == b; }
    friend bool operator==(const TText &a, const char *b) noexcept { return std::string_view(a.str()) == b; }
    friend std::strong_ordering operator<=>(const TText &a, const TText &b) noexcept { return a.str() <=> b.str(); }
    friend std::strong_ordering operator<=>(const TText &a, std::string_view b) noexcept
    {
        return std::string_view(a.str()) <=> b;
    }
    friend std::strong_ordering operator<=>(const TText &a, const std::string &b) noexcept { return a.str() <=> b; }
    friend std::strong_ordering operator<=>(const TText &a, const char *b) noexcept
    {
        return std::string_view(a.str()) <=> std::string_view(b);
    }
    friend std::string operator+(const TText &a, const std::string &b) { return a.str() + b; }
    friend std::string operator+(const std::string &a, const TText &b) { return a + b.str(); }
    friend std::string operator+(const TText &a, const char *b) { return a.str() + b; }
    friend std::string operator+(const char *a, const TText &b) { return a + b.str(); }
    friend std::string operator+(const TText &a, char b) { return a.str() + b; }
    friend std::string operator+(char a, const TText &b) { return a + b.str(); }
    friend std::string operator+(const TText &a, const TText &b) { return a.str() + b.str(); }
    friend std::string operator+(std::string &&a, const TText &b) { return std::move(a) + b.str(); }
    friend std::ostream &operator<<(std::ostream &out, const TText &text);

private:
    struct TRep
    {
        std::atomic<std::uint32_t> Refs{1};
        std::string Text;
    };
    static const std::string &Empty() noexcept;
    //! Null for an empty text: an empty text holds nothing. Taken from the pool in use on the
    //! thread, if any.
    static TRep *Make(std::string &&text);
    //! A new text of its own (not empty).
    static TRep *MakeOwn(std::string &&text);
    void Hold() const noexcept
    {
        if (m_rep)
            m_rep->Refs.fetch_add(1, std::memory_order_relaxed);
    }
    void Release() noexcept;
    friend class TTextPool;

    TRep *m_rep = nullptr;
};

static_assert(sizeof(TText) == sizeof(void *));

class TROComplexType;
struct TROFieldInfo;

//! A String or Text field: what generic code (the database tables, the text forms) reads and
//! writes of a text without caring how the record holds it.
bool IsTextField(const TROFieldInfo &field);
//! The field's text; the field is a String or a Text.
const std::string &FieldString(const TROComplexType &record, const TROFieldInfo &field);
void SetFieldString(TROComplexType &record, const TROFieldInfo &field, std::string text);

//! Makes equal texts one: each text given is answered by the first equal text the pool was
//! given, so a list of records passed through one pool holds every distinct text once.
//!
//! A pool can also be put in use on a thread (TUse): while it is, every text made on that thread
//! is taken from it, so a list read then (from the database, the wire) never holds two copies of
//! a text to begin with. That is what a list kept all day wants: a copy made per record and
//! dropped again by a later pass leaves a small free block between the records around it, and a
//! heap holding hundreds of thousands of them makes every later allocation slower.
class TTextPool
{
public:
    TTextPool() = default;
    TTextPool(const TTextPool &) = delete;
    TTextPool &operator=(const TTextPool &) = delete;

    void Share(TText &text);
    //! Every Text field of the record (not of the records it holds).
    void ShareFields(TROComplexType &record);

    //! Puts the pool in use on this thread for the scope's life (the one in use before comes
    //! back after it).
    class TUse
    {
    public:
        explicit TUse(TTextPool &pool) noexcept;
        TUse(const TUse &) = delete;
        TUse &operator=(const TUse &) = delete;
        ~TUse();

    private:
        TTextPool *m_before;
    };

private:
    friend class TText;
    //! The pool's copy of a text, made and kept when the pool has none.
    const TText &Equal(std::string &&text);

    // The index's nodes come from blocks of its own, given back whole with the pool: a pool in
    // use grows while the list's records are made, and nodes freed one by one would leave the
    // holes the pool is there to avoid.
    std::pmr::monotonic_buffer_resource m_memory;
    std::pmr::unordered_map<std::string_view, TText> m_texts{&m_memory};
};

} // namespace model

template <>
struct std::hash<model::TText>
{
    std::size_t operator()(const model::TText &text) const noexcept { return std::hash<std::string>()(text.str()); }
};
