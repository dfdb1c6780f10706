// A SELECT run raw through SOCI for the benchmarks' baselines: the read columns of a table's
// column map bound by kind into plain values, one text parameter at most.
#pragma once

#include "localdb/DaoEngine.h"

#include <soci/soci.h>

#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

//! One row read raw: every selected column into a plain value of its kind.
struct TRawRow
{
    // Values are grouped by kind, so an index counts only the columns of that group: for String,
    // Int64, Memo the memo is Texts[1]. Memos share this list with strings.
    std::vector<std::string> Texts;
    // Holds Int64 columns and, widened from int, every kind without a case of its own.
    std::vector<long long> Numbers;
    std::vector<double> Reals;
    std::vector<std::tm> Times;
};

//! Runs the SELECT with the table's read columns and hands back plain rows.
inline std::vector<TRawRow> RawSelect(soci::session &db,
                                      const localdb::TDaoTable &table,
                                      const std::string &where,
                                      const std::string *textParam,
                                      const std::string &paramName)
{
    using K = localdb::TParamKind;
    // This order governs the binding, the reading and the positions in each row.
    const auto columns = table.ReadColumns();
    // Each buffer has one slot per column whatever its kind, so index i means the same column
    // everywhere. SOCI keeps references to the bound slots, so these vectors must not be resized
    // after the binding loop.
    std::vector<std::string> texts(columns.size());
    std::vector<long long> numbers(columns.size());
    std::vector<int> ints(columns.size());
    std::vector<double> reals(columns.size());
    std::vector<std::tm> times(columns.size());
    // Filled for Memo columns only; the other entries stay null.
    std::vector<std::unique_ptr<soci::blob>> blobs(columns.size());
    // Without an indicator SOCI throws when it fetches a null.
    std::vector<soci::indicator> inds(columns.size());
    soci::statement st(db);
    // SOCI matches the targets to the selected columns by position, so they are bound in column
    // order.
    for (std::size_t i = 0; i < columns.size(); ++i) {
        switch (columns[i].second) {
        case K::String:
            st.exchange(soci::into(texts[i], inds[i]));
            break;
        case K::Memo:
            blobs[i] = std::make_unique<soci::blob>(db);
            st.exchange(soci::into(*blobs[i], inds[i]));
            break;
        case K::Int64:
            st.exchange(soci::into(numbers[i], inds[i]));
            break;
        case K::Bcd:
            st.exchange(soci::into(reals[i], inds[i]));
            break;
        case K::Date:
        case K::DateTime:
            st.exchange(soci::into(times[i], inds[i]));
            break;
        default:
            st.exchange(soci::into(ints[i], inds[i]));
            break;
        }
    }
    // The bound copy has to live until the last fetch, hence a local of the whole function. With a
    // null textParam nothing is bound, and the condition must then have no placeholder.
    std::string param = textParam ? *textParam : std::string();
    if (textParam)
        st.exchange(soci::use(param, paramName));
    st.alloc();
    st.prepare(table.SelectSql(where));
    st.define_and_bind();
    std::vector<TRawRow> rows;
    // execute(true) already fetches the first row, so the loop reads before it fetches. With three
    // rows, fetch() succeeds twice and then ends the loop; with none, the result is an empty
    // vector.
    if (st.execute(true)) {
        do {
            TRawRow row;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                // A null still adds an empty or zero value, which keeps later positions aligned,
                // but callers cannot tell it from a real empty text or zero.
                const bool null = inds[i] == soci::i_null;
                switch (columns[i].second) {
                case K::String:
                    row.Texts.push_back(null ? std::string() : texts[i]);
                    break;
                case K::Memo: {
                    // The text is sized from the blob first, and a null or empty memo skips the
                    // read.
                    std::string text(null ? 0 : blobs[i]->get_len(), '\0');
                    if (!text.empty())
                        blobs[i]->read(0, text.data(), text.size());
                    row.Texts.push_back(std::move(text));
                    break;
                }
                case K::Int64:
                    row.Numbers.push_back(null ? 0 : numbers[i]);
                    break;
                case K::Bcd:
                    row.Reals.push_back(null ? 0 : reals[i]);
                    break;
                case K::Date:
                case K::DateTime:
                    row.Times.push_back(null ? std::tm{} : times[i]);
                    break;
                default:
                    row.Numbers.push_back(null ? 0 : ints[i]);
                    break;
                }
            }
            // The row is declared inside the loop, so moving it out leaves nothing behind for the
            // next one.
            rows.push_back(std::move(row));
        } while (st.fetch());
    }
    return rows;
}

} // namespace benchsupport
