#include "checkout/box/WeixinPaySettings.h"

#include "config/LocalSecret.h"
#include "core/Logging.h"
#include "model/organisation.h"
#include "services/context/HostContext.h"
#include "services/jsonrpc/HttpPost.h"

namespace checkout::box {

namespace {

using services::json::TWeixinLicResponse;

std::string FetchCertificate(const TWeixinPaySource &source, const std::string &url)
{
    if (source.Fetch)
        return source.Fetch(url);
    return services::HttpGet(url, kCertificateTimeoutMs, kCertificateTimeoutMs, 1024 * 1024).Body;
}

//! The parameter text of the resource: the settings with certificate and key protected.
std::string StoredParam(const TWeixinLicResponse &settings, const config::LocalSecret *secret)
{
    services::TJsonValue object = settings.ToJson();
    if (secret) {
        object["certStr"] = secret->Protect(settings.CertStr);
        object["secretKey"] = secret->Protect(settings.SecretKey);
    }
    return object.dump(4, ' ', true, services::TJsonValue::error_handler_t::replace);
}

std::unique_ptr<TWeixinLicResponse> FromStoredParam(const std::string &param, const config::LocalSecret *secret)
{
    auto settings = TWeixinLicResponse::FromJsonText(param);
    if (settings && secret) {
        settings->CertStr = secret->Unprotect(settings->CertStr);
        settings->SecretKey = secret->Unprotect(settings->SecretKey);
    }
    return settings;
}

std::unique_ptr<model::TBookResource> ResourceOf(const std::string &bookCode, const std::string &param)
{
    auto resource = std::make_unique<model::TBookResource>();
    resource->BookCode = bookCode;
    resource->BookResourceName = kWeixinPayResource;
    resource->BookResourceParam = param;
    return resource;
}

void PutInCache(const TWeixinPaySource &source, std::unique_ptr<model::TBookResource> resource)
{
    if (!source.Cache)
        return;
    auto list = std::make_unique<model::TBookResourceArray>();
    list->Add(std::move(resource));
    try {
        source.Cache->RemoveCache(kWeixinPayResource);
        source.Cache->AddCache(kWeixinPayResource, std::move(list), -1, -1);
    } catch (const std::exception &e) {
        core::LogWarn(std::string("微信配置缓存错误：") + e.what());
    }
}

} // namespace

std::unique_ptr<TWeixinLicResponse> GetWeixinPaySettings(const TWeixinPaySource &source)
{
    if (source.Cache) {
        if (const auto entry = source.Cache->GetCache(kWeixinPayResource)) {
            const auto *list = dynamic_cast<const model::TBookResourceArray *>(entry->GetData());
            const model::TBookResource *resource = list && list->Count() > 0 ? list->GetItems(0) : nullptr;
            if (!resource || resource->BookResourceParam.empty())
                return nullptr;
            return FromStoredParam(resource->BookResourceParam, source.Secret);
        }
    }
    auto settings = source.ReadRemote ? source.ReadRemote() : nullptr;
    if (!settings || settings->CertTempUrl.empty())
        return nullptr;
    try {
        settings->CertStr = FetchCertificate(source, settings->CertTempUrl);
    } catch (const std::exception &e) {
        core::LogError("证书内容下载异常[" + settings->CertTempUrl + "][" + e.what() + "]");
        settings->CertStr.clear();
    }
    if (!settings->CertStr.empty()) {
        const std::string param = StoredParam(*settings, source.Secret);
        if (source.SaveLocal) {
            try {
                source.SaveLocal(*ResourceOf(source.BookCode, param));
            } catch (const std::exception &e) {
                core::LogError(std::string("保存微信配置失败：") + e.what());
            }
        }
        PutInCache(source, ResourceOf(source.BookCode, param));
        return settings;
    }
    core::LogInfo("url下载证书异常,从本地数据库获取证书信息");
    auto local = source.ReadLocal ? source.ReadLocal() : nullptr;
    if (!local) {
        core::LogError("未找到本地微信配置;");
        return nullptr;
    }
    core::LogInfo("获取到本地微信配置内容成功;");
    auto stored = FromStoredParam(local->BookResourceParam, source.Secret);
    PutInCache(source, std::move(local));
    return stored;
}

} // namespace checkout::box
