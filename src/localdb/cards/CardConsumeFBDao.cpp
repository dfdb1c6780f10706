#include "localdb/cards/CardConsumeFBDao.h"

#include "localdb/PKFBGenerator.h"
#include "localdb/cards/CardTables.h"

#include <utility>
#include <vector>

namespace localdb {

using K = TParamKind;
using cards::CardBizday;
using cards::FlagParam;
using cards::kShiftWhere;
using cards::ShiftParams;

namespace {

const char kSinceWhere[] = "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND "
                           "SHIFT_TABLE_BIZDAY >= :SHIFT_TABLE_BIZDAY";

std::vector<TSqlParam> SinceParams(const std::string &bookCode, int branchNum,
                                   core::TDateTime startDay)
{
    return {TextParam("SYSTEM_BOOK_CODE", bookCode), IntegerParam("BRANCH_NUM", branchNum),
            TextParam("SHIFT_TABLE_BIZDAY", CardBizday(startDay))};
}

} // namespace

TCardConsumeFBDao::TCardConsumeFBDao(soci::session &connection,
                                     std::string dbType,
                                     std::shared_ptr<const core::IClock> clock)
    : Base(connection, std::move(dbType))
    , m_clock(clock ? std::move(clock) : std::make_shared<core::SystemClock>())
{}

const TDaoTable &TCardConsumeFBDao::Table()
{
    static const TDaoTable table(
        "card_consume",
        model::TCardConsume::kClassInfo,
        {
            {"consume_fid", "ConsumeFid", K::String, col::Key},
            {"system_book_code", "SystemBookCode", K::String},
            {"branch_num", "BranchNum", K::Integer},
            {"shift_table_num", "ShiftTableNum", K::Integer},
            {"shift_table_bizday", "ShiftTableBizday", K::String},
            {"consume_cust_num", "ConsumeCustNum", K::Integer},
            {"consume_card_type", "ConsumeCardType", K::Integer},
            {"consume_printed_num", "ConsumePrintedNum", K::String},
            {"consume_category", "ConsumeCategory", K::Integer},
            {"consume_type", "ConsumeType", K::String},
            {"consume_balance", "ConsumeBalance", K::Bcd},
            {"consume_total_money", "ConsumeTotalMoney", K::Bcd},
            {"consume_point", "ConsumePoint", K::Bcd},
            {"consume_physical_num", "ConsumePhysicalNum", K::String},
            {"consume_discount", "ConsumeDiscount", K::Bcd},
            {"consume_round", "ConsumeRound", K::Bcd},
            {"consume_money", "ConsumeMoney", K::Bcd},
            {"consume_invoice", "ConsumeInvoice", K::Bcd},
            {"consume_date", "ConsumeDate", K::DateTime},
            {"consume_operator", "ConsumeOperator", K::String},
            {"consume_bill_num", "ConsumeBillNum", K::String},
            {"consume_count", "ConsumeCount", K::Integer},
            {"consume_memo", "ConsumeMemo", K::String},
            {"consume_branch_name", "ConsumeBranchName", K::String},
            {"consume_cust_name", "ConsumeCustName", K::String},
            {"consume_balance_detail_num", "ConsumeBalanceDetailNum", K::Integer},
            {"consume_synch_flag", "ConsumeSynchFlag", K::Boolean},
            // The member's open id is the till's own record of who paid: set once.
            {"consume_open_id", "ConsumeOpenId", K::String, col::NotUpdated},
            {"consume_revoke_flag", "ConsumeRevokeFlag", K::Boolean},
            {"consume_winning_flag", "ConsumeWinningFlag", K::Boolean},
            {"consume_order_no", "ConsumeOrderNo", K::String},
            {"consume_re_card_flag", "ConsumeReCardFlag", K::Boolean},
            {"consume_machine", "ConsumeMachine", K::String},
            {"consume_seller", "ConsumeSeller", K::String},
            {"customer_id", "CustomerId", K::String, col::NoTrimWrite},
            {"consume_present_money", "ConsumePresentMoney", K::Bcd},
        });
    return table;
}

void TCardConsumeFBDao::BeforeWrite(model::TCardConsume &consume, TWriteOp op)
{
    if (op == TWriteOp::Insert && consume.ConsumeFid.empty())
        consume.ConsumeFid = TPKFBGenerator::NextBizdayNo(Connection(), "CARD_CONSUME",
                                                          consume.SystemBookCode,
                                                          consume.BranchNum,
                                                          consume.ShiftTableBizday);
}

void TCardConsumeFBDao::UpdateWinningFlag(const model::TCardConsume &consume)
{
    cards::SetRowFlag(Connection(), "card_consume", "consume_winning_flag",
                      consume.ConsumeWinningFlag, "consume_fid", consume.ConsumeFid);
}

void TCardConsumeFBDao::UpdateSynchFlag(const model::TCardConsume &consume)
{
    cards::SetRowFlag(Connection(), "card_consume", "consume_synch_flag", consume.ConsumeSynchFlag,
                      "consume_fid", consume.ConsumeFid);
}

std::unique_ptr<model::TCardConsumeArray>
TCardConsumeFBDao::FindByShiftTable(const std::string &bookCode, int branchNum,
                                    const std::string &bizday, int shiftTableNum,
                                    bool onlyUnsynchronised)
{
    std::vector<TSqlParam> params = ShiftParams(bookCode, branchNum, bizday, shiftTableNum);
    std::string where = kShiftWhere;
    if (onlyUnsynchronised) {
        where += " AND consume_synch_flag = :consume_synch_flag";
        params.push_back(FlagParam("consume_synch_flag", false));
    }
    return Rows(Table().FindWhere(Connection(), where, params));
}

std::unique_ptr<model::TCardConsumeArray>
TCardConsumeFBDao::FindByBizday(const std::string &bookCode, core::TDateTime day)
{
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE =:SYSTEM_BOOK_CODE AND SHIFT_TABLE_BIZDAY = :SHIFT_TABLE_BIZDAY",
        {TextParam("SYSTEM_BOOK_CODE", bookCode),
         TextParam("SHIFT_TABLE_BIZDAY", CardBizday(day))}));
}

void TCardConsumeFBDao::ResetShiftSynchFlag(const model::TShiftTable &shift)
{
    cards::ResetShiftFlag(Connection(), "card_consume", "consume_synch_flag", shift);
}

int TCardConsumeFBDao::CountToLastWinning(const std::string &bookCode, int branchNum,
                                          core::TDateTime startDay)
{
    std::vector<TSqlParam> params = SinceParams(bookCode, branchNum, startDay);
    params.push_back(TextParam("BOOK_CODE", bookCode));
    params.push_back(IntegerParam("BRANCH", branchNum));
    params.push_back(FlagParam("CONSUME_WINNING_FLAG", true));
    params.push_back(TextParam("BIZDAY", CardBizday(startDay)));
    return static_cast<int>(Table().CountWhere(
        Connection(),
        std::string(kSinceWhere)
            + " AND CONSUME_FID <= (SELECT first 1 CONSUME_FID FROM CARD_CONSUME WHERE "
              "SYSTEM_BOOK_CODE = :BOOK_CODE AND BRANCH_NUM = :BRANCH AND CONSUME_WINNING_FLAG = "
              ":CONSUME_WINNING_FLAG AND SHIFT_TABLE_BIZDAY >= :BIZDAY ORDER BY CONSUME_FID DESC)",
        params));
}

int TCardConsumeFBDao::CountToConsume(const std::string &bookCode, int branchNum,
                                      core::TDateTime startDay, const std::string &consumeFid)
{
    std::vector<TSqlParam> params = SinceParams(bookCode, branchNum, startDay);
    params.push_back(TextParam("CONSUME_FID", consumeFid));
    return static_cast<int>(Table().CountWhere(
        Connection(), std::string(kSinceWhere) + " AND CONSUME_FID <= :CONSUME_FID", params));
}

int TCardConsumeFBDao::CountSince(const std::string &bookCode, int branchNum,
                                  core::TDateTime startDay)
{
    return static_cast<int>(
        Table().CountWhere(Connection(), kSinceWhere, SinceParams(bookCode, branchNum, startDay)));
}

std::unique_ptr<model::TCardConsumeArray>
TCardConsumeFBDao::FindReCardByShift(const std::string &bookCode, int branchNum,
                                     const std::string &bizday, int shiftTableNum)
{
    std::vector<TSqlParam> params = ShiftParams(bookCode, branchNum, bizday, shiftTableNum);
    params.push_back(FlagParam("consume_re_card_flag", true));
    return Rows(Table().FindWhere(
        Connection(), std::string(kShiftWhere) + " AND consume_re_card_flag = :consume_re_card_flag",
        params));
}

std::unique_ptr<model::TCardConsumeArray> TCardConsumeFBDao::FindByCustNum(int cardUserNum)
{
    return Rows(Table().FindWhere(
        Connection(),
        "consume_cust_num = :consume_cust_num AND ((consume_synch_flag = :consume_synch_flag) OR "
        "(shift_table_bizday = :shift_table_bizday))",
        {IntegerParam("consume_cust_num", cardUserNum), FlagParam("consume_synch_flag", false),
         TextParam("shift_table_bizday", CardBizday(m_clock->Now()))}));
}

} // namespace localdb
