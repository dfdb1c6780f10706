#include "svcgen/SvcSchema.h"

#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace svcgen {

namespace {

std::string Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

bool IsIdentifier(std::string_view s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    for (char c : s) {
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
            return false;
    }
    return true;
}

std::string Upper(std::string_view s)
{
    std::string out(s);
    for (char &c : out)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool ParseGuid(const std::string &text, Guid &g)
{
    if (text.size() != 38 || text.front() != '{' || text.back() != '}' || text[9] != '-'
        || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return false;
    auto hex = [&](std::size_t at, int n, std::uint64_t &v) {
        v = 0;
        for (int i = 0; i < n; ++i) {
            const char c = text[at + static_cast<std::size_t>(i)];
            if (!std::isxdigit(static_cast<unsigned char>(c)))
                return false;
            v = v * 16
                + static_cast<std::uint64_t>(std::isdigit(static_cast<unsigned char>(c))
                                                 ? c - '0'
                                                 : std::toupper(c) - 'A' + 10);
        }
        return true;
    };
    std::uint64_t v = 0;
    if (!hex(1, 8, v))
        return false;
    g.d1 = static_cast<std::uint32_t>(v);
    if (!hex(10, 4, v))
        return false;
    g.d2 = static_cast<std::uint16_t>(v);
    if (!hex(15, 4, v))
        return false;
    g.d3 = static_cast<std::uint16_t>(v);
    const std::size_t at[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!hex(at[i], 2, v))
            return false;
        g.d4[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v);
    }
    g.text = Upper(text);
    return true;
}

class Parser
{
public:
    Parser(const recgen::Schema &records, std::vector<recgen::Diagnostic> &errors)
        : m_records(records)
        , m_errors(errors)
    {}

    void Error(const std::string &file, int line, const std::string &message)
    {
        m_errors.push_back({file, line, message});
    }

    bool ResolveType(const std::string &file, int line, const std::string &text, Type &type)
    {
        static const std::map<std::string, TypeKind> kScalars = {
            {"String", TypeKind::String},
            {"Integer", TypeKind::Integer},
            {"Int64", TypeKind::Int64},
            {"Double", TypeKind::Double},
            {"DateTime", TypeKind::DateTime},
            {"TDateTime", TypeKind::DateTime},
            {"Boolean", TypeKind::Boolean},
            {"Binary", TypeKind::Binary},
        };
        if (const auto it = kScalars.find(text); it != kScalars.end()) {
            type.kind = it->second;
            return true;
        }
        const recgen::ClassRef *ref = m_records.Find(text);
        if (!ref) {
            Error(file, line, "unknown type '" + text + "'");
            return false;
        }
        type.kind = ref->isArray ? TypeKind::Array : TypeKind::Record;
        type.className = text;
        type.family = m_records.families[ref->family].stem;
        return true;
    }

    void ParseServiceLine(ServiceFile &f, int line, std::istringstream &words)
    {
        Service s;
        s.file = f.path;
        s.line = line;
        std::string number, guid, co;
        words >> number >> s.name >> s.interfaceName >> guid >> co;
        try {
            s.number = std::stoi(number);
        } catch (...) {
            Error(f.path, line, "service number expected, found '" + number + "'");
            return;
        }
        if (!IsIdentifier(s.name) || s.interfaceName != "I" + s.name)
            Error(f.path,
                  line,
                  "the interface of service '" + s.name + "' must be 'I" + s.name + "'");
        if (!ParseGuid(guid, s.guid))
            Error(f.path, line, "invalid GUID '" + guid + "'");
        if (co == "coclass")
            s.coClass = true;
        else if (co != "nococlass")
            Error(f.path, line, "'coclass' or 'nococlass' expected, found '" + co + "'");
        bool haveCount = false, haveLocal = false;
        std::string word;
        while (words >> word) {
            if (word.rfind("methods=", 0) == 0) {
                try {
                    s.methodCount = std::stoi(word.substr(8));
                    haveCount = true;
                } catch (...) {
                    Error(f.path, line, "bad method count '" + word + "'");
                }
            } else if (word.rfind("local=", 0) == 0) {
                s.localClass = word.substr(6);
                if (s.localClass == "none")
                    s.localClass.clear();
                else if (!IsIdentifier(s.localClass))
                    Error(f.path, line, "bad local class '" + s.localClass + "'");
                haveLocal = true;
            } else if (word == "pending") {
                s.pending = true;
            } else {
                Error(f.path, line, "unexpected '" + word + "'");
            }
        }
        if (!haveCount)
            Error(f.path, line, "methods=<count> missing");
        if (!haveLocal)
            Error(f.path, line, "local=<class or none> missing");
        f.services.push_back(std::move(s));
    }

    void ParseMethodLine(ServiceFile &f, int line, const std::string &text)
    {
        if (f.services.empty()) {
            Error(f.path, line, "operation outside a service");
            return;
        }
        Service &s = f.services.back();
        Method m;
        m.line = line;
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open) {
            Error(f.path, line, "operation expected: '<n> Name(params): Result local=<word>'");
            return;
        }
        std::istringstream head(text.substr(0, open));
        std::string number;
        head >> number >> m.name;
        try {
            m.number = std::stoi(number);
        } catch (...) {
            Error(f.path, line, "slot number expected, found '" + number + "'");
            return;
        }
        if (!IsIdentifier(m.name))
            Error(f.path, line, "bad operation name '" + m.name + "'");

        std::string params = text.substr(open + 1, close - open - 1);
        std::set<std::string> seen;
        std::istringstream list(params);
        std::string item;
        while (std::getline(list, item, ';')) {
            item = Trim(item);
            if (item.empty())
                continue;
            Param p;
            if (item.rfind("var ", 0) == 0) {
                p.direction = Direction::Var;
                item = Trim(item.substr(4));
            } else if (item.rfind("out ", 0) == 0) {
                p.direction = Direction::Out;
                item = Trim(item.substr(4));
            }
            const std::size_t colon = item.find(':');
            if (colon == std::string::npos) {
                Error(f.path, line, "parameter 'Name: Type' expected, found '" + item + "'");
                continue;
            }
            p.name = Trim(item.substr(0, colon));
            const std::string type = Trim(item.substr(colon + 1));
            if (!IsIdentifier(p.name))
                Error(f.path, line, "bad parameter name '" + p.name + "'");
            if (!seen.insert(Upper(p.name)).second)
                Error(f.path, line, "parameter '" + p.name + "' twice");
            if (Upper(p.name) == "RESULT")
                Error(f.path, line, "a parameter may not be called Result");
            ResolveType(f.path, line, type, p.type);
            m.params.push_back(std::move(p));
        }

        std::istringstream tail(text.substr(close + 1));
        std::string word;
        bool haveLocal = false;
        while (tail >> word) {
            if (word == ":") {
                std::string type;
                tail >> type;
                m.hasResult = ResolveType(f.path, line, type, m.result);
            } else if (word.size() > 1 && word[0] == ':') {
                m.hasResult = ResolveType(f.path, line, word.substr(1), m.result);
            } else if (word.rfind("local=", 0) == 0) {
                m.local = word.substr(6);
                haveLocal = !m.local.empty();
            } else if (word == "money") {
                m.money = true;
            } else {
                Error(f.path, line, "unexpected '" + word + "'");
            }
        }
        if (!haveLocal)
            Error(f.path, line, "local=<word> missing");
        s.methods.push_back(std::move(m));
    }

    void ParseRemoteLine(ServiceFile &f, int line, std::istringstream &words)
    {
        Remote r;
        r.file = f.path;
        r.line = line;
        words >> r.name;
        // "Object.method" for the centre's objects, a plain name for a peer without objects
        const std::size_t dot = r.name.find('.');
        const bool named = dot == std::string::npos
                               ? IsIdentifier(r.name)
                               : IsIdentifier(std::string_view(r.name).substr(0, dot))
                                     && IsIdentifier(std::string_view(r.name).substr(dot + 1));
        if (!named) {
            Error(f.path, line, "remote method 'Object.method' expected, found '" + r.name + "'");
            return;
        }
        std::string word;
        while (words >> word) {
            if (word == "money")
                r.money = true;
            else
                Error(f.path, line, "unexpected '" + word + "'");
        }
        f.remotes.push_back(std::move(r));
    }

    void CheckService(const Service &s)
    {
        std::set<std::string> names;
        for (std::size_t i = 0; i < s.methods.size(); ++i) {
            const Method &m = s.methods[i];
            if (m.number != static_cast<int>(i) + 1)
                Error(s.file,
                      m.line,
                      "slot " + std::to_string(m.number) + " where " + std::to_string(i + 1)
                          + " was expected");
            if (!names.insert(Upper(m.name)).second)
                Error(s.file, m.line, "operation '" + m.name + "' twice in " + s.name);
            static const std::set<std::string> kReserved = {"GETINTERFACENAME",
                                                            "PROXYMESSAGE",
                                                            "PROXYCHANNEL",
                                                            "PROXYINTERFACENAME",
                                                            "PROXYCLONEMESSAGE"};
            if (kReserved.count(Upper(m.name)))
                Error(s.file, m.line, "operation name '" + m.name + "' is taken by the proxy base");
        }
        if (!s.pending && static_cast<int>(s.methods.size()) != s.methodCount)
            Error(s.file,
                  s.line,
                  s.name + " declares methods=" + std::to_string(s.methodCount) + " but lists "
                      + std::to_string(s.methods.size()));
    }

private:
    const recgen::Schema &m_records;
    std::vector<recgen::Diagnostic> &m_errors;
};

} // namespace

SvcParseResult ParseServices(const std::vector<SvcSource> &sources, const recgen::Schema &records)
{
    SvcParseResult result;
    Parser parser(records, result.errors);
    for (const SvcSource &src : sources) {
        ServiceFile f;
        f.path = src.path;
        const std::filesystem::path path(src.path);
        f.fileName = path.filename().string();
        f.stem = path.stem().string();
        std::istringstream in(src.text);
        std::string raw;
        int line = 0;
        while (std::getline(in, raw)) {
            ++line;
            std::string text = Trim(raw);
            if (text.empty() || text[0] == '#')
                continue;
            std::istringstream words(text);
            std::string first;
            words >> first;
            if (first == "service")
                parser.ParseServiceLine(f, line, words);
            else if (first == "remote")
                parser.ParseRemoteLine(f, line, words);
            else
                parser.ParseMethodLine(f, line, text);
        }
        result.schema.files.push_back(std::move(f));
    }

    std::set<std::string> remotes;
    for (const ServiceFile &f : result.schema.files)
        for (const Remote &r : f.remotes)
            if (!remotes.insert(r.name).second)
                parser.Error(r.file, r.line, "remote method " + r.name + " twice");

    std::map<int, const Service *> numbers;
    std::map<std::string, const Service *> guids, names;
    for (const ServiceFile &f : result.schema.files) {
        for (const Service &s : f.services) {
            parser.CheckService(s);
            if (!numbers.emplace(s.number, &s).second)
                parser.Error(
                    s.file, s.line, "service number " + std::to_string(s.number) + " twice");
            if (!s.guid.text.empty() && !guids.emplace(s.guid.text, &s).second)
                parser.Error(s.file,
                             s.line,
                             "GUID " + s.guid.text + " already belongs to "
                                 + guids[s.guid.text]->name);
            if (!names.emplace(Upper(s.name), &s).second)
                parser.Error(s.file, s.line, "service " + s.name + " twice");
        }
    }
    return result;
}

} // namespace svcgen
