#include "platform/LazyLibrary.h"

#include "core/Exception.h"

#include <dlfcn.h>

namespace platform {

TLazyLibrary::TLazyLibrary(std::string soname)
    : m_soname(std::move(soname))
{}

TLazyLibrary::~TLazyLibrary()
{
    // A library once opened stays for the process: functions of it may still be referenced
    // by whoever took them (static tables, threads ending after this).
}

void *TLazyLibrary::Symbol(const char *name)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    if (!m_handle) {
        // RTLD_GLOBAL: the library's own plug-ins (a print backend, a codec) find it as when
        // it was linked.
        m_handle = ::dlopen(m_soname.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!m_handle) {
            const char *why = ::dlerror();
            throw core::Exception("无法加载 " + m_soname + "：" + (why ? why : "未知错误"));
        }
    }
    ::dlerror();
    void *function = ::dlsym(m_handle, name);
    if (!function) {
        const char *why = ::dlerror();
        throw core::Exception(m_soname + " 中没有 " + name
                              + (why ? std::string("：") + why : std::string()));
    }
    return function;
}

} // namespace platform
