/*
 * Records income or expense that is not a sale: it takes the fields, collects online payment where
 * that line is chosen, saves the document to the server and, in local data mode, keeps a copy at
 * the till. Ok drives this by m_stage: Fresh checks and builds, Unpaid asks how a payment ended,
 * Paid and ServerSaved go on with Save, Done closes. Entries in the pending store, kept under the
 * bill number, let the next dialog (TakeUpPending) or the login's resolver
 * (ResolveOtherInoutEntry) go on after a stop. Both finish a document through SaveOtherInoutOnce
 * and KeepOtherInoutCopy.
 */
#include "checkout/otherinout/OtherInOutModel.h"

#include "services/jsonrpc/HttpPost.h"

#include "checkout/api/CheckoutEntry.h"
#include "checkout/ports/ICheckoutDevices.h"
#include "checkout/ports/IReceiptPrinting.h"
#include "core/Codec.h"
#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "core/prompt/PromptTexts.h"
#include "paramdocs/states/DocStates.h"
#include "params/documents/PendingDocumentStore.h"
#include "params/money/CompletionShift.h"
#include "params/money/MoneyJournal.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/payment/PaymentRules.h"
#include "params/payment/PaymentTypes.h"
#include "params/retail/ParamGetters.h"
#include "params/rights/RightsChecks.h"
#include "params/session/SessionState.h"
#include "services/checkorder.h"
#include "services/json/logistics/WholesaleOrderJson.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"
#include "services/retail/BizJsonRpcService.h"

#include <algorithm>
#include <cmath>

namespace checkout {

namespace {

// The name is five characters of two GBK bytes each, so 10 bytes, and the separator is one more,
// which gives the 11 below.
constexpr const char *kOneCodePay = "银联一码付";
//! "银联一码付" and its separator, in GBK bytes.
constexpr std::size_t kOneCodePrefixBytes = 11;
constexpr const char *kCashName = "现金";

std::string Trimmed(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

std::size_t Bytes(const std::string &text)
{
    return core::GbkWidth(text);
}

nlohmann::json DocumentJson(const model::TOtherInout &doc)
{
    return services::json::TOtherInoutJson::ToJson(doc, true);
}

std::unique_ptr<model::TOtherInout> DocumentOf(const nlohmann::json &json)
{
    // TakeUpPending and ResolveOtherInoutEntry test the result for null before they use it.
    const services::TJsonValue value = json;
    return services::json::TOtherInoutJson::FromJson(&value);
}

//! The names of the user's list, each trimmed; empty: every item.
std::vector<std::string> UserFeeItemNames(const model::TAppUser *user)
{
    std::vector<std::string> names;
    const model::TAppUserProperty *property = user ? user->PeekUserProperty() : nullptr;
    if (!property)
        return names;
    const std::string &list = property->UserFeeItems;
    std::size_t start = 0;
    // With "A, B," the loop takes "A" and "B", then starts once more at the end of the text, finds
    // an empty part there and stops; empty parts are dropped. The `<=` is allowed, as substr at
    // the text's size gives an empty text.
    while (start <= list.size()) {
        const std::size_t comma = list.find(',', start);
        const std::string name = Trimmed(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (!name.empty())
            names.push_back(name);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return names;
}


} // namespace

// The first callback sends, the second reads the server back by the bill number, and the third
// works on the document the server holds. They capture by reference, so they must not be kept
// beyond this call.
std::unique_ptr<model::TOtherInout> SaveOtherInoutOnce(params::PendingDocumentStore &pending,
                                                       services::IBizJsonRpcService &biz,
                                                       const model::TOtherInout &doc,
                                                       const std::string &billNo,
                                                       bool local)
{
    const std::string book = doc.SystemBookCode;
    // the server holds it: its local copy still to make is kept, and its payment's entry goes,
    // before the entry of the send goes, so a stop at any moment leaves one of them
    std::unique_ptr<model::TOtherInout> saved = params::SaveDocumentOnce<model::TOtherInout>(
        pending, kOtherInoutKind, billNo, DocumentJson(doc),
        [&] {
            // a reply without the document proves nothing of the save: its outcome is not known
            std::unique_ptr<model::TOtherInout> stored = biz.SaveAndAuditOtherInout(book, doc);
            if (!stored)
                throw services::ERpcOutcomeUnknown("保存其他收支结果未知：服务器没有返回单据");
            return stored;
        },
        [&] {
            // a person's finding answers a read that cannot tell: held, the document as it was sent
            return services::ReadBackRecord([&] { return biz.ReadOtherInout(book, billNo); },
                                            [&] { return DocumentOf(DocumentJson(doc)); });
        },
        [&](const model::TOtherInout &held) {
            // Without local data mode no copy is owed, so no entry for one is written. It is
            // written before the payment's entry is removed: a stop between the two leaves both,
            // and TakeUpPending looks for the local one first.
            if (local)
                pending.Put(kOtherInoutLocalKind, billNo, DocumentJson(held), kLocalStateSaved);
            pending.Remove(kOtherInoutPayKind, billNo);
        });
    return saved;
}

void KeepOtherInoutCopy(params::PendingDocumentStore &pending,
                        const std::function<std::shared_ptr<services::IOtherInoutService>()> &localInouts,
                        const model::TOtherInout &held,
                        const std::string &billNo,
                        bool local)
{
    // If this Save throws, none of the removals below runs, and the entry for the copy is still
    // there for another try.
    if (local)
        localInouts()->Save(&held);
    // a stop after the local copy was kept may have left the send's and the payment's entries
    // beside it: they go first, the copy's own entry last
    pending.Remove(kOtherInoutKind, billNo);
    pending.Remove(kOtherInoutPayKind, billNo);
    pending.Remove(kOtherInoutLocalKind, billNo);
}

OtherInOutModel::OtherInOutModel(TOtherInOutEnv env)
    : m_env(std::move(env))
{
    // The lists must be filled first: TakeUpPending shows a kept document by finding its fee item
    // and tender in them.
    FillFeeItems();
    FillPaymentTypes();
    TakeUpPending();
}

// The answer of a payment can come after the dialog is gone. Its callback holds a copy of this
// flag and drops the answer; the entry in the pending store then brings the document back in a
// later dialog.
OtherInOutModel::~OtherInOutModel()
{
    *m_alive = false;
}

std::string OtherInOutModel::SideCaption(int index) const
{
    if (!m_env.ShortcutsEnabled || index < 0 || index > 4)
        return "...";
    // Index 0 is F3 and index 4 is F7.
    return "F" + std::to_string(index + 3);
}

// --- filling ---------------------------------------------------------------------------------

void OtherInOutModel::FillFeeItems()
{
    // Entry 0 is a blank line, which Check refuses; ShowDocument relies on it when it searches
    // from the second entry.
    m_feeEntries = {""};
    const auto items = params::GetFeeItems();
    if (!items)
        return;
    const auto user = params::Session().ActiveUser();
    const std::vector<std::string> allowed = UserFeeItemNames(user.get());
    for (int i = 0; i < items->Count(); ++i) {
        const model::TFeeItem *item = items->GetItems(i);
        if (!item || !item->FeeItemEnable)
            continue;
        if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), item->FeeItemName) == allowed.end())
            continue;
        m_feeEntries.push_back(item->FeeItemName);
    }
    // The first real item is chosen in advance; -1 when the blank line is all there is.
    m_feeIndex = m_feeEntries.size() > 1 ? 1 : -1;
}

void OtherInOutModel::FillPaymentTypes()
{
    m_payEntries = {""};
    // Unlike the fee item, no tender is chosen in advance: index 0 is the blank line, so the
    // cashier has to pick one.
    m_payIndex = 0;
    const auto list = params::GetPosPaymentTypeParams();
    if (!list)
        return;
    std::vector<const model::TPosPaymentTypeParam *> candidates;
    // These two are looked up by name because the loop over the list further down passes over
    // built-in names.
    for (const char *name : {kCashName, "银联卡"})
        if (params::IsPaymentTypeUsable(*list, name, 1))
            if (const model::TPosPaymentTypeParam *found = params::FindPaymentTypeParam(name))
                candidates.push_back(found);
    if (params::IsOnlinePaymentEnabledFor("POS"))
        if (const model::TPosPaymentTypeParam *online = params::FindOnlinePaymentTypeParam())
            candidates.push_back(online);
    for (int i = 0; i < list->Count(); ++i) {
        const model::TPosPaymentTypeParam *tender = list->GetItems(i);
        // the online tender taken first may qualify again here: it is one line
        if (tender && !params::IsBuiltinPaymentTypeName(tender->PaymentTypeName) && tender->POSPaymentType
            && tender->POSOrderPaymentType && params::PaymentTypeSupportsPos(*tender)
            && params::PaymentTypeAppliesToBranch(*tender)
            && std::find(candidates.begin(), candidates.end(), tender) == candidates.end())
            candidates.push_back(tender);
    }
    // Tenders of equal sequence keep the order in which they were collected: cash, bank card,
    // online, then the list's own.
    std::stable_sort(candidates.begin(), candidates.end(), [](const auto *a, const auto *b) {
        return params::ComparePaymentTypeSequence(*a, *b) < 0;
    });
    // The online tender is shown as one fixed line, which Ok compares with to choose the online
    // road; the real tender name is known once the customer's code has been entered.
    for (const model::TPosPaymentTypeParam *tender : candidates)
        if (tender->AllowOtherExpenses)
            m_payEntries.push_back(core::IsOnlinePaymentType(tender->PaymentTypeName) ? kOnlineSettlementLine
                                                                                      : tender->PaymentTypeName);
}

// Takes up one document per dialog and returns at the first that can be read; the others wait. An
// unreadable entry is logged and stays in the store.
void OtherInOutModel::TakeUpPending()
{
    if (!m_env.Pending)
        return;
    // the furthest step first: a copy still to make, then a payment, then a send
    for (const char *kind : {kOtherInoutLocalKind, kOtherInoutPayKind, kOtherInoutKind}) {
        for (const params::TPendingDocument &entry : m_env.Pending->All()) {
            if (entry.Kind != kind)
                continue;
            std::unique_ptr<model::TOtherInout> doc;
            try {
                doc = DocumentOf(entry.Document);
            } catch (const std::exception &e) {
                core::LogError("其他收支待处理单据无法读取[" + entry.Key + "]：" + e.what());
                continue;
            }
            if (!doc)
                continue;
            core::LogInfo(core::Format("其他收支继续处理未完成的单据[%s][%s]", entry.Key, entry.State));
            // The number is set first because BookIntoOpenShift logs it; EnsureBillNo later keeps
            // it instead of drawing another.
            m_billNo = entry.Key;
            // its shift was closed meanwhile: it goes into the shift open now
            BookIntoOpenShift(*doc);
            ShowDocument(*doc);
            // A copy still to make skips the server, and a payment goes on from its kept state. An
            // entry of the send changes neither stage nor m_doc: the fields are filled again and
            // OK builds the document from them under the same number.
            if (entry.Kind == kOtherInoutLocalKind) {
                m_saved = std::move(doc);
                m_stage = Stage::ServerSaved;
            } else if (entry.Kind == kOtherInoutPayKind) {
                m_doc = std::move(doc);
                m_stage = entry.State == kPayStatePaid ? Stage::Paid : Stage::Unpaid;
                m_moneyEnabled = false;
            }
            m_focus = OtherInOutFocus::OkButton;
            return;
        }
    }
}

void OtherInOutModel::ShowDocument(const model::TOtherInout &doc)
{
    m_refBill = doc.OtherInoutRefBill;
    m_operator = doc.OtherInoutOperator;
    m_money = doc.OtherInoutMoney;
    m_memo = doc.OtherInoutMemo;
    const auto fee = std::find(m_feeEntries.begin() + 1, m_feeEntries.end(), doc.OtherInoutKind);
    if (fee == m_feeEntries.end()) {
        // The list may lack the item, for instance when it is disabled or not among this user's
        // items. It is added so that the document still shows its own item.
        m_feeEntries.push_back(doc.OtherInoutKind);
        m_feeIndex = static_cast<int>(m_feeEntries.size()) - 1;
    } else {
        m_feeIndex = static_cast<int>(fee - m_feeEntries.begin());
    }
    // A document paid online carries the name of the tender that paid, not the line in the list; a
    // payment number on it tells that the online line has to be shown.
    const std::string line = doc.OtherInoutPayNo.empty() ? doc.OtherInoutPaymentType : kOnlineSettlementLine;
    const auto pay = std::find(m_payEntries.begin() + 1, m_payEntries.end(), line);
    if (pay == m_payEntries.end()) {
        m_payEntries.push_back(line);
        m_payIndex = static_cast<int>(m_payEntries.size()) - 1;
    } else {
        m_payIndex = static_cast<int>(pay - m_payEntries.begin());
    }
}

// --- fields and side actions -----------------------------------------------------------------

void OtherInOutModel::SetFeeItemIndex(int index)
{
    // -1 is allowed and means nothing chosen; an index past the list is ignored.
    if (!Locked() && index >= -1 && index < static_cast<int>(m_feeEntries.size()))
        m_feeIndex = index;
}

void OtherInOutModel::SetPaymentIndex(int index)
{
    if (!Locked() && index >= -1 && index < static_cast<int>(m_payEntries.size()))
        m_payIndex = index;
}

void OtherInOutModel::SetRefBill(const std::string &text)
{
    // A text that is too long is cut here, while OrderNo refuses it and keeps the old one.
    if (!Locked())
        m_refBill = core::TruncateToWidth(text, static_cast<int>(kRefBillMaxBytes));
}

void OtherInOutModel::SetOperator(const std::string &text)
{
    if (!Locked())
        m_operator = text;
}

void OtherInOutModel::SetMemo(const std::string &text)
{
    if (!Locked())
        m_memo = core::TruncateToWidth(text, static_cast<int>(kMemoMaxBytes));
}

void OtherInOutModel::OrderNo()
{
    if (Locked())
        return;
    const auto text = m_env.Prompt->inputText("请输入原始单号：", m_refBill, true);
    if (!text)
        return;
    // The width counts GBK bytes, so a Chinese character takes two.
    if (Bytes(*text) > kRefBillMaxBytes) {
        m_env.Prompt->message("原始单号长度不能超过25个字符");
        return;
    }
    m_refBill = *text;
}

void OtherInOutModel::OrderMan()
{
    if (Locked())
        return;
    // the length is checked on OK
    if (const auto text = m_env.Prompt->inputText("经手人：", m_operator, true))
        m_operator = *text;
}

void OtherInOutModel::OrderMoney()
{
    if (Locked() || !m_moneyEnabled || !m_env.InputSpecialNumber)
        return;
    // The input works on a copy, so m_money stays as it was when the input returns false.
    double amount = m_money;
    if (m_env.InputSpecialNumber(amount))
        m_money = amount;
}

void OtherInOutModel::OrderItem()
{
    if (Locked())
        return;
    if (const auto index = m_env.Prompt->selectCombo(m_feeEntries))
        m_feeIndex = static_cast<int>(*index);
}

void OtherInOutModel::OrderPayment()
{
    if (Locked())
        return;
    if (const auto index = m_env.Prompt->selectCombo(m_payEntries))
        m_payIndex = static_cast<int>(*index);
}

void OtherInOutModel::DesignPrint()
{
    if (m_env.Receipts)
        m_env.Receipts->DesignOtherInoutReport();
}

void OtherInOutModel::Cancel()
{
    // While a payment runs the dialog stays open, so that PaymentAnswered can still save the
    // document or ask about it.
    if (!m_paying)
        Close(OtherInOutResult::Cancel);
}

const std::string &OtherInOutModel::PaymentText() const
{
    // The function returns a reference, so the empty answer for the blank line or an index outside
    // the list needs an object that outlives the call.
    static const std::string none;
    return m_payIndex > 0 && m_payIndex < static_cast<int>(m_payEntries.size())
               ? m_payEntries[static_cast<std::size_t>(m_payIndex)]
               : none;
}

// --- OK --------------------------------------------------------------------------------------

void OtherInOutModel::Refuse(const std::string &text, OtherInOutFocus focus, bool autoClose)
{
    m_env.Prompt->message(text, autoClose);
    m_focus = focus;
}

// Stops at the first field that fails, tells the cashier and moves the focus there. BuildDocument
// relies on it: it uses m_feeIndex to index the list without a test of its own.
bool OtherInOutModel::Check()
{
    if (m_feeIndex <= 0) {
        Refuse("请选择[收支项目]！", OtherInOutFocus::FeeItem);
        return false;
    }
    if (PaymentText().empty()) {
        Refuse("请选择[支付方式]！", OtherInOutFocus::PaymentType);
        return false;
    }
    // The sign is free here: -50 passes, and PayOnline alone refuses it.
    if (std::fabs(m_money) < 0.000001) {
        Refuse("请填写[金额]！", OtherInOutFocus::Money);
        return false;
    }
    // 1000000 itself still passes, in either sign; 1000000.01 does not.
    if (std::fabs(m_money) > 1000000) {
        Refuse("[金额]输入不合法！", OtherInOutFocus::Money);
        return false;
    }
    if (Bytes(m_operator) > kOperatorMaxBytes) {
        Refuse("[经手人]输入超长！", OtherInOutFocus::Operator, true);
        return false;
    }
    return true;
}

std::unique_ptr<model::TOtherInout> OtherInOutModel::BuildDocument()
{
    params::ISessionState &session = params::Session();
    const auto user = session.ActiveUser();
    const std::string userName = user ? user->AppUserName : std::string();
    const auto shift = session.ActiveShift();
    auto doc = std::make_unique<model::TOtherInout>();
    doc->SystemBookCode = session.BookCode();
    doc->BranchNum = session.BranchNum();
    doc->OtherInoutCreator = userName;
    doc->OtherInoutDate = session.Now();
    doc->OtherInoutRefBill = Trimmed(m_refBill);
    doc->OtherInoutOperator = Trimmed(m_operator);
    if (doc->OtherInoutOperator.empty())
        doc->OtherInoutOperator = userName;
    doc->OtherInoutKind = m_feeEntries[static_cast<std::size_t>(m_feeIndex)];
    // On the online road this is the settlement line for now; PayOnline puts the tender's real
    // name in its place.
    doc->OtherInoutPaymentType = PaymentText();
    doc->OtherInoutMoney = m_money;
    doc->OtherInoutMachine = m_env.MachineId ? m_env.MachineId() : std::string();
    doc->OtherInoutFlag = true;
    if (shift) {
        doc->OtherInoutShiftTableNum = shift->ShiftTableNum;
        doc->OtherInoutBizday = shift->ShiftTableBizday;
    }
    doc->AccountBankNum = params::GetPaymentAccountBankNum(doc->OtherInoutPaymentType);
    doc->OtherInoutMemo = Trimmed(m_memo);
    doc->SetOtherInoutState(paramdocs::NewOtherInoutStateMade());
    doc->OtherInoutCreateTime = session.Now();
    return doc;
}

bool OtherInOutModel::EnsureBillNo(const model::TOtherInout &doc)
{
    // A document keeps its number through repeated saves. After a save whose outcome is unknown,
    // the server can then be read back by it; a new number could book the same document twice.
    if (!m_billNo.empty())
        return true;
    try {
        m_billNo = m_env.DrawBillNo(doc.SystemBookCode, doc.BranchNum, doc.OtherInoutBizday);
    } catch (const std::exception &e) {
        m_env.Prompt->systemBox("提示", core::Format("其他收支错误[%s]", e.what()), core::SystemIcon::Error);
        return false;
    }
    if (m_billNo.empty()) {
        m_env.Prompt->systemBox("提示", "其他收支错误[单据号生成失败]", core::SystemIcon::Error);
        return false;
    }
    return true;
}

void OtherInOutModel::Ok()
{
    // OK does nothing while a payment runs or once the dialog has a result.
    if (m_paying || m_result != OtherInOutResult::Open)
        return;
    switch (m_stage) {
    case Stage::Unpaid:
        // the payment of this document is not known yet: it is settled before anything else
        ResolveUnknown();
        return;
    case Stage::Paid:
    case Stage::ServerSaved:
        Save();
        return;
    case Stage::Done:
        Close(OtherInOutResult::Ok);
        return;
    case Stage::Fresh:
        break;
    }
    if (!Check())
        return;
    std::unique_ptr<model::TOtherInout> doc = BuildDocument();
    if (doc->OtherInoutPaymentType != kOnlineSettlementLine) {
        if (!EnsureBillNo(*doc))
            return;
        doc->OtherInoutBillNo = m_billNo;
        // If the send fails, the stage is still Fresh: the next OK checks the fields and builds
        // the document from them again, under the number already drawn.
        m_doc = std::move(doc);
        Save();
        return;
    }
    PayOnline(std::move(doc));
}

// --- the online road -------------------------------------------------------------------------

void OtherInOutModel::PayOnline(std::unique_ptr<model::TOtherInout> doc)
{
    if (doc->OtherInoutMoney < -0.001) {
        m_env.Prompt->message("线上支付交易不允许负金额！");
        return;
    }
    std::string code;
    std::string payName;
    if (!m_env.Entry->InputOnlinePayCode(code, payName, false, false, doc->OtherInoutMoney))
        return;
    std::string subType;
    if (payName.find(kOneCodePay) != std::string::npos) {
        // The prefix is cut off by GBK bytes, not UTF-8 bytes: a name of 12 GBK bytes leaves a sub
        // type of one byte, and 11 or fewer leave none. payName then goes on as the plain name.
        const std::string gbk = core::Utf8ToGbk(payName, core::GbkMode::Lenient);
        subType = gbk.size() > kOneCodePrefixBytes ? core::GbkToUtf8(gbk.substr(kOneCodePrefixBytes), core::GbkMode::Lenient)
                                                   : std::string();
        payName = kOneCodePay;
    }
    doc->OtherInoutPaymentType = payName;
    m_moneyEnabled = false;
    if (!EnsureBillNo(*doc))
        return;
    doc->OtherInoutBillNo = m_billNo;
    std::unique_ptr<model::TPosOrder> order =
        params::BuildOtherInoutPayOrder(m_env.PseudoTill(), *doc, code, subType, std::string());
    // Kept in the document because ResolveUnknown, perhaps in a later dialog, asks the service
    // about the payment by this number.
    doc->OtherInoutPayNo = order->OrderNo;

    // kept before the payment starts: until its answer is known the document cannot pay again
    m_env.Pending->Put(kOtherInoutPayKind, m_billNo, DocumentJson(*doc), kPayStatePaying);
    m_doc = std::move(doc);
    m_stage = Stage::Unpaid;
    m_paying = true;
    m_starting = true;
    // `refused` lives only as long as this call. While m_starting is set, the answer has come
    // before PayPseudoOrderOnline returned and may be stored there; a later answer goes to
    // PaymentAnswered and must not touch it.
    std::optional<TPseudoPayResult> refused;
    const bool started = m_env.Entry->PayPseudoOrderOnline(
        std::move(order), payName, [this, alive = m_alive, &refused](TPseudoPayResult result) {
            if (!*alive)
                return;
            if (m_starting) {
                refused = std::move(result);
                return;
            }
            PaymentAnswered(std::move(result));
        });
    m_starting = false;
    if (!started) {
        // nothing was charged (the customer's QR code could not be made, or another payment
        // runs): the document may try again
        m_paying = false;
        m_env.Pending->Remove(kOtherInoutPayKind, m_billNo);
        m_stage = Stage::Fresh;
        m_doc.reset();
        // nothing was sent under the number: the next attempt pays under a new one
        m_billNo.clear();
        core::LogError(core::Format("在线其他收支支付支付失败[%s]", refused ? refused->Message : std::string()));
    }
}

void OtherInOutModel::PaymentAnswered(TPseudoPayResult result)
{
    m_paying = false;
    if (m_env.Devices)
        m_env.Devices->ReshowCustomerScreen();
    // The payment is noted as paid before the save begins, so after a stop during the save the
    // next dialog sends the document without paying again.
    if (result.Answer == services::EPeerOutcome::Done) {
        MarkPaid();
        Save();
        return;
    }
    core::LogError(core::Format("在线其他收支支付支付失败[%s]", result.Message));
    if (result.Answer == services::EPeerOutcome::Refused) {
        // Refused means that no money was taken, so the entry that holds back a second payment can
        // go.
        m_env.Pending->Remove(kOtherInoutPayKind, m_billNo);
        m_stage = Stage::Fresh;
        // a request that never left the till is told as the centre not reached, in the till's words
        m_env.Prompt->systemBox("提示",
                                core::Format("在线结算支付失败[%s]", result.NotSent ? std::string(services::kNotSentText)
                                                                                  : result.Message),
                                core::SystemIcon::Error);
        Close(OtherInOutResult::Cancel);
        return;
    }
    ResolveUnknown();
}

void OtherInOutModel::ResolveUnknown()
{
    if (!m_env.Prompt->confirm(core::prompt_texts::kPayResultUnknownQuestion)) {
        // still unresolved: the next dialog asks again before anything else
        Close(OtherInOutResult::Cancel);
        return;
    }
    const std::string payNo = m_doc->OtherInoutPayNo;
    // The outcome starts as unknown and a failed query keeps it so: an exception is no proof that
    // the customer did not pay.
    services::TPeerOutcome paid = services::TPeerOutcome::Unknown("支付结果查询异常");
    try {
        paid = m_env.CheckOnlinePayResult(payNo);
    } catch (const std::exception &e) {
        paid = services::TPeerOutcome::Unknown(core::Format("支付结果查询异常%s", e.what()));
    }
    if (!paid.IsDone()) {
        // only the service's proof that nothing was taken ends the document; anything else
        // leaves it unresolved
        if (paid.IsRefused()) {
            m_env.Pending->Remove(kOtherInoutPayKind, m_billNo);
            m_stage = Stage::Fresh;
        }
        m_env.Prompt->message(core::Format("[调整已收款失败]原因：%s", paid.Reason));
        Close(OtherInOutResult::Cancel);
        return;
    }
    core::LogInfo(core::Format("其他收支单据号[%s]收银确认为支付成功。", payNo));
    params::WriteRetailPosLog("支付结果调整", 0, "其他收支收银员确认调整为支付成功", m_doc->OtherInoutMoney, "", "",
                              payNo, 0, 0, 0);
    MarkPaid();
    Save();
}

void OtherInOutModel::MarkPaid()
{
    // The stage in memory is set first and a failed write is only logged, so the save goes on. If
    // the till stops before the save is done, the store still says paying and the next dialog asks
    // about the payment again.
    m_stage = Stage::Paid;
    try {
        m_env.Pending->Put(kOtherInoutPayKind, m_billNo, DocumentJson(*m_doc), kPayStatePaid);
    } catch (const std::exception &e) {
        core::LogError(core::Format("其他收支单据号[%s]的支付状态无法保存：%s", m_billNo, e.what()));
    }
}

// --- the save --------------------------------------------------------------------------------

void OtherInOutModel::Save()
{
    params::ISessionState &session = params::Session();
    try {
        // A document the server already holds, taken up from the store or left by a save whose
        // local copy failed, is not sent again; only the steps after the send run.
        if (m_stage != Stage::ServerSaved) {
            const model::TOtherInout &doc = *m_doc;
            std::shared_ptr<services::IBizJsonRpcService> biz = m_env.Biz();
            m_saved = SaveOtherInoutOnce(*m_env.Pending, *biz, doc, m_billNo, session.IsLocalDataMode());
            // Set before the local copy is made: if KeepOtherInoutCopy throws, the next OK repeats
            // just that part.
            m_stage = Stage::ServerSaved;
        }
        // the server's copy of a document sent before its shift was closed: the till's copy is
        // what the open shift's figures count
        BookIntoOpenShift(*m_saved);
        KeepOtherInoutCopy(*m_env.Pending, m_env.LocalInouts, *m_saved, m_billNo, session.IsLocalDataMode());
    } catch (const services::ERpcOutcomeUnknown &e) {
        // the server may hold the document: it stays pending under its number and is read back
        core::LogError(core::Format("其他收支保存结果未知[%s]：%s", m_billNo, std::string(e.what())));
        m_env.Prompt->systemBox("提示", params::kDocumentOutcomeUnknownText, core::SystemIcon::Error);
        return;
    } catch (const std::exception &e) {
        // The stage is not changed here, so OK tries again from the step that failed.
        const std::string text = e.what();
        core::LogError(core::Format("其他收支保存失败[%s]：%s", m_billNo, text));
        // how the cashier is shown the server's own "time out" words; nothing is decided from them
        const bool timeOut = text.find("time out") != std::string::npos;
        m_env.Prompt->systemBox("提示", timeOut ? std::string(params::kDocumentOutcomeUnknownText)
                                                : core::Format("其他收支错误[%s]", text),
                                core::SystemIcon::Error);
        return;
    }
    // Set before the messages and the printing: from here on the document is finished, and Ok
    // would close the dialog rather than save again.
    m_stage = Stage::Done;
    if (!m_shiftNote.empty())
        m_env.Prompt->message(core::Format("其他收支单据[%s]%s", m_billNo, m_shiftNote));
    AfterSave();
    Close(OtherInOutResult::Ok);
}

void OtherInOutModel::BookIntoOpenShift(model::TOtherInout &doc)
{
    const params::TShiftOfTill open = params::OpenShiftOfTill();
    // Taken before the move, because MoveIntoOpenShift works on these two fields and the log names
    // the old shift beside the new one.
    const std::string was = core::Format("%s-%d", doc.OtherInoutBizday, doc.OtherInoutShiftTableNum);
    if (!params::MoveIntoOpenShift(doc.OtherInoutBizday, doc.OtherInoutShiftTableNum, open))
        return;
    core::LogInfo(core::Format("其他收支单据[%s]原班次[%s]已交班，计入当前班次[%s-%d]", m_billNo, was, open.Bizday,
                               open.Num));
    // The note is shown by Save once the document is safely stored; a second move of the same
    // document replaces the text.
    m_shiftNote = params::BookedIntoOpenShiftText(open);
}

void OtherInOutModel::AfterSave()
{
    const std::string &payType = m_saved->OtherInoutPaymentType;
    // The drawer and the receipt each have their own try: a drawer that fails does not keep the
    // receipt from printing, and neither failure undoes the save.
    try {
        // If some tender is set to control the drawer, the settings decide for this one; if none
        // is, cash alone opens it.
        const bool open = params::AnyPaymentTypeControlsCashDrawer() ? params::ShouldOpenCashDrawerForPayment(payType)
                                                                     : payType == kCashName;
        if (open && m_env.Devices)
            m_env.Devices->OpenCashDrawer();
    } catch (const std::exception &e) {
        core::LogError(std::string("其他收支打开钱箱失败：") + e.what());
    }
    try {
        if (m_env.Receipts && m_env.Receipts->IsOtherInoutPrintEnabled()
            && m_env.Prompt->confirm("是否需要打印单据？"))
            m_env.Receipts->PrintOtherInout(*m_saved);
    } catch (const std::exception &e) {
        core::LogError(std::string("其他收支打印失败：") + e.what());
        m_env.Prompt->message(e.what());
    }
}

void OtherInOutModel::Close(OtherInOutResult result)
{
    // The first result stands: a later call, even one made from within m_closed, neither changes
    // it nor reports it again.
    if (m_result != OtherInOutResult::Open)
        return;
    m_result = result;
    if (m_closed)
        m_closed(result);
}

// --- the login's resolve ---------------------------------------------------------------------

params::TMoneyResolution ResolveOtherInoutEntry(params::TMoneyEntry &entry,
                                                const params::TMoneyJournal &journal,
                                                const TOtherInoutRecovery &till)
{
    // refused by the server after the money was taken at the till: its own dialog sends it again
    if (entry.Stage == params::TMoneyStage::Refused)
        return params::TMoneyResolution::Pending;
    static const core::SystemClock systemClock;
    // The store is opened on the parent of the journal's folder, with the caller's clock if it
    // gave one.
    params::PendingDocumentStore pending(config::AppPaths(journal.Folder().parent_path()),
                                         till.Clock ? *till.Clock : systemClock);
    const std::optional<params::TPendingDocument> kept = pending.Find(kOtherInoutKind, entry.DocumentNum);
    // Without an entry of the send there is nothing left to send under this number.
    if (!kept)
        return params::TMoneyResolution::Done;
    std::unique_ptr<model::TOtherInout> doc = DocumentOf(kept->Document);
    if (!doc)
        throw core::Exception("其他收支待处理单据无法读取[" + entry.DocumentNum + "]");
    const std::string billNo = entry.DocumentNum;
    const params::TShiftOfTill open = params::OpenShiftOfTill();
    const std::string what = core::Format("其他收支单据[%s]", billNo);
    // sent again, it is the open shift's, as the dialog's document is
    (void)params::BookIntoOpenShift(entry, doc->OtherInoutBizday, doc->OtherInoutShiftTableNum, open, what);
    const bool local = params::Session().IsLocalDataMode();
    std::unique_ptr<model::TOtherInout> held;
    try {
        // This is the dialog's own save, so the entries are written and removed in the same order
        // whichever of the two finishes the document.
        held = SaveOtherInoutOnce(pending, *till.Biz(), *doc, billNo, local);
    } catch (const std::exception &e) {
        // only the server's own refusal of a resend it proved it holds none of waits, refused, for
        // the dialog (the customer's money is in the drawer, so it stays open under its number);
        // anything else (a read-back that could not tell, a resend whose outcome is not known or
        // that never left the till, a step of the till's own that failed after the server took it)
        // is read back again
        const bool refused = services::RefusedByThePeer(e);
        core::LogError(core::Format(refused ? "其他收支[%s]补发送失败：%s" : "其他收支[%s]补处理结果未知：%s", billNo,
                                    std::string(e.what())));
        // The stage decides who goes on: Refused makes the check at the top return at once and
        // leaves the document to its dialog, while Unknown lets a later resolve try again.
        entry.Stage = refused ? params::TMoneyStage::Refused : params::TMoneyStage::Unknown;
        journal.Note(entry, e.what());
        return params::TMoneyResolution::Pending;
    }
    // the server's copy of a document sent before its shift was closed is the open shift's here
    (void)params::BookIntoOpenShift(entry, held->OtherInoutBizday, held->OtherInoutShiftTableNum, open, what);
    // This stands outside the try: a failed copy is raised to the caller, and in local data mode
    // the entry for the copy, written during the save, remains for the dialog.
    KeepOtherInoutCopy(pending, till.LocalInouts, *held, billNo, local);
    core::LogInfo(core::Format("其他收支单据[%s]已核实完成", billNo));
    return params::TMoneyResolution::Completed;
}

void RegisterOtherInoutRecovery(TOtherInoutRecovery till)
{
    // Registered under the kind of the send's entry, the one ResolveOtherInoutEntry looks for; the
    // lambda owns its `till`, so the caller need not keep one.
    params::RegisterMoneyResolver(kOtherInoutKind,
                                  [till = std::move(till)](params::TMoneyEntry &entry, const params::TMoneyJournal &journal) {
                                      return ResolveOtherInoutEntry(entry, journal, till);
                                  });
}

} // namespace checkout
