/*
 * Stores and reads payments in two tables, payment and temp_payment, whose column lists come from
 * one builder and differ in the order snapshot and the transaction number. Writes to payment pass
 * through a guard that fills in the buyer money for the duration of the statement, and inserts
 * there are renumbered when their key is taken; temporary payments get neither. The finders share
 * one pattern: a condition with bound parameters goes to the table, and Rows turns the records
 * into a payment array. Pay methods are matched by their stored Chinese names, so these texts must
 * equal what is in the rows. The daily sales sum is the exception, read from POS_ORDER and only
 * carried in payment objects.
 */
#include "localdb/orders/PaymentFBDao.h"

#include "localdb/FieldList.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/orders/OrdersCommon.h"

#include <soci/soci.h>

#include <cmath>

namespace localdb {

using K = TParamKind;

namespace {

using orders::OrderReadStep;

//! The columns of payment (`temp` false) or temp_payment, in the order of their inserts: the
//! temporary table writes the order snapshot instead of the transaction number.
std::vector<TColumnDef> PaymentColumns(bool temp)
{
    // Each row ties a column to a property of TPayment, with its kind and flags. The two names do
    // not always correspond, as with payment_present_balance and PaymentCardPresentBalance, so
    // neither can be derived from the other.
    std::vector<TColumnDef> columns = {
        {"payment_no", "PaymentNo", K::String, col::Key},
        {"client_fid", "ClientFid", K::String, col::NullWhenBlank | col::NoTrimWrite},
        {"system_book_code", "SystemBookCode", K::String},
        {"branch_num", "BranchNum", K::Integer},
        {"shift_table_num", "ShiftTableNum", K::Integer},
        {"shift_table_bizday", "ShiftTableBizday", K::String},
        {"order_no", "OrderNo", K::String},
        {"payment_time", "PaymentTime", K::DateTime},
        {"payment_pay_by", "PaymentPayBy", K::String},
        {"payment_round", "PaymentRound", K::Bcd},
        {"payment_receive", "PaymentReceive", K::Bcd},
        {"payment_money", "PaymentMoney", K::Bcd},
        {"payment_change", "PaymentChange", K::Bcd},
        {"payment_paid", "PaymentPaid", K::Bcd},
        {"payment_balance", "PaymentBalance", K::Bcd},
        {"payment_bill_no", "PaymentBillNo", K::String},
        {"payment_memo", "PaymentMemo", K::String},
        {"payment_acct_no", "PaymentAcctNO", K::String},
        {"payment_auditor", "PaymentAuditor", K::String},
        {"payment_machine", "PaymentMachine", K::String},
        {"payment_cust_num", "PaymentCustNum", K::Integer},
        {"payment_card_balance", "PaymentCardBalance", K::Bcd},
        {"payment_consume_count", "PaymentConsumeCount", K::Integer},
        {"payment_flag", "PaymentFlag", K::Boolean},
        {"payment_date", "PaymentDate", K::Date, col::NullWhenZero},
        {"payment_lastest_date", "PaymentLastestDate", K::DateTime, col::NullWhenZero},
        {"account_bank_num", "AccountBankNum", K::Integer},
        {"payment_synch_flag", "PaymentSynchFlag", K::Boolean},
        {"payment_point", "PaymentPoint", K::Bcd},
        {"consume_revoke_flag", "ConsumeRevokeFlag", K::Boolean},
        {"PAYMENT_ONLINE_UNDISCOUNT", "PaymentOnlineUnDiscount", K::Bcd},
        {"payment_buyer_money", "PaymentBuyerMoney", K::Bcd},
        {"payment_receipt_money", "PaymentReceiptMoney", K::Bcd},
    };
    // Both tables have this column, at different places in the list. temp_payment writes it here,
    // between payment_receipt_money and customer_id, and leaves the text untrimmed both ways;
    // payment gets it as the last entry and only reads it.
    if (temp)
        columns.push_back(
            {"payment_pos_order", "PaymentPosOrder", K::Memo, col::NoTrimWrite | col::NoTrimRead});
    // Kept apart from the first list because the snapshot column of temp_payment has to come
    // before these.
    const std::vector<TColumnDef> rest = {
        {"customer_id", "CustomerId", K::String, col::NoTrimWrite},
        {"payment_uuid", "PaymentUuid", K::String, col::CutHead, {}, {60, 60}},
        {"payment_present_money", "PaymentPresentMoney", K::Bcd},
        {"payment_present_balance", "PaymentCardPresentBalance", K::Bcd},
        {"payment_paycode", "PaymentPaycode", K::String},
        // never written to temp_payment, where it stays NULL
        {"payment_transaction_no", "PaymentTransactionNo", K::String, temp ? col::NotWritten : 0u},
        {"online_user_id", "OnlineUserId", K::String},
    };
    columns.insert(columns.end(), rest.begin(), rest.end());
    if (!temp) // read only in payment
        columns.push_back(
            {"payment_pos_order", "PaymentPosOrder", K::Memo, col::NotWritten | col::NoTrimRead});
    return columns;
}

//! Table payment stores a buyer money of (nearly) 0 as the payment money: set for the one
//! write, the caller's record keeps its own value.
class TBoundBuyerMoney
{
public:
    // The guard holds a reference, so the payment must outlive it, and a buyer money assigned to
    // the payment while the guard exists is lost when it ends.
    explicit TBoundBuyerMoney(model::TPayment &payment)
        : m_payment(payment)
        , m_given(payment.PaymentBuyerMoney)
    {
        // With a payment money of 25.00, a buyer money of 0 or 0.00005 is stored as 25.00, while
        // 0.01 or -0.01 is stored as it is. The tolerance is there because the amounts are
        // doubles.
        if (std::fabs(m_given) < 0.0001)
            m_payment.PaymentBuyerMoney = m_payment.PaymentMoney;
    }
    // Runs when the write throws as well, so a failed statement does not leave the substituted
    // amount in the caller's record.
    ~TBoundBuyerMoney() { m_payment.PaymentBuyerMoney = m_given; }
    // A copy would put the amount back a second time, at the end of its own life.
    TBoundBuyerMoney(const TBoundBuyerMoney &) = delete;
    TBoundBuyerMoney &operator=(const TBoundBuyerMoney &) = delete;

private:
    model::TPayment &m_payment;
    double m_given;
};

orders::TDocumentNumbering Numbering(const model::TPayment &payment, const char *keyItem)
{
    // The constraint name is what InsertNumbered looks for in an error, so it has to be the
    // primary key of the table being written. The number's day is the shift's business day, not
    // the day of PaymentTime.
    return {keyItem, "PK_PAYMENT", payment.SystemBookCode, payment.BranchNum, payment.ShiftTableBizday};
}

} // namespace

const TDaoTable &TPaymentFBDao::Table()
{
    // Built on the first call and shared by all later ones; the language guarantees a single
    // initialisation even when threads arrive together.
    static const TDaoTable table("payment", model::TPayment::kClassInfo, PaymentColumns(false));
    return table;
}

const TDaoTable &TPaymentFBDao::TempTable()
{
    static const TDaoTable table("temp_payment", model::TPayment::kClassInfo, PaymentColumns(true));
    return table;
}

// --- writes -------------------------------------------------------------------------------

model::TPayment &TPaymentFBDao::Insert(model::TPayment &payment)
{
    // PaymentNo is passed by reference and saved from the same record, so each attempt writes the
    // number just drawn. The guard lives inside the lambda: it is set up anew for each attempt,
    // and the given buyer money is back before a clash is handled.
    orders::InsertNumbered(Connection(), payment.PaymentNo, Numbering(payment, "PAYMENT"), [&] {
        TBoundBuyerMoney bound(payment);
        Table().Save(Connection(), payment);
    });
    return payment;
}

std::int64_t TPaymentFBDao::Update(model::TPayment &payment)
{
    // The guard has to stand before the update. The return expression is evaluated first and the
    // guard destroyed afterwards, so the statement sees the substituted amount and the caller the
    // original one.
    TBoundBuyerMoney bound(payment);
    return Table().Update(Connection(), payment);
}

model::TPayment &TPaymentFBDao::InsertTemp(model::TPayment &payment)
{
    // Temporary payments count on their own key item, TEMP_PAYMENT. A number already present is
    // kept, and there is no second draw: a key clash in the save below goes to the caller.
    if (payment.PaymentNo.empty())
        payment.PaymentNo = TPKFBGenerator::NextBizdayNo(Connection(),
                                                         "TEMP_PAYMENT",
                                                         payment.SystemBookCode,
                                                         payment.BranchNum,
                                                         payment.ShiftTableBizday);
    // No buyer money guard here: temp_payment receives the amount as given, 0 included.
    TempTable().Save(Connection(), payment);
    return payment;
}

void TPaymentFBDao::UpdateSynchFlag(const model::TPayment &payment)
{
    // Writes the flag the record holds at this moment, so the caller sets PaymentSynchFlag first.
    // The other columns of the row stay untouched, even if the record differs from them.
    RunWrite(Connection(),
             "UPDATE payment SET   payment_synch_flag = :payment_synch_flag WHERE payment_no = "
             ":payment_no",
             {orders::FlagParam("payment_synch_flag", payment.PaymentSynchFlag),
              TextParam("payment_no", payment.PaymentNo)});
}

void TPaymentFBDao::ResetSynchFlagByShift(const model::TShiftTable &shift)
{
    // Only payment is reset; temp_payment has the same flag column but is left alone.
    orders::ResetShiftSynchFlag(Connection(), "payment", "payment_synch_flag", shift);
}

void TPaymentFBDao::DeleteTempByOrderNo(const std::string &orderNo)
{
    // Removes all temporary payments of the order, whatever their upload flag says.
    TempTable().DeleteWhere(Connection(), "order_no = :order_no", {TextParam("order_no", orderNo)});
}

void TPaymentFBDao::UpdateTempPosOrder(const std::string &paymentNo, const std::string &posOrder)
{
    // Changes the snapshot of a row that is already there; a payment number not found in
    // TEMP_PAYMENT changes nothing and inserts nothing.
    RunWrite(Connection(),
             "UPDATE TEMP_PAYMENT SET   PAYMENT_POS_ORDER = :PAYMENT_POS_ORDER WHERE PAYMENT_NO = "
             ":PAYMENT_NO",
             {TSqlParam{"PAYMENT_POS_ORDER", posOrder, TParamKind::Memo},
              TextParam("PAYMENT_NO", paymentNo)});
}

void TPaymentFBDao::DeleteSynchronizedTemp(const std::string &book,
                                           int branchNum,
                                           core::TDateTime deadline,
                                           const std::string &currentBizday,
                                           const std::string &keptBizday)
{
    // All conditions must hold for a row to go: paid strictly before the deadline, on neither of
    // the two excluded business days, and belonging to a shift marked as synchronised. The exists
    // test ties the row to its shift by book, branch, day and shift number, so a payment whose
    // shift has no row in SHIFT_TABLE stays. So does one with a NULL payment time or business day,
    // since comparing NULL is never true in SQL.
    RunWrite(Connection(),
             "DELETE FROM TEMP_PAYMENT WHERE SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = "
             ":BRANCH_NUM  AND PAYMENT_TIME < :DEADLINE AND SHIFT_TABLE_BIZDAY <> :SHIFT_TABLE_BIZDAY "
             "AND SHIFT_TABLE_BIZDAY <> :KEPT_BIZDAY AND exists(select 1 from SHIFT_TABLE where "
             "SHIFT_TABLE.SYSTEM_BOOK_CODE = TEMP_PAYMENT.SYSTEM_BOOK_CODE AND SHIFT_TABLE.BRANCH_NUM "
             "= TEMP_PAYMENT.BRANCH_NUM AND SHIFT_TABLE.SHIFT_TABLE_BIZDAY = "
             "TEMP_PAYMENT.SHIFT_TABLE_BIZDAY AND SHIFT_TABLE.shift_table_num = "
             "TEMP_PAYMENT.shift_table_num AND SHIFT_TABLE.SHIFT_TABLE_SYNCHRONIZED = "
             ":SHIFT_TABLE_SYNCHRONIZED)",
             {TextParam("SYSTEM_BOOK_CODE", book, false),
              IntegerParam("BRANCH_NUM", branchNum),
              TSqlParam{"DEADLINE", deadline, TParamKind::DateTime},
              TextParam("SHIFT_TABLE_BIZDAY", currentBizday, false),
              TextParam("KEPT_BIZDAY", keptBizday, false),
              orders::FlagParam("SHIFT_TABLE_SYNCHRONIZED", true)});
}

// --- reads --------------------------------------------------------------------------------

void TPaymentFBDao::Complete(model::TPayment &)
{
    // the engine has built the record from its row
    OrderReadStep() = 32;
    // The record itself is not changed; only the marker moves on, so a later failure can be told
    // from one in the query, after which FindByOrderNo sets 31.
    OrderReadStep() = 33;
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::FindByOrderNo(const std::string &orderNo)
{
    TRecordList rows = Table().FindWhere(
        Connection(), "ORDER_NO = :ORDER_NO", {TextParam("ORDER_NO", orderNo, false)});
    // Set only once the query has returned: if it throws, the marker still shows the step reached
    // before.
    OrderReadStep() = 31;
    return Rows(std::move(rows));
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::FindByOrderNos(const TOrderNoSelection &selection)
{
    // An empty selection runs no statement and gives an empty array. A number listed twice brings
    // its rows once if both places fall into one chunk, but twice if they fall into different
    // ones.
    return Rows(FindByOrderNoChunks(Table(), Connection(), selection));
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::FindTempByOrderNo(const std::string &orderNo)
{
    return Rows(TempTable().FindWhere(
        Connection(), "ORDER_NO = :ORDER_NO", {TextParam("ORDER_NO", orderNo, false)}));
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::FindByShiftTable(const std::string &book,
                                                                      int branchNum,
                                                                      const std::string &bizday,
                                                                      int shiftNum,
                                                                      bool unsynchronisedOnly)
{
    // The flag column only matters with unsynchronisedOnly; without it the shift's payments come
    // back whether uploaded or not.
    const orders::TShiftRows rows = orders::ShiftRows(
        book, branchNum, bizday, shiftNum, "payment_synch_flag", unsynchronisedOnly);
    return Rows(Table().FindWhere(Connection(), rows.Where, rows.Params));
}

std::unique_ptr<model::TPaymentArray>
TPaymentFBDao::FindCardUnpaid(const std::string &book, int branchNum, int cardUserNum)
{
    // The number -2 has two roles: it selects the other card pay method and is still bound as the
    // customer number. Only positive balances count here: 5.00 is found, while 0.00005 and -5.00
    // are not.
    return Rows(Table().FindWhere(
        Connection(),
        "PAYMENT_CUST_NUM = :PAYMENT_CUST_NUM AND SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND "
        "BRANCH_NUM = :BRANCH_NUM AND PAYMENT_PAY_BY = :PAYMENT_PAY_BY AND PAYMENT_BALANCE > 0.0001",
        {IntegerParam("PAYMENT_CUST_NUM", cardUserNum),
         TextParam("SYSTEM_BOOK_CODE", book, false),
         IntegerParam("BRANCH_NUM", branchNum),
         TextParam("PAYMENT_PAY_BY", cardUserNum == -2 ? "Zinnow储值卡" : "储值卡")}));
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::FindShiftCardUnpaid(const std::string &book,
                                                                         int branchNum,
                                                                         const std::string &bizday,
                                                                         int shiftNum)
{
    // Only the parameters are borrowed, the condition being written out below with the same names.
    // The empty flag column does no harm because the last argument is false and the column is then
    // never used.
    std::vector<TSqlParam> params =
        orders::ShiftRows(book, branchNum, bizday, shiftNum, {}, false).Params;
    params.push_back(TextParam("PAYMENT_PAY_BY", "储值卡"));
    params.push_back(TextParam("PAYMENT_PAY_BYV2", "Zinnow储值卡"));
    // The brackets around the OR are needed because AND binds tighter: without them the first pay
    // method would lose the balance test, and the second would match payments of other shifts and
    // branches. ABS lets negative balances through too, so -5.00 is found here though
    // FindCardUnpaid passes over it.
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND SHIFT_TABLE_BIZDAY = "
        ":SHIFT_TABLE_BIZDAY AND SHIFT_TABLE_NUM = :SHIFT_TABLE_NUM AND ((PAYMENT_PAY_BY = "
        ":PAYMENT_PAY_BY) OR (PAYMENT_PAY_BY = :PAYMENT_PAY_BYV2)) AND ABS(PAYMENT_BALANCE) > 0.0001",
        params));
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::FindUnsettledSignBills(
    const std::string &book, int branchNum, const model::TPosClient &client)
{
    // Restricted to payments not yet uploaded, with no condition on shift or day. A blank client
    // is stored as NULL, which the equality never matches, so bills without a client do not appear
    // under any client.
    return Rows(Table().FindWhere(
        Connection(),
        "SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND BRANCH_NUM = :BRANCH_NUM AND PAYMENT_PAY_BY = "
        ":PAYMENT_PAY_BY AND ABS(PAYMENT_BALANCE) > 0.0001 AND CLIENT_FID = :CLIENT_FID AND "
        "payment_synch_flag = :payment_synch_flag",
        {TextParam("SYSTEM_BOOK_CODE", book, false),
         IntegerParam("BRANCH_NUM", branchNum),
         TextParam("PAYMENT_PAY_BY", "签单"),
         TextParam("CLIENT_FID", client.ClientFid, false),
         orders::FlagParam("payment_synch_flag", false)}));
}

std::unique_ptr<model::TPaymentArray> TPaymentFBDao::SumSaleMoneyByBizday(const std::string &book,
                                                                          int branchNum,
                                                                          core::TDateTime firstDay,
                                                                          core::TDateTime lastDay)
{
    // The elements are not stored payments: each carries one business day and its total, and the
    // other fields keep the values of a new TPayment.
    auto days = std::make_unique<model::TPaymentArray>();
    TFieldList fields;
    // Each order counts with its payment money less the manager discount, so 100.00 with 8.00 off
    // adds 92.00. The days are compared as text, which works because yyyymmdd has a fixed width
    // and sorts like the dates. Both ends are included; a day without matching orders gets no
    // element instead of a zero, and a first day after the last gives an empty array.
    ForEachRow(Connection(),
               "SELECT  SHIFT_TABLE_BIZDAY AS ShiftTableBizDay, SUM(ORDER_PAYMENT_MONEY - "
               "ORDER_MGR_DISCOUNT_MONEY) AS OrderPaymentMoney FROM POS_ORDER  WHERE "
               "POS_ORDER.SYSTEM_BOOK_CODE = :SYSTEM_BOOK_CODE AND POS_ORDER.BRANCH_NUM = :BRANCH_NUM "
               "AND POS_ORDER.SHIFT_TABLE_BIZDAY BETWEEN :STARTDAY AND :ENDDAY AND "
               "POS_ORDER.ORDER_STATE_CODE in (5, 7) GROUP BY SHIFT_TABLE_BIZDAY ORDER BY "
               "SHIFT_TABLE_BIZDAY",
               {TextParam("SYSTEM_BOOK_CODE", book, false),
                IntegerParam("BRANCH_NUM", branchNum),
                TextParam("STARTDAY", core::FormatDateTime("yyyymmdd", firstDay)),
                TextParam("ENDDAY", core::FormatDateTime("yyyymmdd", lastDay))},
               [&](const soci::row &row) {
                   // the unquoted aliases come back upper-cased: looked up without case
                   if (fields.Count() == 0)
                       fields.LoadFields(row);
                   // The field list lives outside the callback and is loaded from the first row
                   // only; the later rows reuse it, as they have the same columns.
                   const TRowValues values(row, fields);
                   auto day = std::make_unique<model::TPayment>();
                   day->ShiftTableBizday = values.Text("ShiftTableBizDay");
                   day->PaymentMoney = values.Number("OrderPaymentMoney");
                   days->Add(std::move(day));
               });
    return days;
}

} // namespace localdb
