#include "devices/recognition/popup/AiItemPopupModel.h"

#include "calc/TenantSwitch.h"
#include "config/TenantLists.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/layout/TouchLayout.h"
#include "params/session/RecognitionState.h"
#include "params/session/TillRuntime.h"

#include <chrono>
#include <system_error>

namespace devices::recognition {

namespace {

bool PopupFileExists(const std::filesystem::path &path)
{
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

std::string PopupTrim(const std::string &text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

} // namespace

TAiItemPopupModel::TAiItemPopupModel(TAiPopupEnv env) : m_env(std::move(env))
{
    if (!m_env.AnyCardTenant)
        m_env.AnyCardTenant = [] {
            return params::HasSession() && calc::IsTenantIn(config::tenantlist::AnyCardType);
        };
    if (!m_env.Style)
        m_env.Style = [] { return params::GetTouchFormStyle(); };
    if (!m_env.HalfKiloUnitText)
        m_env.HalfKiloUnitText = [] { return params::TillRuntime().WeightUnitText(); };
    if (!m_env.Millis)
        m_env.Millis = [] {
            return static_cast<std::int64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::chrono::steady_clock::now().time_since_epoch())
                                                  .count());
        };
    // The window sits beside the sale screen, above every other window.
    m_view.Left = 810;
    m_view.Top = 80;
    m_view.TopMost = true;
}

void TAiItemPopupModel::Notify()
{
    if (Changed)
        Changed();
}

bool TAiItemPopupModel::CreateAiItemForm()
{
    if (!m_created) {
        params::Recognition().AiPopupVisible = true;
        m_view.Showing = true;
        m_created = true;
        Notify();
    }
    return true;
}

void TAiItemPopupModel::ShowAiItems(const std::shared_ptr<model::TPosItemArray> &items)
{
    auto &state = params::Recognition();
    if (state.AiPopupState > 1) {
        core::LogDebug("AI已有显示，稍后处理");
        return;
    }
    struct TBackToIdle
    {
        std::atomic<int> &state;
        ~TBackToIdle() { state = 0; }
    } idle{state.AiPopupState};
    state.AiPopupState = 1;
    try {
        if (FaultAt)
            FaultAt(1);
        m_view.TopMost = true;
        LoadItems(items.get());
        state.AiPopupVisible = true;
    } catch (const std::exception &e) {
        core::LogError(std::string("Error occurred while showing form: ") + e.what());
        Notify();
        return;
    }
    try {
        state.AiPopupState = 2;
        if (FaultAt)
            FaultAt(2);
        if (m_view.Showing) {
            m_view.OkEnabled = true;
            core::LogInfo("more_show");
        } else {
            core::LogInfo("show");
            m_view.Showing = true;
            core::LogInfo("show-all");
        }
        state.AiPopupState = 3;
    } catch (const std::exception &e) {
        core::LogError(std::string("Error form: ") + e.what());
        Notify();
        return;
    }
    std::shared_ptr<model::TPosItemArray> pending = state.PendingAiItems();
    if (pending && pending->Count() > 0) {
        core::LogInfo("start_load:");
        state.AiPopupState = 4;
        core::LogInfo("start_load1");
        LoadItems(CloneAiItemList(*pending).get());
        core::LogInfo("start_load3");
        core::LogInfo("start_load4");
        state.TakePendingAiItems();
        core::LogInfo("start_load5");
        state.AiPopupState = 5;
        core::LogInfo("end_load;");
    }
    Notify();
}

void TAiItemPopupModel::HideAiItemForm()
{
    auto &state = params::Recognition();
    state.SetAiLastShownResult({});
    if (m_created) {
        state.AiPopupVisible = false;
        m_view.Showing = false;
        Notify();
    }
}

bool TAiItemPopupModel::ReshowAiItemForm()
{
    if (!m_created)
        return false;
    m_view.Showing = true;
    params::Recognition().AiPopupVisible = true;
    Notify();
    return true;
}

bool TAiItemPopupModel::IsAiItemFormShowing() const
{
    return m_created && m_view.Showing;
}

std::shared_ptr<model::TPosItemArray> TAiItemPopupModel::CloneAiItemList(const model::TPosItemArray &items)
{
    core::LogInfo("start_load_clone");
    core::LogInfo("start_load_count:" + std::to_string(items.Count()));
    auto copy = std::make_shared<model::TPosItemArray>();
    for (int i = 0; i < items.Count(); ++i) {
        const model::TPosItem *item = items.GetItems(i);
        core::LogInfo("start_load:" + std::to_string(i));
        if (!item)
            continue;
        core::LogInfo("start_load2:" + std::to_string(i));
        copy->Add(model::CloneOf(*item));
        core::LogInfo("start_load3:" + std::to_string(i));
    }
    core::LogInfo("start_load_clone");
    return copy;
}

std::string TAiItemPopupModel::AiItemDisplayCode(const model::TPosItem &item)
{
    return params::GetItemDisplayCode(item);
}

std::filesystem::path TAiItemPopupModel::FindPicture(const model::TPosItem &item, TAiCardView &card) const
{
    const std::filesystem::path images = m_env.ProgramDir / "POSImages";
    const std::string num = std::to_string(item.ItemNum);
    if (!item.PosImageType.empty())
        return images / (num + item.PosImageType);
    for (const char *ext : {".jpg", ".jpeg", ".png", ".gif"})
        if (PopupFileExists(images / (num + ext)))
            return images / (num + ext);
    if (item.ItemType == 6 && m_env.AnyCardTenant()) {
        // a text card: the name moves into the text panel
        card.Name.clear();
        card.TextPanelTop = 120;
        card.TextCardName = item.ItemName;
        return {};
    }
    if (item.AiImageUrl.empty())
        return {};
    // The address is UTF-8 text, which is what the paths here are made of; the unconverted
    // form is the same bytes read as they stand.
    const std::filesystem::path url = std::filesystem::u8path(item.AiImageUrl.str());
    core::LogInfo("image_url1:" + item.AiImageUrl);
    if (PopupFileExists(url))
        return url;
    core::LogInfo("image_url2:" + item.AiImageUrl);
    const std::filesystem::path raw(item.AiImageUrl.str());
    if (PopupFileExists(raw))
        return raw;
    if (PopupFileExists(images / (item.ItemCode + ".jpg")))
        return images / (item.ItemCode + ".jpg");
    const std::filesystem::path downloaded = m_env.ProgramDir / "POSAiImages" / (num + ".jpg");
    if (PopupFileExists(downloaded))
        return downloaded;
    return {};
}

std::string TAiItemPopupModel::PriceLabel(const model::TPosItem &item) const
{
    std::shared_ptr<const model::TTouchFormStyle> style;
    try {
        style = m_env.Style();
    } catch (const std::exception &e) {
        // without a touch layout the card shows the code
        core::LogWarn(std::string("touch layout: ") + e.what());
    }
    if (!style || !style->ShowStandardPrice) {
        if (m_env.AnyCardTenant()) {
            const std::string code = AiItemDisplayCode(item);
            return code != item.ItemCode ? code : "*" + item.ItemCode;
        }
        return "*" + item.ItemCode;
    }
    const double regular = params::GetItemLevelPrice(item, 1, 0);
    if (style->UserJinPrice && PopupTrim(item.ItemUnit) == "公斤")
        return "￥" + core::FormatFloat("0.00", regular / 2) + "/" + m_env.HalfKiloUnitText();
    return "￥" + core::FormatFloat("0.00", regular) + "/" + params::GetItemUnitName(item);
}

void TAiItemPopupModel::LoadItems(const model::TPosItemArray *items)
{
    core::LogInfo("show_itemNums");
    for (TAiCardView &card : m_view.Cards)
        card = TAiCardView{};
    m_view.LogoVisible = m_env.AIType == "支付宝AI";
    if (!items || items->Count() == 0)
        return;
    const std::int64_t start = m_env.Millis();
    for (int n = 0; n < 3 && n < items->Count(); ++n) {
        const model::TPosItem *item = items->GetItems(n);
        if (!item)
            continue;
        TAiCardView &card = m_view.Cards[n];
        card.BackgroundVisible = true;
        card.PriceVisible = true;
        card.Name = item->ItemName;
        const std::filesystem::path picture = FindPicture(*item, card);
        card.Picture = PopupFileExists(picture) ? picture : std::filesystem::path();
        card.Price = PriceLabel(*item);
        card.Hint = std::to_string(item->ItemNum);
        core::LogInfo("item" + std::to_string(n + 1) + ":" + item->ItemName);
    }
    core::LogInfo("time_result：" + std::to_string(m_env.Millis() - start));
}

void TAiItemPopupModel::ChooseCard(int n)
{
    if (n < 1 || n > 3)
        return;
    core::LogInfo("input_" + std::to_string(n));
    const std::string hint = m_view.Cards[n - 1].Hint;
    auto &state = params::Recognition();
    m_view.Showing = false;
    if (hint.empty() || !m_created) {
        state.AiPopupVisible = false;
        Notify();
        return;
    }
    m_view.TopMost = false;
    core::LogInfo("input_" + std::to_string(n) + "1");
    state.AiChosenPosition = n;
    state.AiPopupVisible = false;
    Notify();
    if (m_env.Host)
        m_env.Host->AddRecognizedItem(hint);
}

void TAiItemPopupModel::OkClick()
{
    m_view.OkEnabled = false;
    Notify();
    core::LogInfo("start_ai");
    try {
        if (m_env.Host)
            m_env.Host->RunRecognitionAction();
    } catch (const std::exception &e) {
        core::LogError(std::string("start_ai: ") + e.what());
    }
    core::LogInfo("end_ai");
    m_view.OkEnabled = true;
    Notify();
}

void TAiItemPopupModel::KeyPress(char key)
{
    if (key == '1' && IsAiItemFormShowing() && m_env.Host)
        m_env.Host->ShortcutKey(key);
}

void TFmeShowAiItem::ImageClick(int n)
{
    if (n >= 1 && n <= 3 && m_host)
        m_host->AddRecognizedItem(Hints[n - 1]);
}

void TFmeShowAiItem::FindClick()
{
    if (m_host)
        m_host->QueryItemByText({});
}

void TFmeShowAiItem::OkClick()
{
    OkEnabled = false;
    core::LogInfo("start_ai");
    try {
        if (m_host)
            m_host->RunRecognitionAction();
    } catch (const std::exception &e) {
        core::LogError(std::string("start_ai: ") + e.what());
    }
    core::LogInfo("end_ai");
    OkEnabled = true;
}

} // namespace devices::recognition
