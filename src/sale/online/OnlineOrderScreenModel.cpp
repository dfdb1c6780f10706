/*
 * Holds the state and rules of the online-order screen: which orders are listed, which one is
 * open, and what its header and item grid say. A query result becomes Shown, FillOrderList turns
 * that into ListRows, and ShowOrder reads one order afresh into Order, Header and ItemRows.
 * ListRows refer to Shown by index, so each change of Shown must be followed by FillOrderList. The
 * callbacks and the prompt in m_env are optional and tested before use, but Queries must be set.
 * The two open functions at the end check the user's right before they build the model and hand it
 * to the runner.
 */
#include "sale/online/OnlineOrderScreenModel.h"

#include "config/TenantLists.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "core/TextUtils.h"
#include "core/prompt/IPrompt.h"
#include "params/rights/RightsChecks.h"
#include "platform/display/CustomerScreen.h"
#include "services/json/JsonValueForms.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

namespace sale::online {

namespace {

using services::json::OmsOrderStatusName;
using services::json::OmsRefundStatusName;
using services::json::OmsShippingTypeName;
using services::json::TOMSOrderItemJson;

// The queries here ask for page 1 only, so this is also the most orders a tab requests.
constexpr int kPageSize = 200;
constexpr const char *kQueryingText = "正在查询，请稍等....";

// How one tab is queried: the state, the days to look back, whether a non-empty result is reused
// on the next click, the name for the log, and whether the latest shipped order comes first.
struct TTabRow
{
    int State;
    int Days;
    bool Cached;
    const char *Name;
    bool LatestShippedFirst;
};

const TTabRow &TabRow(int tab)
{
    // The position in the table is the tab number, so the rows must stay in the order of
    // EOnlineTab.
    static const TTabRow rows[] = {
        {0, 3, true, "全部", false},
        {2, 3, false, "待发货", false},
        {1, 3, false, "待自提", false},
        {4, 1, false, "已发货", true},
        {5, 1, false, "已自提", true},
    };
    return rows[std::clamp(tab, 0, 4)];
}

std::string Money(double value)
{
    // 1234.5 becomes "1,234.50".
    return core::FormatFloat("#,##0.00", value);
}

bool Contains(const std::string &text, const char *part)
{
    return text.find(part) != std::string::npos;
}

//! The text without its last `count` characters (UTF-8 aware).
std::string WithoutLast(const std::string &text, std::size_t count)
{
    // Each round steps back over continuation bytes to the start of a character, so "ab单" without
    // its last 1 is "ab" and no partial character is left. A count beyond the length gives an
    // empty text.
    std::size_t end = text.size();
    while (count > 0 && end > 0) {
        --end;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            --end;
        --count;
    }
    return text.substr(0, end);
}

bool Present(const std::string &text)
{
    // The word "null" in a text field counts as missing, just like an empty text.
    return !text.empty() && text != "null";
}

//! A presale item may be handed out once its fetch date has come.
bool IsItemDue(const TOMSOrderItemJson &item, core::TDateTime today)
{
    if (!item.Presale)
        return true;
    // A presale item without a fetch date is not due. With one, it is due from the start of that
    // day, whatever the hour.
    return item.FetchGoodsTime.Value() != 0
           && core::DateOf(today).Value() >= core::DateOf(item.FetchGoodsTime).Value();
}

//! The file begins as a JPEG or PNG picture does.
bool IsPictureFile(const std::filesystem::path &file)
{
    std::ifstream in(file, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    // The number of bytes read guards the comparisons: a missing, empty or shorter file fails
    // them. The bytes are compared as unsigned, because a signed char could never equal 0xFF.
    const auto n = in.gcount();
    const auto b = [&](int i) { return static_cast<unsigned char>(head[i]); };
    if (n >= 3 && b(0) == 0xFF && b(1) == 0xD8 && b(2) == 0xFF)
        return true;
    return n >= 8 && b(0) == 0x89 && head[1] == 'P' && head[2] == 'N' && head[3] == 'G' && b(4) == 0x0D
           && b(5) == 0x0A && b(6) == 0x1A && b(7) == 0x0A;
}

std::unique_ptr<model::TGridCustomSetting> DefaultListSetting()
{
    auto setting = std::make_unique<model::TGridCustomSetting>();
    setting->GridName = "asgOnlineOrder";
    const char *names[] = {"", "单据", "客户", "订单日期/金额", "备注"};
    for (int i = 0; i < 5; ++i) {
        model::TColumnCustomSetting *column = setting->GetColSettings()->Add();
        column->ColIndex = i;
        column->ColName = names[i];
        column->ColVisable = true;
        // Only the first column, the one without a name, cannot be hidden.
        column->ColHideEnable = i > 0;
    }
    return setting;
}

} // namespace

std::string EscapeOnlineMarkup(const std::string &text)
{
    std::string escaped;
    escaped.reserve(text.size());
    // One pass over the source text, so the ampersands written by the replacements are not escaped
    // again.
    for (const char ch : text) {
        switch (ch) {
        case '&':
            escaped += "&amp;";
            break;
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        default:
            escaped += ch;
        }
    }
    return escaped;
}

std::string OnlineMarkupToHtml(const std::string &markup)
{
    std::string html;
    // The screen's own tags are matched first and in upper case only; a lower-case one is shown as
    // text. Ampersands pass unchanged, since the fields were already escaped by EscapeOnlineMarkup
    // and a second escape would show the entity itself.
    for (std::size_t i = 0; i < markup.size();) {
        if (markup.compare(i, 4, "<BR>") == 0) {
            html += "<br>";
            i += 4;
        } else if (markup.compare(i, 3, "<B>") == 0) {
            html += "<b>";
            i += 3;
        } else if (markup.compare(i, 4, "</B>") == 0) {
            html += "</b>";
            i += 4;
        } else if (markup[i] == '<') {
            // Only the screen's own tags are tags.
            html += "&lt;";
            ++i;
        } else {
            html += markup[i++];
        }
    }
    return html;
}

std::string OnlineMarkupToPlain(const std::string &markup)
{
    std::string plain;
    // Undoes EscapeOnlineMarkup. Each entity is decoded and skipped in one step, so a customer
    // text that itself spelled out an entity comes back as typed instead of being decoded twice.
    for (std::size_t i = 0; i < markup.size();) {
        if (markup.compare(i, 4, "<BR>") == 0) {
            plain += '\n';
            i += 4;
        } else if (markup.compare(i, 3, "<B>") == 0) {
            i += 3;
        } else if (markup.compare(i, 4, "</B>") == 0) {
            i += 4;
        } else if (markup.compare(i, 5, "&amp;") == 0) {
            plain += '&';
            i += 5;
        } else if (markup.compare(i, 4, "&lt;") == 0) {
            plain += '<';
            i += 4;
        } else if (markup.compare(i, 4, "&gt;") == 0) {
            plain += '>';
            i += 4;
        } else {
            plain += markup[i++];
        }
    }
    return plain;
}

TOnlineOrderScreenModel::TOnlineOrderScreenModel(TOnlineOrderScreenEnv env, bool loadPending)
    : LoadPending(loadPending)
    , m_env(std::move(env))
{
    ApplySavedColumns();
}

void TOnlineOrderScreenModel::ApplySavedColumns()
{
    std::shared_ptr<model::TTouchFormStyle> style = m_env.TouchFormStyle ? m_env.TouchFormStyle() : nullptr;
    const model::TGridCustomSetting *saved = style ? style->PeekOmsOrderGridSetting() : nullptr;
    // A saved setting counts only if it has a grid name; otherwise the default columns apply. It
    // is copied, so the screen holds no pointer into the style object.
    if (saved && !saved->GridName.empty()) {
        GridSetting = std::make_unique<model::TGridCustomSetting>();
        GridSetting->Assign(saved);
    } else {
        GridSetting = DefaultListSetting();
    }
}

void TOnlineOrderScreenModel::Info(const std::string &text)
{
    if (m_env.Prompt)
        m_env.Prompt->systemBox("提示", text, core::SystemIcon::Information);
}

void TOnlineOrderScreenModel::Show()
{
    if (m_env.StopVoiceReminder)
        m_env.StopVoiceReminder();
    // Set before any list is filled, because FillOrderList and DocumentText read Tab to choose
    // filters and tags.
    Tab = 1;
    MarkedTab = 1;
    BottomVisible = false;
    // Without this, tab 0 would show the orders kept from an earlier opening, as it reuses a list
    // that is not empty.
    for (TOnlineOrderList &list : TabLists)
        list.clear();
    PickerName.clear();
    PickerPhone.clear();
    // A scanned order shown before the screen opened keeps its pay code on the customer
    // screen: the mark stays so that leaving takes the code down.
    if (!Order)
        QrShown = false;
    // The marked tab shows its own orders from the start: a delivery order waiting on 待发货 is
    // seen without a second tap. A screen opened on a scanned code keeps that code's orders.
    if (LoadPending)
        LoadPendingOrders();
    else if (!OpenedByScan)
        RunTab(Tab);
}

void TOnlineOrderScreenModel::LoadPendingOrders()
{
    TOnlineOrderList pending;
    try {
        // State 2 (待发货) over 3 days. On failure the method returns before it touches the list, so
        // whatever was shown stays.
        pending = m_env.Queries->QueryOnlineOrders(2, 1, kPageSize, 3);
    } catch (const std::exception &e) {
        Info(e.what());
        return;
    }
    // The reminder's orders and counts are cleared only once the query has succeeded. A failure
    // here is logged and does not keep the fetched orders from being shown.
    if (m_env.VoiceEnable > 0) {
        try {
            if (m_env.ClearOrder)
                m_env.ClearOrder();
            if (m_env.ResetOrderCounts)
                m_env.ResetOrderCounts();
        } catch (const std::exception &e) {
            core::LogError(core::Format("在线订单清理失败：%s", e.what()));
        }
    }
    Shown = std::move(pending);
    // Must come before ClearOrderView, whose FillItemGrid would otherwise list the items of the
    // previous order again.
    Order.reset();
    FillOrderList();
    ClearOrderView();
    if (!Shown.empty())
        ShowOrder(Shown.front().Id, Shown.front().Platform);
}

void TOnlineOrderScreenModel::OpenWithList(TOnlineOrderList list)
{
    Shown = std::move(list);
    // Tells Show not to run the tab's query, which would replace the scanned orders.
    OpenedByScan = true;
    FillOrderList();
    // No AdmitRowClick is needed: OpenOnlineOrderByCode passes a list whose first order has
    // already been admitted.
    if (!Shown.empty())
        ShowOrder(Shown.front().Id, Shown.front().Platform);
}

void TOnlineOrderScreenModel::ClickTab(int tab)
{
    BottomVisible = tab == 2;
    Tab = tab;
    MarkedTab = tab;
    OpenedByScan = false;
    RunTab(tab);
}

void TOnlineOrderScreenModel::RunTab(int tab)
{
    const TTabRow &row = TabRow(tab);
    std::unique_ptr<core::IProgress> progress =
        m_env.Prompt ? m_env.Prompt->progress(kQueryingText, 100) : nullptr;
    auto step = [&](int position) {
        if (progress)
            progress->set(position, kQueryingText);
    };
    step(15);
    core::LogInfo(core::Format("开始查询%s订单", row.Name));
    try {
        TOnlineOrderList &list = TabLists[static_cast<std::size_t>(tab)];
        // Only tab 0 reuses its list, and only when it holds something; an empty result is queried
        // again on the next click.
        if (!row.Cached || list.empty()) {
            // If the query raises, the assignment does not happen: the tab's list and the shown
            // orders stay as they were.
            list = m_env.Queries->QueryOnlineOrders(row.State, 1, kPageSize, row.Days);
            // Orders with equal times keep the order of the reply, and those without a shipped
            // time end up last.
            if (row.LatestShippedFirst)
                std::stable_sort(list.begin(), list.end(), [](const TOMSOrderJson &a, const TOMSOrderJson &b) {
                    return a.ShippedTime.Value() > b.ShippedTime.Value();
                });
        }
        if (!list.empty()) {
            step(55);
            step(75);
        }
        // A copy, not a move: the tab's list has to survive for reuse, and a store switch on a
        // shown order must not alter it.
        Shown = list;
        Order.reset();
        FillOrderList();
        ClearOrderView();
        step(100);
        core::LogInfo(core::Format("结束查询%s订单", row.Name));
        if (progress)
            progress->close();
    } catch (const std::exception &e) {
        if (progress)
            progress->close();
        Info(e.what());
    }
}

// Returns the text to leave in the input box: empty after a hit, the input unchanged when it was
// too short, found nothing or was empty.
std::string TOnlineOrderScreenModel::Find(const std::string &input)
{
    const std::string text = services::json::TrimText(input);
    if (text.empty()) {
        OpenedByScan = false;
        // Emptying the list forces a new query even on tab 0, which makes an empty search act as a
        // refresh.
        TabLists[static_cast<std::size_t>(Tab)].clear();
        RunTab(Tab);
        return input;
    }
    OpenedByScan = true;
    // Short codes are accepted on tab 2 only, so the print-id search (up to 5 characters) can be
    // reached from that tab alone. Elsewhere 7 characters are refused and 8 are searched.
    if (Tab != 2 && Utf8Length(text) < 8) {
        Info("请输入完整的取货订单号！");
        return input;
    }
    const bool phone = core::IsMobileNumber(text);
    // A code search can bring up orders that do not belong to the current tab, so the mark moves
    // to tab 0 while Tab itself stays. This happens before the search and holds even if nothing is
    // found.
    if (!phone) {
        MarkedTab = 0;
        BottomVisible = false;
    }
    TOnlineOrderList found = m_env.Queries->FindOnlineOrdersByCode(text, Tab);
    if (found.empty())
        return input;
    if (phone)
        OpenedByScan = false;
    Order.reset();
    Shown = std::move(found);
    FillOrderList();
    // The query has already admitted the first order, so it opens without the row-click check.
    ShowOrder(Shown.front().Id, Shown.front().Platform);
    return {};
}

std::string TOnlineOrderScreenModel::FindByPad(const std::string &input)
{
    if (!m_env.Prompt)
        return input;
    const std::optional<std::string> typed = m_env.Prompt->inputNumberString("请输入完整的取货码", input, false);
    // Cancelling the pad leaves the input as it was.
    if (!typed)
        return input;
    return Find(*typed);
}

std::string TOnlineOrderScreenModel::DocumentText(const TOMSOrderJson &order) const
{
    const std::string number = EscapeOnlineMarkup(order.DisplayOrderId);
    const std::string platform = EscapeOnlineMarkup(order.PlatformStr);
    // Hides the last 6 characters of a pick-up number: of 12 characters the first 6 remain. The
    // cut is made before escaping, since cutting escaped text could split an entity.
    if (m_env.FetchOrderOnlyScanConsume && IsPickupOrder(order))
        return EscapeOnlineMarkup(WithoutLast(order.DisplayOrderId, 6)) + "*****<BR>" + platform;
    // On tab 2 the tags take the place of the platform name, which returns when the order has
    // none.
    if (Tab == 2) {
        std::vector<std::string> tags;
        if (!order.Seq.empty())
            tags.push_back("<B>#" + EscapeOnlineMarkup(order.Seq) + "</B>");
        if (order.Presale)
            tags.push_back("<B>预售</B>");
        if (order.SendDeliveryNoticeRecord)
            tags.push_back("打包完成");
        std::string joined;
        for (const std::string &tag : tags)
            joined += (joined.empty() ? "" : "    ") + tag;
        return number + "<BR>" + (tags.empty() ? platform : joined);
    }
    return number + "<BR>" + platform + (order.Seq.empty() ? "" : " " + EscapeOnlineMarkup(order.Seq));
}

void TOnlineOrderScreenModel::FillOrderList()
{
    ListRows.clear();
    for (std::size_t i = 0; i < Shown.size(); ++i) {
        const TOMSOrderJson &order = Shown[i];
        // With this switch on, orders whose delivery notice is already recorded are left out, so
        // those still to be notified remain. Both filters act on tab 2 only.
        if (Tab == 2 && DeliveryNoticeOnly && order.SendDeliveryNoticeRecord)
            continue;
        if (Tab == 2 && NotPresaleOnly && order.Presale)
            continue;
        TOnlineListRow row;
        // Index into Shown, not into the visible rows. If the first order is filtered out, the
        // second gets Order 1 but Number "1"; ClickRow relies on this to find the right order.
        row.Order = static_cast<int>(i);
        row.Number = std::to_string(ListRows.size() + 1);
        row.Document = DocumentText(order);
        // Order texts are escaped before they are joined with the screen's own tags; otherwise a
        // name containing a tag would be rendered as one.
        row.Customer = EscapeOnlineMarkup(order.ReceiverName) + "<BR>" + EscapeOnlineMarkup(order.ReceiverPhone);
        row.DateMoney = EscapeOnlineMarkup(order.CreatedAt) + "<BR>" + Money(order.Payment);
        row.Memo = EscapeOnlineMarkup(order.Title);
        row.HandedOut = order.Status > 18;
        ListRows.push_back(std::move(row));
    }
}

void TOnlineOrderScreenModel::SetDeliveryNoticeOnly(bool on)
{
    DeliveryNoticeOnly = on;
    // Filters the orders already in Shown again, without a new query.
    FillOrderList();
}

void TOnlineOrderScreenModel::SetNotPresaleOnly(bool on)
{
    NotPresaleOnly = on;
    FillOrderList();
}

void TOnlineOrderScreenModel::ClickRow(int row)
{
    if (row < 0 || row >= static_cast<int>(ListRows.size()))
        return;
    // A reference, so that a store switch made by AdmitRowClick is kept in the list and a second
    // click does not ask again.
    TOMSOrderJson &order = Shown[static_cast<std::size_t>(ListRows[static_cast<std::size_t>(row)].Order)];
    if (m_env.Queries->AdmitRowClick(order))
        ShowOrder(order.Id, order.Platform);
}

void TOnlineOrderScreenModel::ClearOrderView()
{
    // Order itself is left alone, so callers reset it first; FillItemGrid lists the items of
    // whatever order is still set.
    Header = TOnlineOrderHeader{};
    ItemRows.clear();
    FillItemGrid();
}

bool TOnlineOrderScreenModel::ShowOrder(const std::string &id, int platform)
{
    // The list entry gives only the id and platform; the order is read afresh so that its state is
    // current. When the read fails, the order shown before stays in place.
    std::unique_ptr<TOMSOrderJson> read = m_env.Queries->ReadOnlineOrder(id, platform);
    if (!read) {
        if (m_env.Prompt)
            m_env.Prompt->message("单据号根据主键查询不存在！");
        return false;
    }
    Order = std::move(read);
    const TOMSOrderJson &o = *Order;
    TOnlineOrderHeader h;
    const bool pickup = IsPickupOrder(o);
    h.OrderNo = pickup && m_env.FetchOrderOnlyScanConsume ? WithoutLast(o.DisplayOrderId, 6) + "******"
                                                          : o.DisplayOrderId;
    h.TotalMoney = Money(o.Payment);
    h.Name = o.ReceiverName;
    h.Phone = o.ReceiverPhone;
    h.Deliver = OmsShippingTypeName(o.ShippingType);
    h.Fee = Money(o.PostFee);
    h.PackFee = Money(o.PackageFee);
    const std::string refund = OmsRefundStatusName(o.RefundStatus);
    // Leave searches this text for the settled states, so a change of wording here also affects
    // the question asked on leaving.
    h.State = refund.empty() ? OmsOrderStatusName(o.Status)
                             : core::Format("%s(%s)", OmsOrderStatusName(o.Status), refund);
    h.Waiter = o.VerifyUserInfo;
    // True only up to status 22 and only for the four platforms named here.
    h.EmployeeEnabled = !(o.Status > 22 || !(o.Platform == 58 || o.Platform == 75 || o.Platform == 76 || o.Platform == 80));
    if (!pickup) {
        h.Address = o.ReceiverAddress;
        h.Transfer = o.NotifySummary;
        for (const auto &n : o.AllNotifies) {
            h.TransferHint += "[" + n.Kind + "]" + n.State;
            h.TransferHint += n.Message.empty() ? std::string("\n") : n.Message + "\n";
            if (!n.CreatedAt.empty())
                h.TransferHint += n.CreatedAt + "\n";
        }
        if (o.ExpectedDeliveryTime != "null")
            h.DeliveryTime = o.ExpectedDeliveryTime;
    }
    h.PackVisible = pickup;
    h.Memo = o.BuyerMessage;

    // The weighing difference: positive is still to be paid by the customer, negative is to be
    // returned. With -2.5 and "in_progress", the total gains "(待退￥2.50)". Amounts within 0.001 of
    // zero count as no difference and leave text and colour alone.
    const double d = services::json::TOMSOrderJson::SumWeightDiffMoney(&o.OrderItems);
    if (o.MoreRefundLessPayState == "in_progress" || o.MoreRefundLessPayState == "complete") {
        const bool open = o.MoreRefundLessPayState == "in_progress";
        if (d > 0.001)
            h.TotalMoney += (open ? "(待补￥" : "(已补￥") + Money(d) + ")";
        else if (d < -0.001)
            h.TotalMoney += (open ? "(待退￥" : "(已退￥") + Money(-d) + ")";
        if (std::fabs(d) > 0.001)
            h.TotalColour = open ? EOnlineColour::Red : EOnlineColour::Black;
    }

    h.PaymentVisible = true;
    h.MoreRefundVisible = false;
    if (o.MoreRefundLessPay) {
        // One weighed item is enough, so the search stops at the first. Items without a usable
        // number or unknown to the till do not count, and MoreRefundAnyItem skips the search
        // altogether.
        bool weighed = m_env.MoreRefundAnyItem;
        for (const TOMSOrderItemJson &item : o.OrderItems) {
            if (weighed)
                break;
            const std::optional<int> num = item.KivItemNum();
            if (!num || !m_env.FindItem)
                continue;
            const auto pos = m_env.FindItem(*num);
            weighed = pos && pos->ItemWeightFlag;
        }
        if (weighed) {
            h.MoreRefundVisible = true;
            // For a weighed order, payment stays hidden until the difference is complete, and then
            // appears only for shipping type 3 with AutoCall.
            h.PaymentVisible = o.ShippingType == 3 && o.AutoCall && o.MoreRefundLessPayState == "complete";
        }
    }
    PickerName.clear();
    PickerPhone.clear();
    // The header is built aside and put in place as a whole, before OrderShown is called with the
    // finished model.
    Header = std::move(h);
    FillItemGrid();

    // Only status 18 with a share code shows a pay code. Any other order clears the customer
    // screen, so the code of the order before it does not stay up.
    if (Present(o.ShareCode) && o.Status == 18)
        ShowPayQr(d);
    else {
        if (m_env.CustomerScreen)
            m_env.CustomerScreen->CustomerScreenShowOrder(nullptr, false, 0);
        QrShown = false;
    }
    if (m_env.OrderShown)
        m_env.OrderShown(*this);
    return true;
}

bool TOnlineOrderScreenModel::ShowPayQr(double difference)
{
    const std::filesystem::path file = m_env.ProgramDir / kOnlineOrderQrFile;
    std::error_code ignored;
    // The file name is the same for each order, so the old picture goes first; otherwise a failed
    // download would leave the previous order's code to be shown for this one.
    std::filesystem::remove(file, ignored);
    bool shown = false;
    try {
        // The order of the tests matters: file_size raises when the file is missing, so existence
        // is tested first. The size limit and the picture test reject an error page delivered in
        // place of an image.
        shown = m_env.FetchFile && m_env.FetchFile(Order->ShareCode, file) && std::filesystem::exists(file)
                && std::filesystem::file_size(file) <= kOnlineOrderQrLimit && IsPictureFile(file);
    } catch (const std::exception &e) {
        core::LogError(std::string("在线订单支付码下载失败：") + e.what());
    }
    if (!shown) {
        // A body that is no picture must not stand in for the pay code.
        std::filesystem::remove(file, ignored);
        if (m_env.CustomerScreen)
            m_env.CustomerScreen->CustomerScreenShowOrder(nullptr, false, 0);
        QrShown = false;
        return false;
    }
    if (m_env.CustomerScreen)
        m_env.CustomerScreen->CustomerScreenShowSupplementCode(file.string(), difference);
    // Show and Leave read this mark to know whether a code has to be taken down.
    QrShown = true;
    return true;
}

void TOnlineOrderScreenModel::FillItemGrid()
{
    ItemRows.clear();
    if (Order) {
        const TOMSOrderJson &o = *Order;
        const std::string number = LowerAscii(o.DisplayOrderId);
        // Conditions on the whole order: a pick-up in status 18 whose number holds "me" or "we",
        // without refund status 7 or 9, and not a "we" order with Pintuan set. Each line must in
        // addition be due and have something remaining.
        const bool tickable = IsPickupOrder(o) && o.Status == 18
                              && (Contains(number, "me") || Contains(number, "we"))
                              && o.RefundStatus != 7 && o.RefundStatus != 9
                              && !(Contains(number, "we") && o.Pintuan);
        const core::TDateTime today = m_env.Queries->Today();
        for (std::size_t i = 0; i < o.OrderItems.size(); ++i) {
            const TOMSOrderItemJson &item = o.OrderItems[i];
            TOnlineItemRow row;
            row.Item = static_cast<int>(i);
            row.Number = std::to_string(i + 1);
            const auto remaining = static_cast<double>(item.RemainingNum());
            row.HasTickBox = tickable && IsItemDue(item, today) && remaining != 0;
            row.Ticked = row.HasTickBox && item.Received;
            std::shared_ptr<const model::TPosItem> pos;
            const std::optional<int> itemNum = item.KivItemNum();
            if (itemNum && m_env.FindItem)
                pos = m_env.FindItem(*itemNum);
            // The order's own title wins; the till's item name fills in only when that is empty. A
            // line with nothing remaining is marked as fully refunded.
            row.Title = (remaining == 0 ? "【全部退款】" : "") + (pos && item.Title.empty() ? pos->ItemName : item.Title);
            row.OnlineQuantity = core::FormatFloat("0.##", remaining);
            if (Present(item.SpecName))
                row.OnlineQuantity += " *" + item.SpecName;
            if (Present(item.ExtraService))
                row.OnlineQuantity += " *" + item.ExtraService;
            const bool weightLine = item.MoreRefundLessPay;
            // Guards the division below.
            if (item.Num == 0) {
                row.Quantity = "0.00";
            } else {
                const double current = weightLine && item.TotalWeight > 0.0001 ? item.TotalWeight : item.TotalKivNum;
                // Scales the line's total to what remains after refunds: a total of 6 for 3
                // ordered with 2 remaining gives 6 * 2 / 3 = 4, shown as "4.00". Weight lines use
                // the weighed total once there is one, and while the settlement is in progress the
                // weight difference is added unscaled.
                double quantity = current * remaining / item.Num;
                if (weightLine && item.TotalWeightDiff > 0.0001 && o.MoreRefundLessPayState == "in_progress")
                    quantity += item.TotalWeightDiff;
                row.Quantity = core::FormatFloat("0.00#", quantity);
                if (pos && m_env.UnitName)
                    row.Quantity += "/" + m_env.UnitName(*pos);
            }
            row.Money = core::FormatFloat("0.00#", item.TotalFee);
            if (weightLine && std::fabs(item.WeightDiffMoney) > 0.0001)
                row.Money += "<BR>(退补" + core::FormatFloat("0.00#", item.WeightDiffMoney) + ")";
            // Red marks a line that cannot be matched to a till item, or whose item is flagged
            // eliminated. It takes precedence over blue, which marks weighed lines.
            if (item.KivItemId.empty() || !pos || pos->ItemEliminativeFlag)
                row.Colour = EOnlineColour::Red;
            else if (pos->ItemWeightFlag && weightLine)
                row.Colour = EOnlineColour::Blue;
            ItemRows.push_back(std::move(row));
        }
    }
    // The grid keeps at least two rows, blank ones if need be, also when no order is open.
    while (ItemRows.size() < 2)
        ItemRows.push_back(TOnlineItemRow{});
}

void TOnlineOrderScreenModel::CustomiseColumns()
{
    std::shared_ptr<model::TTouchFormStyle> style = m_env.TouchFormStyle ? m_env.TouchFormStyle() : nullptr;
    if (!style)
        return;
    // The dialog edits a copy, so cancelling leaves the style and the screen untouched.
    model::TGridCustomSetting setting;
    if (const model::TGridCustomSetting *saved = style->PeekOmsOrderGridSetting(); saved && !saved->GridName.empty())
        setting.Assign(saved);
    else
        setting.Assign(DefaultListSetting().get());
    if (!m_env.EditGridColumnSettings || !m_env.EditGridColumnSettings(setting))
        return;
    auto stored = std::make_unique<model::TGridCustomSetting>();
    stored->Assign(&setting);
    style->SetOmsOrderGridSetting(std::move(stored));
    try {
        if (m_env.SaveLayoutLocally)
            m_env.SaveLayoutLocally(*style);
    } catch (const std::exception &e) {
        Info(e.what());
        return;
    }
    // Reached only after the local save went through without an error, so the columns on screen do
    // not change when it fails.
    GridSetting = std::make_unique<model::TGridCustomSetting>();
    GridSetting->Assign(&setting);
    // The central save follows the local one and cannot undo it; its failure is reported as such
    // and the new columns stay in use.
    if (m_env.SaveLayoutCentrally && m_env.SaveLayoutCentrally() && m_env.SendLayoutToCentre) {
        try {
            m_env.SendLayoutToCentre(*style);
        } catch (const std::exception &e) {
            if (m_env.Prompt)
                m_env.Prompt->systemBox(
                    "错误", core::Format("本地数据库保存成功，但中心数据库保存失败：%s", e.what()), core::SystemIcon::Error);
        }
    }
}

bool TOnlineOrderScreenModel::Leave()
{
    // The question is asked only for an open order below status 19 whose state text names no
    // settled state. Without a prompt nobody can confirm, so the screen stays open.
    if (Order && Order->Status < 19) {
        const std::string &state = Header.State;
        const bool settled = !state.empty()
                             && (Contains(state, "已核销") || Contains(state, "已发货") || Contains(state, "已完成")
                                 || Contains(state, "已关闭"));
        if (!settled && (!m_env.Prompt || !m_env.Prompt->confirm("当前订单未核销，是否继续退出?")))
            return false;
    }
    // Only a pay code that is still up is taken down.
    if (QrShown && m_env.CustomerScreen)
        m_env.CustomerScreen->CustomerScreenShowOrder(nullptr, false, 0);
    return true;
}

int TOnlineOrderScreenModel::RunOrderAction(const std::string &action)
{
    // The handler's result is passed on unchanged; 0 is returned when there is no handler.
    if (m_env.OrderAction)
        return m_env.OrderAction(*this, action);
    if (m_env.Prompt)
        m_env.Prompt->message(action + "接口尚未实现！");
    return 0;
}

bool OnlineLayoutGoesToCentre(int branchNum, bool online, const config::TTenantLists &lists, const std::string &bookCode)
{
    // All three conditions must hold; a tenant on the list is left out even at branch 99 while
    // online.
    return branchNum == 99 && online && !lists.Contains(config::tenantlist::TenantsNoCentralLayoutSave, bookCode);
}

bool OpenOnlineOrders(TOnlineOrderScreenEnv env, bool loadPending, const TOnlineOrderScreenRunner &run)
{
    std::string authoriser;
    // Checked before the model exists, so a refused user triggers no query.
    if (!params::CheckPrivilege(kOnlineOrderRightResource, authoriser, "查询"))
        return false;
    TOnlineOrderScreenModel model(std::move(env), loadPending);
    // Only a runner result of 1 counts as success; a missing runner gives false.
    return run && run(model) == 1;
}

bool OpenOnlineOrderByCode(TOnlineOrderScreenEnv env,
                           const std::string &code,
                           const std::function<bool()> &checkOnline,
                           const TOnlineOrderScreenRunner &run)
{
    // The connection test comes first, then the right, and only then the look-up, which may ask to
    // move the order to this branch.
    if (checkOnline && !checkOnline())
        return false;
    std::string authoriser;
    if (!params::CheckPrivilege(kOnlineOrderRightResource, authoriser, "查询"))
        return false;
    // Must run before env is moved into the model below, since it still uses env.Queries.
    std::optional<TOnlineOrderList> found = env.Queries->FindOnlineOrderForPickup(code);
    if (!found)
        return false;
    // loadPending is false because Show would otherwise replace the scanned orders with the
    // pending ones.
    TOnlineOrderScreenModel model(std::move(env), false);
    model.OpenWithList(std::move(*found));
    return run && run(model) == 1;
}

} // namespace sale::online
