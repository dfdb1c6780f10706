// A shared library the till opens on its first use instead of at the program's start. Every
// library linked to the program is mapped and relocated before main runs, and the ones only a
// few devices use (speech, card readers, the print system, barcodes, archives) made a fifth of
// the start to the login window; opened here, they cost only the till that uses them.
#pragma once

#include "core/Exception.h"
#include "core/Logging.h"

#include <mutex>
#include <string>

namespace platform {

class TLazyLibrary
{
public:
    //! `soname`: the library's run-time name, e.g. "libcups.so.2".
    explicit TLazyLibrary(std::string soname);
    ~TLazyLibrary();
    TLazyLibrary(const TLazyLibrary &) = delete;
    TLazyLibrary &operator=(const TLazyLibrary &) = delete;

    //! The function `name` of the library, which is opened first if it is not yet. Raises
    //! core::Exception naming the library (and the function) when either cannot be had. Safe
    //! from any thread.
    template <class Function>
    Function *Resolve(const char *name)
    {
        return reinterpret_cast<Function *>(Symbol(name));
    }

    const std::string &Name() const { return m_soname; }

private:
    void *Symbol(const char *name);

    std::string m_soname;
    std::mutex m_lock;
    void *m_handle = nullptr;
};

//! The process's one `Table` of a library's entries (a struct of a TLazyLibrary member named
//! `Library` and the entries resolved from it, e.g. by TILL_LAZY_FUNCTION), made at the first call
//! from any thread. Raises core::Exception when the library or one of its functions cannot be had,
//! and tries again at the next call.
template <class Table>
const Table &LazyTable()
{
    static const Table table;
    return table;
}

//! The same table, or null when it cannot be had: for a caller that goes on without the
//! library. The reason is logged once and the library not asked again.
template <class Table>
const Table *LazyTableOrNull()
{
    static const Table *const table = []() -> const Table * {
        try {
            return &LazyTable<Table>();
        } catch (const core::Exception &e) {
            core::LogError(e.Text());
            return nullptr;
        }
    }();
    return table;
}

} // namespace platform

//! A member of a struct that holds a platform::TLazyLibrary member named `Library`: the
//! library's function `name` under its own name, resolved when the struct is made.
#define TILL_LAZY_FUNCTION(name) decltype(&::name) name = Library.Resolve<decltype(::name)>(#name)
