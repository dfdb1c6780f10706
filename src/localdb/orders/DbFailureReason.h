// What a cashier is told when the database fails a write: a short reason in the till's own words
// instead of the engine's text (which names the statement and its values and belongs in the log).
#pragma once

#include <exception>
#include <string>

namespace localdb {

//! The reason of a database failure ("数据库文件只读，无法保存", "磁盘空间不足，无法保存",
//! "单据正被其他操作占用，请稍后重试", ...), read from the engine's error codes where the error
//! carries them, else from its text; empty when the error is not the database's.
std::string DbFailureReason(const std::exception &error);

//! The engine ended a statement's wait for a row another transaction held (its holder
//! committed, or the wait ran out: the engine reports both alike), by the error's codes.
bool IsRowHeldFailure(const std::exception &error);

} // namespace localdb
