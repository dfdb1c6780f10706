// The seven data sets the sales receipt hands to its templates. Their names, field names and
// declared field lists are the contract with every receipt template a tenant has designed, so
// they stay letter for letter; every value is computed when the template asks for it.
#pragma once

#include "model/organisation.h"
#include "model/promotions.h"
#include "model/sales.h"
#include "model/state.h"
#include "model/settings.h"
#include "reports/engine/DataSet.h"
#include "reports/receipt/ReceiptLines.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace reports {

class IReceiptLookups;

//! One online-order discount: its name and amount.
using OmsDiscount = std::pair<std::string, double>;

//! What the data sets of one receipt share: the order (not owned), the look-ups, the sale
//! parameters, the order's branch record, the till's facts and the values read once per form.
class ReceiptContext
{
public:
    ReceiptContext(const model::TPosOrder &order, IReceiptLookups &lookups);

    const model::TPosOrder &Order() const { return m_order; }
    IReceiptLookups &Lookups() const { return m_lookups; }
    const model::TPosSaleParam &Param() const { return *m_param; }
    //! Null without a branch record.
    const model::TBranch *Branch() const { return m_branch.get(); }

    //! The till's branch name, the logged-in user's name and code, and the tenant switches the
    //! values depend on (filled from the session by the print form; tests set them).
    std::string TillBranchName;
    std::string UserName;
    std::string UserCode;
    bool RoundDownToFen = false;
    bool KeepPromotionMark = false;

    //! "会员地址": read once, only for an order with a member; a failed read prints empty.
    const std::string &MemberAddress() const;
    //! "营销文案": drawn once (none on a reprint).
    const std::string &MarketingText() const;

private:
    const model::TPosOrder &m_order;
    IReceiptLookups &m_lookups;
    std::shared_ptr<const model::TPosSaleParam> m_param;
    std::shared_ptr<const model::TBranch> m_branch;
    mutable std::optional<std::string> m_memberAddress;
    mutable std::optional<std::string> m_marketingText;
};

//! The state prefix of present, return and cancelled lines: "【" + state name + "】".
std::string LineStatePrefix(const model::TPosOrderDetail &line);
//! The money of amount x standard price to the fen, by the till's rounding.
double OriginalLineMoney(const model::TPosOrderDetail &line, bool roundDown);
//! The card balance a receipt shows ("卡内余额"): the balance after the card's payment when the
//! card paid (or a partner card told it), else the member card's balance read when the member
//! was entered, which a sale paid another way leaves as it was.
double ReceiptCardBalance(const model::TPosOrder &order);

//! frxsrdtstOrder: one row, the order.
class OrderDataSet final : public FieldDataSet
{
public:
    explicit OrderDataSet(const ReceiptContext &context);
};

//! frxsrdtstOrderDetail: one row per print line.
class OrderDetailDataSet final : public FieldDataSet
{
public:
    OrderDetailDataSet(const ReceiptContext &context,
                       const RecordList<model::TPosOrderDetail> &lines);

private:
    const RecordList<model::TPosOrderDetail> &m_lines;
};

//! frxsrdtstPayment: one row per payment of the order.
class PaymentDataSet final : public FieldDataSet
{
public:
    explicit PaymentDataSet(const ReceiptContext &context);
};

//! frxsrdtstCardPayment: one row per stored-value card payment copy.
class CardPaymentDataSet final : public FieldDataSet
{
public:
    explicit CardPaymentDataSet(const RecordList<model::TPayment> &payments);
};

//! frxsrdtstPresentTicket: one row per present ticket of the order.
class PresentTicketDataSet final : public FieldDataSet
{
public:
    explicit PresentTicketDataSet(const ReceiptContext &context);
};

//! frxsrdtstTicketSumDetail: one row per ticket type, "<type>*<count>".
class TicketSumDataSet final : public FieldDataSet
{
public:
    explicit TicketSumDataSet(const RecordList<model::TTicketSendDetail> &summary);
};

//! frxsrdtstOmsDiscount: one row per online-order discount.
class OmsDiscountDataSet final : public FieldDataSet
{
public:
    //! `discounts` null: no rows.
    explicit OmsDiscountDataSet(const std::vector<OmsDiscount> *const &discounts);
};

} // namespace reports
