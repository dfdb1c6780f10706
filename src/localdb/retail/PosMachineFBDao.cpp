#include "localdb/retail/PosMachineFBDao.h"

#include "localdb/SystemBookFBDao.h"
#include "localdb/retail/RetailCommon.h"

#include <nlohmann/json.hpp>

namespace localdb {

namespace {

constexpr const char *kMachineKeyWhere = "system_book_code = :system_book_code AND branch_num = "
                                         ":branch_num AND pos_machine_num = :pos_machine_num";

std::vector<TSqlParam> KeyParams(const std::string &bookCode, int branchNum, int machineNum)
{
    return {
        TSqlParam{"system_book_code", bookCode, TParamKind::String},
        TSqlParam{"branch_num", static_cast<std::int64_t>(branchNum), TParamKind::Integer},
        TSqlParam{"pos_machine_num", static_cast<std::int64_t>(machineNum), TParamKind::Integer}};
}

//! The read rules the column map cannot say: the RPC flag always reads true and the
//! category list object becomes its joined texts.
std::unique_ptr<model::TPosMachine> Finish(std::unique_ptr<model::TROComplexType> row)
{
    auto machine = CastRecord<model::TPosMachine>(std::move(row));
    if (machine) {
        machine->PosMachineRpcFlag = true;
        machine->CategoryJson = TPosMachineFBDao::CategoryText(machine->CategoryJson);
    }
    return machine;
}

std::unique_ptr<model::TPosMachineArray> FinishAll(TRecordList rows)
{
    auto array = std::make_unique<model::TPosMachineArray>();
    for (auto &row : rows)
        array->Add(Finish(std::move(row)));
    return array;
}

} // namespace

const TDaoTable &TPosMachineFBDao::Table()
{
    static const TDaoTable table(
        "pos_machine",
        model::TPosMachine::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"pos_machine_num", "PosMachineNum", TParamKind::Integer, col::Key},
            {"storehouse_num", "StorehouseNum", TParamKind::Integer, col::NullWhenZero},
            {"pos_machine_name", "PosMachineName", TParamKind::String},
            {"pos_machine_terminal_id", "PosMachineTerminalId", TParamKind::String},
            {"pos_machine_memo", "PosMachineMemo", TParamKind::String},
            {"pos_machine_enabled", "PosMachineEnabled", TParamKind::Boolean},
            {"pos_machine_cpu_id", "PosMachineCpuId", TParamKind::String},
            {"pos_machine_rpc_flag", "PosMachineRpcFlag", TParamKind::Boolean},
            {"pos_machine_path", "PosMachinePath", TParamKind::String, col::NoTrimWrite},
            {"pos_machine_fb_flag", "PosMachineFBFlag", TParamKind::Boolean},
            {"pos_machine_sequence", "PosMachineSequence", TParamKind::Integer},
            {"pos_machine_info",
             "PosMachineInfo",
             TParamKind::Memo,
             col::NoTrimWrite | col::NoTrimRead},
            {"out_account_id", "OutAccountId", TParamKind::String, col::NoTrimRead},
            // the token never leaves this row through a log line
            {"pos_machine_token",
             "PosMachineToken",
             TParamKind::String,
             col::NoTrimRead | col::NotUpdated},
            {"pos_machine_token_create",
             "PosMachineTokenCreate",
             TParamKind::DateTime,
             col::NotUpdated},
            {"pos_machine_last_upload", "PosMachineLastUpload", TParamKind::DateTime},
            {"pos_machine_last_start", "PosMachineLastStart", TParamKind::DateTime},
            {"token_request_id", "PosMachineTokenRequestId", TParamKind::String, col::NoTrimRead},
            {"pos_machine_setup",
             "PosMachineSetUp",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
            {"category_json", "CategoryJson", TParamKind::Memo, col::NoTrimRead},
            {"pos_machine_out_id",
             "PosMachineOutId",
             TParamKind::String,
             col::NoTrimWrite | col::NoTrimRead},
        });
    return table;
}

const TDaoTable &TPosMachineFBDao::DetailTable()
{
    static const TDaoTable table(
        "pos_machine_detail",
        model::TPosMachineDetail::kClassInfo,
        {
            {"system_book_code", "SystemBookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"pos_machine_num", "PosMachineNum", TParamKind::Integer, col::Key},
            {"item_num", "ItemNum", TParamKind::Integer, col::Key},
            {"machine_item_sequence", "ItemSequence", TParamKind::Integer},
        });
    return table;
}

std::string TPosMachineFBDao::CategoryText(const std::string &stored)
{
    if (stored.find("javaClass") == std::string::npos)
        return stored;
    const nlohmann::json doc = nlohmann::json::parse(stored, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return stored;
    const auto list = doc.find("list");
    if (list == doc.end() || !list->is_array())
        return stored;
    std::string joined;
    bool first = true;
    for (const nlohmann::json &item : *list) {
        if (!first)
            joined += ",";
        joined += item.is_string() ? item.get<std::string>() : item.dump();
        first = false;
    }
    return joined;
}

TPosMachineFBDao::TPosMachineFBDao(soci::session &connection, std::string dbType)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
{}

std::unique_ptr<model::TPosMachine>
TPosMachineFBDao::Read(const std::string &bookCode, int branchNum, int machineNum)
{
    return Finish(Table().Read(
        m_connection,
        {bookCode, static_cast<std::int64_t>(branchNum), static_cast<std::int64_t>(machineNum)}));
}

const model::TPosMachine &TPosMachineFBDao::Save(const model::TPosMachine &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TPosMachineFBDao::Update(const model::TPosMachine &record)
{
    Table().Update(m_connection, record);
}

void TPosMachineFBDao::SaveOrUpdate(const model::TPosMachine &record)
{
    if (Exists(record.SystemBookCode, record.BranchNum, record.PosMachineNum)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TPosMachineFBDao::Delete(const model::TPosMachine &record)
{
    Table().Delete(m_connection, record);
}

void TPosMachineFBDao::Refresh(std::unique_ptr<model::TPosMachine> &record)
{
    if (!record)
        return;
    record = Read(record->SystemBookCode, record->BranchNum, record->PosMachineNum);
}

std::unique_ptr<model::TPosMachineArray> TPosMachineFBDao::FindAll()
{
    return FinishAll(Table().FindAll(m_connection));
}

bool TPosMachineFBDao::Exists(const std::string &bookCode, int branchNum, int machineNum)
{
    return Table().CountWhere(
               m_connection, kMachineKeyWhere, KeyParams(bookCode, branchNum, machineNum))
           == 1;
}

std::unique_ptr<model::TPosMachine> TPosMachineFBDao::FindByTerminalId(
    const std::string &bookCode, int branchNum, const std::string &terminalId)
{
    TRecordList rows = Table().FindWhere(
        m_connection,
        "system_book_code = :system_book_code AND branch_num = :branch_num AND "
        "pos_machine_terminal_id = :pos_machine_terminal_id ORDER BY pos_machine_num DESC",
        {TSqlParam{"system_book_code", bookCode, TParamKind::String},
         TSqlParam{"branch_num", static_cast<std::int64_t>(branchNum), TParamKind::Integer},
         TSqlParam{"pos_machine_terminal_id", terminalId, TParamKind::String}});
    if (rows.empty())
        return nullptr;
    return Finish(std::move(rows.front()));
}

std::unique_ptr<model::TPosMachineArray> TPosMachineFBDao::FindByBranch(const std::string &bookCode,
                                                                        int branchNum)
{
    return FinishAll(Table().FindWhere(
        m_connection,
        "system_book_code = :system_book_code AND branch_num = :branch_num ORDER BY "
        "pos_machine_num",
        {TSqlParam{"system_book_code", bookCode, TParamKind::String},
         TSqlParam{"branch_num", static_cast<std::int64_t>(branchNum), TParamKind::Integer}}));
}

void TPosMachineFBDao::DeleteAll()
{
    retail::ExecuteSql(m_connection, "DELETE FROM pos_machine", {});
}

void TPosMachineFBDao::DeleteAllDetails()
{
    retail::ExecuteSql(m_connection, "DELETE FROM pos_machine_detail", {});
}

void TPosMachineFBDao::UpdateToken(const model::TPosMachine &record)
{
    std::vector<TSqlParam> params =
        KeyParams(record.SystemBookCode, record.BranchNum, record.PosMachineNum);
    params.push_back(TSqlParam{"pos_machine_token", record.PosMachineToken, TParamKind::String});
    params.push_back(TSqlParam{"token_request_id", std::string(), TParamKind::String});
    params.push_back(
        TSqlParam{"pos_machine_token_create", record.PosMachineTokenCreate, TParamKind::DateTime});
    retail::ExecuteSql(m_connection,
                       std::string("UPDATE pos_machine SET pos_machine_token = "
                                   ":pos_machine_token, token_request_id = :token_request_id, "
                                   "pos_machine_token_create = :pos_machine_token_create WHERE ")
                           + kMachineKeyWhere,
                       params);
}

void TPosMachineFBDao::UpdateLastStart(const std::string &bookCode, int branchNum, int machineNum)
{
    std::vector<TSqlParam> params = KeyParams(bookCode, branchNum, machineNum);
    params.push_back(
        TSqlParam{"pos_machine_last_start", retail::RetailNow(), TParamKind::DateTime});
    retail::ExecuteSql(
        m_connection,
        std::string("UPDATE pos_machine SET pos_machine_last_start = :pos_machine_last_start "
                    "WHERE ")
            + kMachineKeyWhere,
        params);
}

void TPosMachineFBDao::UpdateRequestId(const std::string &bookCode,
                                       int branchNum,
                                       int machineNum,
                                       const std::string &requestId)
{
    std::vector<TSqlParam> params = KeyParams(bookCode, branchNum, machineNum);
    params.push_back(TSqlParam{"token_request_id", requestId, TParamKind::String});
    retail::ExecuteSql(
        m_connection,
        std::string("UPDATE pos_machine SET token_request_id = :token_request_id WHERE ")
            + kMachineKeyWhere,
        params);
}

void TPosMachineFBDao::SaveDetail(const model::TPosMachineDetail &detail)
{
    DetailTable().Save(m_connection, detail);
}

std::unique_ptr<model::TPosMachineDetailArray>
TPosMachineFBDao::FindDetails(const std::string &bookCode, int branchNum, int machineNum)
{
    return retail::ToArray<model::TPosMachineDetailArray, model::TPosMachineDetail>(
        DetailTable().FindWhere(m_connection,
                                std::string(kMachineKeyWhere) + " ORDER BY machine_item_sequence",
                                KeyParams(bookCode, branchNum, machineNum)));
}

std::shared_ptr<IPosMachineFBDao> CoPosMachineFBDao::Create(soci::session &connection,
                                                            const std::string &dbType)
{
    if (dbType == "Firebird")
        return std::make_shared<TPosMachineFBDao>(connection, dbType);
    return nullptr;
}

} // namespace localdb
