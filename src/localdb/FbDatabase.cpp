#include "localdb/FbDatabase.h"

#include "core/Exception.h"

#include <ibase.h>

#include <cstdio>
#include <system_error>

namespace localdb {

namespace {

//! A text inside an SQL string literal: every single quote doubled.
std::string Quoted(const std::string &text)
{
    std::string out = "'";
    for (char c : text) {
        out.push_back(c);
        if (c == '\'')
            out.push_back('\'');
    }
    out.push_back('\'');
    return out;
}

std::string StatusText(const ISC_STATUS *status)
{
    std::string text;
    char buffer[1024];
    const ISC_STATUS *cursor = status;
    while (fb_interpret(buffer, sizeof buffer, &cursor) > 0) {
        if (!text.empty())
            text += "\n";
        text += buffer;
    }
    return text.empty() ? std::string("unknown database error") : text;
}

} // namespace

void CreateFirebirdDatabase(const std::string &path,
                            const std::string &user,
                            const std::string &password,
                            int pageSize)
{
    const std::string sql = "CREATE DATABASE " + Quoted(path) + " USER " + Quoted(user)
                            + " PASSWORD " + Quoted(password) + " PAGE_SIZE "
                            + std::to_string(pageSize) + " DEFAULT CHARACTER SET UTF8";
    ISC_STATUS_ARRAY status{};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    if (isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr))
        throw core::Exception(StatusText(status));
    ISC_STATUS_ARRAY detachStatus{};
    if (isc_detach_database(detachStatus, &db))
        throw core::Exception(StatusText(detachStatus));
    RestrictDatabaseFileMode(path);
}

std::optional<std::filesystem::perms> RestrictDatabaseFileMode(const std::filesystem::path &file)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::file_status status = fs::status(file, ec);
    if (ec || !fs::is_regular_file(status))
        return std::nullopt;
    const fs::perms mode = status.permissions() & fs::perms::mask;
    const fs::perms allowed = fs::perms::owner_read | fs::perms::owner_write;
    if ((mode & ~allowed) == fs::perms::none)
        return std::nullopt;
    fs::permissions(file, mode & allowed, fs::perm_options::replace, ec);
    if (ec)
        throw core::Exception("无法设置数据库文件的权限: " + file.string() + ": " + ec.message());
    return mode;
}

std::string ModeText(std::filesystem::perms mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & std::filesystem::perms::mask));
    return text;
}

std::string
FirebirdConnectString(const std::string &path, const std::string &user, const std::string &password)
{
    return "service=" + path + " user=" + user + " password=" + password + " charset=UTF8";
}

} // namespace localdb
