#include "localdb/cards/CardDepositFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/cards/CardTables.h"

#include <soci/soci.h>

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

namespace localdb {

using K = TParamKind;
using cards::FlagParam;
using cards::kShiftWhere;
using cards::ShiftParams;

namespace {

std::vector<TColumnDef> WithoutCustomerId(std::vector<TColumnDef> columns)
{
    std::erase_if(columns,
                  [](const TColumnDef &c) { return std::string_view(c.Column) == "customer_id"; });
    return columns;
}

} // namespace

// ---- card_deposit ----------------------------------------------------------------------------

TCardDepositFBDao::TCardDepositFBDao(soci::session &connection,
                                     std::string dbType,
                                     std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TCardDepositFBDao::Table()
{
    constexpr unsigned AsGiven = col::NoTrimWrite;
    static const TDaoTable table(
        "card_deposit",
        model::TCardDeposit::kClassInfo,
        {
            {"deposit_fid", "DepositFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"deposit_cust_num", "DepositCustNum", K::Integer},
            {"deposit_card_type", "DepositCardType", K::Integer},
            {"deposit_printed_num", "DepositPrintedNum", K::String},
            {"deposit_category", "DepositCategory", K::Integer},
            {"deposit_type", "DepositType", K::String},
            {"deposit_balance", "DepositBalance", K::Bcd},
            {"deposit_cash", "DepositCash", K::Bcd},
            {"deposit_money", "DepositMoney", K::Bcd},
            {"deposit_point", "DepositPoint", K::Bcd},
            {"deposit_invoice", "DepositInvoice", K::Bcd},
            {"deposit_date", "DepositDate", K::DateTime},
            {"deposit_operator", "DepositOperator", K::String},
            {"deposit_count", "DepositCount", K::Integer},
            {"deposit_payment_type", "DepositPaymentType", K::Integer},
            {"deposit_payment_type_name", "DepositPaymentTypeName", K::String},
            {"deposit_bank_name", "DepositBankName", K::String},
            {"deposit_billref", "DepositBillref", K::String},
            {"deposit_memo", "DepositMemo", K::String},
            {"deposit_physical_num", "DepositPhysicalNum", K::String},
            {"deposit_cust_name", "DepositCustName", K::String},
            {"deposit_branch_name", "DepositBranchName", K::String},
            {"deposit_balance_detail_num", "DepositBalanceDetailNum", K::Integer},
            {"account_bank_num", "AccountBankNum", K::Integer},
            {"deposit_machine", "DepositMachine", K::String, AsGiven},
            {"deposit_synch_flag", "DepositSynchFlag", K::Boolean},
            {"deposit_seller", "DepositSeller", K::String, AsGiven},
            // the member's open id is the till's own record of who paid: set once
            {"deposit_open_id", "DepositOpenId", K::String, AsGiven | col::NotUpdated},
            {"client_fid", "ClientFid", K::String, AsGiven},
            {"customer_id", "CustomerId", K::String, AsGiven},
            {"deposit_pay_no", "DepositPayNo", K::String, AsGiven},
            {"account_branch_num", "AccountBranchNum", K::Integer},
            {"deposit_present_no", "DepositPresentNo", K::String, AsGiven},
            {"channel_transaction_no", "ChannelTransactionNo", K::String, AsGiven},
            // rows older than the column hold NULL there and keep the record's false
            {"deposit_gifted", "DepositGifted", K::Boolean, col::NullKeepsField},
            {"deposit_operate_phone", "DepositOperatePhone", K::String, AsGiven},
            {"deposit_gifed_json", "DepositGiftedJson", K::Memo, AsGiven},
        });
    return table;
}

std::string TCardDepositFBDao::NextDepositFid(soci::session &connection,
                                              const model::TCardDeposit &deposit)
{
    return "A"
           + TPKFBGenerator::NextBizdayNo(connection, "CARD_DEPOSIT", deposit.SystemBookCode,
                                          deposit.BranchNum, deposit.ShiftTableBizday);
}

const TDaoTable &TCardDepositFBDao::TmpTable()
{
    // Pending deposits have the columns of the posted ones but the member-centre id.
    static const TDaoTable table("tmp_card_deposit", model::TCardDeposit::kClassInfo,
                                 WithoutCustomerId(Table().Columns()));
    return table;
}

void TCardDepositFBDao::BeforeWrite(model::TCardDeposit &deposit, TWriteOp op)
{
    if (op == TWriteOp::Insert && deposit.DepositFid.empty())
        deposit.DepositFid = NextDepositFid(Connection(), deposit);
}

model::TCardDeposit &TCardDepositFBDao::InsertTmp(model::TCardDeposit &deposit)
{
    BeforeWrite(deposit, TWriteOp::Insert);
    TmpTable().Save(Connection(), deposit);
    return deposit;
}

void TCardDepositFBDao::UpdateSynchFlag(const model::TCardDeposit &deposit)
{
    cards::SetRowFlag(Connection(), "card_deposit", "deposit_synch_flag", deposit.DepositSynchFlag,
                      "deposit_fid", deposit.DepositFid);
}

std::unique_ptr<model::TCardDepositArray>
TCardDepositFBDao::ShiftRows(const TDaoTable &table, const std::string &bookCode, int branchNum,
                             const std::string &bizday, int shiftTableNum, bool onlyUnsynchronised)
{
    std::vector<TSqlParam> params = ShiftParams(bookCode, branchNum, bizday, shiftTableNum);
    std::string where = kShiftWhere;
    if (onlyUnsynchronised) {
        where += " AND deposit_synch_flag = :deposit_synch_flag";
        params.push_back(FlagParam("deposit_synch_flag", false));
    }
    return Rows(table.FindWhere(Connection(), where, params));
}

std::unique_ptr<model::TCardDepositArray>
TCardDepositFBDao::FindByShiftTable(const std::string &bookCode, int branchNum,
                                    const std::string &bizday, int shiftTableNum,
                                    bool onlyUnsynchronised)
{
    return ShiftRows(Table(), bookCode, branchNum, bizday, shiftTableNum, onlyUnsynchronised);
}

std::unique_ptr<model::TCardDepositArray>
TCardDepositFBDao::FindTmpByShiftTable(const std::string &bookCode, int branchNum,
                                       const std::string &bizday, int shiftTableNum,
                                       bool onlyUnsynchronised)
{
    return ShiftRows(TmpTable(), bookCode, branchNum, bizday, shiftTableNum, onlyUnsynchronised);
}

std::unique_ptr<model::TCardDepositArray>
TCardDepositFBDao::FindByBizday(const std::string &bookCode, core::TDateTime day)
{
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY",
        {TextParam("SYSTEM_BOOK_CODE", bookCode),
         TextParam("SHIFT_TABLE_BIZDAY", cards::CardBizday(day))}));
}

double TCardDepositFBDao::SumUnSynchDeposit(const std::string &bookCode, int branchNum)
{
    // The inner condition on shift_table drops the deposits whose shift row is missing.
    double sum = 0;
    ForEachRow(
        Connection(),
        "SELECT SUM(deposit_money) AS deposit_money FROM card_deposit  LEFT JOIN shift_table ON "
        "shift_table.system_book_code = card_deposit.system_book_code AND shift_table.branch_num = "
        "card_deposit.branch_num AND shift_table.shift_table_num = card_deposit.shift_table_num AND "
        "shift_table.shift_table_bizday = card_deposit.shift_table_bizday WHERE "
        "card_deposit.system_book_code = :system_book_code AND card_deposit.branch_num = "
        ":branch_num AND shift_table.shift_table_synchronized = :shift_table_synchronized AND "
        "card_deposit.deposit_synch_flag = :deposit_synch_flag",
        {TextParam("system_book_code", bookCode), IntegerParam("branch_num", branchNum),
         FlagParam("shift_table_synchronized", false), FlagParam("deposit_synch_flag", false)},
        [&](const soci::row &row) {
            TFieldList fields(row);
            sum = TRowValues(row, fields).Number("deposit_money");
        });
    return sum;
}

void TCardDepositFBDao::ResetShiftSynchFlag(const model::TShiftTable &shift)
{
    cards::ResetShiftFlag(Connection(), "card_deposit", "deposit_synch_flag", shift);
}

std::unique_ptr<model::TCardDepositArray> TCardDepositFBDao::FindByCustNum(int cardUserNum)
{
    return Rows(Table().FindWhere(
        Connection(),
        "deposit_cust_num = :deposit_cust_num AND ((deposit_synch_flag = :deposit_synch_flag) OR "
        "(shift_table_bizday = :shift_table_bizday))",
        {IntegerParam("deposit_cust_num", cardUserNum), FlagParam("deposit_synch_flag", false),
         TextParam("shift_table_bizday", cards::CardBizday(m_clock->Now()))}));
}

void TCardDepositFBDao::DeleteTmp(const std::string &depositFid)
{
    TmpTable().DeleteWhere(Connection(), "deposit_fid = :deposit_fid",
                           {TextParam("deposit_fid", depositFid)});
}

bool TCardDepositFBDao::ExistsTmp(const std::string &depositFid)
{
    return TmpTable().CountWhere(Connection(), "deposit_fid = :deposit_fid",
                                 {TextParam("deposit_fid", depositFid)})
           == 1;
}

// ---- card_change -----------------------------------------------------------------------------

const TDaoTable &TCardChangeFBDao::Table()
{
    static const TDaoTable table("card_change",
                                 model::TCardChange::kClassInfo,
                                 {
                                     {"card_change_fid", "CardChangeFid", K::String, col::Key},
                                     {"card_user_num", "CardUserNum", K::Integer},
                                     {"system_book_code", "SystemBookCode", K::String},
                                     {"branch_num", "BranchNum", K::Integer},
                                     {"shift_table_num", "ShiftTableNum", K::Integer},
                                     {"shift_table_bizday", "ShiftTableBizday", K::String},
                                     {"card_change_date", "CardChangeDate", K::DateTime},
                                     {"card_change_type", "CardChangeType", K::String},
                                     {"card_change_synch_flag", "CardChangeSynchFlag", K::Boolean},
                                     {"card_change_money", "CardChangeMoney", K::Bcd},
                                     {"card_change_balance", "CardChangeBalance", K::Bcd},
                                     {"card_change_memo", "CardChangeMemo", K::String},
                                     {"card_change_operator", "CardChangeOperator", K::String},
                                     {"card_change_machine", "CardChangeMachine", K::String},
                                     {"customer_id", "CustomerId", K::String},
                                 });
    return table;
}

std::unique_ptr<model::TCardChangeArray>
TCardChangeFBDao::FindUnsynchByShiftTable(const std::string &bookCode, int branchNum,
                                          const std::string &bizday, int shiftTableNum)
{
    std::vector<TSqlParam> params = ShiftParams(bookCode, branchNum, bizday, shiftTableNum);
    params.push_back(FlagParam("card_change_synch_flag", false));
    return Rows(Table().FindWhere(
        Connection(),
        std::string(kShiftWhere) + " AND card_change_synch_flag = :card_change_synch_flag", params));
}

void TCardChangeFBDao::UpdateSynchFlag(const model::TCardChange &change)
{
    cards::SetRowFlag(Connection(), "card_change", "card_change_synch_flag",
                      change.CardChangeSynchFlag, "card_change_fid", change.CardChangeFid);
}

void TCardChangeFBDao::ResetShiftSynchFlag(const model::TShiftTable &shift)
{
    cards::ResetShiftFlag(Connection(), "card_change", "card_change_synch_flag", shift);
}

} // namespace localdb
