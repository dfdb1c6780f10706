#include "localdb/cards/CardDepositFBDao.h"

#include "localdb/PKFBGenerator.h"

namespace localdb {

using K = TParamKind;

// ---- card_deposit ----------------------------------------------------------------------------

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

void TCardDepositFBDao::BeforeWrite(model::TCardDeposit &deposit, TWriteOp op)
{
    if (op == TWriteOp::Insert && deposit.DepositFid.empty())
        deposit.DepositFid = NextDepositFid(Connection(), deposit);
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

} // namespace localdb
