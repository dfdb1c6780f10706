/*
 * Drives a coupon entry dialog: the operator picks a platform panel, enters codes that the
 * verifier turns into rows, ticks rows, and for item coupons chooses goods from tiles. Rows live
 * in the state shared with the verifier, while chosen goods are order lines in m_chosen, tied to
 * their coupon by its reference number. Opening an item coupon sets m_itemCoupon first, then
 * rebuilds the choice lists and tiles from it. Ok turns the ticked rows into coupon copies and
 * checks them against the chosen lines, and TakeChosenLines hands those lines over. Show starts
 * with an empty set of chosen lines, so earlier ones must be taken before it runs again.
 */
#include "sale/coupons/CouponInputModel.h"

#include "calc/Predicates.h"
#include "calc/coupons/CouponItemLines.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/MoneyRound.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/coupons/TicketParams.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemCache.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/retail/ParamGetters.h"
#include "services/json/JsonValueForms.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace sale::coupons {

namespace {

using services::json::TrimText;

// Serves quantities and prices alike: a price below it counts as zero, and an amount over a
// coupon's limit by no more than this is accepted.
constexpr double kQuantityTolerance = 0.0001;
constexpr double kWeightTolerance = 0.001;
constexpr int kFirstPanelLeft = 8;
constexpr int kPanelStep = 75;
// A panel may be placed after one whose left edge is below this. From 8 in steps of 75 the last
// slot is 458, because 383 is still below 450 and 458 is not, which gives seven slots.
constexpr int kLastPanelStart = 450;
constexpr const char *kTipScan = "【请输入或扫描电子券：】";
constexpr const char *kTipDouyin = "【请扫描电子券码：】";
constexpr const char *kThresholdCouponCategory = "指定门槛券";

// Splits at commas and drops blank parts, so "a, ,b" gives "a" and "b", and empty text gives an
// empty list.
std::vector<std::string> SplitList(const std::string &text)
{
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ','))
        if (!TrimText(part).empty())
            parts.push_back(TrimText(part));
    return parts;
}

bool Listed(const std::vector<std::string> &list, const std::string &name)
{
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Applied both when the choice list is built and when the tiles are filled, so an item excluded
// here never gets a tile of its own through the item list.
bool SkippedItemType(const model::TPosItem &item)
{
    return item.ItemDelTag || item.ItemEliminativeFlag || item.ItemType == 9 || item.ItemType == 11;
}

// When no sale parameters are loaded the answer is no, so items priced at zero stay hidden.
bool ZeroPriceAllowed()
{
    const auto sale = params::GetPosSaleParam();
    return sale && sale->CanSaleZeroPriceItem;
}

// Rows with a time count follow their own tick rules: clicking toggles them and they never open
// the item choice.
bool IsTimesRow(const TCouponRow &row)
{
    return row.Reply.TimeCount >= 1;
}

//! Up to three lines of about `bytes` GBK bytes each, never splitting a character.
std::vector<std::string> NameLines(const std::string &name, int bytes)
{
    std::vector<std::string> lines;
    std::string rest = name;
    while (!rest.empty() && lines.size() < 3) {
        std::string head = core::TruncateToWidth(rest, bytes);
        if (head.empty()) // a character wider than the line: take it whole
            head = core::TruncateToWidth(rest, 2);
        // Nothing could be cut off, so another pass would make no progress on the rest.
        if (head.empty())
            break;
        lines.push_back(head);
        rest.erase(0, head.size());
    }
    return lines;
}

} // namespace

// A card deposit switches off both the platform coupon flag and the active lines flag, whatever
// the caller passed. The prompt and the verifier are built from m_env, so m_env has to be declared
// before them in the class, and Prompt must not be null.
TCouponInputModel::TCouponInputModel(TCouponInputEnv env, bool cardDeposit, bool hasPlatformCoupon, bool hasActiveLines)
    : m_env(std::move(env))
    , m_prompt(*m_env.Prompt)
    , m_verifier([this] {
        // Works on a copy of the verifier settings and replaces its prompt, so messages from
        // verification and from this model go through the same prompt.
        TCouponVerifierEnv verifier = m_env.Verifier;
        verifier.Prompt = m_env.Prompt;
        return verifier;
    }())
    , m_hasActiveLines(!cardDeposit && hasActiveLines)
    , m_chosen(std::make_unique<model::TPosOrderDetailArray>())
{
    m_state.CardDeposit = cardDeposit;
    m_state.HasPlatformCoupon = !cardDeposit && hasPlatformCoupon;
    // The order matters: Show takes the first entry as the automatic panel and the last one as the
    // mobile operator's. The automatic panel has an empty platform.
    m_panels = {{"pnlAll", "自动", "", false, false, 0},
                {"pnlDP", "口碑", kPlatformKoubei, false, false, 0},
                {"pnlMT", "美团", kPlatformMeituan, false, false, 0},
                {"pnlNM", "抖音", kPlatformDouyin, false, false, 0},
                {"pnlWXDJQ", "快手", kPlatformKuaishou, false, false, 0},
                {"pnlAlipay", "支付宝", kPlatformAlipay, false, false, 0},
                {"pnlFreeMud", "中国移动", kPlatformMobile, false, false, 0}};
    for (std::size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i].Left = kFirstPanelLeft + static_cast<int>(i) * kPanelStep;
}

TCouponInputModel::~TCouponInputModel() = default;

// Decides which panels are visible, where they stand and which one is selected. With an empty
// platform list only the automatic panel shows, plus the mobile one for its tenants, and no panel
// is clicked, so the selection and platform stay as they were.
void TCouponInputModel::Show()
{
    TCouponPanel *all = &m_panels[0];
    TCouponPanel *mobile = &m_panels.back();
    for (TCouponPanel &panel : m_panels)
        panel.Visible = false;
    all->Visible = true;
    if (m_env.MobileCouponTenant) {
        mobile->Visible = true;
        mobile->Caption = "中国移动券";
    }
    HideDepositPanels();
    const std::string resource = TrimText(m_env.ThirdPartyPlatforms);
    if (!resource.empty()) {
        std::vector<std::string> list{"自动"};
        for (const std::string &name : SplitList(resource))
            list.push_back(name);
        if (m_env.MobileCouponTenant)
            list.push_back("中国移动券");
        // Names removed here neither show a panel nor use up a slot in the layout below.
        if (m_state.CardDeposit)
            std::erase_if(list, [](const std::string &n) { return n == "口碑" || n == "中国移动券"; });
        // Visibility needs the caption to equal a listed name exactly, which is why the mobile
        // caption is changed before this point.
        for (TCouponPanel &panel : m_panels)
            if (Listed(list, panel.Caption))
                panel.Visible = true;
        all->Visible = true;
        // Needed a second time because the loop above may have shown a panel again: the listed
        // name "中国移动" is not erased for a deposit, yet it equals the mobile panel's default
        // caption.
        HideDepositPanels();

        // Positions follow the order of the list, not that of m_panels. A list of "抖音,美团" puts 自动
        // at 8, 抖音 at 83 and 美团 at 158. Names without a visible panel take no slot, and once the
        // last slot is used the remaining panels keep the position they had.
        int previous = -1;
        for (const std::string &name : list) {
            TCouponPanel *found = nullptr;
            for (TCouponPanel &panel : m_panels)
                if (panel.Caption.find(name) != std::string::npos)
                    found = &panel;
            if (!found || !found->Visible)
                continue;
            if (previous < 0)
                previous = kFirstPanelLeft;
            else if (previous < kLastPanelStart)
                previous += kPanelStep;
            else
                continue;
            found->Left = previous;
        }

        // Finds a panel only if it is visible and belongs to one of the six named platforms. Null
        // makes the caller stay with the automatic panel.
        auto panelOf = [&](const std::string &platform, bool douyinV2) -> TCouponPanel * {
            std::string wanted = platform == "抖音" || (douyinV2 && platform == kPlatformDouyin) ? kPlatformDouyin : platform;
            if (wanted != kPlatformMeituan && wanted != kPlatformKoubei && wanted != kPlatformDouyin
                && wanted != kPlatformAlipay && wanted != kPlatformKuaishou && wanted != kPlatformMobile)
                return nullptr;
            for (TCouponPanel &panel : m_panels)
                if (panel.Platform == wanted && panel.Visible)
                    return &panel;
            return nullptr;
        };
        TCouponPanel *chosen = all;
        // A configured default type takes precedence even when it matches no visible panel: the
        // automatic panel is then chosen and the cancel platform is not consulted.
        const std::string option = TrimText(m_env.DefaultCouponType);
        if (!option.empty()) {
            if (TCouponPanel *p = panelOf(option, false))
                chosen = p;
        } else if (TCouponPanel *p = panelOf(TrimText(m_env.CouponCancelPlatform), true)) {
            chosen = p;
        }
        ClickPanel(chosen->Name);
    }
    // Has to come after the layout, which compares captions with listed names: "美团(F6)" would no
    // longer equal "美团".
    if (m_env.ShortcutsEnabled) {
        static const std::pair<const char *, const char *> kShortcuts[] = {
            {"pnlDP", "口碑(F5)"},     {"pnlMT", "美团(F6)"},          {"pnlNM", "抖音(F7)"},
            {"pnlWXDJQ", "快手(F8)"}, {"pnlFreeMud", "中国移动券(F9)"}, {"pnlAlipay", "支付宝(F10)"}};
        for (const auto &[name, caption] : kShortcuts)
            for (TCouponPanel &panel : m_panels)
                if (panel.Name == name)
                    panel.Caption = caption;
    }
    m_chosen = std::make_unique<model::TPosOrderDetailArray>();
    m_chosenLabel.clear();
    if (m_env.IsMeituanRetailAuthWay)
        m_env.IsMeituanRetailAuthWay();
}

void TCouponInputModel::HideDepositPanels()
{
    // Koubei and the mobile operator's coupons never pay a card deposit, whatever is listed.
    if (!m_state.CardDeposit)
        return;
    // Compares the internal name, since captions change with the tenant and with the shortcut
    // keys.
    for (TCouponPanel &panel : m_panels)
        if (panel.Name == "pnlDP" || panel.Name == "pnlFreeMud")
            panel.Visible = false;
}

// Selects the named panel and deselects the others, so at most one is selected. A name that
// matches no panel clears the selection but leaves the platform unchanged. Typed text is dropped
// in either case.
void TCouponInputModel::ClickPanel(const std::string &name)
{
    for (TCouponPanel &panel : m_panels) {
        panel.Selected = panel.Name == name;
        if (!panel.Selected)
            continue;
        m_state.Platform = panel.Platform;
        if (name == "pnlMT" || name == "pnlDP")
            m_tip = kTipScan;
        else if (name == "pnlNM")
            m_tip = kTipDouyin;
    }
    EditText.clear();
}

// Keys 5 to 10 map to indexes 0 to 5, so 7 gives index 2, the "pnlNM" panel. The order of the
// table must agree with the key names shown in the captions. False means the key was not handled.
bool TCouponInputModel::FunctionKey(int number)
{
    static const char *const kKeys[] = {"pnlDP", "pnlMT", "pnlNM", "pnlWXDJQ", "pnlFreeMud", "pnlAlipay"};
    if (number < 5 || number > 10)
        return false;
    ClickPanel(kKeys[number - 5]);
    return true;
}

// Hands the typed code to the verifier, which works directly on m_state. The text is cleared only
// when a coupon was added, so after any other outcome the operator can still see and correct it.
TVerifyOutcome TCouponInputModel::EnterCode()
{
    TVerifyResult result = m_verifier.Verify(m_state, EditText);
    if (result.Outcome == TVerifyOutcome::Added)
        EditText.clear();
    // An item coupon returned by the verifier becomes the current one whatever the outcome was,
    // and must be stored before its choice is opened.
    if (result.ItemCoupon) {
        m_itemCoupon = std::move(result.ItemCoupon);
        OpenItemChoice();
    }
    return result.Outcome;
}

// A cancelled pad leaves the text alone and verifies nothing.
void TCouponInputModel::InputByPad()
{
    if (const auto typed = m_prompt.inputNumberString("", "", true)) {
        EditText = *typed;
        EnterCode();
    }
}

// Only sets the ticks. Item coupons ticked this way do not open their goods choice.
void TCouponInputModel::TickAll()
{
    for (TCouponRow &row : m_state.Rows)
        row.Ticked = true;
}

// Tries the platform's own type id first and falls back to the coupon's name. The result may be
// null when neither is configured, so callers have to handle a row without parameters.
std::shared_ptr<const model::TTicketParam> TCouponInputModel::FindRowParam(const TCouponRow &row) const
{
    std::shared_ptr<const model::TTicketParam> param;
    if (!row.Reply.TicketTypeId.empty())
        param = params::FindCouponByThirdId(row.Reply.TicketTypeId, row.Reply.TicketType, row.TeamType);
    if (!param)
        param = params::FindTicketParamByName(row.Reply.TicketType);
    return param;
}

// Local parameters take precedence over the platform's reply for the name, and for the value where
// the rule says so. The code cell stays blank for Douyin and Kuaishou. A row index out of range
// throws.
std::vector<std::string> TCouponInputModel::RowCells(std::size_t row) const
{
    const TCouponRow &r = m_state.Rows.at(row);
    const auto param = FindRowParam(r);
    const double value =
        param && params::IsPellowValueThirdCoupon(param.get(), r.TeamType) ? param->TicketValue : r.Reply.TicketValue;
    const bool hideCode = r.TeamType == kPlatformDouyin || r.TeamType == kPlatformKuaishou;
    return {"", param ? param->TicketName : r.Reply.TicketType, core::FormatFloat("0.00", value),
            hideCode ? std::string() : r.Reply.TicketCode};
}

void TCouponInputModel::ClickRow(std::size_t row)
{
    if (row >= m_state.Rows.size())
        return;
    TCouponRow &r = m_state.Rows[row];
    // Without a current coupon, tile clicks are ignored, so tiles left from another row cannot add
    // lines under the wrong coupon.
    m_itemCoupon.reset();
    const bool wasTicked = r.Ticked;
    r.Ticked = true;
    const auto param = FindRowParam(r);
    if (!param)
        return;
    // The tick was already set above, so the toggle has to work from the remembered state. Other
    // rows always end up ticked after a click and are unticked through the check box.
    if (IsTimesRow(r)) {
        r.Ticked = !wasTicked;
        return;
    }
    if (param->TicketCategory == kItemCouponCategory) {
        // The parameters are shared and read-only, so the reference number of this particular
        // coupon goes into a private copy.
        m_itemCoupon = model::CloneOf(*param);
        m_itemCoupon->TicketRefNo = r.Reply.TicketCode;
        OpenItemChoice();
    }
}

// Sets the tick as asked, except where goods are already chosen for an item coupon: unticking then
// needs a confirmation, because it also throws those goods away.
void TCouponInputModel::ClickCheckBox(std::size_t row, bool ticked)
{
    if (row >= m_state.Rows.size())
        return;
    TCouponRow &r = m_state.Rows[row];
    if (IsTimesRow(r)) {
        // A Douyin pick-up coupon cannot be put back.
        r.Ticked = ticked || r.Reply.GrouponType == 7;
        return;
    }
    r.Ticked = ticked;
    const auto param = FindRowParam(r);
    if (!param || param->TicketCategory != kItemCouponCategory)
        return;
    m_itemCoupon = model::CloneOf(*param);
    m_itemCoupon->TicketRefNo = r.Reply.TicketCode;
    if (ticked) {
        OpenItemChoice();
        return;
    }
    // No goods depend on this coupon, so the untick stands without a question.
    if (!HasChosenItem(m_itemCoupon->TicketRefNo))
        return;
    // The tick is put back before asking, so the row shows as ticked during the question and stays
    // so if the operator declines.
    r.Ticked = true;
    if (!m_prompt.confirm("消费券已指定商品,确认需要取消勾选的消费券？"))
        return;
    RemoveCouponItems(m_itemCoupon->TicketRefNo);
    SayChosenCount("请选择商品[%d]数量");
    ClearItemTiles();
    r.Ticked = false;
}

void TCouponInputModel::OpenItemChoice()
{
    ShowCouponItems();
}

// Grades are checked by item and grade number, plain items by item number alone. With the filter
// off or an empty traffic list nothing is excluded.
bool TCouponInputModel::IsTraffic(int itemNum, std::int64_t gradeNum, bool withGrade) const
{
    if (!m_env.TrafficItemFilter)
        return false;
    const auto traffic = params::GetCachePosTrafficItems();
    if (!traffic || traffic->Count() == 0)
        return false;
    return withGrade ? params::PosItemListContainsGrade(traffic.get(), itemNum, gradeNum)
                     : params::PosItemListContains(traffic.get(), itemNum);
}

// Rebuilds the candidate goods of the current coupon, which must be set. Grades come from a
// comma-separated number list, plain items from the coupon's applied items.
void TCouponInputModel::ShowCouponItems()
{
    const model::TTicketParam &coupon = *m_itemCoupon;
    m_choiceGrades.clear();
    m_choiceItems.clear();
    for (const std::string &text : SplitList(coupon.PosItemGradeNums)) {
        // Text that does not start with a number parses to 0 and is skipped like a real 0.
        const std::int64_t gradeNum = std::strtoll(text.c_str(), nullptr, 10);
        if (gradeNum == 0 || !m_env.ReadPosItemGrade)
            continue;
        std::shared_ptr<model::TPosItemGrade> grade = m_env.ReadPosItemGrade(gradeNum);
        if (!grade || IsTraffic(grade->ItemNum, grade->ItemGradeNum, true))
            continue;
        m_choiceGrades.push_back(std::move(grade));
    }
    if (const model::TAppliedItemArray *applied = coupon.PeekPosItems())
        for (int i = 0; i < applied->Count(); ++i) {
            const model::TAppliedItem *entry = applied->GetItems(i);
            const auto item = entry ? params::FindCachedPosItemByNum(entry->ItemNum) : nullptr;
            if (!item || SkippedItemType(*item) || IsTraffic(item->ItemNum, 0, false))
                continue;
            // The tile keeps its own copy of the item, so it stays valid independently of the
            // cached one.
            m_choiceItems.push_back(std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)));
        }

    // A sole candidate is added without a tap. The check for existing lines keeps reopening the
    // same coupon from adding it twice, and weighed goods are left out because their quantity has
    // to come from the scale.
    if (!m_hasActiveLines && !HasChosenItem(coupon.TicketRefNo)) {
        if (m_choiceItems.size() == 1 && !m_choiceItems.front()->ItemWeightFlag) {
            const model::TPosItem &item = *m_choiceItems.front();
            if (calc::coupons::CheckCouponItemSale(item, nullptr, false))
                return;
            AddChosenLine(calc::coupons::BuildCouponItemLine(coupon, item, 0));
        }
        if (m_choiceGrades.size() == 1) {
            const model::TPosItemGrade &grade = *m_choiceGrades.front();
            const auto item = params::FindCachedPosItemByNum(grade.ItemNum);
            if (item && !calc::IsWeightItemGrade(*item, &grade)) {
                if (calc::coupons::CheckCouponItemSale(*item, &grade, false))
                    return;
                AddChosenLine(calc::coupons::BuildCouponItemLine(coupon, *item, 0, &grade));
            }
        }
    }
    FillItemTiles();
}

// Turns the candidates into tiles, dropping those no longer on sale or priced at zero when that is
// not allowed. Quantity and chosen mark are read back from m_chosen, so a reopened coupon shows
// what was picked before.
void TCouponInputModel::FillItemTiles()
{
    m_tiles.clear();
    const std::string &refNo = m_itemCoupon->TicketRefNo;
    const bool zeroAllowed = ZeroPriceAllowed();
    for (const auto &item : m_choiceItems) {
        if (SkippedItemType(*item) || params::IsItemSaleCeased(*item)
            || (params::GetItemLevelPrice(*item, 1, 0) < kQuantityTolerance && !zeroAllowed))
            continue;
        // Grade number 0 stands for an item without a grade, here as in the price lookup.
        const double chosen = ChosenAmount(refNo, item->ItemNum, 0);
        m_tiles.push_back({item, nullptr, chosen, FindChosenItemLine(refNo, item->ItemNum, 0) != nullptr});
    }
    for (const auto &grade : m_choiceGrades) {
        const auto item = params::FindCachedPosItemByNum(grade->ItemNum);
        if (!item)
            continue;
        const auto branchGrade = params::FindBranchItemGrade(item->ItemNum, grade->ItemGradeNum);
        if (params::IsGradeSaleCeased(*item, *grade, branchGrade.get())
            || (params::GetItemLevelPrice(*item, 1, grade->ItemGradeNum) < kQuantityTolerance && !zeroAllowed))
            continue;
        const double chosen = ChosenAmount(refNo, item->ItemNum, grade->ItemGradeNum);
        m_tiles.push_back({std::shared_ptr<const model::TPosItem>(model::CloneOf(*item)), grade, chosen,
                           FindChosenItemLine(refNo, item->ItemNum, grade->ItemGradeNum) != nullptr});
    }
    SayChosenCount("已选择商品[%d]数量");
}

void TCouponInputModel::ClearItemTiles()
{
    m_tiles.clear();
    m_choiceItems.clear();
    m_choiceGrades.clear();
}

// Rounds up: kTileColumns tiles fill one row and one more starts a second. With no tiles it still
// returns 1.
int TCouponInputModel::TileRows() const
{
    return std::max<int>(1, static_cast<int>((m_tiles.size() + kTileColumns - 1) / kTileColumns));
}

// A single row is only as wide as its tiles, with a minimum of one column. From two rows on, the
// full width applies.
int TCouponInputModel::TileColumns() const
{
    if (TileRows() == 1)
        return std::max<int>(1, static_cast<int>(m_tiles.size()));
    return kTileColumns;
}

TCouponTileText TCouponInputModel::TileText(std::size_t index) const
{
    const TCouponItemTile &tile = m_tiles.at(index);
    TCouponTileText text;
    if (tile.Quantity > kQuantityTolerance)
        text.Chosen = core::Format("已选%.3f", tile.Quantity);
    const model::TPosItem &item = *tile.Item;
    const model::TPosItemGrade *grade = tile.Grade.get();
    const double price = params::GetItemLevelPrice(item, 1, grade ? grade->ItemGradeNum : 0);
    const std::string unit = grade ? calc::GetItemGradeUnit(item, grade) : params::GetItemUnitName(item);
    const std::string weighUnit = grade ? unit : TrimText(item.ItemUnit);
    // One kilogram is two jin, so the price per jin is half: 10.00 per kilogram is shown as 5.00.
    if (m_env.JinPrice && weighUnit == "公斤")
        text.Price = core::FormatFloat("0.00", price / 2) + "/" + m_env.JinUnit;
    else
        text.Price = core::FormatFloat("0.00", price) + "/" + unit;
    const bool weighed = grade ? calc::IsWeightItemGrade(item, grade) : item.ItemWeightFlag;
    const std::string name = (weighed ? "[称重]" : "") + (grade ? grade->ItemGradeName : item.ItemName);
    // The line length grows with the tile: a width of 80 gives 10 bytes and 160 gives 20.
    text.NameLines = NameLines(name, m_env.TileWidth * 10 / 80);
    return text;
}

// Works as a switch: a tile that already has a line loses it, otherwise a line is added with a
// quantity from the scale or from the operator. Goods that may not be sold only show the reason.
void TCouponInputModel::ClickTile(std::size_t index)
{
    if (!m_itemCoupon || index >= m_tiles.size())
        return;
    TCouponItemTile &tile = m_tiles[index];
    const model::TPosItem &item = *tile.Item;
    const model::TPosItemGrade *grade = tile.Grade.get();
    if (const auto refusal = calc::coupons::CheckCouponItemSale(item, grade, false)) {
        m_prompt.message(*refusal);
        return;
    }
    const std::string &refNo = m_itemCoupon->TicketRefNo;
    const std::int64_t gradeNum = grade ? grade->ItemGradeNum : 0;
    if (const model::TPosOrderDetail *line = FindChosenItemLine(refNo, item.ItemNum, gradeNum)) {
        RemoveChosenItemLine(line);
        tile.Chosen = false;
        tile.Quantity = 0;
    } else if (grade ? calc::IsWeightItemGrade(item, grade) : item.ItemWeightFlag) {
        tile.Chosen = true;
        const std::optional<double> weight =
            m_env.ReadScaleWeight ? m_env.ReadScaleWeight(item.ItemRegularPrice) : std::nullopt;
        if (weight) {
            // The weight is rounded half up to three decimals before it is stored, so 0.4567
            // becomes 0.457 on both the tile and the order line.
            tile.Quantity = core::RoundMoney("四舍五入", "小数3位", *weight);
            AddChosenLine(calc::coupons::BuildCouponItemLine(*m_itemCoupon, item, tile.Quantity, grade));
        } else if (tile.Quantity <= kWeightTolerance) {
            // Without a reading no line is added, and the mark set above is withdrawn unless the
            // tile still holds a real weight.
            tile.Chosen = false;
        }
    } else if (const auto amount = m_prompt.inputNumber(m_itemCoupon->TicketItemOffsetAmount, "请输入对应的数量")) {
        // Reached only when a number was entered. Cancelling leaves the tile and the lines as they
        // were.
        tile.Quantity = *amount;
        tile.Chosen = true;
        AddChosenLine(calc::coupons::BuildCouponItemLine(*m_itemCoupon, item, *amount, grade));
    }
    SayChosenCount("已选择商品[%d]数量");
}

// A line is identified by coupon reference, item and grade together, so the same item may be
// chosen under two coupons. OrderDetailLotNumber carries the reference, and a line without it
// would not be found. The pointer still belongs to m_chosen, so it must not be kept after the line
// is removed.
model::TPosOrderDetail *TCouponInputModel::FindChosenItemLine(const std::string &refNo,
                                                              int itemNum,
                                                              std::int64_t gradeNum) const
{
    for (int i = 0; i < m_chosen->Count(); ++i) {
        model::TPosOrderDetail *line = m_chosen->GetItems(i);
        if (line && line->OrderDetailLotNumber == refNo && line->ItemNum == itemNum && line->ItemGradeNum == gradeNum)
            return line;
    }
    return nullptr;
}

bool TCouponInputModel::HasChosenItem(const std::string &refNo) const
{
    for (int i = 0; i < m_chosen->Count(); ++i)
        if (const model::TPosOrderDetail *line = m_chosen->GetItems(i); line && line->OrderDetailLotNumber == refNo)
            return true;
    return false;
}

double TCouponInputModel::ChosenAmount(const std::string &refNo, int itemNum, std::int64_t gradeNum) const
{
    const model::TPosOrderDetail *line = FindChosenItemLine(refNo, itemNum, gradeNum);
    return line ? line->OrderDetailAmount : 0;
}

// Adds up all goods of one coupon: 2 of one item and 1 of another give 3, which Ok compares with
// the coupon's limit.
double TCouponInputModel::SumChosenAmount(const std::string &refNo) const
{
    double sum = 0;
    for (int i = 0; i < m_chosen->Count(); ++i)
        if (const model::TPosOrderDetail *line = m_chosen->GetItems(i); line && line->OrderDetailLotNumber == refNo)
            sum += line->OrderDetailAmount;
    return sum;
}

void TCouponInputModel::RemoveChosenItemLine(const model::TPosOrderDetail *line)
{
    // Compares addresses instead of keys, so exactly the line that was found is removed.
    for (int i = 0; i < m_chosen->Count(); ++i)
        if (m_chosen->GetItems(i) == line) {
            m_chosen->Delete(i);
            return;
        }
}

void TCouponInputModel::RemoveCouponItems(const std::string &refNo)
{
    // Runs backwards so that a deletion does not disturb the indexes still to be visited.
    for (int i = m_chosen->Count() - 1; i >= 0; --i)
        if (const model::TPosOrderDetail *line = m_chosen->GetItems(i); line && line->OrderDetailLotNumber == refNo)
            m_chosen->Delete(i);
}

void TCouponInputModel::AddChosenLine(std::unique_ptr<model::TPosOrderDetail> line)
{
    m_chosen->Add(std::move(line));
}

void TCouponInputModel::SayChosenCount(const char *format)
{
    // Counts lines over all coupons, not pieces: one line with a quantity of 3 counts as 1.
    m_chosenLabel = core::Format(format, m_chosen->Count());
}

// Builds a new coupon for each ticked row, in row order, by laying the platform's reply over the
// local parameters. The rows and the shared parameters are not changed.
std::unique_ptr<model::TTicketParamArray> TCouponInputModel::CollectCheckedCoupons() const
{
    auto coupons = std::make_unique<model::TTicketParamArray>();
    for (const TCouponRow &row : m_state.Rows) {
        if (!row.Ticked)
            continue;
        const auto param = FindRowParam(row);
        std::unique_ptr<model::TTicketParam> coupon;
        if (param) {
            // A copy is needed because the fields below are overwritten for each coupon. Without
            // parameters a bare coupon takes its name from the reply.
            coupon = model::CloneOf(*param);
        } else {
            coupon = std::make_unique<model::TTicketParam>();
            coupon->TicketName = row.Reply.TicketType;
        }
        const services::json::TTicketResult &reply = row.Reply;
        if (!params::IsPellowValueThirdCoupon(param.get(), row.TeamType))
            coupon->TicketValue = reply.TicketValue;
        // Must be the same code that the chosen lines carry, since Ok sums the goods by this
        // number.
        coupon->TicketRefNo = reply.TicketCode;
        coupon->TicketKind = row.TeamType;
        coupon->TicketMemo = reply.TicketTypeId;
        // For Meituan the coupon code itself stands in as the order id, while other platforms use
        // the one in the reply.
        coupon->TicketOrderId = row.TeamType == kPlatformMeituan ? reply.TicketCode : reply.OrderId;
        if (params::IsThirdSaleCouponPaidUp(param.get(), row.TeamType) && reply.Platform != "美团到综")
            coupon->TicketItemPrice = reply.TicketSaleValue;
        if (row.TeamType == kPlatformMobile) {
            coupon->TicketCode = row.ActionId;
            coupon->TicketSource = row.ActionId;
        } else if (row.TeamType == kPlatformAlipay) {
            coupon->TicketCode = reply.UserId;
            coupon->TicketSource = reply.UserId;
        } else if (row.TeamType == kPlatformDouyin) {
            // For Douyin the two validity fields carry other data: the groupon type and, for types
            // 3 and 7, the time count. Type 3 with a count of 5 stores 3 and 5, and type 1 stores
            // 1 and 0.
            coupon->TicketDefaultStartValidDay = reply.GrouponType;
            coupon->TicketDefaultValidDay =
                reply.GrouponType == 3 || reply.GrouponType == 7 ? reply.TimeCount : 0;
        }
        coupons->Add(std::move(coupon));
    }
    return coupons;
}

// Checks the ticked coupons and keeps them as the result. Each failed check returns before
// m_result is touched, so an earlier result survives, and the rows and chosen lines stay as they
// are for another try.
bool TCouponInputModel::Ok()
{
    auto coupons = CollectCheckedCoupons();
    if (coupons->Count() == 0) {
        m_prompt.message("请选择电子券！");
        return false;
    }
    if (m_state.CardDeposit && coupons->Count() > 1) {
        m_prompt.message("会员储值只能使用一张电子券！");
        return false;
    }
    for (int i = 0; i < coupons->Count(); ++i) {
        const model::TTicketParam &coupon = *coupons->GetItems(i);
        // Deposit coupons and sales coupons exclude each other: a deposit accepts only the deposit
        // category, and a sale refuses it.
        if (m_state.CardDeposit) {
            if (coupon.TicketCategory != kCardDepositCouponCategory) {
                m_prompt.message("只有会员卡储值券,才能POS存款使用");
                return false;
            }
            continue;
        }
        if (coupon.TicketCategory == kCardDepositCouponCategory) {
            m_prompt.message("会员卡储值券,不能POS消费使用！");
            return false;
        }
        if (coupon.TicketCategory == kItemCouponCategory || coupon.TicketCategory == kThresholdCouponCategory) {
            const double chosen = SumChosenAmount(coupon.TicketRefNo);
            // Exceeding the limit is a question, not a ban: 2.5 chosen against a limit of 2 asks,
            // and declining stops the whole confirmation. Choosing less than the limit, or
            // nothing, passes without a question.
            if (chosen - coupon.TicketItemOffsetAmount > kQuantityTolerance
                && !m_prompt.confirm(core::Format("消费券[%s]兑换商品数量[%.3f]超过商品券最大数量[%.3f]，是否继续录入操作？",
                                                  coupon.TicketName, chosen, coupon.TicketItemOffsetAmount)))
                return false;
        }
    }
    core::LogInfo("完成录入电子券功能");
    m_result = std::move(coupons);
    return true;
}

// Gives the caller ownership of the lines and leaves a new empty array, because the other methods
// use m_chosen without a null check. A second call returns an empty array.
std::unique_ptr<model::TPosOrderDetailArray> TCouponInputModel::TakeChosenLines()
{
    auto lines = std::move(m_chosen);
    m_chosen = std::make_unique<model::TPosOrderDetailArray>();
    return lines;
}

} // namespace sale::coupons
