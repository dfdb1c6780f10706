// The member detail report ("消费卡会员明细报表"), designed only: the form holds an empty member
// record and three empty consumption lists (money, count and minute consumptions), so that the
// designer lists every data set and field a template of this kind may use. Data-set and field
// names are matched without regard to letter case; "序号" is the row number from 1.
#pragma once

#include "model/cards.h"
#include "reports/engine/DataSet.h"
#include "reports/templates/PrintForm.h"

#include <functional>
#include <string>
#include <vector>

namespace reports {

class ICardReceiptLookups;

class TFrmRptCardUserDetail final : public PrintForm
{
public:
    //! The card type's name (the till's card types when empty).
    using TCardTypeName = std::function<std::string(int cardType)>;

    //! Unset lookups: the till's.
    explicit TFrmRptCardUserDetail(ICardReceiptLookups *lookups = nullptr, TCardTypeName cardTypeName = {});

    //! The data sets in the order the designer lists them: the card user, the deposits, the
    //! money, count and minute consumptions, the point exchanges, renewals, replacements, losses.
    std::vector<IReportDataSet *> DataSetsInOrder();

protected:
    std::string BuiltInTemplateText() const override;

private:
    const model::TCardUser &Card() const;

    ICardReceiptLookups &m_lookups;
    TCardTypeName m_cardTypeName;
    model::TCardUserData m_data;
    model::TCardConsumeArray m_moneyConsumes;
    model::TCardConsumeArray m_amountConsumes;
    model::TCardConsumeArray m_minuteConsumes;
    FieldDataSet m_cardUser;
    FieldDataSet m_deposits;
    FieldDataSet m_money;
    FieldDataSet m_amount;
    FieldDataSet m_minute;
    FieldDataSet m_points;
    FieldDataSet m_relats;
    FieldDataSet m_replaces;
    FieldDataSet m_losses;
};

} // namespace reports
