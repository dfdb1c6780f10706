// Small helpers every data-access object of the till shares: moving the engine's
// rows into a typed array, and running one statement outside a transaction.
#pragma once

#include "localdb/AutoCommit.h"
#include "localdb/DaoEngine.h"

#include <memory>
#include <type_traits>

namespace localdb {

//! The engine's rows moved into a new array of their record class.
template <class TArray, class TRecord>
std::unique_ptr<TArray> ToArray(TRecordList rows)
{
    auto array = std::make_unique<TArray>();
    for (auto &row : rows)
        array->Add(std::unique_ptr<TRecord>(static_cast<TRecord *>(row.release())));
    return array;
}

//! Runs one statement's work on the session and finishes it as AutoCommit.h says.
template <class Work>
decltype(auto) RunStatement(soci::session &session, Work &&work)
{
    try {
        if constexpr (std::is_void_v<std::invoke_result_t<Work &>>) {
            work();
            FinishAutoStatement(session, true);
        } else {
            auto result = work();
            FinishAutoStatement(session, true);
            return result;
        }
    } catch (...) {
        FinishAutoStatement(session, false);
        throw;
    }
}

} // namespace localdb
