// The sale screen's coupon actions: the coupon key, the card's coupons, the electronic coupons and
// a coupon scanned into the input box, each putting coupon lines on the order by the shared coupon
// rules; and giving up the member for a coupon that does not go with member prices.
#include "sale/SaleScreenModel.h"

#include "calc/LineKinds.h"
#include "calc/MemberPredicates.h"
#include "calc/OrderTotals.h"
#include "calc/coupons/CardTickets.h"
#include "calc/coupons/CouponDailyLimits.h"
#include "calc/coupons/CouponRules.h"
#include "config/PosConfig.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/PKFBGenerator.h"
#include "localdb/factory/ServiceFactories.h"
#include "model/StateOps.h"
#include "params/coupons/TicketParams.h"
#include "params/lines/OrderLines.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/CardScreens.h"
#include "params/members/MemberReads.h"
#include "params/rights/RightsChecks.h"
#include "params/retail/ParamGetters.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "platform/display/CustomerScreen.h"
#include "sale/InputDispatch.h"
#include "sale/MemberLabel.h"
#include "sale/coupons/CouponLines.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/CouponUploadRpc.h"
#include "services/rpc/RpcRows.h"

#include <stdexcept>
#include <string_view>

namespace sale {

namespace {

using coupons::ECouponPath;
using coupons::ECouponVerdict;

constexpr const char *kPracticeCouponText = "练习模式下不支持使用消费券！";
constexpr int kMaxBearerCoupons = 30;

//! The coupon centre over the host's callers (the client keeps the provider it was made over).
std::shared_ptr<services::rpc::ICouponIssuers> HostCouponIssuers()
{
    struct TRows
    {
        std::unique_ptr<services::IJsonCallerProvider> Provider;
        std::unique_ptr<services::rpc::ICouponIssuers> Issuers;
    };
    auto rows = std::make_shared<TRows>();
    rows->Provider = services::rpc::HostCallerProvider();
    rows->Issuers = services::rpc::CoCouponIssuers::Create(*rows->Provider);
    return {rows, rows->Issuers.get()};
}

//! What a way of entering issued coupons checks before the shared rules.
struct TIssuedEntry
{
    ECouponPath Path;
    //! A missing coupon type is a tip (else a message).
    bool MissingTypeAsTip;
    //! The coupon must be valid at this branch.
    bool BranchCheck;
    //! A coupon already on the order is found by its printed number as well.
    bool DuplicateByNumber;
    //! A refusal before the shared rules ends the entry.
    bool RefusalEnds;
    //! The password is asked for (with the coupon's number in the title).
    bool Password;
};

constexpr TIssuedEntry kIssuedEntries[] = {
    {ECouponPath::Issued, true, true, false, false, true},
    {ECouponPath::Validated, false, false, false, true, false},
    {ECouponPath::Card, true, true, true, false, false},
    {ECouponPath::Offer, false, false, false, false, false},
};

const TIssuedEntry &IssuedEntryOf(ECouponPath path)
{
    for (const TIssuedEntry &entry : kIssuedEntries)
        if (entry.Path == path)
            return entry;
    return kIssuedEntries[0];
}

//! Electronic coupon lines that are settled at their platforms when the order is paid are ready
//! at once: a platform coupon with its id, a mobile operator's coupon, any coupon without an id.
bool IsReadyElectronicLine(const model::TPosOrderDetail &line)
{
    const bool hasId = !line.OrderDetailTicketUuid.empty();
    if (!hasId)
        return true;
    for (std::string_view kind : {"抖音V2", "快手", "支付宝", "美团"})
        if (line.OrderDetailMemo.find(kind) != std::string::npos)
            return true;
    return line.OrderDetailItemDepartment.find("中国移动券") != std::string::npos;
}

} // namespace

// --- shared steps -----------------------------------------------------------------------------

const TCouponPorts &TSaleScreenModel::CouponPorts()
{
    if (m_couponPortsFilled)
        return m_env.Coupons;
    TCouponPorts &ports = m_env.Coupons;
    if (!ports.Issuers)
        ports.Issuers = HostCouponIssuers;
    if (!ports.FindCardTickets)
        ports.FindCardTickets = [this](int cardUserNum) {
            params::ISessionState &session = *m_env.Session;
            auto provider = services::rpc::HostCallerProvider();
            auto uploads = services::rpc::CoCouponUploads::Create(*provider);
            auto local = localdb::GetTicketSendService(false);
            if (!local)
                throw std::runtime_error("本地消费券服务不可用");
            calc::coupons::CardTicketsContext context{*uploads, *local, *m_env.Prompt, {}};
            return calc::coupons::FindCardTicketsWithLocal(session.BookCode(), session.BranchNum(), cardUserNum,
                                                           context);
        };
    if (!ports.InputCardUser)
        ports.InputCardUser = [](std::unique_ptr<model::TCardUser> &card, const std::string &operation) {
            return params::CardScreens().InputCardUser(card, true, operation);
        };
    if (!ports.ReadMemberByCardUserNum)
        ports.ReadMemberByCardUserNum = [](int cardUserNum) {
            return params::ReadMemberByCardUserNum(cardUserNum, "会员卡读券");
        };
    if (!ports.SendSmsCode)
        ports.SendSmsCode = [](const std::string &code, const std::string &phone) {
            params::RemoteSendSmsCode(code, phone);
        };
    if (!ports.Random)
        ports.Random = localdb::NewSystemRandom();
    if (!ports.ConsumeCount)
        ports.ConsumeCount = [](const std::string &customerId, const std::string &code) {
            return calc::coupons::ReadCouponConsumeCount(customerId, code);
        };
    m_couponPortsFilled = true;
    return ports;
}

coupons::TCouponCheckEnv TSaleScreenModel::CouponCheckEnv()
{
    coupons::TCouponCheckEnv env;
    env.Prompt = m_env.Prompt;
    env.DropMember = [this](model::TPosOrder &order) { return DropMemberForCoupon(order); };
    env.ConsumeCount = CouponPorts().ConsumeCount;
    return env;
}

bool TSaleScreenModel::CheckMemberPriceForCoupons(model::TPosOrder &order)
{
    if (!calc::IsUsedTicketNoDiscount(order.OrderCardType, order.CustomerLevel))
        return true;
    return DropMemberForCoupon(order);
}

void TSaleScreenModel::AppendCouponLine(model::TPosOrder &order, std::unique_ptr<model::TPosOrderDetail> line)
{
    model::TPosOrderDetailArray &lines = *order.GetPosOrderDetailArray();
    const int row = lines.Add(std::move(line));
    FillOrderDetailRow(*lines.GetItems(row), row);
    m_view.SelectedRow = row;
}

void TSaleScreenModel::FinishCouponEntry(model::TPosOrder &order)
{
    calc::RecalcPosOrder(order, true, 0);
    order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(order);
    RefreshOrderView(&order);
    ShowOrderSummary(&order);
}

bool TSaleScreenModel::DropMemberForCoupon(model::TPosOrder &order)
{
    if (!m_env.Prompt->confirm("券不与会员折扣同享，是否需要取消会员录入此券？点击【确定】取消会员，并录入消费券，"
                               "点击【取消】不录入消费券。"))
        return false;
    ClearOrderMember(order);
    ShowOrderSummary(&order);
    return true;
}

void TSaleScreenModel::AddIssuedCoupons(model::TPosOrder &order,
                                        model::TTicketSendDetailArray &chosen,
                                        coupons::ECouponPath path)
{
    const TIssuedEntry &entry = IssuedEntryOf(path);
    const coupons::TCouponCheckEnv env = CouponCheckEnv();
    const int branch = m_env.Session->BranchNum();
    core::IPrompt &prompt = *m_env.Prompt;
    for (int i = 0; i < chosen.Count(); ++i) {
        const model::TTicketSendDetail &coupon = *chosen.GetItems(i);
        const std::string &number = coupon.TicketSendDetailPrintNum;
        const params::TicketParamPtr type = params::FindTicketParamByName(coupon.TicketSendDetailType);
        if (!type) {
            const std::string text = core::Format("消费券[%s]类型[%s]不存在", number, coupon.TicketSendDetailType);
            entry.MissingTypeAsTip ? ShowTip(text) : prompt.message(text);
            if (entry.RefusalEnds)
                break;
            continue;
        }
        const bool duplicate = coupons::IsCouponInOrder(order, coupon.TicketSendDetailUuid)
                               || (entry.DuplicateByNumber && coupons::IsCouponInOrder(order, number));
        if (duplicate || (entry.BranchCheck && !calc::IsTicketForThisBranch(coupon, branch))) {
            prompt.message(core::Format(duplicate ? "消费券[%s]面值[%f]不能重复录入！" : "消费券[%s]面值[%f]不允许在本店使用！",
                                        number, coupon.TicketSendDetailValue));
            if (entry.RefusalEnds)
                break;
            continue;
        }
        const ECouponVerdict verdict = coupons::CheckCouponForOrder(env, order, *type, path);
        if (verdict == ECouponVerdict::End)
            break;
        if (verdict == ECouponVerdict::Skip)
            continue;
        if (entry.Password && !coupon.TicketSendDetailPassword.empty()
            && !coupons::AskCouponPassword(prompt, coupon, core::Format("请输入消费券%s密码：", number)))
            break;
        AppendCouponLine(order, coupons::NewIssuedCouponLine(*type, coupon));
    }
}

// --- the coupon key ---------------------------------------------------------------------------

void TSaleScreenModel::ActCoupon()
{
    if (RefuseInMode(kModeStockCheck | kModeReturn))
        return;
    if (m_env.Session->PracticeMode()) {
        m_env.Prompt->message(kPracticeCouponText);
        return;
    }
    model::TPosOrder &order = CurrentOrder();
    if (!CheckMemberPriceForCoupons(order))
        return;
    const auto sale = params::GetPosSaleParam();
    const bool validTicket = sale && sale->ValidTicket;
    if (validTicket && sale->AllowTicketSelect) {
        model::TTicketSendDetailArray chosen;
        if (!m_env.Dialogs || !m_env.Dialogs->SelectTicketsByNumberRange(chosen))
            return;
        AddIssuedCoupons(order, chosen, ECouponPath::Issued);
        FinishCouponEntry(order);
    } else if (validTicket) {
        std::shared_ptr<const model::TTicketParam> type;
        std::unique_ptr<model::TTicketSendDetail> coupon;
        if (!m_env.Dialogs || !m_env.Dialogs->ShowValidTicketForm(type, coupon) || !type || !coupon)
            return;
        // The validation dialog found the type and checked the branch and the password.
        model::TTicketSendDetailArray chosen;
        chosen.Add(std::move(coupon));
        const int before = order.GetPosOrderDetailArray()->Count();
        AddIssuedCoupons(order, chosen, ECouponPath::Validated);
        if (order.GetPosOrderDetailArray()->Count() > before)
            FinishCouponEntry(order);
    } else {
        AddBearerCoupons(order);
    }
    FocusInput();
    Notify();
}

void TSaleScreenModel::AddBearerCoupons(model::TPosOrder &order)
{
    std::string authoriser;
    if (!params::CheckPrivilege("不记名券", authoriser, "查询"))
        return;
    const double onOrder = calc::SumAnonymousCouponAmount(order);
    if (onOrder >= kMaxBearerCoupons) {
        m_env.Prompt->message("系统最多支持30张不记名券，请重新操作选择！");
        return;
    }
    std::unique_ptr<model::TTicketParamArray> types = m_env.Dialogs ? m_env.Dialogs->SelectBearerCoupons(onOrder) : nullptr;
    if (!types)
        return;
    const coupons::TCouponCheckEnv env = CouponCheckEnv();
    double total = 0;
    for (int i = 0; i < types->Count(); ++i) {
        model::TTicketParam &type = *types->GetItems(i);
        const int count = type.TicketAmount;
        if (count <= 0)
            continue;
        if (coupons::CheckCouponForOrder(env, order, type, ECouponPath::Anonymous, count) != ECouponVerdict::Pass)
            continue;
        type.TicketAmount = 1;
        for (int k = 0; k < count; ++k) {
            auto line = coupons::NewCouponLine(type);
            line->OrderDetailCouponState = 1;
            total += line->OrderDetailMoney;
            AppendCouponLine(order, std::move(line));
        }
    }
    const model::TTicketParam *first = types->Count() > 0 ? types->GetItems(0) : nullptr;
    if (first && first->TicketCategory == calc::couponkind::kDiscount)
        ShowTip(core::Format("选择[%s]折扣率[%f]", first->TicketName, first->TicketLimitMoney));
    else
        ShowTip(core::Format("选择消费券总额[%f]", total));
    FinishCouponEntry(order);
}

// --- the card's coupons -----------------------------------------------------------------------

void TSaleScreenModel::ActFindTicketByCard()
{
    core::IPrompt &prompt = *m_env.Prompt;
    if (!CheckOnlineState())
        return;
    if (m_env.Session->PracticeMode()) {
        prompt.message(kPracticeCouponText);
        return;
    }
    model::TPosOrder &order = CurrentOrder();
    if (!CheckMemberPriceForCoupons(order))
        return;
    const TCouponPorts &ports = CouponPorts();
    std::unique_ptr<model::TCardUser> card;
    if (!ports.InputCardUser(card, "会员卡读券") || !card)
        return;
    std::string refusal;
    if (!params::CheckCardUserState(card.get(), "会员卡读券", refusal)) {
        prompt.message(refusal);
        return;
    }
    if (card->CardUserLocked) {
        prompt.message(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", card->CardUserPrintedNum));
        return;
    }
    std::unique_ptr<model::TTicketSendDetailArray> found;
    try {
        found = ports.FindCardTickets(card->CardUserNum);
    } catch (const std::exception &e) {
        core::LogError(core::Format("远程自动读取消费券异常：%s", std::string(e.what())));
    }
    if (!found || found->Count() == 0) {
        prompt.message("当前会员卡无可用消费券！");
        return;
    }
    if (m_env.CustomerScreenOps)
        m_env.CustomerScreenOps->CustomerScreenShowCoupons(*found);
    if (!m_env.Dialogs || !m_env.Dialogs->SelectMemberTickets(*found, card->CardUserNum, "", false))
        return;
    AddIssuedCoupons(order, *found, ECouponPath::Card);
    calc::RecalcPosOrder(order, true, 0);
    order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(order);
    ShowOrderSummary(&order);
    RefreshOrderView(&order);
    if (order.OrderCardUserNum == 0 && order.CustomerId.empty()
        && prompt.confirm("是否录入会员？\r\n是请点击“确定” ，否请点击“取消“。")) {
        std::unique_ptr<model::TCustomerDTO> member;
        try {
            member = ports.ReadMemberByCardUserNum(card->CardUserNum);
        } catch (const std::exception &e) {
            core::LogError(std::string("会员卡读券读取会员失败：") + e.what());
        }
        if (member)
            ApplyMemberToOrder(std::move(card), std::move(member), true);
    }
    FocusInput();
    Notify();
}

// --- the electronic coupons -------------------------------------------------------------------

void TSaleScreenModel::ActOnLineTicket()
{
    core::IPrompt &prompt = *m_env.Prompt;
    model::TPosOrder &order = CurrentOrder();
    if (!CheckMemberPriceForCoupons(order))
        return;
    if (m_env.Session->PracticeMode()) {
        prompt.message("练习模式下不支持使用电子券！");
        return;
    }
    if (m_env.AlipayBCType == 3 && OnlinePay > 0 && m_env.PaymentBox && m_env.PaymentBox->Connected())
        ShowOrderOnPaymentBox(nullptr);
    try {
        std::unique_ptr<model::TTicketParamArray> types;
        std::unique_ptr<model::TPosOrderDetailArray> ready;
        const bool ok = m_env.Dialogs
                        && m_env.Dialogs->ShowCouponInput(types, ready, params::OrderHasPlatformCoupon(&order),
                                                          params::OrderHasActiveNonCouponLine(&order));
        if (ok && types) {
            const coupons::TCouponCheckEnv env = CouponCheckEnv();
            const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : m_env.Session->Now();
            bool stopped = false;
            double total = 0;
            for (int i = 0; i < types->Count() && !stopped; ++i) {
                model::TTicketParam &type = *types->GetItems(i);
                if (type.TicketKind != "美团" && coupons::IsCouponInOrder(order, type.TicketRefNo)) {
                    const std::string text = core::Format("[%s]消费券[%s]面值[%f]不能重复录入！", type.TicketKind,
                                                          type.TicketRefNo, type.TicketValue);
                    core::LogDebug(text);
                    prompt.message(text, true);
                    continue;
                }
                const ECouponVerdict verdict = coupons::CheckCouponForOrder(env, order, type, ECouponPath::Electronic,
                                                                            std::max(type.TicketAmount, 1));
                if (verdict == ECouponVerdict::End) {
                    core::LogDebug("电子券超出每日使用张数：" + type.TicketName);
                    stopped = true;
                    break;
                }
                if (verdict == ECouponVerdict::Skip)
                    continue;
                type.TicketAmount = 1;
                auto line = coupons::NewCouponLine(type);
                if (IsReadyElectronicLine(*line))
                    line->OrderDetailCouponState = 1;
                core::LogInfo(core::Format("录入[%s]消费券[%s]面值[%f]！", type.TicketKind, type.TicketRefNo,
                                           type.TicketValue));
                total += line->OrderDetailMoney;
                AppendCouponLine(order, std::move(line));
                if (type.TicketKind == "抖音V2" || type.TicketKind == "快手")
                    order.OrderCouponDate = now;
            }
            // The item lines chosen for the coupons belong to the coupons entered: none after a stop.
            for (int i = 0; !stopped && ready && i < ready->Count(); ++i) {
                std::unique_ptr<model::TPosOrderDetail> line = ready->ReleaseItem(i--);
                line->OrderDetailLotNumber.clear();
                AppendCouponLine(order, std::move(line));
            }
            ShowTip(core::Format("选择消费券总额[%f]", total));
            // Also after a stop: the lines added before it must match the totals shown.
            order.UsedTicketNoDiscount = calc::IsMemberPriceExcluded(order);
            calc::RecalcPosOrder(order, true, 0);
            RefreshOrderView(&order);
        }
        ShowOrderSummary(&order);
        // The scales whose serial receiver the dialog took over listen to the screen again.
        const auto config = m_env.Session->PosConfig();
        const std::string calcType = config ? config->SCalc.CalcType : std::string();
        if (m_env.Scale && (calcType == "ZQ_J7" || calcType == "ACS-A280"))
            m_env.Scale->Enter();
    } catch (const std::exception &e) {
        core::LogError(std::string("ShowCouponInput Error：") + e.what());
    }
    FocusInput();
    Notify();
}

// --- a scanned coupon -------------------------------------------------------------------------

void TSaleScreenModel::RefuseScannedCoupon(const std::string &text)
{
    m_env.Prompt->message(text);
    OfferInputAgain();
}

void TSaleScreenModel::ActFindTicketByBar()
{
    params::ISessionState &session = *m_env.Session;
    std::string code = params::ToHalfWidth(TrimText(m_view.InputText));
    if (session.IsLocalDataMode() && !session.IsOnline())
        return RefuseScannedCoupon("系统当前状态为[脱机]无法操作此功能，请稍候再试！");
    if (session.PracticeMode())
        return RefuseScannedCoupon(kPracticeCouponText);
    const auto sale = params::GetPosSaleParam();
    if (!code.empty() && code[0] == '0' && code.substr(0, 2) != (sale ? sale->PrefixOfBarCode : std::string()))
        code.erase(0, 1);
    model::TPosOrder &order = CurrentOrder();
    if (!CheckMemberPriceForCoupons(order))
        return;

    const bool byBarcode = sale && sale->TicketCheckBarCode;
    std::unique_ptr<model::TTicketSendDetail> coupon;
    try {
        const std::shared_ptr<services::rpc::ICouponIssuers> issuers = CouponPorts().Issuers();
        coupon = byBarcode ? issuers->ReadTicketSendDetailByBarcode(session.BookCode(), code)
                           : issuers->ReadTicketSendByCode(session.BookCode(), code);
    } catch (const std::exception &e) {
        core::LogError(std::string("查询消费券异常：") + e.what());
        m_env.Prompt->systemBox("提示", "服务器查询消费券异常，可能是网络不通畅引起！", core::SystemIcon::Information);
        OfferInputAgain();
        return;
    }
    if (!coupon)
        return RefuseScannedCoupon(core::Format(byBarcode ? "条码为[%s]消费券不存在！" : "编码为[%s]消费券不存在！", code));

    const core::TDateTime now = m_env.Clock ? m_env.Clock->Now() : session.Now();
    if (coupon->TicketSendDetailValidStart.Value() > 0 && now < coupon->TicketSendDetailValidStart)
        return RefuseScannedCoupon(core::Format("当前消费券未到生效日期%s，不能使用！",
                                                core::DateToStr(coupon->TicketSendDetailValidStart)));
    // A coupon without an end date does not expire.
    if (coupon->TicketSendDetailValidDate.Value() > 0 && core::DateOf(now) > coupon->TicketSendDetailValidDate)
        return RefuseScannedCoupon("当前消费券已过有效期，不能使用！");
    const model::TState *state = coupon->PeekTicketSendDetailState();
    if (!state || state->Code != 1)
        return RefuseScannedCoupon(core::Format("当前消费券状态为[%s]，不能使用！", state ? state->Name : std::string()));
    const std::string &number = coupon->TicketSendDetailPrintNum;
    if (!calc::IsTicketForThisBranch(*coupon, session.BranchNum()))
        return RefuseScannedCoupon(
            core::Format("消费券[%s]面值[%f]不允许在本店使用！", number, coupon->TicketSendDetailValue));
    if (coupon->TicketSendDetailSource == "中国移动券")
        return RefuseScannedCoupon(core::Format("券号[%s]是中国移动券，只能通过电子券方式录入！", number));
    const params::TicketParamPtr type = params::FindTicketParamByName(coupon->TicketSendDetailType);
    if (!type)
        return RefuseScannedCoupon(core::Format(
            "系统不存在消费券类型为[%s]的消费券，请检查中心消费券类型设法设置正确！", coupon->TicketSendDetailType));
    if ((!coupon->TicketSendDetailUuid.empty() && coupons::IsCouponInOrder(order, coupon->TicketSendDetailUuid))
        || coupons::IsCouponInOrder(order, number) || coupons::IsCouponInOrder(order, code))
        return RefuseScannedCoupon(core::Format("消费券[%s]已录入，不能重复！", code));
    if (coupons::CheckCouponForOrder(CouponCheckEnv(), order, *type, ECouponPath::Barcode) != ECouponVerdict::Pass) {
        OfferInputAgain();
        return;
    }
    if (!coupon->TicketSendDetailPassword.empty()
        && !coupons::AskCouponPassword(*m_env.Prompt, *coupon, "请输入消费券密码：")) {
        OfferInputAgain();
        return;
    }
    AppendCouponLine(order, coupons::NewIssuedCouponLine(*type, *coupon));
    FinishCouponEntry(order);
    m_view.InputText.clear();
    FocusInput();
    Notify();
}

} // namespace sale
