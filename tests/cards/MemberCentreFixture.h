// A till session (book 4020, branch 5) whose member centre, member service and card service are
// the tenant server on loopback, with the card programme's parameters and card types lent to
// the card rules (by default "金卡", and "钻石卡" for the upgrades; a fixture may lend its own
// types). Online, no members-only promotion.
#pragma once

#include "CardParamFakes.h"
#include "LoopbackCaller.h"
#include "TillFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardRemote.h"
#include "params/members/RpcMemberCentre.h"
#include "platform/cards/ISmartCardService.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"

#include <memory>
#include <string>
#include <vector>

namespace cards::membertest {

//! A card type lent to the card rules: its code, its name, whether its cards never expire.
struct TCardTypeRow
{
    int Code;
    const char *Name;
    bool Permanent;
};

//! Card user 17 of card type 1 (serial 4711, book 4020, branch 5) as an IC card on the reader in
//! that state.
inline platform::TCardData CardSeventeen(int cardState, const std::string &printed)
{
    platform::TCardData data;
    data.SerialNo = 4711;
    data.CenterData.BookCode = 4020;
    data.CenterData.CardUserNum = 17;
    data.CenterData.PrintedNum = printed;
    data.CenterData.CardType = 1;
    data.IssueData.State = cardState;
    data.IssueData.BranchNum = 5;
    return data;
}

class MemberCentreTest : public params::testing::TillTest
{
protected:
    explicit MemberCentreTest(std::vector<TCardTypeRow> types = {{1, "金卡", true}, {2, "钻石卡", true}})
        : server(center)
    {
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        params::testing::Lend<services::ICardParameterService>(parameters);
        parameters.Crm = "{}";
        for (const TCardTypeRow &row : types) {
            model::TCardType *type = parameters.Types.Add();
            type->CardTypeCode = row.Code;
            type->CardTypeName = row.Name;
            type->CardTypeEnabled = true;
            type->DefaultPermanent = row.Permanent;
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
    //! A card user as the centre answers it: printed "P<num>", type 1 and state 3 unless told.
    nlohmann::json CardJson(int num, const std::string &storage, const std::string &phone = "",
                            const std::string &physical = "", int stateCode = 3,
                            const std::string &stateName = "初始化|启用", int cardType = 1,
                            core::TDateTime deadline = core::TDateTime())
    {
        model::TCardUser card;
        card.SystemBookCode = "4020";
        card.CardUserNum = num;
        card.CardUserPrintedNum = "P" + std::to_string(num);
        card.CardUserPhysicalNum = physical;
        card.CardUserCardType = cardType;
        card.CardUserDeadline = deadline;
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
