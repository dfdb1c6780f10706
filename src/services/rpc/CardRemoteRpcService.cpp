#include "services/rpc/CardRemoteRpcService.h"
#include "services/rpc/HeldRecordRpc.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/SecretMask.h"

#include "services/json/card/CardUserJson.h"
#include "services/json/cards/CardRecordsJson.h"
#include "services/json/cards/ConsumePointJson.h"
#include "services/json/coupon/TicketSendDetailJson.h"
#include "services/json/JsonValueForms.h"
#include "services/json/member/CardUpgradeJson.h"
#include "services/json/org/OrganisationJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

//! A row on the main caller; no put-back leaves the time-out set.
TRpcOperation CardRow(const char *method, const char *label, int timeout, std::optional<int> putBack)
{
    return Row(TJsonCallerKind::Main, method, label, timeout, putBack);
}

//! One record read from the reply's "result".
template <typename Converter>
auto CardRecordRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    using TOut = decltype(Converter::FromJson(nullptr));
    return RunRpc<TOut>(provider, op, params, [](const IJsonRpcResult &r) { return Converter::FromJson(r.GetResult()); });
}

//! A read-back of one record by the till's number: services::rpc::HeldRecordRpc, the record
//! being the result itself.
template <typename Converter>
auto HeldCardRecordRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params,
                       const char *numberKey)
{
    using TOut = decltype(Converter::FromJson(nullptr));
    return HeldRecordRpc<TOut>(provider, op, params, numberKey, ERecordPlace::Result,
                               [](const TJsonValue *result) { return Converter::FromJson(result); });
}

//! A list read from the reply's "result"; never null.
template <typename Converter>
auto CardListRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    using TOut = decltype(Converter::FromJsonList(nullptr));
    TOut list = Converter::FromJsonList(nullptr);
    RunRpcOperation(provider, op, params, [&](const IJsonRpcResult &r) {
        if (auto read = Converter::FromJsonList(r.GetResult()))
            list = std::move(read);
    });
    return list;
}

//! A list read back to tell whether the peer holds a record: a null result is an empty list,
//! a result that is no list proves nothing (ERpcOutcomeUnknown), never "none held".
template <typename Converter>
auto HeldCardListRpc(IJsonCallerProvider &provider, const TRpcOperation &op, const TRpcParams &params)
{
    using TOut = decltype(Converter::FromJsonList(nullptr));
    TOut list = Converter::FromJsonList(nullptr);
    RunRpcOperation(provider, op, params, [&](const IJsonRpcResult &r) {
        const TJsonValue *result = r.GetResult();
        if (!result || result->is_null())
            return;
        const bool isList = result->is_object() && result->contains("list") && (*result)["list"].is_array();
        if (!isList)
            throw ERpcOutcomeUnknown("查询未返回记录列表");
        list = Converter::FromJsonList(result);
    });
    return list;
}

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

    std::unique_ptr<model::TCardUser>
    GetCardUserByPayCodeV2(const std::string &bookCode, const std::string &payCode, bool option) override
    {
        static const TRpcOperation op = Row(TJsonCallerKind::Main, "CardJsonRPC.getCardUserByPayCodeV2",
                                            "getCardUserByPayCodeV2 RPC ERROR：", 10000, std::nullopt);
        const std::string shown = core::MaskPaymentCode(payCode);
        std::unique_ptr<model::TCardUser> card;
        try {
            RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Text(payCode).Bool(option),
                            [&](const IJsonRpcResult &r) { card = json::TCardUserJson::FromJson(r.GetResult()); });
        } catch (const std::exception &e) {
            core::LogError(core::Format("扫描付款码V2[%s]无对应会员卡[%s]", shown, e.what()));
            throw;
        }
        if (card)
            core::LogInfo(core::Format("扫描付款码V2[%s]匹配会员卡[%d]", shown, card->CardUserNum));
        else
            core::LogInfo(core::Format("扫描付款码V2[%s]无对应会员卡", shown));
        return card;
    }

    std::unique_ptr<model::TCardUserArray>
    FindBlurCardByPrintedNum(const std::string &bookCode, const std::string &printedNum, bool option) override
    {
        static const TRpcOperation op = CardRow("CardJsonRPC.findBlurCardByPrintedNum", "RPC ERROR：", 10000, std::nullopt);
        return CardListRpc<json::TCardUserJson>(m_provider, op, TRpcParams().Text(bookCode).Text(printedNum).Bool(option));
    }

    std::unique_ptr<model::TClientPoint> SaveClientPointV2(const model::TClientPoint &point) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.saveClientPointV2", "saveClientPointV2 RPC ERROR：", 30000, 10000);
        return CardRecordRpc<json::TClientPointJson>(
            m_provider, op, TRpcParams().Text(point.SystemBookCode).Value(json::TClientPointJson::ToJson(point, true)));
    }

    std::unique_ptr<model::TCardUser> FindCardByOpenId(const std::string &bookCode, const std::string &openId) override
    {
        static const TRpcOperation op = CardRow("CardJsonRPC.findCardByOpenId", "RPC ERROR：", 10000, std::nullopt);
        return CardRecordRpc<json::TCardUserJson>(m_provider, op, TRpcParams().Text(bookCode).Text(openId));
    }

    std::unique_ptr<model::TClientPoint> ConsumePointToDepositV2(const model::TConsumePoint &point,
                                                                 const model::TCardDeposit &deposit) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.consumePointToDepositV2", "consumePointToDepositV2 RPC ERROR：", 30000, 10000);
        return CardRecordRpc<json::TClientPointJson>(m_provider, op,
                                                     TRpcParams()
                                                         .Text(point.SystemBookCode)
                                                         .Value(json::TConsumePointJson::ToJson(point, true))
                                                         .Value(json::TCardDepositJson::ToJson(deposit, true)));
    }

    void DoOriCardUserV2(const model::TOriCardUser &oldMember) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.doOriCardUserV2", "doOriCardUserV2 RPC ERROR：", 30000, 10000);
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(oldMember.SystemBookCode).Value(json::TOriCardUserJson::ToJson(oldMember, true)),
                        [](const IJsonRpcResult &) {});
    }

    void UploadCardDeposits(const std::string &bookCode,
                            int branchNum,
                            const model::TCardDepositArray &deposits,
                            const std::string &userCode) override
    {
        static const TRpcOperation op = CardRow("PosSynchJsonRPC.uploadCardDeposits", "RPC ERROR：", 30000, 10000);
        RunRpcOperation(m_provider, op,
                        TRpcParams()
                            .Text(bookCode)
                            .Int(branchNum)
                            .Value(json::TCardDepositJson::ToJsonList(deposits, true))
                            .Text(userCode),
                        [](const IJsonRpcResult &) {});
    }

    void UploadCardConsumes(const std::string &bookCode,
                            int branchNum,
                            const model::TCardConsumeArray &consumes,
                            const std::string &userCode) override
    {
        static const TRpcOperation op = CardRow("PosSynchJsonRPC.uploadCardConsumes", "RPC ERROR：", 30000, 10000);
        RunRpcOperation(m_provider, op,
                        TRpcParams()
                            .Text(bookCode)
                            .Int(branchNum)
                            .Value(json::TCardConsumeJson::ToJsonList(consumes, true))
                            .Text(userCode),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TCardUserRegisterArray> FindCardUserRegistersV2(const std::string &bookCode,
                                                                           int cardUserNum) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.findCardUserRegistersV2", "findCardUserRegistersV2 RPC ERROR：", 10000, 10000);
        return CardListRpc<json::TCardUserRegisterJson>(m_provider, op, TRpcParams().Text(bookCode).Int(cardUserNum));
    }

    std::unique_ptr<model::TClientPoint> SavePreConsumePoint(const std::string &bookCode,
                                                             const model::TConsumePoint &point) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.savePreConsumePoint", "savePreConsumePoint RPC ERROR：", 10000, std::nullopt);
        return CardRecordRpc<json::TClientPointJson>(
            m_provider, op, TRpcParams().Text(bookCode).Value(json::TConsumePointJson::ToPreJson(point, true)));
    }

    std::unique_ptr<model::TConsumePointArray> FindPreConsumePoints(const std::string &bookCode, int branchNum,
                                                                    int cardUserNum, int extra) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.findPreConsumePoints", "findPreConsumePoint RPC ERROR：", 10000, std::nullopt);
        auto list = std::make_unique<model::TConsumePointArray>();
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Int(branchNum).Int(cardUserNum).Int(extra),
                        [&](const IJsonRpcResult &r) {
                            if (auto read = json::TConsumePointJson::FromPreJsonList(r.GetResult()))
                                list = std::move(read);
                        });
        return list;
    }

    std::unique_ptr<model::TConsumePoint> AuditPreConsumePoint(const std::string &bookCode,
                                                               const model::TConsumePoint &point) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.auditPreConsumePoint", "auditPreConsumePoint RPC ERROR：", 10000, std::nullopt);
        return RunRpc<std::unique_ptr<model::TConsumePoint>>(
            m_provider, op, TRpcParams().Text(bookCode).Value(json::TConsumePointJson::ToPreJson(point, true)),
            [](const IJsonRpcResult &r) { return json::TConsumePointJson::FromPreJson(r.GetResult()); });
    }

    std::unique_ptr<model::TCardConsume> ReadCardConsume(const std::string &bookCode,
                                                         const std::string &consumeFid) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.readCardConsume", "ReadCardConsume RPC ERROR：", 10000, std::nullopt);
        return HeldCardRecordRpc<json::TCardConsumeJson>(m_provider, op, TRpcParams().Text(bookCode).Text(consumeFid),
                                                         "consumeFid");
    }

    std::unique_ptr<model::TCardConsume>
    ReadUnCardConsumeByOrderNo(const std::string &bookCode, const std::string &orderNo, int cardUserNum) override
    {
        static const TRpcOperation op = CardRow("CardJsonRPC.readUnCardConsumeByOrderNo",
                                                "readUnCardConsumeByOrderNo RPC ERROR：", 10000, std::nullopt);
        return HeldCardRecordRpc<json::TCardConsumeJson>(
            m_provider, op, TRpcParams().Text(bookCode).Text(orderNo).Int(cardUserNum), "consumeFid");
    }

    void SaveCardUserLog(const std::string &bookCode, const model::TCardUserLog &log) override
    {
        static const TRpcOperation op = CardRow("BizJsonRPC.saveCardUserLog", "saveCardUserLog RPC ERROR：", 10000, 10000);
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TCardUserLogJson::ToJson(log, true)),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TConsumePointArray> FindNoCardConsumePoints(const std::string &bookCode,
                                                                       const std::string &customerId) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.findNoCardConsumePoints", "findNoCardConsumePoints RPC ERROR：", 10000, 10000);
        return HeldCardListRpc<json::TConsumePointJson>(m_provider, op, TRpcParams().Text(bookCode).Text(customerId));
    }

    std::unique_ptr<model::TConsumePointArray> FindConsumePointsV2(const std::string &bookCode, int cardUserNum) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.findConsumePointsV2", "findConsumePointsV2 RPC ERROR：", 10000, 10000);
        return HeldCardListRpc<json::TConsumePointJson>(m_provider, op, TRpcParams().Text(bookCode).Int(cardUserNum));
    }

    void UpdateCardUserUpgradeV3(const std::string &bookCode, const model::TCardUserUpgrade &upgrade,
                                 const std::string &userName) override
    {
        static const TRpcOperation op = CardRow("CardJsonRPC.updateCardUserUpgradeV3",
                                                "updateCardUserUpgradeV3 RPC ERROR：", 10000, std::nullopt);
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TCardUserUpgradeJson::ToJson(upgrade, true)).Text(userName),
                        [](const IJsonRpcResult &) {});
    }

    std::unique_ptr<model::TCardUserUpgrade> GetCardUserUpgradeV2(const std::string &bookCode, int cardUserNum,
                                                                  int cardType) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.getCardUserUpgradeV2", "getCardUserUpgradeV2 RPC ERROR：", 10000, std::nullopt);
        return CardRecordRpc<json::TCardUserUpgradeJson>(m_provider, op,
                                                         TRpcParams().Text(bookCode).Int(cardUserNum).Int(cardType));
    }

    TTicketSendDetailList GetTicketSendDetailPage(const std::string &bookCode, int cardUserNum, int offset,
                                                  int limit) override
    {
        static const TRpcOperation op =
            CardRow("CardJsonRPC.getTicketSendDetailPage", "getTicketSendDetailPage RPC ERROR：", 10000, std::nullopt);
        return RunRpc<TTicketSendDetailList>(
            m_provider, op,
            TRpcParams().Text(bookCode).Int(cardUserNum).Int(offset).Int(limit).Text("ticketSendDetailSendTime").Text("DESC"),
            [](const IJsonRpcResult &r) {
                TTicketSendDetailList page;
                const TJsonValue *result = r.GetResult();
                if (json::IsNil(result) || !result->is_object())
                    return page;
                page.TotalCount = json::ReadInt(json::Member(result, "totalCount"));
                if (auto coupons = json::TTicketSendDetailJson::FromJsonList(json::Member(result, "ticketSendDetails")))
                    page.TicketSendDetails = std::move(coupons);
                return page;
            });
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
