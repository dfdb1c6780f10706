#include "localdb/FbDatabase.h"

#include "core/Exception.h"

#include <ibase.h>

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
}

std::string
FirebirdConnectString(const std::string &path, const std::string &user, const std::string &password)
{
    return "service=" + path + " user=" + user + " password=" + password + " charset=UTF8";
}

} // namespace localdb
