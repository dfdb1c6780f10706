// The sale screen's member entry over the till session of the sale tests with the tenant
// server on loopback as member centre, member service and card service, an IC card on the
// simulated reader, the till's own card-user store as a small table, and card screens that
// answer as each test scripts them and record what they were opened with.
#pragma once

#include "LoopbackCaller.h"
#include "SaleFixture.h"
#include "fakecenter/tenant/TenantServer.h"
#include "model/StateOps.h"
#include "params/members/CardRemote.h"
#include "params/members/CardScreens.h"
#include "params/members/RpcMemberCentre.h"
#include "platform/cards/ISmartCardService.h"
#include "services/json/card/CardUserJson.h"
#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/MemberRpcService.h"
#include "support/SimulatedSmartCard.h"

#include <functional>
#include <map>
#include <set>
#include <memory>
#include <string>
#include <vector>

namespace sale::testing {

//! Card screens answering as scripted; every entry opened is recorded with its medium.
class ScriptedCardScreens final : public params::ICardScreens
{
public:
    std::vector<std::string> Opened;
    //! The entries the till has; the others answer their name followed by "接口尚未实现！".
    std::set<std::string> Filled;
    //! The member dialog's answer; null: cancelled.
    std::function<bool(std::unique_ptr<model::TCardUser> &, std::unique_ptr<model::TCustomerDTO> &)> MemberDialog;
    //! The medium chosen; empty: the choice is cancelled.
    std::string Medium = "IC卡";
    //! What a card screen answers (completed or not).
    bool ScreenResult = true;
    //! A card screen raises this text (empty: none raises).
    std::string ScreenFailure;
    std::vector<std::string> Media;
    //! Runs while a card screen is open, with its entry's name (what the screen did at the centre).
    std::function<void(const std::string &)> WhileOpen;

    bool IsFilled(const std::string &entry) const override { return Filled.count(entry) != 0; }
    bool InputVipCustomer(std::unique_ptr<model::TCardUser> &card, std::unique_ptr<model::TCustomerDTO> &member,
                          const std::string &operation) override
    {
        Opened.push_back("InputVipCustomer:" + operation);
        if (MemberDialog && MemberDialog(card, member))
            return true;
        return false;
    }
    bool ChooseCardStorage(std::string &medium) override
    {
        Opened.push_back("ChooseCardStorage");
        medium = Medium;
        return !Medium.empty();
    }
    bool ShowCustomerAnalysis(std::string &voice, int, const model::TCustomerDTO &) override
    {
        Opened.push_back("ShowCustomerAnalysis");
        voice = AnalysisVoice;
        return true;
    }
    std::string AnalysisVoice;

#define TILL_SCRIPTED_SCREEN(Name)                                                                                     \
    bool Name(const params::TCardScreenArgs &args) override { return Open(#Name, args); }
    TILL_SCRIPTED_SCREEN(ShowCustomerChangePhoneForm)
    TILL_SCRIPTED_SCREEN(ShowCardUnpayForm)
    TILL_SCRIPTED_SCREEN(ShowCardDepositForm)
    TILL_SCRIPTED_SCREEN(ShowCardDeliverForm)
    TILL_SCRIPTED_SCREEN(ShowRelatCardForm)
    TILL_SCRIPTED_SCREEN(ShowCardRevokeForm)
    TILL_SCRIPTED_SCREEN(ShowTouchCardInitForm)
    TILL_SCRIPTED_SCREEN(ShowReplaceCardForm)
    TILL_SCRIPTED_SCREEN(ShowCustomerQueryForm)
    TILL_SCRIPTED_SCREEN(ShowModifyCustInfoForm)
    TILL_SCRIPTED_SCREEN(ShowConsumePointForm)
    TILL_SCRIPTED_SCREEN(ShowPointToDepositForm)
    TILL_SCRIPTED_SCREEN(ShowPreConsumePointForm)
    TILL_SCRIPTED_SCREEN(ShowPaidMembershipForm)
#undef TILL_SCRIPTED_SCREEN

private:
    bool Open(const char *name, const params::TCardScreenArgs &args)
    {
        if (!Filled.empty() && Filled.count(name) == 0)
            NotFilled(name);
        Opened.push_back(name);
        Media.push_back(args.Medium);
        if (WhileOpen)
            WhileOpen(name);
        if (!ScreenFailure.empty())
            throw core::Exception(ScreenFailure);
        return ScreenResult;
    }
};

class MemberEntryTest : public SaleTest
{
protected:
    MemberEntryTest() : server(center), reader(&state)
    {
        server.Tenant("4020");
        center.Start(0);
        callers = std::make_unique<params::testing::LoopbackCaller>(center.Port());
        params::RegisterMemberCentre([this] { return params::CreateRpcMemberCentre(*callers); });
        params::RegisterCardMemberService([this] { return services::rpc::CoMemberRpcService::Create(*callers); });
        params::RegisterCardRemoteService([this] { return services::rpc::CoCardRemoteRpcService::Create(*callers); });
        params::RegisterCardScreens(&screens);
        platform::RegisterCardServiceFactory(&reader);
        params::DropMemcacheCardUser();
        state.Online = true;
        LogIn({"收银界面允许会员录入", "前台在线订单"});
        Tenant().SetCustomerLevels(nlohmann::json::array({{{"levelId", "1"}, {"name", "银卡会员"}, {"rank", 2}}}));
        // type 1 never expires, type 2 ends with its deadline, type 3 is for its issuing branch
        cardTypes.Clear();
        for (int code : {1, 2, 3}) {
            model::TCardType &type = CardType(code);
            type.CardTypeName = code == 1 ? "金卡" : code == 2 ? "年卡" : "本店卡";
            type.CardTypeEnabled = true;
            type.DefaultPermanent = code != 2;
            type.DeliverBranchOnly = code == 3;
            type.ConsumePriceLevel = 2;
            type.ConsumeDiscount = 1;
        }
        PutCardTypes();
        auto levels = std::make_unique<model::TVipLevelOfflineArray>();
        model::TVipLevelOffline *level = levels->Add();
        level->VipLevelOfflineId = 1;
        level->PriceLevel = 2;
        level->PaymentTypes = "现金,储值卡";
        PutList(params::cachekey::VipLevelOffices, std::move(levels));
        PutList(params::cachekey::VipPointRules, std::make_unique<model::TVipPointRuleArray>());
        auto crm = std::make_unique<model::TPosPersistenceParamArray>();
        crm->Add();
        PutList(params::cachekey::CrmMemberParam, std::move(crm));
        model::TPosItem &item = FreeItem(1, 10);
        item.ItemLevel2Price = 8;
        PutCatalogue();
        env.CardMediumType = [this] { return medium; };
        env.LoadCardUser = [this](int num, const std::string &, const std::string &) -> std::unique_ptr<model::TCardUser> {
            const auto it = localCards.find(num);
            return it == localCards.end() ? nullptr : params::testing::Copy(*it->second);
        };
    }
    ~MemberEntryTest() override
    {
        params::DropMemcacheCardUser();
        params::RegisterCardRemoteMessagePump(nullptr);
        platform::RegisterCardServiceFactory(nullptr);
        params::RegisterCardScreens(nullptr);
        params::RegisterCardRemoteService(nullptr);
        params::RegisterCardMemberService(nullptr);
        params::RegisterMemberCentre(nullptr);
    }

    fakecenter::TenantState &Tenant() { return server.Tenant("4020"); }

    //! A card user as the centre and the till's store hold it: printed "P<num>".
    static std::unique_ptr<model::TCardUser> Card(int num, int type = 1, int branch = 5)
    {
        auto card = std::make_unique<model::TCardUser>();
        card->SystemBookCode = "4020";
        card->CardUserNum = num;
        card->CardUserPrintedNum = "P" + std::to_string(num) + "0000";
        card->CardUserCardType = type;
        card->CardUserEnrollShop = branch;
        card->CardUserCustName = "持卡人" + std::to_string(num);
        card->SetCardUserState(model::MakeState(3, "初始化|启用"));
        card->GetCardBalance()->CardBalanceMoney = 50;
        return card;
    }
    static nlohmann::json Json(const model::TCardUser &card)
    {
        return nlohmann::json::parse(services::json::TCardUserJson::ToJson(card, true).dump());
    }
    //! A member of the centre holding the card (level 1 unless told), also in the till's store.
    void AddMember(const model::TCardUser &card, long long id, int level = 1, const std::string &phone = "13800001111")
    {
        nlohmann::json member = {{"phone", phone},  {"customerId", id}, {"name", "会员" + std::to_string(id)},
                                 {"level", level},  {"point", 230},    {"openid", "oWX-OPENID-9876"},
                                 {"cardUser", Json(card)}, {"cardUsers", {{"list", nlohmann::json::array({Json(card)})}}}};
        Tenant().AddMember(member);
        localCards[card.CardUserNum] = params::testing::Copy(card);
    }
    //! The card on the reader: its number, printed number, type, state and issuing branch.
    void LayIcCard(const model::TCardUser &card, int cardState, core::TDateTime deadline = core::TDateTime())
    {
        platform::TCardData data;
        data.SerialNo = 4711;
        data.CenterData.BookCode = 4020;
        data.CenterData.CardUserNum = card.CardUserNum;
        data.CenterData.PrintedNum = card.CardUserPrintedNum;
        data.CenterData.CardType = card.CardUserCardType;
        data.IssueData.State = cardState;
        data.IssueData.BranchNum = card.CardUserEnrollShop;
        data.IssueData.Deadline = deadline;
        data.CustData.CustName = card.CardUserCustName;
        data.PurseData.Balance = 50;
        reader.Field().RemoveCards();
        reader.LayCard(data);
    }
    model::TPosOrder &Order() { return Model().CurrentOrder(); }
    bool EntryEnabled() { return Model().View().DisabledActions.count("actVipCardUserInput") == 0; }

    fakecenter::FakeCenter center;
    fakecenter::TenantServer server;
    std::unique_ptr<params::testing::LoopbackCaller> callers;
    testsupport::SimulatedSmartCard reader;
    ScriptedCardScreens screens;
    std::map<int, std::unique_ptr<model::TCardUser>> localCards;
    std::string medium = "IC卡";
};

} // namespace sale::testing
