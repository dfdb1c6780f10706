// The sale screen's input box: its keys, the click, the incremental search, Enter and the
// routing of the text, and the entry actions of a client code, an item code and weight codes.
#include "sale/SaleScreenModel.h"

#include "calc/TenantSwitch.h"
#include "config/PosConfig.h"
#include "config/TenantLists.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Pinyin.h"
#include "core/SecretMask.h"
#include "core/prompt/IPrompt.h"
#include "params/items/BranchItemAttributes.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemPrices.h"
#include "params/items/ItemRules.h"
#include "params/layout/TouchLayout.h"
#include "params/members/MemberReads.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "platform/Beeper.h"
#include "sale/InputDispatch.h"
#include "sale/codes/SpecialCodes.h"

#include <chrono>
#include <cmath>

namespace sale {

namespace {

// Names of tenant lists, each searched for the session's book code. Being on the second list
// switches the code and pinyin search off, in favour of the plain barcode search; being on the
// third makes weighed items read the scale.
constexpr const char *kInputTraceTenants = "InputTraceTenants";
constexpr const char *kCodeSearchBarcodeTenants = "CodeSearchBarcodeTenants";
constexpr const char *kPluWeighTenants = "PluWeighTenants";

// Asked on nearly every input event, so a configuration that is absent or cannot be read means no
// shortcuts rather than an error at each key.
bool ShortcutsEnabled(params::ISessionState &session)
{
    try {
        const auto pos = session.PosConfig();
        return pos && pos->PosOption.EnableShortcut;
    } catch (const std::exception &) {
        return false;
    }
}

bool HasOrderLines(const model::TPosOrder &order)
{
    const model::TPosOrderDetailArray *lines = order.PeekPosOrderDetailArray();
    return lines && lines->Count() > 0;
}

// Encodes one character as UTF-8, since the shortcut table is searched by text. The value range
// decides the length: below 0x80 one byte, below 0x800 two, below 0x10000 three, otherwise four.
std::string Utf8Of(char32_t c)
{
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // The lead byte carries the top bits and each later byte six more: U+00E9 becomes C3 A9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+5546 becomes E5 95 86: 5 goes into the lead byte, then 0x15 and 0x06 into the two that
        // follow.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

// Works on single bytes. The bytes of a multi-byte UTF-8 character lie outside these ranges, so
// testing the first byte of a text is enough to tell a letter from a Chinese character.
bool IsAsciiLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// InputChanged uses the negation, to find text that starts with something other than a code or
// pinyin letter.
bool IsAsciiDigitOrLetter(char c)
{
    return IsAsciiLetter(c) || (c >= '0' && c <= '9');
}

} // namespace

// True means the key was used up here. Enter runs the entry; with shortcuts on, a key in an empty
// box may start an action; with them off, the key only tells InputChanged whether Chinese input is
// going on.
bool TSaleScreenModel::InputKeyPress(char32_t key)
{
    params::ISessionState &session = *m_env.Session;
    // While a checkout runs, no key starts an entry or an action, Enter included.
    if (session.Memos().SaleFlags.CheckoutRunning)
        return false;
    if (key == 13) {
        ActOk();
        return true;
    }
    if (ShortcutsEnabled(session)) {
        // Ctrl+Q and Ctrl+W arrive as control codes and are looked up as the plain letters.
        if (key == 17)
            key = U'q';
        else if (key == 23)
            key = U'w';
        // A shortcut works only from an empty box. Once a code has been started, its letters must
        // not set off actions.
        if (!TrimText(m_view.InputText).empty())
            return false;
        const auto entry = FindActionSequence(Utf8Of(key));
        if (!entry)
            return false;
        const TFunctionBinding binding = FindActionByFunctionName(entry->ActionName);
        if (!binding.Action)
            return false;
        session.Log().LogInfo(std::string("快捷键执行:") + binding.Action->Name);
        // The key counts as used even if the action could not run: the cashier gets a message, and
        // true is returned just as after a successful run.
        if (!RunAction || !RunAction(binding.Action->Name))
            m_env.Prompt->message(std::string(binding.Action->Name) + kNotBuiltText);
        return true;
    }
    // Ctrl+V arrives as 22, so pasted text is treated like Chinese input. InputChanged reads the
    // flag afterwards, and it keeps its value until the next key that reaches this line.
    ChineseInput = key == 22 || key > 128;
    if (key == U'q' && session.TenantLists().Contains(kInputTraceTenants, session.BookCode()))
        session.Log().LogInfo(std::string("intput:q;inese:") + (ChineseInput ? "True" : "False"));
    return false;
}

// Moves the selected row with the up and down keys and stops at both ends of the list. The keys
// are taken even when the list is empty, and left alone when shortcuts are off.
bool TSaleScreenModel::InputKeyDown(int key)
{
    if (!ShortcutsEnabled(*m_env.Session) || (key != kKeyUp && key != kKeyDown))
        return false;
    const int rows = static_cast<int>(m_view.Rows.size());
    if (rows == 0)
        return true;
    // No selection counts as the first row: with three rows, Down then goes to the second and Up
    // selects the first.
    int row = m_view.SelectedRow < 0 ? 0 : m_view.SelectedRow;
    if (key == kKeyDown && row < rows - 1)
        ++row;
    else if (key == kKeyUp && row > 0)
        --row;
    m_view.SelectedRow = row;
    Notify();
    return true;
}

// Each click opens or closes the keypad. Opening it empties the box for a new number; closing it
// keeps what was typed.
void TSaleScreenModel::InputClick()
{
    if (ShortcutsEnabled(*m_env.Session))
        return;
    KeypadVisible = !KeypadVisible;
    if (KeypadVisible)
        m_view.InputText.clear();
    Notify();
}

void TSaleScreenModel::InputChanged(const std::string &boxText)
{
    m_view.InputText = boxText;
    // What the cashier typed replaces the selection asked for before it; a later painting of
    // the screen must not select the new text for the next key to wipe out.
    m_view.InputSelected = false;
    // With shortcuts on, the box takes codes that wait for Enter, so typing starts no search.
    if (ShortcutsEnabled(*m_env.Session))
        return;
    std::string text = TrimText(boxText);
    // -1 stands for no search. Each rule below sets a mode only when the text is long enough,
    // counted in characters and not in bytes.
    int mode = -1;
    if (ChineseInput) {
        text = core::StripPunctuation(text);
        // Counted after punctuation is removed: four remaining characters start a search, three do
        // not.
        if (CharCount(text) <= 3)
            return;
        mode = 1;
    } else if (ItemFilterType == 1) {
        // The length is tested first, so text[0] is read only when there is a character. Four
        // characters that begin with neither a letter nor a digit are searched.
        if (CharCount(text) > 3 && !IsAsciiDigitOrLetter(text[0]))
            mode = 1;
    } else if (ItemFilterType == 2) {
        // The mark itself is not searched for: #12 searches for 12, while #1 is still too short.
        if (CharCount(text) > 2 && text[0] == '#') {
            text = text.substr(1);
            mode = 2;
        }
    } else if (CharCount(text) > 1 && IsAsciiLetter(text[0])) {
        // For the other filter types two characters are enough, if the first is a letter: kl
        // searches, k does not, and a numeric code waits for Enter.
        mode = 0;
    }
    if (mode < 0)
        return;
    LastSearchMode = mode;
    LastSearchText = text;
    SearchItemTiles(mode, text);
    // With voice input the text is left selected, so that the next input replaces it instead of
    // being added to it.
    if (ChineseInput && EnableVoiceInput)
        m_view.InputSelected = true;
    Notify();
}

// Trims the text, lets RouteInput choose a target and runs its action. The actions return nothing;
// success shows in the box. An action that has accepted the text must therefore clear or change
// InputText, or the text is offered again as refused. A new action added to the switch has to keep
// to this.
void TSaleScreenModel::ActOk()
{
    const TViewBatch batch(*this);
    params::ISessionState &session = *m_env.Session;
    KeypadVisible = false;
    const std::string text = TrimText(m_view.InputText);
    // An empty box and a running checkout both end here, with only the keypad closed and the focus
    // back in the box.
    if (text.empty() || session.Memos().SaleFlags.CheckoutRunning) {
        FocusInput();
        return;
    }
    const auto sale = params::GetPosSaleParam();
    TRouteSwitches switches;
    switches.StoreDataPreload = calc::IsTenantIn(config::tenantlist::StoreDataPreload);
    switches.IsOnlineOrderCode = IsOnlineOrderCode;
    // RouteInput takes its parameters by reference, so default ones stand in for a sale parameter
    // that is not there.
    const model::TPosSaleParam none;
    const TInputRoute route = RouteInput(text, sale ? *sale : none, OnlinePay, session.LossReportEnabled(), switches);
    // A customer payment code and a times-card code are bearer credentials: the log keeps their
    // last four characters.
    const bool credential =
        route.Target == EInputTarget::Checkout || route.Target == EInputTarget::ExchangeCardConsume;
    session.Log().LogInfo("SCAN: " + (credential ? core::MaskPaymentCode(text) : text));
    // The old tip goes before the action runs; cleared later, it would take the action's own tip
    // with it.
    m_view.TipHtml.clear();
    Notify();
    if (!route.Ignored) {
        // An action's exception ends here, as a log entry and a message. If the box still holds
        // the text, the check further down offers it for another try.
        try {
            switch (route.Target) {
            case EInputTarget::FindClientByBarcode:
                ActFindClientByBarcode();
                break;
            case EInputTarget::NewItemByPLU:
                ActNewItemByPLU();
                break;
            case EInputTarget::FindWeightItem:
                ActFindWeightItem();
                break;
            case EInputTarget::FindByPackageItem:
                ActFindByPackageItem();
                break;
            case EInputTarget::FindChangeDiscount:
                ActFindChangeDiscount();
                break;
            case EInputTarget::PolicyBarcode:
                ActPolicyBarcode();
                break;
            case EInputTarget::FindBqWeight:
                ActFindBqWeight();
                break;
            case EInputTarget::FindDiscountCode:
                ActFindDiscountCode();
                break;
            case EInputTarget::FindGtin:
                ActFindGtin();
                break;
            case EInputTarget::Checkout:
                if (CheckoutPort) {
                    // The port gets the code as an argument, so the box can be emptied before it
                    // is called.
                    m_view.InputText.clear();
                    CheckoutPort(5, text);
                } else {
                    // The online road of the checkout reads the payment code from the box.
                    m_view.InputText = text;
                    Checkout(5);
                    // Reached only if Checkout returns. If it throws, the code stays in the box
                    // and is offered again.
                    m_view.InputText.clear();
                }
                break;
            case EInputTarget::PickUpOnlineOrder:
                // Emptied before the order is opened, so a failure there leaves no text to offer
                // again.
                m_view.InputText.clear();
                if (PickUpOnlineOrderPort)
                    PickUpOnlineOrderPort(text);
                else if (m_env.BackOffice)
                    m_env.BackOffice->OpenOnlineOrderByCode(text);
                break;
            default:
                // Targets without a case of their own are run by action name. If there is no
                // runner, or it refuses, the cashier gets a message.
                if (!RunAction || !RunAction(route.Action))
                    m_env.Prompt->message(route.Action + kNotBuiltText);
                break;
            }
        } catch (const std::exception &e) {
            session.Log().LogError(std::string("actOk: ") + e.what());
            m_env.Prompt->message(e.what());
        }
        // A pending discount code survives only entries that are routed to the discount code
        // itself; a different action drops it. Ignored text does not get here and leaves it in
        // place.
        if (route.Target != EInputTarget::FindDiscountCode)
            PendingDiscountCode.reset();
    }
    // The one rule for every road the text took: an entry that left the box as it was refused
    // it, whatever it showed (a message, a tip or nothing), and the text waits, selected, for
    // the next scan to replace it.
    if (TrimText(m_view.InputText) == text) {
        OfferInputAgain();
        return;
    }
    Notify();
    FocusInput();
}

// Puts a retail client on the order by the card's barcode. An order that has lines and already has
// a client or card keeps them, since its lines were priced for them. Lines without either do not
// stand in the way and are re-priced.
void TSaleScreenModel::ActFindClientByBarcode()
{
    const std::string code = TrimText(m_view.InputText);
    model::TPosOrder &order = CurrentOrder();
    const model::TPosClient *current = order.PeekPosClient();
    const bool hasClient = current && !current->ClientFid.empty();
    // A card may be known by the loaded card user or only by the fields on the order, so each of
    // the three is tested.
    const bool hasCard = CardUser || order.OrderCardUserNum != 0 || !order.OrderCardUser.empty();
    if (HasOrderLines(order) && (hasClient || hasCard)) {
        ShowTip("当前已有业务发, 不能更换客户。");
        return;
    }
    if (code.empty()) {
        ShowTip("零售客户会员卡条码编号为空");
        return;
    }
    std::unique_ptr<model::TPosClient> client = FindClientPort ? FindClientPort(code) : nullptr;
    if (!client) {
        ShowTip(core::Format("会员卡条码为[%s]客户不存在", code));
        OfferInputAgain();
        return;
    }
    order.ClientFid = client->ClientFid;
    // Name and code are copied out first, because client is null after the move and the tip still
    // needs them.
    const std::string name = client->ClientName;
    const std::string clientCode = client->ClientCode;
    order.SetPosClient(std::move(client));
    // Must follow SetPosClient, since GetMemberPrice reads the client from the order. With false,
    // a line only moves to a lower price and otherwise keeps its promotion.
    RepriceOrderLines(false);
    ShowTip(core::Format("选择零售客户[%s][%s]", name, clientCode));
    m_view.InputText.clear();
    Notify();
}

// Turns full-width characters into half-width ones, so that a code typed through a Chinese input
// method can match, then leaves search, checks and entry to EnterSearchedCode.
void TSaleScreenModel::ActNewItemByPLU()
{
    const std::string text = params::ToHalfWidth(TrimText(m_view.InputText));
    if (text.empty()) {
        if (m_env.Beeper)
            m_env.Beeper->Beep(2800, std::chrono::milliseconds(800));
        m_env.Prompt->closeOnly("商品条码为空，请检查您的输入是否正确！");
        return;
    }
    // The action is disabled while it runs.
    if (PluEntryRunning)
        return;
    // The destructor clears the flag on each way out, an exception included. A flag left set would
    // make later calls return without doing anything.
    struct TFlag
    {
        bool &Flag;
        explicit TFlag(bool &f) : Flag(f) { Flag = true; }
        ~TFlag() { Flag = false; }
    };
    const TFlag running(PluEntryRunning);
    TCodeSearchEntry entry;
    entry.Code = text;
    entry.Shown = text;
    entry.PlainSearchTenants = kCodeSearchBarcodeTenants;
    entry.WeighTenants = kPluWeighTenants;
    entry.StockLogName = "条码";
    entry.SaleLogName = "plu条码";
    // Turns on the rules for typed codes: the minimum length and the question whether to weigh the
    // item.
    entry.ItemCodeRules = true;
    EnterSearchedCode(entry);
}

// Takes a code from search to order line, on one of two roads: in stock check mode with a quantity
// of 1, otherwise as a sale with amount, scale and sale-ceased checks. Both may swap the item for
// a made-to-order combination and both end in AddPosItem. Success clears the box; a refusal leaves
// the text there, which is how ActOk can tell them apart.
void TSaleScreenModel::EnterSearchedCode(const TCodeSearchEntry &entry)
{
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    core::IPrompt &prompt = *m_env.Prompt;
    auto beep = [&](int frequency) {
        if (m_env.Beeper)
            m_env.Beeper->Beep(frequency, std::chrono::milliseconds(800));
    };
    auto selectBox = [&] { OfferInputAgain(); };
    // The entry chooses the kind of message box for a refusal, so that several code types can
    // share this method.
    auto refuse = [&](const std::string &text) {
        if (entry.CloseOnlyRefusals)
            prompt.closeOnly(text);
        else
            prompt.message(text);
    };
    const std::string &text = entry.Code;
    const bool shortcuts = ShortcutsEnabled(session);
    const bool cardPayTenant = calc::IsTenantIn(config::tenantlist::CardPayDiscount);
    const auto pos = session.PosConfig();

    // The made-to-order combination of a weighed item, and the question whether to weigh it.
    auto madeToOrder = [&](params::TPosItemPtr &holder, const model::TPosItem *&item) {
        // item becomes a bare pointer into the combination that holder owns, so the caller's
        // holder must live until AddPosItem has returned.
        if (pos && pos->PosOption.ShowSpuItem && calc::IsTenantIn(config::tenantlist::AnyCardType) &&
            item->ItemWeightFlag)
            if (auto made = params::FindMadeKitItemByComponent(item->ItemNum)) {
                holder = made;
                item = made.get();
            }
    };
    auto weighQuestion = [&](const model::TPosItem &item) {
        // True also when there is nothing to ask, so a caller stops only on a no. The question
        // needs more than four characters: 12345 asks, 1234 does not.
        if (entry.ItemCodeRules && (calc::IsTenantIn(config::tenantlist::WeighedPluPrompt) || cardPayTenant) &&
            item.ItemWeightFlag && CharCount(text) > 4)
            return prompt.confirm("当前商品为称重类商品，是否计入重量？");
        return true;
    };

    try {
        if (StockCheckMode) {
            TItemSearchResult found;
            // found.Item is a bare pointer, so holder keeps the item found by barcode alive for
            // the rest of this road.
            params::TPosItemPtr holder;
            if (shortcuts) {
                found = FindPosItemByCodeOrPinyin(text, false, m_env.BarItemPicker);
                // Result 1 means an item was found. Result 2 ends the entry without a message and
                // only selects the text again.
                if (found.Result == 2) {
                    selectBox();
                    return;
                }
            } else if ((holder = params::FindPosItemByAnyBarcode(text))) {
                found.Result = 1;
                found.Item = holder.get();
            }
            if (found.Result != 1 || !found.Item) {
                beep(2800);
                refuse(core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", entry.Shown));
                selectBox();
                return;
            }
            const model::TPosItem *item = found.Item;
            // A component item is refused outright if the branch says so, and otherwise replaced
            // by the kit it belongs to. Loss reporting leaves the component as it is.
            if (item->ItemType == 9 && !session.LossReportEnabled()) {
                const auto branch = params::CurrentBranch();
                if (branch && branch->PosScanKitItemNoIn) {
                    refuse(core::Format("成分商品[%s]，不允许销售！", item->ItemName));
                    selectBox();
                    return;
                }
                if (branch && branch->BranchNum != 99 && !branch->BranchRDC) {
                    params::TPosItemPtr kit;
                    if (cardPayTenant)
                        kit = params::FindBranchKitItemByComponent(item->ItemNum);
                    // The branch's own kit goes first, for the tenants that have it; the general
                    // search fills in when there was none.
                    if (!kit)
                        kit = params::FindKitItemByComponent(item->ItemNum);
                    if (kit) {
                        // The kit is what would be entered, so its own sale state is checked as
                        // well.
                        if (params::IsItemSaleCeased(*kit)) {
                            prompt.message(core::Format("制单组合商品[%s]已停售，不允许销售！", kit->ItemName));
                            selectBox();
                            return;
                        }
                        // Assigning holder can release the component that item still points to, so
                        // item is moved to the kit at once.
                        holder = kit;
                        item = kit.get();
                    }
                }
            }
            madeToOrder(holder, item);
            if (!weighQuestion(*item))
                return;
            log.LogInfo(core::Format("开始%s录入商品[%s][%s]本次录入数量:1", entry.StockLogName, text, item->ItemName));
            AddItemRequest request;
            request.Item = item;
            request.Matrix = found.Matrix;
            request.Grade = found.Grade;
            request.ScannedCode = text;
            request.Interactive = true;
            AddPosItem(request);
            log.LogInfo(core::Format("完成%s录入商品[%s][%s]本次录入数量:1", entry.StockLogName, text, item->ItemName));
            m_view.InputText.clear();
            Notify();
            FocusInput();
            return;
        }

        // For these tenants a single character is too short to search for.
        if (entry.ItemCodeRules && cardPayTenant && CharCount(text) < 2) {
            prompt.message(core::Format("plu[%s]录入位数不足，请确认输入的条码是否正确！", text));
            return;
        }
        TItemSearchResult found;
        {
            // The flag covers the search alone, including a picker opened by it, and the
            // destructor clears it before the messages and scale steps below.
            struct TEntry
            {
                bool &Flag;
                explicit TEntry(bool &f) : Flag(f) { Flag = true; }
                ~TEntry() { Flag = false; }
            } searching(CodeEntryRunning);
            // The search by code or pinyin needs shortcuts on and a tenant that is not on the
            // plain-search list. Otherwise only barcodes are searched, with EnableBarQuery passed
            // along.
            if (shortcuts && !session.TenantLists().Contains(entry.PlainSearchTenants, session.BookCode())) {
                found = FindPosItemByCodeOrPinyin(text, true, m_env.BarItemPicker);
                log.LogInfo("find_plu_code:" + std::to_string(found.Result));
            } else {
                found = FindPosItemByBarcode(text, EnableBarQuery, m_env.BarItemPicker);
                log.LogInfo("find_plu_barb:" + std::to_string(found.Result));
            }
        }
        if (found.Result == 0) {
            beep(2800);
            prompt.closeOnly(shortcuts ? core::Format("商品[%s]不存在， 请确认输入的代码/条码是否正确！", entry.Shown)
                                       : core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", entry.Shown));
            selectBox();
            return;
        }
        if (found.Result == 2) {
            selectBox();
            return;
        }
        if (!found.Item) {
            beep(2500);
            refuse(core::Format("商品[%s]不存在！", entry.Shown));
            selectBox();
            return;
        }
        const model::TPosItem *item = found.Item;
        if (item->ItemType != 9 && params::IsItemSaleCeased(*item)) {
            beep(2500);
            refuse(core::Format("商品[%s]已停售！", item->ItemName));
            selectBox();
            return;
        }
        // The search supplies the quantity. For a weighed item of a tenant on the weighing list,
        // the scale's reading replaces it below.
        double amount = found.Quantity;
        if (item->ItemWeightFlag && session.TenantLists().Contains(entry.WeighTenants, session.BookCode())) {
            double weight = 0;
            // A scale that shows its weight directly is read at once. If it reads under 0.002 the
            // cashier may put the goods on, and it is read one more time; a second empty reading
            // ends the entry.
            if (m_env.Scale && m_env.Scale->DirectShow()) {
                weight = m_env.Scale->ReadWeightNow();
                if (weight < 0.002) {
                    if (!prompt.confirm("当前商品重量为0，请放置商品点【确定】"))
                        return;
                    weight = m_env.Scale->ReadWeightNow();
                    if (weight < 0.002) {
                        ShowTip("称重数量不正确");
                        prompt.message(core::Format("商品[%s]未正确称重，请放置称重商品并保持稳定状态！", item->ItemName));
                        return;
                    }
                }
            } else {
                const double price = params::GetItemLevelPrice(*item, 1, found.Grade ? found.Grade->ItemGradeNum : 0);
                // Without a dialog, or when it returns no weight, the entry stops without a
                // message and nothing is added.
                const std::optional<double> read = m_env.Dialogs ? m_env.Dialogs->ReadScaleWeight(price) : std::nullopt;
                if (!read)
                    return;
                weight = *read;
            }
            // Catches an empty weight from the dialog; the direct reading was tested above.
            if (weight < 0.002) {
                ShowTip("请先放置商品到秤上");
                return;
            }
            amount = weight;
        }
        // A quantity of 10000 passes, 10001 has to be confirmed.
        if (amount - 10000 > 0.001 &&
            !prompt.confirm(core::Format("商品项目[%s]销售数量%.3f 个，是否继续？", item->ItemName, amount)))
            return;
        params::TPosItemPtr holder;
        madeToOrder(holder, item);
        if (!weighQuestion(*item))
            return;
        log.LogInfo(core::Format("开始%s录入商品[%s][%s]本次录入数量[%.3f]", entry.SaleLogName, text, item->ItemName, amount));
        AddItemRequest request;
        request.Item = item;
        // Matrix and grade belong to the scanned item. Once a combination has taken its place they
        // no longer fit, so neither is passed on.
        request.Matrix = holder ? nullptr : found.Matrix;
        request.Grade = holder ? nullptr : found.Grade;
        request.ScannedCode = text;
        request.Interactive = true;
        request.Amount = amount;
        AddPosItem(request);
        log.LogInfo(core::Format("完成%s录入商品[%s][%s]本次录入数量[%.3f]", entry.SaleLogName, text, item->ItemName, amount));
        // Cleared only after AddPosItem has returned. If it throws, the handler below still finds
        // the text in the box.
        m_view.InputText.clear();
        Notify();
        FocusInput();
    } catch (const std::exception &e) {
        // A failing item-service search: the message, and the text kept for another try.
        log.LogError(std::string("actNewItemByPLU: ") + e.what());
        prompt.message(e.what());
        selectBox();
    }
}

// Enters one or more weight codes from a single text. Each is parsed, looked up, checked and added
// by the lambda one, which shows its own message and returns false when it refuses.
void TSaleScreenModel::ActFindWeightItem()
{
    params::ISessionState &session = *m_env.Session;
    services::ILogContext &log = session.Log();
    core::IPrompt &prompt = *m_env.Prompt;
    const std::string text = TrimText(m_view.InputText);
    log.LogInfo("INPUT: " + text);
    const auto sale = params::GetPosSaleParam();
    const model::TPosSaleParam none;
    const model::TPosSaleParam &parameters = sale ? *sale : none;

    auto one = [&](const std::string &code) -> bool {
        const TWeightCode read = ParseWeightCode(code, parameters);
        if (!read.Error.empty()) {
            prompt.message(read.Error);
            return false;
        }
        // Item and grade below refer into found, which therefore has to live until AddPosItem
        // returns.
        const params::TScannedItem found = params::FindPosItemOrGradeByBarcode(read.ItemCode);
        if (!found.Item) {
            prompt.message(core::Format("商品[%s]不存在， 请确认输入的条码是否正确！", read.ItemCode));
            return false;
        }
        const model::TPosItem &item = *found.Item;
        const model::TPosItemGrade *grade = found.Grade.get();
        // For a graded item the state of the grade decides, together with the branch's record of
        // it; the item's own state is asked only when there is no grade.
        if (!grade && params::IsItemSaleCeased(item)) {
            prompt.message(core::Format("商品[%s]已停售！", item.ItemName));
            return false;
        }
        if (grade) {
            const auto branchGrade = params::FindBranchItemGrade(item.ItemNum, grade->ItemGradeNum);
            if (params::IsGradeSaleCeased(item, *grade, branchGrade.get())) {
                prompt.message(core::Format("分级商品[%s]已停售！", grade->ItemGradeName));
                return false;
            }
        }
        const std::int64_t gradeNum = grade ? grade->ItemGradeNum : 0;
        double amount = read.Weight;
        double money = read.Money;
        if (read.PriceForm) {
            const double regular = grade ? grade->ItemGradeRegularPrice : item.ItemRegularPrice;
            // The label gives the money, so the amount is worked back and rounded to four places:
            // 12.50 at a regular price of 7.00 is 1.7857. With a regular price of 0 there is
            // nothing to divide by, and the weight read from the code stays.
            if (std::fabs(regular) > 0)
                amount = core::StrToFloat(core::FormatFloat("0.0000", money / regular));
            // Unless rounding to the fen is set, the label's money is not passed on and the
            // request carries 0.
            if (!parameters.ItemRoundToFen)
                money = 0;
        }
        if (read.LongForm) {
            // The unit price is worked out by dividing by the weight, so a weight of 0 or less is
            // refused first.
            if (read.Weight <= 0) {
                prompt.message("商品条码输入有误！");
                return false;
            }
            const double unitPrice = money / read.Weight;
            // The level numbers -1 and -2 ask for the item's lowest and highest allowed price
            // instead of a price level.
            const double minPrice = params::GetItemLevelPrice(item, -1, gradeNum);
            const double maxPrice = params::GetItemLevelPrice(item, -2, gradeNum);
            // Money 15.00 for a weight of 0.500 makes a unit price of 30, which is refused when
            // the minimum is 32.
            if (unitPrice < minPrice) {
                const std::string refusal = core::Format("商品项目[%s]设置单价[%f]不能低于系统设置最低价[%f]！",
                                                         item.ItemName, unitPrice, minPrice);
                ShowTip(refusal);
                prompt.message(refusal);
                return false;
            }
            // A maximum of 0.001 or less means no upper limit, and a price above a real one by up
            // to 0.001 still passes as rounding.
            if (maxPrice > 0.001 && unitPrice > maxPrice + 0.001) {
                const std::string refusal = core::Format("商品项目[%s]设置单价[%f]不能高于系统设置最高价[%f]！",
                                                         item.ItemName, unitPrice, maxPrice);
                ShowTip(refusal);
                prompt.message(refusal);
                return false;
            }
        }
        log.LogInfo(core::Format("开始条码录入商品[%s][%s]本次录入数量[%.3f]金额[%.2f]", code, item.ItemName, amount, money));
        AddItemRequest request;
        request.Item = &item;
        request.Grade = grade;
        request.LabelCode = read.LabelCode;
        request.ScannedCode = code;
        // The money printed on the label travels with the amount, so the request holds both what
        // was weighed and what the label asks for.
        request.LabelMoney = money;
        request.Interactive = false;
        request.Amount = amount;
        AddPosItem(request);
        log.LogInfo(core::Format("完成条码录入商品[%s][%s]本次录入数量[%.3f]金额[%.2f]", code, item.ItemName, amount, money));
        return true;
    };

    // Codes are entered in order, and the first refusal ends the loop with the text offered again.
    // Lines added for the codes before it stay on the order.
    for (const std::string &code : SplitInputBoxCodes(text))
        if (!one(code)) {
            OfferInputAgain();
            return;
        }
    // Reached only when each code was entered; the empty box tells ActOk that the text was
    // accepted.
    m_view.InputText.clear();
    Notify();
}

} // namespace sale
