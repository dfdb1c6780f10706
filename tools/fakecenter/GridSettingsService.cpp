#include "fakecenter/GridSettingsService.h"

#include "fakecenter/BinaryEndpoint.h"
#include "model/ModelRegistration.h"
#include "model/runtime/CloneOf.h"
#include "model/runtime/TRORegistry.h"

namespace fakecenter {

namespace {

constexpr const char *kGridService = "GridCustomSettingService";

void EnsureGridClassesKnown()
{
    if (!model::FindROClass("TGridCustomSettingArray"))
        model::RegisterModelClasses();
}

} // namespace

GridSettingsService::GridSettingsService(BinaryEndpoint &endpoint)
{
    EnsureGridClassesKnown();
    endpoint.On(kGridService, "Load", [this](BinaryCall &call) {
        const std::string book = call.In().ReadStringValue("ASystemBookCode", std::string(), -1);
        const int branch = call.In().ReadIntegerValue("ABranchNum", 0, -1);
        std::unique_ptr<model::TGridCustomSettingArray> list;
        {
            std::lock_guard<std::mutex> guard(m_lock);
            ++m_loads;
            if (!m_failure.empty()) {
                call.FailAs("EROServerException", m_failure);
                return;
            }
            const auto it = m_lists.find({book, branch});
            if (it != m_lists.end())
                list = model::CloneOf(*it->second);
        }
        call.Out().WriteArrayValue("Result", list.get(), model::TGridCustomSettingArray::kClassInfo, -1);
    });
    endpoint.On(kGridService, "SaveOrUpdate", [this](BinaryCall &call) {
        const std::string book = call.In().ReadStringValue("ASystemBookCode", std::string(), -1);
        const int branch = call.In().ReadIntegerValue("ABranchNum", 0, -1);
        std::unique_ptr<model::TROComplexType> read = call.In().ReadArrayValue(
            "AGridCustomSettingArray", model::TGridCustomSettingArray::kClassInfo, nullptr, -1);
        std::lock_guard<std::mutex> guard(m_lock);
        ++m_saves;
        if (!m_failure.empty()) {
            call.FailAs("EROServerException", m_failure);
            return;
        }
        auto list = std::make_unique<model::TGridCustomSettingArray>();
        if (auto *sent = dynamic_cast<model::TGridCustomSettingArray *>(read.get()))
            list = model::CloneOf(*sent);
        m_lists[{book, branch}] = std::move(list);
    });
}

std::unique_ptr<model::TGridCustomSettingArray> GridSettingsService::Stored(const std::string &book, int branch) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const auto it = m_lists.find({book, branch});
    return it == m_lists.end() ? nullptr : model::CloneOf(*it->second);
}

void GridSettingsService::Store(const std::string &book, int branch, const model::TGridCustomSettingArray &list)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_lists[{book, branch}] = model::CloneOf(list);
}

void GridSettingsService::FailWith(std::string message)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_failure = std::move(message);
}

int GridSettingsService::Loads() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_loads;
}

int GridSettingsService::Saves() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_saves;
}

} // namespace fakecenter
