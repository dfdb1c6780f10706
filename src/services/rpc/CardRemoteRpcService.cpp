#include "services/rpc/CardRemoteRpcService.h"

#include "core/Codec.h"

#include "services/json/card/CardUserJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

class TCardRemoteRpcService final : public ICardRemoteRpcService
{
public:
    explicit TCardRemoteRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TCardRemoteRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    std::unique_ptr<model::TAppUser> UserCenterLogin(const std::string &bookCode,
                                                     int branchNum,
                                                     const std::string &userCode,
                                                     const std::string &password) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main,
                                            "BizJsonRPC.userCenterLogin",
                                            "userCenterLogin RPC ERROR：",
                                            180000,
                                            30000);
        std::unique_ptr<model::TAppUser> user;
        RunRpcOperation(m_provider,
                        op,
                        TRpcParams().Text(bookCode).Int(branchNum).Text(userCode).Text(password),
                        [&](const IJsonRpcResult &r) {
                            user = json::TAppUserJson::FromJson(r.GetResult());
                        });
        return user;
    }

    double GetCardPointBalanceV2(const std::string &bookCode, int cardUserNum) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main,
                                            "CardJsonRPC.getCardPointBalanceV2",
                                            "getCardPointBalanceV2 RPC ERROR：",
                                            10000,
                                            std::nullopt);
        double balance = 0;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Int(cardUserNum),
                        [&](const IJsonRpcResult &r) { balance = ReadResultNumber(r); });
        return balance;
    }

    std::unique_ptr<model::TCardUserArray> FindCardsByPhoneV2(const std::string &bookCode,
                                                              const std::string &phone) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main,
                                            "CardJsonRPC.findCardsByPhoneV2",
                                            "findCardsByPhoneV2 RPC ERROR：",
                                            10000,
                                            std::nullopt);
        auto cards = std::make_unique<model::TCardUserArray>();
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(phone), [&](const IJsonRpcResult &r) {
            if (auto read = json::TCardUserJson::FromJsonList(r.GetResult()))
                cards = std::move(read);
        });
        return cards;
    }

    std::unique_ptr<model::TCardUser> ReadCardV2(const std::string &bookCode, int cardUserNum) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "CardJsonRPC.readCardV2", "readCardV2 RPC ERROR：", 10000, std::nullopt);
        std::unique_ptr<model::TCardUser> card;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Int(cardUserNum),
                        [&](const IJsonRpcResult &r) { card = json::TCardUserJson::FromJson(r.GetResult()); });
        return card;
    }

    std::unique_ptr<model::TCardUserCheckResult> CheckCardUserV2(const model::TCardUser &card) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main,
                                            "CardJsonRPC.checkCardUserV2",
                                            "checkCardUserV2 RPC ERROR：",
                                            10000,
                                            std::nullopt);
        auto check = std::make_unique<model::TCardUserCheckResult>();
        check->CheckResult = true;
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(card.SystemBookCode).Value(json::TCardUserJson::ToJson(card, true)),
                        [&](const IJsonRpcResult &r) {
                            // the server answers why the card may not be used, or nothing
                            const TJsonValue *reason = r.GetResult();
                            check->CheckMsg = reason && reason->is_string() ? reason->get<std::string>()
                                              : reason && !reason->is_null() ? reason->dump()
                                                                             : std::string();
                            check->CheckResult = core::TrimControl(check->CheckMsg).empty();
                        });
        return check;
    }

    std::unique_ptr<model::TCardUserArray> FindCardByPrintedNumV2(const std::string &bookCode,
                                                                  const std::string &printedNum) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main,
                                            "CardJsonRPC.findCardByPrintedNumV2",
                                            "findCardByPrintedNumsV2 RPC ERROR：",
                                            10000,
                                            std::nullopt);
        auto cards = std::make_unique<model::TCardUserArray>();
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(printedNum), [&](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            if (!result)
                return;
            // Several cards may share a printed number: a list answer keeps them all, so the
            // look-ups can tell the cashier instead of taking one of them unseen.
            if (result->is_object() && result->contains("list")) {
                if (auto read = json::TCardUserJson::FromJsonList(result))
                    cards = std::move(read);
            } else if (auto one = json::TCardUserJson::FromJson(result)) {
                cards->Add(std::move(one));
            }
        });
        return cards;
    }

    std::unique_ptr<model::TCardUser> ReadCardInMemcache(const std::string &bookCode, int cardUserNum) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "CardJsonRPC.readCardInMemcache", "RPC ERROR：", 3000, 10000);
        std::unique_ptr<model::TCardUser> card;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Int(cardUserNum),
                        [&](const IJsonRpcResult &r) { card = json::TCardUserJson::FromJson(r.GetResult()); });
        return card;
    }

    std::unique_ptr<model::TCardConsume> ReadCardConsume(const std::string &bookCode,
                                                         const std::string &consumeFid) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main, "CardJsonRPC.readCardConsume",
                                            "CardJsonRPC.readCardConsume RPC ERROR：", 30000, 10000);
        return RunRpc<std::unique_ptr<model::TCardConsume>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(consumeFid), [](const IJsonRpcResult &r) {
                return json::TCardConsumeJson::FromJsonResult(r.GetResult());
            });
    }

    std::unique_ptr<model::TCardConsume> ReadUnCardConsumeByOrderNo(const std::string &bookCode,
                                                                    const std::string &orderNo,
                                                                    int cardUserNum) override
    {
        static const TRpcOperation op =
            Row(TJsonCallerKind::Main, "CardJsonRPC.readUnCardConsumeByOrderNo",
                "CardJsonRPC.readUnCardConsumeByOrderNo RPC ERROR：", 30000, 10000);
        return RunRpc<std::unique_ptr<model::TCardConsume>>(
            m_provider, op, TRpcParams().Text(bookCode).Text(orderNo).Int(cardUserNum),
            [](const IJsonRpcResult &r) { return json::TCardConsumeJson::FromJsonResult(r.GetResult()); });
    }

private:
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

namespace CoCardRemoteRpcService {

std::unique_ptr<ICardRemoteRpcService> Create()
{
    return std::make_unique<TCardRemoteRpcService>(HostCallerProvider());
}

std::unique_ptr<ICardRemoteRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TCardRemoteRpcService>(provider);
}

} // namespace CoCardRemoteRpcService

} // namespace services::rpc
