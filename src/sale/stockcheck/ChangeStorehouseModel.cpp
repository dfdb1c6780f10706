#include "sale/stockcheck/ChangeStorehouseModel.h"

#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/retail/ListGetters.h"

namespace sale {

TChangeStorehouseModel::TChangeStorehouseModel(TChangeStorehouseEnv env, int current)
    : m_env(std::move(env))
    , m_chosen(current)
{
    m_currentName = params::GetStorehouseName(current);
    auto all = m_env.Storehouses ? m_env.Storehouses()
                                 : params::GetBranchStorehouses(m_env.BookCode, m_env.BranchNum);
    m_offered = std::make_unique<model::TStorehouseArray>();
    for (int i = 0; all && i < all->Count(); ++i) {
        if ((*all)[i]->StorehouseNum != current)
            m_offered->Add(model::CloneOf(*(*all)[i]));
    }
}

TChangeStorehouseModel::~TChangeStorehouseModel() = default;

std::vector<std::string> TChangeStorehouseModel::Names() const
{
    std::vector<std::string> names;
    for (int i = 0; i < m_offered->Count(); ++i)
        names.push_back((*m_offered)[i]->StorehouseName);
    return names;
}

bool TChangeStorehouseModel::Ok()
{
    if (Selected < 0 || Selected >= m_offered->Count()) {
        m_env.Prompt->message("请选择更改仓库！");
        return false;
    }
    m_chosen = (*m_offered)[Selected]->StorehouseNum;
    return true;
}

} // namespace sale
