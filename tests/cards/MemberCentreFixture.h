// A till session (book 4020, branch 5) whose member centre, member service and card service are
// the tenant server on loopback, with the card programme's parameters and card types lent to
// the card rules ("金卡", and "钻石卡" for the upgrades). Online, no members-only promotion.
#pragma once

#include "CardParamFakes.h"
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardRemote.h"
#include "params/members/RpcMemberCentre.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"

#include <memory>
#include <string>

namespace cards::membertest {

class MemberCentreTest : public params::testing::TillTest
{
protected:
    MemberCentreTest()
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        const std::pair<int, const char *> types[] = {{1, "金卡"}, {2, "钻石卡"}};
        for (const auto &[code, name] : types) {
            model::TCardType *type = parameters.Types.Add();
            type->CardTypeCode = code;
            type->CardTypeName = name;
            type->CardTypeEnabled = true;
            type->DefaultPermanent = true;
        }
        state.Online = true;
        PutList(params::cachekey::PromotionSpecialPrices, std::make_unique<model::TPolicyPromotionArray>());
    }
    ~MemberCentreTest() override
    {
        localdb::UnregisterLocalService<services::ICardParameterService>();
        params::RegisterCardRemoteService(nullptr);
        params::RegisterCardMemberService(nullptr);
        params::RegisterMemberCentre(nullptr);
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }
    //! The card parameters, read afresh by the next rule that asks.
    model::TCardParameter &Parameter()
    {
        host.RemoveCache(params::cachekey::CardParameter);
        return parameters.Parameter;
    }
    //! A card user of type 1 as the centre answers it: printed "P<num>", state 3 unless told.
    nlohmann::json CardJson(int num, const std::string &storage, const std::string &phone = "",
                            const std::string &physical = "", int stateCode = 3,
                            const std::string &stateName = "初始化|启用")
    {
        model::TCardUser card;
        card.SystemBookCode = "4020";
        card.CardUserNum = num;
        card.CardUserPrintedNum = "P" + std::to_string(num);
        card.CardUserPhysicalNum = physical;
        card.CardUserCardType = 1;
        card.CardUserStorage = storage;
        card.CardUserPhone = phone;
        card.SetCardUserState(model::MakeState(stateCode, stateName));
        return nlohmann::json::parse(services::json::TCardUserJson::ToJson(card, true).dump());
    }
    //! A member with its cards (the first its current one).
    void AddMemberWith(const std::string &phone, long long id, const std::vector<nlohmann::json> &cards,
                       nlohmann::json extra = nlohmann::json::object())
    {
        nlohmann::json member = {{"phone", phone}, {"customerId", id}, {"name", "会员" + std::to_string(id)},
                                 {"level", 1}};
        if (!cards.empty()) {
            member["cardUser"] = cards.front();
            member["cardUsers"] = {{"list", nlohmann::json(cards)}};
        }
        member.update(extra);
        Tenant().AddMember(member);
    }

    testsupport::TScopedHost scopedHost{host};
    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    params::testing::FakeCardParameters parameters;
};

} // namespace cards::membertest
