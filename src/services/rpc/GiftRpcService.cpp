#include "services/rpc/GiftRpcService.h"

#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "services/json/JsonValueForms.h"
#include "services/json/member/MemberPostingJson.h"
#include "services/rpc/RpcRows.h"

namespace services::rpc {

namespace {

constexpr int kPartnerChannel = 102;

//! A row of the partner channel. The request goes uncompressed: the platform does not take a
//! gzip body (the shared caller keeps its own setting).
TRpcOperation Partner(const char *method, const char *label)
{
    TRpcOperation op = Row(TJsonCallerKind::Channel, method, label, 40000, 10000);
    op.Channel = kPartnerChannel;
    op.Adjust = [](TJsonCallerSettings &settings) { settings.GzipRequest = false; };
    return op;
}

struct TPartnerAnswer
{
    bool Success = false;
    int Code = 0;
    std::string Message;
};

//! "success", "code" and "message" of the reply's result; a reply without one is a failure.
TPartnerAnswer ReadAnswer(const IJsonRpcResult &r, const char *what)
{
    const TJsonValue *result = r.GetResult();
    if (json::IsNil(result) || !result->is_object())
        throw core::Exception(core::Format("%s：平台未返回结果", what));
    TPartnerAnswer answer;
    answer.Success = json::ReadBool(result->contains("success") ? &(*result)["success"] : nullptr);
    answer.Code = json::ReadInt(result->contains("code") ? &(*result)["code"] : nullptr);
    answer.Message = json::ReadText(result->contains("message") ? &(*result)["message"] : nullptr);
    return answer;
}

std::string GiftTextOf(const TJsonValue &value, const char *key)
{
    return json::ReadText(value.contains(key) ? &value[key] : nullptr);
}

class TGiftRpcService final : public IGiftRpcService
{
public:
    explicit TGiftRpcService(IJsonCallerProvider &provider)
        : m_provider(provider)
    {}
    explicit TGiftRpcService(std::unique_ptr<IJsonCallerProvider> owned)
        : m_owned(std::move(owned))
        , m_provider(*m_owned)
    {}

    void PayPointV2(const std::string &bookCode, const model::TVqdPointRequest &request) override
    {
        static const TRpcOperation op = Partner("payPointV2", "payPoint RPC ERROR：");
        TPartnerAnswer answer;
        RunRpcOperation(m_provider, op,
                        TRpcParams().Text(bookCode).Value(json::TVqdPointRequestJson::ToJson(request)),
                        [&](const IJsonRpcResult &r) { answer = ReadAnswer(r, "积分抵扣失败"); });
        if (!answer.Success) {
            const std::string text = core::Format("积分抵扣失败%d: %s", answer.Code, answer.Message);
            core::LogError(text);
            throw core::Exception(text);
        }
        core::LogInfo("积分抵扣成功:" + request.PosOrderNo);
    }

    void RefundPointV2(const std::string &bookCode, const model::TVqdPointRequest &request,
                       std::string &status) override
    {
        static const TRpcOperation op = Partner("refundPointV2", "refundPointV2 RPC ERROR：");
        TPartnerAnswer answer;
        try {
            RunRpcOperation(m_provider, op,
                            TRpcParams().Text(bookCode).Value(json::TVqdPointRequestJson::ToJson(request)),
                            [&](const IJsonRpcResult &r) { answer = ReadAnswer(r, "积分抵扣退款失败"); });
        } catch (...) {
            status = "error";
            throw;
        }
        if (!answer.Success) {
            status = "error";
            const std::string text = core::Format("积分抵扣退款失败%d: %s", answer.Code, answer.Message);
            core::LogError(text);
            throw core::Exception(text);
        }
        core::LogInfo("积分抵扣退款成功");
    }

    void IotOrder(const std::string &bookCode, const json::paybox::TIotOrder &order) override
    {
        static const TRpcOperation op = Partner("iotOrder", "iotOrder RPC ERROR：");
        const TJsonValue object = order.ToJson();
        core::LogInfo(object.dump(-1, ' ', false, TJsonValue::error_handler_t::replace));
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode).Value(object), [](const IJsonRpcResult &r) {
            const auto reply = r.GetJson();
            core::LogInfo("上传成功：" + (reply ? reply->dump(-1, ' ', false, TJsonValue::error_handler_t::replace)
                                                  : std::string()));
        });
    }

    std::unique_ptr<TBpCardJson> FindCardParam(const std::string &bookCode) override
    {
        static const TRpcOperation op = Partner("findCardParam", "findCardParam RPC ERROR：");
        std::unique_ptr<TBpCardJson> found;
        RunRpcOperation(m_provider, op, TRpcParams().Text(bookCode), [&](const IJsonRpcResult &r) {
            const TJsonValue *result = r.GetResult();
            if (json::IsNil(result) || !result->is_object())
                throw core::Exception("读取卡参数失败：平台未返回结果");
            const int code = json::ReadInt(result->contains("code") ? &(*result)["code"] : nullptr);
            if (code != 0 || !result->contains("data") || !(*result)["data"].is_object())
                return;
            found = std::make_unique<TBpCardJson>(TBpCardJson::FromJson((*result)["data"]));
        });
        return found;
    }

private:
    std::unique_ptr<IJsonCallerProvider> m_owned;
    IJsonCallerProvider &m_provider;
};

} // namespace

TBpCardJson TBpCardJson::FromJson(const TJsonValue &value)
{
    TBpCardJson card;
    if (!value.is_object())
        return card;
    card.AppId = GiftTextOf(value, "app_id");
    card.ProviderId = GiftTextOf(value, "provider_id");
    card.TemplateId = GiftTextOf(value, "template_id");
    card.ExtemplateId = GiftTextOf(value, "extemplate_id");
    return card;
}

TJsonValue TBpCardJson::ToJson() const
{
    return TJsonValue{{"app_id", AppId},
                      {"provider_id", ProviderId},
                      {"template_id", TemplateId},
                      {"extemplate_id", ExtemplateId}};
}

namespace CoGiftRpcService {

std::unique_ptr<IGiftRpcService> Create()
{
    return std::make_unique<TGiftRpcService>(HostCallerProvider());
}

std::unique_ptr<IGiftRpcService> Create(IJsonCallerProvider &provider)
{
    return std::make_unique<TGiftRpcService>(provider);
}

} // namespace CoGiftRpcService

} // namespace services::rpc
