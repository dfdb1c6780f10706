// The serial number of a serialized item as it is added to the order: the item's serials at
// the branch that lie in the till's storehouse and are still for sale.
#pragma once

#include "model/items.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}
namespace services {
class IStoreItemSerialService;
}

namespace sale {

struct TSerialRow
{
    std::string Number;
    //! "yyyy-mm-dd".
    std::string Received;
    //! "库存中" while unsold, else the sale date "yyyy-mm-dd".
    std::string Sold;
    //! Drawn grey: the serial carries an order number and a received date.
    bool Grey = false;
};

class TSerialChoiceModel
{
public:
    //! The serials are read from `serials` (by default the factory's serial service).
    TSerialChoiceModel(core::IPrompt &prompt,
                       const model::TPosItem &item,
                       int storehouseNum,
                       std::string bookCode,
                       int branchNum,
                       std::shared_ptr<services::IStoreItemSerialService> serials = nullptr);
    ~TSerialChoiceModel();

    //! "选择销售商品序列号(" + the item's name + ")".
    std::string Caption() const;
    //! Reads the item's serials and keeps those of the storehouse that are unsold or carry no
    //! order number, in list order. A failing read is raised.
    void Show();
    const std::vector<TSerialRow> &Rows() const { return m_rows; }
    //! The selected row; -1 when none.
    int Selected = -1;
    //! The chosen serial's number; nothing (after the message) when no row is selected.
    std::optional<std::string> Ok();

private:
    core::IPrompt &m_prompt;
    const model::TPosItem &m_item;
    int m_storehouseNum;
    std::string m_bookCode;
    int m_branchNum;
    std::shared_ptr<services::IStoreItemSerialService> m_service;
    std::vector<TSerialRow> m_rows;
};

} // namespace sale
