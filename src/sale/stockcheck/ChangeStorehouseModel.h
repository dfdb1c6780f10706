// The change of the storehouse the till's sales are deducted from ("更改当前仓库"): the
// current one by name, the branch's other usable storehouses to choose from.
#pragma once

#include "model/items.h"
#include "model/organisation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace core {
class IPrompt;
}

namespace sale {

struct TChangeStorehouseEnv
{
    std::string BookCode;
    int BranchNum = 0;
    core::IPrompt *Prompt = nullptr;
    //! The branch's storehouses; by default GetBranchStorehouses of the book and branch.
    std::function<std::unique_ptr<model::TStorehouseArray>()> Storehouses;
};

class TChangeStorehouseModel
{
public:
    static constexpr const char *kCaption = "更改当前仓库";

    TChangeStorehouseModel(TChangeStorehouseEnv env, int current);
    ~TChangeStorehouseModel();

    //! The current storehouse's name ("未知仓库" when it is not known).
    const std::string &CurrentName() const { return m_currentName; }
    //! The offered storehouses by name, the current one left out.
    std::vector<std::string> Names() const;
    //! The chosen entry of Names(); -1 when none.
    int Selected = -1;

    //! OK: without a choice "请选择更改仓库！" and false; else the chosen number is kept.
    bool Ok();
    //! The chosen storehouse after OK; the given one before (and on cancel).
    int Chosen() const { return m_chosen; }

private:
    TChangeStorehouseEnv m_env;
    std::unique_ptr<model::TStorehouseArray> m_offered;
    std::string m_currentName;
    int m_chosen;
};

} // namespace sale
