#include "model/runtime/TText.h"

#include "model/runtime/TROClassInfo.h"
#include "model/runtime/TROComplexType.h"

#include <ostream>

namespace model {

const std::string &TText::Empty() noexcept
{
    static const std::string empty;
    return empty;
}

namespace {

//! The pool every text made on this thread is taken from; none outside a TTextPool::TUse.
thread_local TTextPool *t_pool = nullptr;

} // namespace

TText::TRep *TText::Make(std::string &&text)
{
    if (text.empty())
        return nullptr;
    if (t_pool) {
        const TText &pooled = t_pool->Equal(std::move(text));
        pooled.Hold();
        return pooled.m_rep;
    }
    return MakeOwn(std::move(text));
}

TText::TRep *TText::MakeOwn(std::string &&text)
{
    auto *rep = new TRep;
    rep->Text = std::move(text);
    // A text kept for a list's lifetime gives back what its construction reserved beyond it.
    rep->Text.shrink_to_fit();
    return rep;
}

void TText::Release() noexcept
{
    if (m_rep && m_rep->Refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete m_rep;
    m_rep = nullptr;
}

std::ostream &operator<<(std::ostream &out, const TText &text)
{
    return out << text.str();
}

bool IsTextField(const TROFieldInfo &field)
{
    return field.Kind == TFieldKind::String || field.Kind == TFieldKind::Text;
}

const std::string &FieldString(const TROComplexType &record, const TROFieldInfo &field)
{
    void *member = field.Access(const_cast<TROComplexType &>(record));
    return field.Kind == TFieldKind::Text ? static_cast<const TText *>(member)->str()
                                          : *static_cast<const std::string *>(member);
}

void SetFieldString(TROComplexType &record, const TROFieldInfo &field, std::string text)
{
    void *member = field.Access(record);
    if (field.Kind == TFieldKind::Text)
        *static_cast<TText *>(member) = std::move(text);
    else
        *static_cast<std::string *>(member) = std::move(text);
}

void TTextPool::Share(TText &text)
{
    if (text.empty())
        return;
    // The key views the pooled text, which the pool holds as long as the key lives.
    const auto found = m_texts.find(std::string_view(text.str()));
    if (found != m_texts.end()) {
        text = found->second;
        return;
    }
    const TText kept = text;
    m_texts.emplace(std::string_view(kept.str()), kept);
}

const TText &TTextPool::Equal(std::string &&text)
{
    const auto found = m_texts.find(std::string_view(text));
    if (found != m_texts.end())
        return found->second;
    // Made past the pool: the pool's own copy is what every later equal text shares.
    TText kept;
    kept.m_rep = TText::MakeOwn(std::move(text));
    const std::string_view key = kept.str();
    return m_texts.emplace(key, std::move(kept)).first->second;
}

TTextPool::TUse::TUse(TTextPool &pool) noexcept
    : m_before(t_pool)
{
    t_pool = &pool;
}

TTextPool::TUse::~TUse()
{
    t_pool = m_before;
}

void TTextPool::ShareFields(TROComplexType &record)
{
    for (const TROFieldInfo &field : record.ClassInfo().Fields)
        if (field.Kind == TFieldKind::Text)
            Share(*static_cast<TText *>(field.Access(record)));
}

} // namespace model
