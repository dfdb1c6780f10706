#include "model/CustomerDefaults.h"

namespace model {

std::unique_ptr<TCustomerDTO> NewCustomerDTO()
{
    auto member = std::make_unique<TCustomerDTO>();
    member->PointMultiple = 1.0;
    member->CustomerEnableCoinWallet = false;
    member->SetCardUsers(std::make_unique<TCardUserArray>());
    return member;
}

} // namespace model
