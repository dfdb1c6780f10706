// The card screens' receipt of a payment from a member card ("电子钱包消费报表"): one row of the
// consumption record through the data set "frxUserDataSet1", on the card printer of
// ICCardConfig.xml. The built-in template has no copies: the receipt prints only from an
// override file or a report record whose template sets them.
#pragma once

#include "model/cards.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/PrintForm.h"

#include <functional>
#include <string>
#include <vector>

namespace reports {

inline constexpr const char *kCardConsumeOverrideFile = "report/CardConsume.fr3";

//! A card number as the card receipts print it: the middle three characters as "***" when the
//! sale parameters hide them on printouts and the number is longer than four characters.
std::string ReceiptCardNo(const std::string &number);

class TFrmRptConsume final : public PrintForm
{
public:
    //! The member's points now, by card user number and card type.
    using PointReader = std::function<double(int cardUserNum, int cardType)>;
    //! The record is referenced: it stays the caller's. Unset `readPoint`: the member centre's.
    explicit TFrmRptConsume(const model::TCardConsume &consume, PointReader readPoint = {});

    IReportDataSet &DataSet() { return m_user; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TCardConsume &m_consume;
    PointReader m_readPoint;
    FieldDataSet m_user;
};

//! Prints the receipt of one consumption; nothing when it is absent, the kind's print switch is
//! off, the template is abandoned or the loaded template has no copies. True when printed.
bool PrintCardConsumeReceipt(const model::TCardConsume *consume);

} // namespace reports
