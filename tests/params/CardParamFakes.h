// A card parameter service for the member rules' tests: card types, the card parameter, the
// deposit presents and the member-centre parameter text as the test sets them, with counted
// reads; and Lend, which registers a test's own service object as the local one.
#pragma once

#include "TillFixture.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "services/cardusers.h"

#include <stdexcept>

namespace params::testing {

template <class I, class T>
void Lend(T &service)
{
    localdb::RegisterLocalService<I>(
        [&service] { return std::shared_ptr<I>(std::shared_ptr<void>(), &service); });
}

class FakeCardParameters final : public services::TLocalCardParameterServiceBase
{
public:
    std::unique_ptr<model::TCardTypeArray> LoadCardType(const std::string &) override
    {
        ++TypeReads;
        return Copy(Types);
    }
    std::unique_ptr<model::TCardParameter> LoadCardPara(const std::string &) override
    {
        if (!ParameterError.empty())
            throw std::runtime_error(ParameterError);
        return Copy(Parameter);
    }
    std::unique_ptr<model::TPointExchangeArray> LoadPointExchange(const std::string &) override
    {
        ++ExchangeReads;
        throw std::runtime_error("服务器不可用");
    }
    std::string LoadPosPersistenceParam(const std::string &) override { return Crm; }
    //! The base's refusal until a test stores presents.
    std::unique_ptr<model::TDepositPresentArray> LoadDepositPresend(const std::string &book) override
    {
        if (!PresentsStored)
            return TLocalCardParameterServiceBase::LoadDepositPresend(book);
        return Copy(Presents);
    }

    model::TCardTypeArray Types;
    model::TCardParameter Parameter;
    model::TDepositPresentArray Presents;
    bool PresentsStored = false;
    std::string ParameterError;
    std::string Crm;
    int TypeReads = 0;
    int ExchangeReads = 0;
};

} // namespace params::testing
