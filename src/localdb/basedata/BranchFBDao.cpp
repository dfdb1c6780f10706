#include "localdb/basedata/BranchFBDao.h"

#include "localdb/basedata/BaseDataCommon.h"

#include <soci/soci.h>

#include <ctime>

namespace localdb {

namespace {

constexpr unsigned kBranchRaw = col::NoTrimWrite;

// The columns every read gives, and that Save, Update and the download write.
std::vector<TColumnDef> BasicColumns(bool forDownload)
{
    // written but never read back
    const unsigned hidden = forDownload ? 0u : col::NotRead;
    return {
        {"system_book_code", "BookCode", TParamKind::String, col::Key},
        {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
        {"branch_region_num", "BranchRegionNum", TParamKind::Integer, col::NullWhenNotPositive},
        {"branch_code", "BranchCode", TParamKind::String},
        {"branch_name", "BranchName", TParamKind::String},
        {"branch_actived", "BranchActived", TParamKind::Boolean},
        {"branch_postcode", "BranchPostcode", TParamKind::String},
        {"branch_addr", "BranchAddr", TParamKind::String},
        {"branch_fax", "BranchFax", TParamKind::String},
        {"branch_transfer_type", "BranchTransferType", TParamKind::String},
        {"branch_phone", "BranchPhone", TParamKind::String},
        {"branch_rdc", "BranchRDC", TParamKind::Boolean},
        {"branch_type", "BranchType", TParamKind::String},
        {"branch_matrix_price_actived", "BranchMatrixPriceActived", TParamKind::Boolean},
        {"branch_synch_id", "BranchSynchId", TParamKind::String, hidden},
        {"branch_off_line_day", "BranchOffLineDay", TParamKind::Integer, hidden},
        {"branch_off_locked", "BranchOffLocked", TParamKind::Boolean, hidden},
        {"branch_card_balance_limit", "BranchCardBalanceLimit", TParamKind::Bcd},
        {"branch_jira_user", "BranchJiraUser", TParamKind::String, kBranchRaw | hidden},
        {"management_template_num", "ManagementTemplateNum", TParamKind::Integer},
        {"branch_kit_enabled", "BranchKitEnabled", TParamKind::Boolean},
        {"branch_close_time", "BranchCloseTime", TParamKind::DateTime},
        {"branch_virtual", "BranchVirtual", TParamKind::Boolean},
        {"branch_link_man", "BranchLinkMan", TParamKind::String, kBranchRaw},
        {"branch_memo", "BranchMemo", TParamKind::String, kBranchRaw | hidden},
        {"branch_status", "BranchStatus", TParamKind::Integer},
        {"management_template_nums", "ManagementTemplateNums", TParamKind::String, kBranchRaw},
        {"enable_pos_face_rec", "EnablePosFaceRec", TParamKind::Boolean},
        {"pos_shift_enable_online_cash", "PosShiftEnableOnlineCash", TParamKind::Boolean},
        {"pos_face_rec_idle_minute", "PosFaceRecIdleMinute", TParamKind::Integer},
        {"pos_scan_kit_item_noin", "PosScanKitItemNoIn", TParamKind::Boolean},
        {"branch_last_edit_time", "BranchLastEditTime", TParamKind::DateTime},
    };
}

void ResetLateColumns(model::TBranch &b)
{
    const model::TBranch blank;
    b.BranchLinkMan = blank.BranchLinkMan;
    for (std::string *text : {&b.BranchExtend1,
                              &b.BranchExtend2,
                              &b.BranchExtend3,
                              &b.BranchExtend4,
                              &b.BranchExtend5,
                              &b.BranchExtend6,
                              &b.BranchExtend7,
                              &b.BranchExtend8,
                              &b.BranchExtend9,
                              &b.BranchExtend10,
                              &b.BasicSetSource})
        text->clear();
    b.BranchStatus = 0;
    b.PosFaceRecIdleMinute = 0;
    for (bool *flag : {&b.BranchVirtual,
                       &b.EnablePosFaceRec,
                       &b.PosScanKitItemNoIn,
                       &b.PosShiftEnableOnlineCash,
                       &b.PosWxPayUnReadMember,
                       &b.PrintInvoiceQrcode,
                       &b.EnableElectronicTicket,
                       &b.NoPrintPaperTicket,
                       &b.PrintElectronicTicketQrcode,
                       &b.NoPrintPaperTicketCardOnly,
                       &b.CardDepositNoCash,
                       &b.PosShiftAutomaticallyCash,
                       &b.NegativeStockDisableLogin,
                       &b.NegativeInventoryNoShiftClosed})
        *flag = false;
}

} // namespace

const TDaoTable &TBranchFBDao::Table()
{
    static const TDaoTable table = [] {
        std::vector<TColumnDef> columns = BasicColumns(false);
        const std::vector<TColumnDef> late = {
            {"branch_extend1", "BranchExtend1", TParamKind::String, kBranchRaw},
            {"branch_extend2", "BranchExtend2", TParamKind::String, kBranchRaw},
            {"branch_extend3", "BranchExtend3", TParamKind::String, kBranchRaw},
            {"branch_extend4", "BranchExtend4", TParamKind::String, kBranchRaw},
            {"branch_extend5", "BranchExtend5", TParamKind::String, kBranchRaw},
            {"branch_extend6", "BranchExtend6", TParamKind::String, kBranchRaw},
            {"wxpay_member", "PosWxPayUnReadMember", TParamKind::Boolean},
            {"print_invoice", "PrintInvoiceQrcode", TParamKind::Boolean},
            {"basic_set_source", "BasicSetSource", TParamKind::String, col::NoTrimRead},
            {"enable_ticket", "EnableElectronicTicket", TParamKind::Boolean},
            {"not_print_tikcet", "NoPrintPaperTicket", TParamKind::Boolean},
            {"ticket_qrcode", "PrintElectronicTicketQrcode", TParamKind::Boolean},
            {"branch_extend7", "BranchExtend7", TParamKind::String, kBranchRaw},
            {"branch_extend8", "BranchExtend8", TParamKind::String, kBranchRaw},
            {"branch_extend9", "BranchExtend9", TParamKind::String, kBranchRaw},
            {"branch_extend10", "BranchExtend10", TParamKind::String, kBranchRaw},
            {"not_print_card_tikcet", "NoPrintPaperTicketCardOnly", TParamKind::Boolean},
            // written only by UpdateBranchExtend
            {"card_deposit_no_cash", "CardDepositNoCash", TParamKind::Boolean, col::NotWritten},
            {"shift_utomatically_cash",
             "PosShiftAutomaticallyCash",
             TParamKind::Boolean,
             col::NotWritten},
            {"stock_disable_login",
             "NegativeStockDisableLogin",
             TParamKind::Boolean,
             col::NotWritten},
            {"negative_inventory",
             "NegativeInventoryNoShiftClosed",
             TParamKind::Boolean,
             col::NotWritten},
        };
        // branch_last_edit_time stays the last written column, as the download writes it
        TColumnDef lastEdit = columns.back();
        columns.pop_back();
        columns.insert(columns.end(), late.begin(), late.end());
        columns.push_back(lastEdit);
        return TDaoTable("branch", model::TBranch::kClassInfo, std::move(columns));
    }();
    return table;
}

const TDaoTable &TBranchFBDao::DownloadTable()
{
    static const TDaoTable table("branch", model::TBranch::kClassInfo, [] {
        std::vector<TColumnDef> columns = BasicColumns(true);
        // the download binds texts as the server sent them
        for (auto &c : columns)
            if ((c.Kind == TParamKind::String || c.Kind == TParamKind::Memo)
                && !(c.Flags & col::Key))
                c.Flags |= col::NoTrimWrite;
        return columns;
    }());
    return table;
}

const TDaoTable &TBranchFBDao::ExtendTable()
{
    static const TDaoTable table(
        "branch",
        model::TBranch::kClassInfo,
        {
            {"system_book_code", "BookCode", TParamKind::String, col::Key},
            {"branch_num", "BranchNum", TParamKind::Integer, col::Key},
            {"branch_extend1", "BranchExtend1", TParamKind::String},
            {"branch_extend2", "BranchExtend2", TParamKind::String},
            {"branch_extend3", "BranchExtend3", TParamKind::String},
            {"branch_extend4", "BranchExtend4", TParamKind::String},
            {"branch_extend5", "BranchExtend5", TParamKind::String},
            {"branch_extend6", "BranchExtend6", TParamKind::String},
            {"branch_extend7", "BranchExtend7", TParamKind::String, kBranchRaw},
            {"branch_extend8", "BranchExtend8", TParamKind::String, kBranchRaw},
            {"branch_extend9", "BranchExtend9", TParamKind::String, kBranchRaw},
            {"branch_extend10", "BranchExtend10", TParamKind::String, kBranchRaw},
            {"print_invoice", "PrintInvoiceQrcode", TParamKind::Boolean},
            {"basic_set_source", "BasicSetSource", TParamKind::String},
            {"not_print_tikcet", "NoPrintPaperTicket", TParamKind::Boolean},
            {"enable_ticket", "EnableElectronicTicket", TParamKind::Boolean},
            {"ticket_qrcode", "PrintElectronicTicketQrcode", TParamKind::Boolean},
            {"pos_shift_enable_online_cash", "PosShiftEnableOnlineCash", TParamKind::Boolean},
            {"not_print_card_tikcet", "NoPrintPaperTicketCardOnly", TParamKind::Boolean},
            {"pos_face_rec_idle_minute", "PosFaceRecIdleMinute", TParamKind::Integer},
            {"pos_scan_kit_item_noin", "PosScanKitItemNoIn", TParamKind::Boolean},
            {"enable_pos_face_rec", "EnablePosFaceRec", TParamKind::Boolean},
            {"card_deposit_no_cash", "CardDepositNoCash", TParamKind::Boolean},
            {"shift_utomatically_cash", "PosShiftAutomaticallyCash", TParamKind::Boolean},
            {"stock_disable_login", "NegativeStockDisableLogin", TParamKind::Boolean},
            {"negative_inventory", "NegativeInventoryNoShiftClosed", TParamKind::Boolean},
            {"wxpay_member", "PosWxPayUnReadMember", TParamKind::Boolean},
        });
    return table;
}

TBranchFBDao::TBranchFBDao(soci::session &connection, std::string dbType, int tillBranchNum)
    : m_connection(connection)
    , m_dbType(std::move(dbType))
    , m_tillBranchNum(tillBranchNum)
{}

std::unique_ptr<model::TBranch> TBranchFBDao::Gate(std::unique_ptr<model::TBranch> branch) const
{
    if (branch && m_tillBranchNum != 99 && branch->BranchNum != m_tillBranchNum)
        ResetLateColumns(*branch);
    return branch;
}

std::unique_ptr<model::TBranchArray> TBranchFBDao::GateAll(TRecordList rows) const
{
    auto array = std::make_unique<model::TBranchArray>();
    for (auto &row : rows)
        array->Add(Gate(CastRecord<model::TBranch>(std::move(row))));
    return array;
}

std::unique_ptr<model::TBranch> TBranchFBDao::Read(const std::string &bookCode, int branchNum)
{
    return Gate(CastRecord<model::TBranch>(
        Table().Read(m_connection, {bookCode, std::int64_t{branchNum}})));
}

const model::TBranch &TBranchFBDao::Save(const model::TBranch &record)
{
    Table().Save(m_connection, record);
    return record;
}

void TBranchFBDao::Update(const model::TBranch &record)
{
    Table().Update(m_connection, record);
}

void TBranchFBDao::SaveOrUpdate(const model::TBranch &record)
{
    if (Exists(record.BookCode, record.BranchNum)) {
        TUpdateMustFindRow mustFind(m_connection);
        Update(record);
    } else {
        Save(record);
    }
}

void TBranchFBDao::Delete(const model::TBranch &record)
{
    Table().Delete(m_connection, record);
}

void TBranchFBDao::Refresh(std::unique_ptr<model::TBranch> &record)
{
    if (!record)
        return;
    record = Read(record->BookCode, record->BranchNum);
}

std::unique_ptr<model::TBranchArray> TBranchFBDao::FindAll()
{
    return GateAll(Table().FindAll(m_connection));
}

bool TBranchFBDao::Exists(const std::string &bookCode, int branchNum)
{
    return Table().CountWhere(m_connection,
                              "system_book_code = :system_book_code AND branch_num = :branch_num",
                              {{"system_book_code", bookCode, TParamKind::String},
                               {"branch_num", std::int64_t{branchNum}, TParamKind::Integer}})
           == 1;
}

std::unique_ptr<model::TBranchArray> TBranchFBDao::FindByBook(const model::TSystemBook &book)
{
    return FindBySystemBook(book.BookCode);
}

std::unique_ptr<model::TBranch> TBranchFBDao::FindUserBranch(const model::TAppUser &user)
{
    TRecordList rows = Table().FindWhere(
        m_connection,
        "EXISTS (SELECT 1 FROM branch_user bu WHERE bu.system_book_code = "
        "branch.system_book_code AND bu.branch_num = branch.branch_num AND bu.app_user_num = "
        ":app_user_num AND bu.system_book_code = :bu_system_book_code)",
        {{"app_user_num", std::int64_t{user.AppUserNum}, TParamKind::Integer},
         {"bu_system_book_code", user.BookCode, TParamKind::String, false}});
    if (rows.empty())
        return nullptr;
    return Gate(CastRecord<model::TBranch>(std::move(rows.back())));
}

std::unique_ptr<model::TBranchArray> TBranchFBDao::FindBySystemBook(const std::string &bookCode)
{
    return GateAll(Table().FindWhere(m_connection,
                                     "system_book_code = :system_book_code",
                                     {{"system_book_code", bookCode, TParamKind::String, false}}));
}

std::vector<std::string> TBranchFBDao::FindBranchNums(const std::string &bookCode)
{
    return RunStatement(m_connection, [&] {
        std::vector<std::string> nums;
        std::string code = bookCode;
        soci::rowset<int> rows = (m_connection.prepare << "SELECT branch_num FROM branch WHERE "
                                                          "system_book_code = :system_book_code "
                                                          "ORDER BY branch_num",
                                  soci::use(code, "system_book_code"));
        for (int num : rows)
            nums.push_back(std::to_string(num));
        return nums;
    });
}

void TBranchFBDao::UpdateBranchExtend(const model::TBranch &record)
{
    ExtendTable().Update(m_connection, record);
}

core::TDateTime TBranchFBDao::FindMaxLastEditTime(const std::string &bookCode)
{
    return RunStatement(m_connection, [&] {
        std::tm tm{};
        soci::indicator ind = soci::i_null;
        std::string code = bookCode;
        m_connection << "SELECT MAX(branch_last_edit_time) AS LAST_EDIT_TIME FROM branch WHERE "
                        "system_book_code = :system_book_code",
            soci::into(tm, ind), soci::use(code, "system_book_code");
        if (ind != soci::i_ok)
            return core::TDateTime();
        return core::EncodeDateTime(
            tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, 0);
    });
}

std::shared_ptr<IBranchFBDao> CoBranchFBDao::Create(soci::session &connection,
                                                    const std::string &dbType)
{
    return Create(connection, dbType, TillBranchNum());
}

std::shared_ptr<IBranchFBDao>
CoBranchFBDao::Create(soci::session &connection, const std::string &dbType, int tillBranchNum)
{
    if (dbType == "Firebird")
        return std::make_shared<TBranchFBDao>(connection, dbType, tillBranchNum);
    return nullptr;
}

} // namespace localdb
