// The voucher of a times-card use ("次卡兑换单") on the card printer of ICCardConfig.xml: the
// settled order's number, cashier, till and time, the card type, the exchanges made and left
// ("frxUserDataSet1"), and one row per item taken ("frxsrdtstPosItem").
#pragma once

#include "model/sales.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/PrintForm.h"
#include "services/json/member/ExchangeCardJson.h"

namespace reports {

inline constexpr const char *kExchangeCardVoucherKind = "次卡兑换单";

class TFrmRptExchangeCard final : public PrintForm
{
public:
    //! The order and the use are referenced: they stay the caller's.
    TFrmRptExchangeCard(const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO &use);

    IReportDataSet &Master() { return m_master; }
    IReportDataSet &Detail() { return m_detail; }

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TPosOrder &m_order;
    const services::json::TExchangeCardConsumeSaveDTO &m_use;
    FieldDataSet m_master;
    FieldDataSet m_detail;
};

//! Prints the voucher: through the brand printers with the card printer's name, else on that
//! printer (at once when the card settings say so, else after the preview). Nothing without a
//! use; true when it went to a printer.
bool PrintExchangeCardConsume(const model::TPosOrder &order, const services::json::TExchangeCardConsumeSaveDTO *use);

} // namespace reports
