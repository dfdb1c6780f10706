// The raw SOCI baselines the table benchmarks measure the DAOs against: a SELECT of a table's
// read columns into plain rows, and a prepared INSERT of a table's written columns bound to
// plain variables.
#pragma once

#include "localdb/DaoEngine.h"

#include <soci/soci.h>

#include <ctime>
#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace benchsupport {

//! One row read raw: every selected column into a plain value of its kind.
struct TRawRow
{
    std::vector<std::string> Texts;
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
    const auto columns = table.ReadColumns();
    std::vector<std::string> texts(columns.size());
    std::vector<long long> numbers(columns.size());
    std::vector<int> ints(columns.size());
    std::vector<double> reals(columns.size());
    std::vector<std::tm> times(columns.size());
    std::vector<std::unique_ptr<soci::blob>> blobs(columns.size());
    std::vector<soci::indicator> inds(columns.size());
    soci::statement st(db);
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
    std::string param = textParam ? *textParam : std::string();
    if (textParam)
        st.exchange(soci::use(param, paramName));
    st.alloc();
    st.prepare(table.SelectSql(where));
    st.define_and_bind();
    std::vector<TRawRow> rows;
    if (st.execute(true)) {
        do {
            TRawRow row;
            for (std::size_t i = 0; i < columns.size(); ++i) {
                const bool null = inds[i] == soci::i_null;
                switch (columns[i].second) {
                case K::String:
                    row.Texts.push_back(null ? std::string() : texts[i]);
                    break;
                case K::Memo: {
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
            rows.push_back(std::move(row));
        } while (st.fetch());
    }
    return rows;
}

//! One plain bound variable of a column, of the column's kind.
struct TPlainSlot
{
    localdb::TParamKind Kind;
    std::string Text;
    int Integer = 0;
    long long Big = 0;
    double Number = 0;
    std::tm Time{};
    std::unique_ptr<soci::blob> Blob;
};

//! A prepared INSERT of every inserted column of the map (and the extra date-time column),
//! bound to plain variables that the caller sets per row.
class TPlainInsert
{
public:
    TPlainInsert(soci::session &session, const localdb::TDaoTable &map, const char *timeColumn)
        : m_statement(session)
    {
        std::string names, params;
        for (const localdb::TColumnDef &c : map.Columns()) {
            if (c.Flags & (localdb::col::NotWritten | localdb::col::NotInserted))
                continue;
            if (c.Kind == localdb::TParamKind::State && (c.Flags & localdb::col::StateCodeText)) {
                Add(session, std::string(c.Column) + "_code", localdb::TParamKind::String, names, params);
                Add(session, std::string(c.Column) + "_name", localdb::TParamKind::String, names, params);
            } else if (c.Kind == localdb::TParamKind::State) { // its code and name columns
                Add(session, std::string(c.Column) + "_state_code", localdb::TParamKind::Integer, names, params);
                Add(session, std::string(c.Column) + "_state_name", localdb::TParamKind::String, names, params);
            } else {
                Add(session, c.Column, c.Kind, names, params);
            }
        }
        if (timeColumn)
            Add(session, timeColumn, localdb::TParamKind::DateTime, names, params);
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            TPlainSlot &s = *m_slots[i];
            const std::string &name = m_names[i];
            switch (s.Kind) {
            case localdb::TParamKind::String:
                m_statement.exchange(soci::use(s.Text, name));
                break;
            case localdb::TParamKind::Memo:
                m_statement.exchange(soci::use(*s.Blob, name));
                break;
            case localdb::TParamKind::Integer:
            case localdb::TParamKind::Boolean:
            case localdb::TParamKind::State:
                m_statement.exchange(soci::use(s.Integer, name));
                break;
            case localdb::TParamKind::Int64:
                m_statement.exchange(soci::use(s.Big, name));
                break;
            case localdb::TParamKind::Bcd:
                m_statement.exchange(soci::use(s.Number, name));
                break;
            case localdb::TParamKind::Date:
            case localdb::TParamKind::DateTime:
                m_statement.exchange(soci::use(s.Time, name));
                break;
            case localdb::TParamKind::Binary:
                // A read-only picture column is never written.
                throw std::logic_error("binary column in a written map: " + name);
            }
        }
        m_statement.alloc();
        m_statement.prepare("INSERT INTO " + map.Table() + " (" + names + ") VALUES (" + params + ")");
        m_statement.define_and_bind();
    }

    //! Every column set from the row number: texts, numbers and dates of the usual sizes.
    void Fill(int num)
    {
        for (std::size_t i = 0; i < m_slots.size(); ++i) {
            TPlainSlot &s = *m_slots[i];
            s.Text = i < 4 ? "C" + std::to_string(num) : std::string();
            s.Integer = i <= 1 ? num : 0; // the row's own numbers lead every map
            s.Big = num;
            s.Number = 10.5;
            s.Time.tm_year = 124;
            s.Time.tm_mday = 1;
        }
    }
    //! The variable of a column (by its name in the map) for the next row.
    TPlainSlot &Slot(const std::string &column)
    {
        for (std::size_t i = 0; i < m_names.size(); ++i)
            if (m_names[i] == column)
                return *m_slots[i];
        throw std::logic_error("no column " + column);
    }
    void Execute() { m_statement.execute(true); }
    void Write(int num)
    {
        Fill(num);
        Execute();
    }

private:
    void Add(soci::session &session, const std::string &column, localdb::TParamKind kind,
             std::string &names, std::string &params)
    {
        for (const std::string &known : m_names)
            if (known == column)
                return; // a column the map lists twice (one form per operation)
        names += (names.empty() ? "" : ", ") + column;
        params += (params.empty() ? ":" : ", :") + column;
        auto slot = std::make_unique<TPlainSlot>();
        slot->Kind = kind;
        if (kind == localdb::TParamKind::Memo)
            slot->Blob = std::make_unique<soci::blob>(session);
        m_slots.push_back(std::move(slot));
        m_names.push_back(column);
    }

    soci::statement m_statement;
    std::vector<std::unique_ptr<TPlainSlot>> m_slots;
    std::vector<std::string> m_names;
};

} // namespace benchsupport
