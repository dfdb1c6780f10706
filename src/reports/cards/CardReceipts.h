// The card screens' receipts, one print form each, on the card printer of ICCardConfig.xml:
// the deposit ("电子钱包存款报表", with the coupons given with it), the payment from a card
// ("电子钱包消费报表"), the point exchange ("积分兑换报表") and the card replacement
// ("换卡报表"). Each answers its record through the data set "frxUserDataSet1"; the deposit and
// the point exchange also list the present coupons. The payment's built-in template has no
// copies: it prints only from an override file or a report record whose template sets them.
#pragma once

#include "model/cards.h"
#include "model/organisation.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/PrintForm.h"

#include <memory>
#include <string>
#include <vector>

namespace reports {

inline constexpr const char *kCardDepositOverrideFile = "report/CardDeposit.fr3";
inline constexpr const char *kCardConsumeOverrideFile = "report/CardConsume.fr3";
inline constexpr const char *kConsumePointOverrideFile = "report/ConsumePoint.fr3";
inline constexpr const char *kReplaceCardOverrideFile = "report/ReplaceCard.fr3";
inline constexpr const char *kRelatCardOverrideFile = "report/RelatCard.fr3";

//! What the card receipts read of the running till.
class ICardReceiptLookups
{
public:
    virtual ~ICardReceiptLookups() = default;
    //! The name of the POS machine of that terminal id; empty when there is none.
    virtual std::string PosMachineName(const std::string &terminalId) = 0;
    //! "<number>|<name>", or "未知分店".
    virtual std::string BranchName(const std::string &bookCode, int branchNum) = 0;
    //! The tenant's name (the head-office branch's title).
    virtual std::string TenantName() = 0;
    //! The cached branch; null when it is not cached.
    virtual std::shared_ptr<const model::TBranch> FindBranch(const std::string &bookCode, int branchNum) = 0;
    //! The member's points now.
    virtual double CardPoint(int cardUserNum, int cardType) = 0;
    //! The till's tenant code.
    virtual std::string BookCode() = 0;
};

//! The session's lists, the member centre and the till's tenant.
ICardReceiptLookups &TillCardReceiptLookups();

//! A card number as the card receipts print it: the middle three characters as "***" when the
//! sale parameters hide them on printouts and the number is longer than four characters.
std::string ReceiptCardNo(const std::string &number);
//! A phone as the deposit receipt prints it: the first three, "****" and the eighth to the
//! eleventh character when the sale parameters hide them on printouts.
std::string ReceiptPhone(const std::string &phone);
//! A member name as the deposit receipt prints it: its first character and "**" when the sale
//! parameters hide names.
std::string ReceiptName(const std::string &name);

//! One row of the deposit's coupon summary: the coupon type and how many were given.
struct CouponTypeCount
{
    std::string Type;
    int Count = 0;
};
//! The coupons grouped by type in the order their types first appear.
std::vector<CouponTypeCount> GroupCouponsByType(const model::TTicketSendDetailArray *coupons);

class TFrmRptDeposit final : public PrintForm
{
public:
    //! The deposit is referenced: it stays the caller's.
    TFrmRptDeposit(const model::TCardDeposit &deposit, bool reprint, ICardReceiptLookups &lookups);

    std::vector<IReportDataSet *> DataSetsInOrder() { return {&m_user, &m_coupons, &m_summary}; }
    //! The built-in template's balance after the deposit (Var_BalanceAfter).
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TCardDeposit &m_deposit;
    bool m_reprint;
    std::vector<CouponTypeCount> m_groups;
    FieldDataSet m_user;
    FieldDataSet m_coupons;
    FieldDataSet m_summary;
};

class TFrmRptConsume final : public PrintForm
{
public:
    //! The record is referenced: it stays the caller's.
    TFrmRptConsume(const model::TCardConsume &consume, ICardReceiptLookups &lookups);

    IReportDataSet &DataSet() { return m_user; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TCardConsume &m_consume;
    FieldDataSet m_user;
};

class TFrmRptPoint final : public PrintForm
{
public:
    //! The record is referenced: it stays the caller's.
    TFrmRptPoint(const model::TConsumePoint &point, ICardReceiptLookups &lookups);

    std::vector<IReportDataSet *> DataSetsInOrder() { return {&m_user, &m_coupons}; }
    //! The built-in template's points left and print time (Var_PointsLeft, Var_PrintTime).
    void Fill() override;

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TConsumePoint &m_point;
    FieldDataSet m_user;
    FieldDataSet m_coupons;
};

class TFrmRptReplace final : public PrintForm
{
public:
    //! The record is referenced: it stays the caller's.
    explicit TFrmRptReplace(const model::TReplaceCard &replace);

    IReportDataSet &DataSet() { return m_user; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TReplaceCard &m_replace;
    FieldDataSet m_user;
};

//! The renewal voucher ("续卡报表"): the renewal's one row, its card number and name masked as
//! the sale parameters say for printouts.
class TFrmRptRelat final : public PrintForm
{
public:
    //! The record is referenced: it stays the caller's.
    explicit TFrmRptRelat(const model::TRelatCard &renewal);

    IReportDataSet &DataSet() { return m_user; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TRelatCard &m_renewal;
    FieldDataSet m_user;
};

//! "转储值金额" of a point exchange: the text between the memo's first "[" and first "]" when
//! it holds "积分转储值", else the number 0.
ReportValue PointToStoredValue(const std::string &memo);

//! Each prints one receipt and answers whether it went to a printer; nothing when the record is
//! absent, the kind's print switch is off or the template is abandoned. Unset lookups: the
//! till's. The payment receipt also prints nothing from a template without copies; the
//! replacement receipt asks its switch every time and prints without a preview.
bool PrintCardDepositReceipt(const model::TCardDeposit *deposit, bool reprint, ICardReceiptLookups *lookups = nullptr);
bool PrintCardConsumeReceipt(const model::TCardConsume *consume, ICardReceiptLookups *lookups = nullptr);
bool PrintConsumePointReceipt(const model::TConsumePoint *point, ICardReceiptLookups *lookups = nullptr);
bool PrintReplaceCardReceipt(const model::TReplaceCard *replace);
//! The renewal voucher on the card printer; the kind's default template, or the cashier's pick
//! among several ("请设置默认报表格式！" when none is the default).
bool PrintRelatCardVoucher(const model::TRelatCard *renewal);

} // namespace reports
