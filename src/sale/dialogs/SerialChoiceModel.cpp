/*
 * Lists the serial numbers of one item that may go on the order and returns the one picked. Show
 * reads the branch's serials, filters them into rows and sets Selected; Ok then turns Selected
 * into a number. Show has to run before Ok, which otherwise finds no rows and answers nothing
 * after its message.
 */
#include "sale/dialogs/SerialChoiceModel.h"

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/itemdata.h"
#include "services/messageboard.h"

namespace sale {

// The prompt and the item are held by reference, so both must outlive the model.
TSerialChoiceModel::TSerialChoiceModel(core::IPrompt &prompt,
                                       const model::TPosItem &item,
                                       int storehouseNum,
                                       std::string bookCode,
                                       int branchNum,
                                       std::shared_ptr<services::IStoreItemSerialService> serials)
    : m_prompt(prompt)
    , m_item(item)
    , m_storehouseNum(storehouseNum)
    , m_bookCode(std::move(bookCode))
    , m_branchNum(branchNum)
    , m_service(std::move(serials))
{}

TSerialChoiceModel::~TSerialChoiceModel() = default;

std::string TSerialChoiceModel::Caption() const
{
    return "选择销售商品序列号(" + m_item.ItemName + ")";
}

void TSerialChoiceModel::Show()
{
    if (!m_service)
        m_service = localdb::GetStoreItemSerialService();
    auto serials = m_service->FindByBranchAndItem(m_bookCode, m_branchNum, m_item.ItemNum);
    m_rows.clear();
    for (int i = 0; serials && i < serials->Count(); ++i) {
        const model::TStoreItemSerial &serial = *(*serials)[i];
        const bool unsold = serial.StoreItemSaled.Value() == 0;
        // A serial with a sale date but no order number stays in the list; one with both drops
        // out, as does one lying in another storehouse.
        if (serial.StorehouseNum != m_storehouseNum || !(unsold || serial.StoreItemOrderNo.empty()))
            continue;
        TSerialRow row;
        row.Number = serial.StoreItemSerialNumber;
        row.Received = core::FormatDateTime("yyyy-mm-dd", serial.StoreItemReceived);
        row.Sold = unsold ? "库存中" : core::FormatDateTime("yyyy-mm-dd", serial.StoreItemSaled);
        row.Grey = !serial.StoreItemOrderNo.empty() && serial.StoreItemReceived.Value() != 0;
        m_rows.push_back(std::move(row));
    }
    // The first row is preselected, so Ok without a further choice answers that one.
    Selected = m_rows.empty() ? -1 : 0;
}

std::optional<std::string> TSerialChoiceModel::Ok()
{
    // Selected is a public field that callers may set, so both ends are checked before it indexes
    // the rows.
    if (Selected < 0 || Selected >= static_cast<int>(m_rows.size())) {
        m_prompt.message("您没有选择序列号，请选择相应的产品序列号！");
        return std::nullopt;
    }
    return m_rows[Selected].Number;
}

} // namespace sale
