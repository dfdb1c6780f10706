#include "reports/twocolour/MasfStartup.h"

#include "config/TenantLists.h"
#include "core/Logging.h"
#include "params/members/CardRemote.h"
#include "params/session/SessionState.h"
#include "platform/printing/IMasfPosSdk.h"
#include "reports/twocolour/TwoColourPrint.h"
#include "services/json/receipt/MasfTemplateJson.h"

#include <exception>
#include <string>

namespace reports::twocolour {

namespace {

using platform::printing::IMasfPosSdk;

std::string StartupErrorText(IMasfPosSdk &sdk, int status)
{
    std::string text = sdk.get_error_msg(status);
    return text.empty() ? std::to_string(status) : text;
}

bool TwoColourTenant()
{
    params::ISessionState &session = params::Session();
    return session.TenantLists().Contains(config::tenantlist::AnyCardType, session.BookCode())
           && params::IsMasfTemplateEnabled();
}

//! The template types' codes, one per line, between "[" and "]".
std::string TemplateCondition(const std::string &typesText)
{
    std::string condition = "[";
    for (const auto &type : services::json::receipt::TMasfPosTemplateType::FromArrayText(typesText))
        condition += type.Code + "\n";
    return condition + "]";
}

//! Why the templates were not stored; empty when they were.
std::string DownloadTemplates(IMasfPosSdk &sdk)
{
    std::string types;
    const int typeStatus = sdk.get_template_type(types, IMasfPosSdk::kSmallBuffer);
    if (typeStatus != 0) {
        core::LogInfo("getTemplateType-failt:" + StartupErrorText(sdk, typeStatus));
        types.clear();
    } else {
        core::LogInfo("getTemplateType-success:" + types);
    }
    const std::string condition = TemplateCondition(types);
    core::LogInfo("templateType:" + condition);
    if (condition.empty())
        return {};
    std::string templates;
    const int status =
        sdk.get_template_by_condition(condition, "", templates, IMasfPosSdk::kTemplateBuffer);
    if (status != 0) {
        const std::string failure = "getTemplateTypeCondition-failt:" + StartupErrorText(sdk, status);
        core::LogInfo(failure);
        return failure;
    }
    core::LogInfo("getTemplateTypeCondition-success:" + templates);
    params::SaveDefaultMasfTemplate(templates);
    return typeStatus != 0 ? "getTemplateType-failt:" + StartupErrorText(sdk, typeStatus) : std::string();
}

} // namespace

std::string StartMasfPosSdk(bool withTemplates)
{
    try {
        if (!TwoColourTenant())
            return {};
        core::LogInfo("开始初始化 masf_pos_sdk");
        TwoColourEnvironment *env = CurrentTwoColourEnvironment();
        if (!env || !env->Sdk || env->TestEnvironment || !env->Sdk->LoadMasfPosSdk()) {
            core::LogInfo("初始化 masf_pos_sdk失败");
            return "初始化 masf_pos_sdk失败";
        }
        IMasfPosSdk &sdk = *env->Sdk;
        const int status = sdk.set_app_infos(env->AppId, env->AppSecret, "ISV");
        if (status != 0) {
            core::LogInfo("setAppInfos失败：" + StartupErrorText(sdk, status));
        } else {
            core::LogInfo("setAppInfos:success");
            std::string token;
            const int tokenStatus = sdk.get_token(token, IMasfPosSdk::kSmallBuffer);
            // The token stays inside the SDK; only the outcome is logged.
            if (tokenStatus != 0)
                core::LogInfo("getToken失败：" + StartupErrorText(sdk, tokenStatus));
            else
                core::LogInfo("getToken:success");
        }
        if (withTemplates)
            return DownloadTemplates(sdk);
    } catch (const std::exception &e) {
        core::LogError(std::string("初始化 masf_pos_sdk失败：") + e.what());
        return std::string("初始化 masf_pos_sdk失败：") + e.what();
    }
    return {};
}

} // namespace reports::twocolour
