#include "platform/InputMethods.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace platform {
namespace {

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Trimmed(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

//! The usual name of a module; empty for what is no input-method framework.
std::string FrameworkName(const std::string &module)
{
    const std::string key = Lower(Trimmed(module));
    if (key.empty() || key == "none" || key == "compose" || key == "simple" || key == "xim" || key == "basic"
        || key == "qtvirtualkeyboard")
        return {};
    if (key == "ibus")
        return "IBus";
    if (key == "fcitx" || key == "fcitx5") // one framework, whichever generation answers
        return "Fcitx";
    if (key == "scim")
        return "SCIM";
    if (key == "uim")
        return "uim";
    return Trimmed(module);
}

//! Splits a module list ("ibus;fcitx", as Qt reads it).
std::vector<std::string> Modules(const std::string &list)
{
    std::vector<std::string> modules;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t end = std::min(list.find(';', start), list.size());
        modules.push_back(list.substr(start, end - start));
        start = end + 1;
    }
    return modules;
}

} // namespace

std::vector<std::string> SessionInputMethods(const EnvironmentReader &environment)
{
    std::vector<std::string> modules;
    const auto read = [&environment](const char *name) { return environment(name).value_or(std::string()); };
    for (const char *name : {"QT_IM_MODULES", "QT_IM_MODULE"})
        for (std::string &m : Modules(read(name)))
            modules.push_back(std::move(m));
    // XMODIFIERS carries "@im=NAME", possibly among other modifiers.
    const std::string modifiers = read("XMODIFIERS");
    if (const std::size_t at = modifiers.find("@im="); at != std::string::npos) {
        const std::size_t from = at + 4;
        modules.push_back(modifiers.substr(from, modifiers.find('@', from) - from));
    }
    modules.push_back(read("GTK_IM_MODULE"));

    std::vector<std::string> names;
    for (const std::string &module : modules) {
        const std::string name = FrameworkName(module);
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end())
            names.push_back(name);
    }
    return names;
}

std::vector<std::string> SessionInputMethods()
{
    return SessionInputMethods([](const char *name) -> std::optional<std::string> {
        if (const char *value = std::getenv(name))
            return std::string(value);
        return std::nullopt;
    });
}

} // namespace platform
