#include "localdb/retail/RetailCommon.h"

#include "core/Exception.h"
#include "localdb/FbSession.h"
#include "localdb/basedata/BranchResourceFBDao.h"
#include "model/organisation.h"

#include <soci/soci.h>

#include <ctime>
#include <deque>
#include <mutex>

namespace localdb::retail {

namespace {

std::mutex g_stateMutex;
TRetailState g_state;

//! The branch-resource rows the digests live in.
const TDaoTable &BranchResourceTable()
{
    return TBranchResourceFBDao::Table();
}

std::tm ToTm(core::TDateTime value)
{
    return ToSociTime(value);
}

//! The bound values of one statement; deques keep their addresses while SOCI holds them.
struct TBindings
{
    std::deque<std::string> Texts;
    std::deque<int> Integers;
    std::deque<long long> Bigs;
    std::deque<double> Numbers;
    std::deque<std::tm> Times;
    std::deque<soci::indicator> Inds;
};

void Bind(soci::statement &st, TBindings &b, const TSqlParam &p)
{
    soci::indicator &ind = b.Inds.emplace_back(soci::i_ok);
    if (std::holds_alternative<std::monostate>(p.Value))
        ind = soci::i_null;
    const TSqlValue &v = p.Value;
    auto asInt = [&]() -> std::int64_t {
        if (auto n = std::get_if<std::int64_t>(&v))
            return *n;
        if (auto f = std::get_if<bool>(&v))
            return *f ? -1 : 0;
        if (auto d = std::get_if<double>(&v))
            return static_cast<std::int64_t>(*d);
        return 0;
    };
    switch (p.Kind) {
    case TParamKind::String:
    case TParamKind::Memo: {
        std::string text;
        if (auto t = std::get_if<std::string>(&v))
            text = p.Trim ? TrimBlanks(*t) : *t;
        st.exchange(soci::use(b.Texts.emplace_back(std::move(text)), ind, p.Name));
        break;
    }
    case TParamKind::Integer:
        st.exchange(soci::use(b.Integers.emplace_back(static_cast<int>(asInt())), ind, p.Name));
        break;
    case TParamKind::Boolean: {
        const bool flag = std::holds_alternative<bool>(v) ? std::get<bool>(v) : asInt() != 0;
        st.exchange(soci::use(b.Integers.emplace_back(flag ? -1 : 0), ind, p.Name));
        break;
    }
    case TParamKind::Int64:
        st.exchange(soci::use(b.Bigs.emplace_back(asInt()), ind, p.Name));
        break;
    case TParamKind::Bcd: {
        const double d =
            std::holds_alternative<double>(v) ? std::get<double>(v) : static_cast<double>(asInt());
        st.exchange(soci::use(b.Numbers.emplace_back(d), ind, p.Name));
        break;
    }
    case TParamKind::Date:
    case TParamKind::DateTime: {
        core::TDateTime t;
        if (auto d = std::get_if<core::TDateTime>(&v))
            t = *d;
        st.exchange(soci::use(b.Times.emplace_back(ToTm(t)), ind, p.Name));
        break;
    }
    case TParamKind::State:
    case TParamKind::Binary:
        throw core::Exception("A state or binary column is no parameter value");
    }
}

} // namespace

void ExecuteSql(soci::session &session,
                const std::string &sql,
                const std::vector<TSqlParam> &params)
{
    RunStatement(session, [&] {
        TBindings bindings;
        soci::statement st(session);
        const TStatementRelease release(st, session);
        for (const TSqlParam &p : params)
            Bind(st, bindings, p);
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        st.execute(true);
    });
}

core::TDateTime
QueryTime(soci::session &session, const std::string &sql, const std::vector<TSqlParam> &params)
{
    return RunStatement(session, [&] {
        TBindings bindings;
        std::tm value{};
        soci::indicator ind = soci::i_null;
        soci::statement st(session);
        const TStatementRelease release(st, session);
        st.exchange(soci::into(value, ind));
        for (const TSqlParam &p : params)
            Bind(st, bindings, p);
        st.alloc();
        st.prepare(sql);
        st.define_and_bind();
        if (!st.execute(true) || ind == soci::i_null)
            return core::TDateTime();
        return core::EncodeDateTime(value.tm_year + 1900,
                                    value.tm_mon + 1,
                                    value.tm_mday,
                                    value.tm_hour,
                                    value.tm_min,
                                    value.tm_sec,
                                    0);
    });
}

void ConfigureRetailState(TRetailState state)
{
    std::lock_guard lock(g_stateMutex);
    g_state = std::move(state);
}

const TRetailState &RetailState()
{
    return g_state;
}

core::TDateTime RetailNow()
{
    const std::shared_ptr<const core::IClock> clock = g_state.Clock;
    return clock ? clock->Now() : core::Now();
}

std::string BizdayText(core::TDateTime value)
{
    return core::FormatDateTime("yyyymmdd", value);
}

TDigestRow ReadDigest(soci::session &session,
                      const std::string &bookCode,
                      int branchNum,
                      const std::string &name)
{
    TDigestRow row;
    auto record =
        BranchResourceTable().Read(session, {bookCode, static_cast<std::int64_t>(branchNum), name});
    if (record) {
        row.Exists = true;
        row.Text = static_cast<model::TBranchResource &>(*record).BranchResourceParam;
    }
    return row;
}

void WriteDigest(soci::session &session,
                 const std::string &bookCode,
                 int branchNum,
                 const std::string &name,
                 const std::string &digest)
{
    model::TBranchResource row;
    row.SystemBookCode = bookCode;
    row.BranchNum = branchNum;
    row.BranchResourceName = name;
    row.BranchResourceParam = digest;
    BranchResourceTable().SaveOrUpdate(session, row);
}

} // namespace localdb::retail
