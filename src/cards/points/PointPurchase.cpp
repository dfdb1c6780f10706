#include "cards/points/PointPurchase.h"

#include "cards/common/DepositPaymentTypes.h"
#include "cards/common/OnlineFeePayment.h"
#include "cards/common/OpenCardOps.h"
#include "cards/ports/ICardDrawer.h"
#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Gbk.h"
#include "core/Logging.h"
#include "core/SecretMask.h"
#include "model/runtime/CloneOf.h"
#include "params/members/CardChecks.h"
#include "params/members/CardOpResolvers.h"
#include "params/money/CompletionShift.h"
#include "params/money/FindingChecks.h"
#include "params/money/HandFindingEffects.h"
#include "params/payment/OnlinePayQueries.h"
#include "services/jsonrpc/HttpPost.h"
#include "services/jsonrpc/PeerOutcome.h"

#include <cmath>

namespace cards {

namespace {

constexpr const char *kOnlineTender = "线上结算";
constexpr const char *kPurchaseError = "积分换购错误[%s]";
//! What the login tells of an exchange row a closed screen left.
constexpr const char *kPointExchangeCompletedPrinted =
    "积分兑换单号[%s]积分[%.2f]会员中心已扣除，兑换已完成，已补打兑换小票。";
constexpr const char *kPointExchangeCompleted = "积分兑换单号[%s]积分[%.2f]会员中心已扣除，兑换已完成。";
constexpr const char *kPointExchangeDropped =
    "积分兑换单号[%s]积分[%.2f]会员中心未扣除，本次兑换未完成，请勿发放兑换物品，需要时请重新兑换。";

double PiecesPerUnit(const model::TPointOrderDetail &goods)
{
    return goods.PointOrderDetailAmount > 0.001 ? goods.PointOrderDetailAmount : 1;
}

//! The record's memo for `units` units of the goods.
std::string PurchaseMemo(const model::TPointOrderDetail &goods, int units, double money)
{
    if (goods.PointOrderDetailAmount > 1)
        return core::Format("兑换物品=%.2f*%s|物品数量=%.2f|消费金额|%.2f", goods.PointOrderDetailAmount,
                            goods.PointOrderDetailItemName, units * goods.PointOrderDetailAmount, money);
    return core::Format("兑换物品=%s|物品数量=%d|消费金额|%.2f", goods.PointOrderDetailItemName, units, money);
}

void Note(const params::TMoneyJournal *journal, params::TMoneyEntry *entry, const std::string &error)
{
    if (!journal || !entry)
        return;
    try {
        journal->Note(*entry, error);
    } catch (const std::exception &e) {
        core::LogError(std::string("积分换购单据记录失败：") + e.what());
    }
}

//! The centre holds the point record of that number (the records of a member without a card
//! are kept under the member).
bool CentreHoldsPurchasePoints(const UnConsumePointCentre &centre, const model::TConsumePoint &point)
{
    const auto held = point.ConsumePointCustNum == 0
                          ? (centre.ReadNoCardConsumePoints ? centre.ReadNoCardConsumePoints(point.CustomerId) : nullptr)
                          : (centre.ReadConsumePoints ? centre.ReadConsumePoints(point.ConsumePointCustNum) : nullptr);
    for (int i = 0; held && i < held->Count(); ++i)
        if ((*held)[i]->ConsumePointFid == point.ConsumePointFid)
            return true;
    return false;
}

//! The other income at the business server: read back first when an earlier try may have
//! reached it, else sent; then kept at the till. The server's copy.
std::unique_ptr<model::TOtherInout> SaveIncome(const UnConsumePointCentre &centre, const model::TOtherInout &income,
                                               bool readFirst)
{
    std::unique_ptr<model::TOtherInout> held;
    if (readFirst && centre.ReadOtherInout) {
        // a person's finding answers for a read that cannot (the closing by hand): held, the
        // server holds the income as sent; not held, it is sent as below
        held = services::ReadBackRecord([&] { return centre.ReadOtherInout(income.OtherInoutBillNo); },
                                        [&] { return model::CloneOf(income); });
        if (held && held->OtherInoutBillNo != income.OtherInoutBillNo)
            held.reset();
    }
    if (!held)
        held = centre.SaveAndAuditOtherInout(income);
    if (!held)
        held = model::CloneOf(income);
    // the server holds it: the till's copy is never sent again
    held->OtherInoutSyncFlag = true;
    return held;
}

//! Whether the business server holds the income under its bill number (its copy into `held`):
//! a refusal of the save is believed only once the server shows none.
services::EHeld IncomeHeld(const UnConsumePointCentre &centre, const model::TOtherInout &income,
                           std::unique_ptr<model::TOtherInout> &held)
{
    if (!centre.ReadOtherInout)
        return services::EHeld::CannotTell;
    try {
        held = centre.ReadOtherInout(income.OtherInoutBillNo);
    } catch (const std::exception &e) {
        core::LogError(std::string("积分换购收支单核实失败：") + e.what());
        return services::EHeld::CannotTell;
    }
    if (!held)
        return services::EHeld::NotHeld;
    if (held->OtherInoutBillNo != income.OtherInoutBillNo) {
        held.reset();
        return services::EHeld::CannotTell;
    }
    held->OtherInoutSyncFlag = true;
    return services::EHeld::Held;
}

//! The till's own copy of the income the server holds; false (logged) when it could not be
//! stored: the journal keeps the purchase at the server's mark for a later store.
bool StoreIncomeLocally(const UnConsumePointCentre &centre, const model::TOtherInout &held)
{
    if (!centre.StoreOtherInoutLocally)
        return true;
    try {
        centre.StoreOtherInoutLocally(held);
        return true;
    } catch (const std::exception &e) {
        core::LogError(std::string("积分换购收支单本地保存失败：") + e.what());
        return false;
    }
}

//! The points at the member centre: read back first when an earlier try may have reached it.
void SavePurchasePoints(const UnConsumePointCentre &centre, const model::TConsumePoint &point, bool readFirst)
{
    if (readFirst && CentreHoldsPurchasePoints(centre, point)) {
        core::LogInfo("远程校验积分换购成功");
        return;
    }
    centre.SaveConsumePoint(point, point.CustomerId);
}

//! A byte of a Latin word or a number: a tile's name is never broken inside one.
bool IsWordByte(char c)
{
    const auto b = static_cast<unsigned char>(c);
    return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || b == '.';
}

} // namespace

std::vector<std::string> PointTileLines(const std::string &text, int bytes, int maxLines)
{
    std::vector<std::string> lines;
    std::string_view rest(text);
    while (!rest.empty() && static_cast<int>(lines.size()) < maxLines) {
        std::string line = core::TruncateToWidth(rest, bytes);
        if (line.empty()) // a character wider than the line still takes one
            line = std::string(rest.substr(0, rest.size() > 1 && (static_cast<unsigned char>(rest[0]) & 0x80) ? 3 : 1));
        // A word of letters and digits ("550ml") goes whole to the next line rather than split,
        // when something stands before it on this one; a word longer than a line is split.
        if (line.size() < rest.size() && IsWordByte(rest[line.size()])) {
            std::size_t start = line.size();
            while (start > 0 && IsWordByte(line[start - 1]))
                --start;
            if (start > 0 && start < line.size())
                line.resize(start);
        }
        rest.remove_prefix(line.size());
        lines.push_back(std::move(line));
    }
    return lines;
}

std::vector<TPointDetailItem> PurchaseGoodsQuery(const model::TPointOrderArray *activities, core::TDateTime today)
{
    std::vector<TPointDetailItem> query;
    for (int i = 0; activities && i < activities->Count(); ++i) {
        const model::TPointOrder *a = activities->GetItems(i);
        if (!a || a->PointOrderType == kCouponActivity || !IsPointActivityValidToday(*a, today))
            continue;
        const model::TPointOrderDetailArray *details = a->PeekPointOrderDetailArray();
        for (int j = 0; details && j < details->Count(); ++j) {
            const model::TPointOrderDetail *d = details->GetItems(j);
            if (d && std::fabs(d->PointOrderDetailMoney) >= 0.001 && HasTotalLimit(*d))
                query.push_back({d->ItemNum, d->ItemGradeNum, d->PointOrderFid, 0});
        }
    }
    return query;
}

// --- the page -------------------------------------------------------------------------------

PointPurchasePage::PointPurchasePage(PointExchangeCard &card, const PointExchangeTill &till,
                                     const PointExchangePorts &exchange, PointPurchasePorts ports)
    : m_card(card)
    , m_till(till)
    , m_exchange(exchange)
    , m_ports(std::move(ports))
{}

double PointPurchasePage::GradeRate(const model::TPointOrderDetail &goods) const
{
    return PointGradeRate(m_exchange, goods.ItemNum, goods.ItemGradeNum);
}

void PointPurchasePage::Fill(const PointGoodsSources &sources, const std::vector<TPointDetailItem> &taken)
{
    m_tiles.clear();
    const int bytes = kCellWidth * 10 / 80;
    for (const TSortPoitObject &entry : BuildPointGoodsList(false, sources)) {
        if (!entry.Detail || std::fabs(entry.Detail->PointOrderDetailMoney) < 0.001 ||
            IsPointGoodsItemGone(entry, sources))
            continue;
        const model::TPointOrderDetail &d = *entry.Detail;
        PointPurchaseTile tile;
        tile.Detail = entry.Detail;
        tile.Name = PointGoodsCaption(entry);
        tile.SoldOut = m_till.Online && IsPointGoodsSoldOut(d, taken, GradeRate(d));
        tile.Bottom = core::FormatFloat("0", std::trunc(d.PointOrderDetailPoint)) + "/" +
                      core::FormatFloat("#,##0.00", d.PointOrderDetailMoney);
        const std::string marked = (tile.SoldOut ? std::string(kPointPurchaseSoldOut) : std::string()) + tile.Name;
        if (static_cast<int>(core::GbkWidth(marked)) > bytes) {
            if (tile.SoldOut) {
                tile.Lines = {kPointPurchaseSoldOut};
                tile.FirstRed = true;
                for (std::string &line : PointTileLines(tile.Name, bytes, 1))
                    tile.Lines.push_back(std::move(line));
            } else {
                tile.Lines = PointTileLines(tile.Name, bytes, 3);
            }
        } else {
            tile.Lines = {tile.Name};
        }
        m_tiles.push_back(std::move(tile));
    }
}

int PointPurchasePage::Rows() const
{
    const int n = static_cast<int>(m_tiles.size());
    return std::max(1, (n + kColumns - 1) / kColumns);
}

int PointPurchasePage::Columns() const
{
    const int n = static_cast<int>(m_tiles.size());
    return n <= kColumns ? std::max(1, n) : kColumns;
}

bool PointPurchasePage::CheckCard()
{
    core::IPrompt &prompt = *m_exchange.Prompt;
    const model::TCardUser &user = *m_card.User;
    if (m_ports.LoadCardUser) {
        std::unique_ptr<model::TCardUser> local;
        try {
            local = m_ports.LoadCardUser(user.CardUserNum, user.CardUserPrintedNum, user.CardUserPhysicalNum);
        } catch (const std::exception &e) {
            core::LogError(std::string("读取消费卡用户失败：") + e.what());
        }
        if (!local) {
            prompt.message("当前消费卡用户不存在，请确认是否为合法消费卡用户!");
            return false;
        }
        if (params::CardUserStateCode(user) != 3) {
            prompt.message(core::Format("当前消费卡状态为[%s]，不能兑换积分！", params::CardUserStateName(user)));
            return false;
        }
        if (user.CardUserLocked) {
            prompt.message(core::Format("消费卡[%s]存在异常意外:[此卡已被中心锁定]", user.CardUserPrintedNum));
            return false;
        }
        if (local->CardUserPrintedNum != user.CardUserPrintedNum ||
            local->CardUserPhysicalNum != user.CardUserPhysicalNum) {
            core::LogWarn(core::Format("会员卡号：%s,物理卡号：%s; 实体卡号：%s, 物理卡号：%s;",
                                       core::MaskPaymentCode(local->CardUserPrintedNum),
                                       core::MaskPaymentCode(local->CardUserPhysicalNum),
                                       core::MaskPaymentCode(user.CardUserPrintedNum),
                                       core::MaskPaymentCode(user.CardUserPhysicalNum)));
            prompt.message("该用户已换新卡，旧卡不允许使用！");
            return false;
        }
    }
    if (m_ports.UsableInBranch && !m_ports.UsableInBranch(m_card.IssueBranch, m_card.CardType)) {
        prompt.message("当前消费卡不允许在本店使用！");
        return false;
    }
    return true;
}

std::unique_ptr<model::TConsumePoint> PointPurchasePage::NewRecord(const model::TPointOrderDetail &goods) const
{
    auto record = NewPointRecord(m_card, m_till, m_exchange, kPointExchangeGoodsType);
    record->ConsumePointFid = "H" + m_exchange.NextFid();
    record->ConsumePointPoint = goods.PointOrderDetailPoint;
    record->ConsumePointMoney = goods.PointOrderDetailMoney;
    record->ConsumePointAmount = goods.PointOrderDetailAmount > 0.001 ? goods.PointOrderDetailAmount : 1;
    record->ConsumePointMemo = PurchaseMemo(goods, 1, goods.PointOrderDetailMoney);
    record->ConsumePointItemNum = goods.ItemNum;
    record->ConsumePointItemName = goods.PointOrderDetailItemName;
    // the grade goes with the record, so the centre counts the pieces of the graded goods
    record->ConsumePointItemGradeNum = goods.ItemGradeNum;
    record->PointOrderFid = goods.PointOrderFid;
    if (const auto item = m_exchange.FindItem ? m_exchange.FindItem(goods.ItemNum) : nullptr)
        if (m_exchange.LevelPrice)
            record->ConsumePointPrice = m_exchange.LevelPrice(*item, goods.ItemGradeNum);
    return record;
}

bool PointPurchasePage::Purchase(int index)
{
    if (m_exchange.CheckOnline && !m_exchange.CheckOnline())
        return false;
    if (m_busy || index < 0 || index >= static_cast<int>(m_tiles.size()) || !m_tiles[index].Detail)
        return false;
    const std::shared_ptr<const model::TPointOrderDetail> goods = m_tiles[index].Detail;
    core::IPrompt &prompt = *m_exchange.Prompt;

    core::TDateTime deadline = m_card.Deadline;
    if (m_ports.CardTypeWithDeadline && m_ports.CardTypeWithDeadline(m_card.CardType))
        deadline = m_card.Member.LevelDeadline;
    if (deadline.Value() != 0) {
        const core::TDateTime now = m_exchange.Clock->Now();
        if ((core::DateOf(deadline) + 1).Value() <= now.Value()) {
            prompt.message("当前消费卡用户已过有效期，不能继续使用！");
            return false;
        }
        const int days = static_cast<int>(std::floor(deadline.Value() - now.Value()));
        if (days <= 30)
            prompt.message(core::Format("当前消费卡用户剩余有效时间[%d]天，请注意及时续卡！", days));
    }
    if (m_card.User && !CheckCard())
        return false;
    const double available = m_card.Member.Point;
    if (goods->PointOrderDetailPoint > available) {
        prompt.message("[本次兑换积分]大于[可用积分]，不能操作！");
        return false;
    }

    m_busy = true;
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_busy};
    // an earlier purchase of this card or member whose payment was never learnt is read back
    // before another takes money; one its read-back completed is done: its voucher is printed as
    // the dialog would print it and the screen closes (its points shown are no longer the member's)
    const int cardUserNum = m_card.CardUserNum;
    const std::string customerId = std::to_string(m_card.Member.CustomerId);
    const auto ofThisMember = [cardUserNum, customerId](const params::TMoneyEntry &entry) {
        const auto *point = entry.RecordAs<model::TConsumePoint>(0);
        return point
               && (cardUserNum != 0 ? point->ConsumePointCustNum == cardUserNum
                                    : point->ConsumePointCustNum == 0 && point->CustomerId == customerId);
    };
    TEarlierCompleted earlier;
    std::unique_ptr<model::TConsumePoint> completed;
    earlier.Told = [&completed](const params::TMoneyEntry &done, const std::string &amount) {
        if (const auto *point = done.RecordAs<model::TConsumePoint>(0))
            completed = model::CloneOf(*point);
        return core::Format("上一笔积分换购[%s]%s已核实完成，请重新读卡确认后再操作！", done.DocumentNum, amount);
    };
    if (!SettleOpenOps(m_exchange.Journal, kPointPurchaseJournal, ofThisMember, prompt, "此卡", "积分换购", &earlier)) {
        if (!earlier.Done)
            return false;
        try {
            if (m_exchange.Print && completed)
                m_exchange.Print(*completed);
        } catch (const std::exception &e) {
            core::LogError(std::string("积分换购小票打印失败:") + e.what());
        }
        return true;
    }
    std::unique_ptr<model::TConsumePoint> record;
    try {
        record = NewRecord(*goods);
    } catch (const std::exception &e) {
        core::LogError(std::string("生成积分换购单据号失败:") + e.what());
        prompt.systemBox("错误", core::Format("生成单据号失败！:%s", e.what()), core::SystemIcon::Error);
        return false;
    }
    if (!m_ports.ShowPointInOutForm || !m_ports.ShowPointInOutForm(*record, *goods, available))
        return false;
    m_card.Member.Point = static_cast<int>(std::lround(available - record->ConsumePointPoint));
    try {
        if (m_exchange.Print)
            m_exchange.Print(*record);
    } catch (const std::exception &e) {
        core::LogError(std::string("积分换购小票打印失败:") + e.what());
    }
    return true;
}

// --- the dialog -----------------------------------------------------------------------------

//! A purchase once paid (or, for a tender taken at the till, once its saving began): its
//! records, what of them the servers hold, and its journal entry.
struct PointPurchaseModel::Paid
{
    std::unique_ptr<model::TOtherInout> Income;
    std::string Tender;
    bool IncomeTried = false;
    bool IncomeSaved = false;
    //! The till's copy of the income stored; false: the journal keeps it for the resolver.
    bool IncomeStored = false;
    bool PointsTried = false;
    bool PointsSaved = false;
    std::unique_ptr<params::TMoneyEntry> Entry;
};

PointPurchaseModel::PointPurchaseModel(model::TConsumePoint &record, const model::TPointOrderDetail &goods,
                                       double available, const PointExchangeTill &till,
                                       const PointExchangePorts &exchange, PointPurchaseDialogPorts ports)
    : m_record(record)
    , m_goods(goods)
    , m_available(available)
    , m_till(till)
    , m_exchange(exchange)
    , m_ports(std::move(ports))
{
    m_paymentTypes.push_back("");
    for (const std::string &type : m_ports.PaymentTypes)
        m_paymentTypes.push_back(type);
    SetUnits(1);
}

PointPurchaseModel::~PointPurchaseModel() = default;

void PointPurchaseModel::SetUnits(int units)
{
    if (m_pending)
        return; // paid: the purchase stays as it was paid
    m_units = units;
    m_money = units * m_goods.PointOrderDetailMoney;
    m_points = std::trunc(m_goods.PointOrderDetailPoint) * units;
}

void PointPurchaseModel::SelectPayment(int index)
{
    if (!m_pending && index >= 0 && index < static_cast<int>(m_paymentTypes.size()))
        m_payment = index;
}

double PointPurchaseModel::GradeRate() const
{
    return PointGradeRate(m_exchange, m_goods.ItemNum, m_goods.ItemGradeNum);
}

bool PointPurchaseModel::Checks()
{
    core::IPrompt &prompt = *m_exchange.Prompt;
    if (m_payment <= 0) {
        prompt.message("请选择[支付方式]！");
        return false;
    }
    m_record.ConsumePointPoint = m_points;
    m_record.ConsumePointMoney = m_money;
    m_record.ConsumePointMemo = PurchaseMemo(m_goods, m_units, m_money);
    if (m_points > m_available) {
        prompt.message("[本次兑换积分]大于[可用积分]，不能操作！");
        return false;
    }
    if (std::abs(m_units) < 0.000001 || std::abs(m_units) > 1000000) {
        prompt.message("请填写[数量]！");
        return false;
    }
    const double rate = GradeRate();
    const double pieces = m_units * PiecesPerUnit(m_goods);
    if (HasTotalLimit(m_goods)) {
        const double taken = (m_exchange.TakenOfTotal ? m_exchange.TakenOfTotal(m_goods).value_or(0) : 0) / rate;
        if (m_goods.PointOrderDetailTotalAmount - taken - pieces < -0.001) {
            prompt.message("兑换物品数量不足, 无法兑换，请联系总部处理！");
            return false;
        }
    }
    m_limits.clear();
    if (std::fabs(m_goods.PointOrderDetailOneAmount) > 0.001 && m_till.Online) {
        const std::string key = MemberLimitKey(m_goods, m_record.CustomerId);
        const double taken = PointMemberLimitTaken(m_exchange, key);
        if (m_goods.PointOrderDetailOneAmount - taken - pieces < -0.001) {
            prompt.message("会员兑换物品数量不足, 无法兑换，请联系总部处理！");
            return false;
        }
        m_limits.emplace_back(key, core::FormatFloat("0.000", taken + pieces));
    }
    if (const auto item = m_exchange.FindItem ? m_exchange.FindItem(m_goods.ItemNum) : nullptr)
        if (m_exchange.OutOfStock && m_exchange.OutOfStock(*item)) {
            prompt.message(core::Format("商品项目[%s]库存不足，不允许销售！", item->ItemName));
            return false;
        }
    m_record.ConsumePointAmount = pieces * rate;
    return true;
}

void PointPurchaseModel::Mark(Paid &paid, params::TMoneyStage stage)
{
    const params::TMoneyJournal *journal = m_exchange.Journal;
    if (!journal)
        return;
    try {
        if (!paid.Entry) {
            paid.Entry = std::make_unique<params::TMoneyEntry>();
            paid.Entry->Kind = kPointPurchaseJournal;
            paid.Entry->DocumentNum = m_record.ConsumePointFid;
            paid.Entry->CardUserNum = m_record.ConsumePointCustNum;
            paid.Entry->PaymentRef = paid.Income->OtherInoutPayNo;
            paid.Entry->Time = core::FormatDateTime("yyyy-mm-dd hh:nn:ss", m_exchange.Clock->Now());
            paid.Entry->Records.push_back(model::CloneOf(m_record));
            paid.Entry->Records.push_back(model::CloneOf(*paid.Income));
            paid.Entry->Amount = paid.Income->OtherInoutMoney;
        } else {
            paid.Entry->Records[0] = model::CloneOf(m_record);
            paid.Entry->Records[1] = model::CloneOf(*paid.Income);
        }
        paid.Entry->PaymentRef = paid.Income->OtherInoutPayNo;
        if (!paid.Entry->PaymentRef.empty()) {
            paid.Entry->Peer = params::cardpeer::kOnlinePayment;
            // read back by the mode it is paid in, whatever the till's mode is by then
            if (!params::PayModeOf(*paid.Entry))
                KeepFeePayMode(*paid.Entry, m_ports.Online.Payments);
        }
        journal->Mark(*paid.Entry, stage);
    } catch (const std::exception &e) {
        // the purchase goes on: the dialog itself keeps it until it is saved
        core::LogError(std::string("积分换购单据记录失败：") + e.what());
    }
}

PointPurchaseModel::Outcome PointPurchaseModel::Ok()
{
    if (m_busy)
        return Outcome::Stay;
    m_busy = true;
    struct Clear
    {
        bool &flag;
        ~Clear() { flag = false; }
    } clear{m_busy};

    if (m_pending) {
        // paid already: only the saves still open are tried again, never a second payment
        return Save(*m_pending) ? Outcome::Ok : Outcome::Stay;
    }
    if (!Checks())
        return Outcome::Stay;

    core::IPrompt &prompt = *m_exchange.Prompt;
    auto paid = std::make_unique<Paid>();
    paid->Tender = m_paymentTypes[static_cast<std::size_t>(m_payment)];
    paid->Income = std::make_unique<model::TOtherInout>();
    model::TOtherInout &income = *paid->Income;
    try {
        income.OtherInoutBillNo = m_ports.NextBillNo();
    } catch (const std::exception &e) {
        core::LogError(std::string("生成其他收支单据号失败:") + e.what());
        prompt.systemBox("提示", core::Format(kPurchaseError, e.what()), core::SystemIcon::Error);
        return Outcome::Stay;
    }
    const core::TDateTime now = m_exchange.Clock->Now();
    income.SystemBookCode = m_till.BookCode;
    income.BranchNum = m_till.BranchNum;
    income.OtherInoutKind = kPointPurchaseKind;
    income.OtherInoutFlag = true;
    income.OtherInoutPaymentType = paid->Tender;
    income.OtherInoutMoney = m_record.ConsumePointMoney;
    income.OtherInoutDate = now;
    income.OtherInoutCreateTime = now;
    income.OtherInoutCreator = m_till.Operator;
    income.OtherInoutOperator = m_till.Operator;
    income.OtherInoutAuditMan = m_till.Operator;
    income.OtherInoutMemo = m_memo;
    if (const auto first = income.OtherInoutMemo.find_first_not_of(" \t\r\n"); first != std::string::npos)
        income.OtherInoutMemo = income.OtherInoutMemo.substr(
            first, income.OtherInoutMemo.find_last_not_of(" \t\r\n") - first + 1);
    else
        income.OtherInoutMemo.clear();
    income.OtherInoutMachine = m_ports.MachineId;
    income.OtherInoutShiftTableNum = m_till.ShiftTableNum;
    income.OtherInoutBizday = m_till.ShiftTableBizday;
    income.SetOtherInoutState(model::MakeState(1, "制单"));

    if (paid->Tender == kOnlineTender) {
        if (m_record.ConsumePointMoney < -0.001) {
            prompt.message("线上支付交易不允许负金额！");
            return Outcome::Stay;
        }
        const services::TPeerOutcome payment = PayOnline(*paid);
        if (!payment.IsDone()) {
            if (payment.IsUnknown()) {
                // the money may be taken: the entry stays open under its numbers and is read back
                Mark(*paid, params::TMoneyStage::Unknown);
                return Outcome::Cancel;
            }
            if (m_exchange.Journal && paid->Entry)
                try {
                    m_exchange.Journal->Remove(*paid->Entry);
                } catch (const std::exception &e) {
                    core::LogError(std::string("积分换购单据记录失败：") + e.what());
                }
            return paid->Income->OtherInoutPayNo.empty() ? Outcome::Stay : Outcome::Cancel;
        }
    }
    if (m_ports.AccountBankNum)
        income.AccountBankNum = m_ports.AccountBankNum(income.OtherInoutPaymentType);
    // the money is taken (online, or in the cashier's hand): from here on the purchase is kept
    // until it is saved, also when the dialog is closed or the till stops
    Mark(*paid, params::TMoneyStage::Done);
    m_pending = std::move(paid);
    return Save(*m_pending) ? Outcome::Ok : Outcome::Stay;
}

services::TPeerOutcome PointPurchaseModel::PayOnline(Paid &paid)
{
    core::IPrompt &prompt = *m_exchange.Prompt;
    model::TOtherInout &income = *paid.Income;
    if (!m_ports.Online.Payments || !m_ports.Online.Scheduler || !m_ports.BuildPayOrder) {
        prompt.message("线上结算接口尚未配置！");
        return services::TPeerOutcome::Refused("");
    }
    TOnlineFeeParts parts = m_ports.Online;
    parts.Prompt = &prompt;
    parts.CountdownSeconds = 61;
    parts.ExtraSeconds = 70;
    TOnlineFeeTexts texts;
    texts.Reverse = "线上支付交易不允许负金额！";
    texts.FailedLog = "在线其他收支支付支付失败[%s]";
    texts.Failed = "在线结算支付失败[%s]";
    // named as the journal and the login name the purchase: by its point record's number, never
    // by the pay order's
    texts.Operation = core::Format("积分换购单[%s]", m_record.ConsumePointFid);
    texts.LeftOpen = "支付结果未确认，系统将按此单号自动核实，请勿重复收款！";
    OnlineFeePayment fee(parts, texts);
    if (!fee.AskPayCode(income.OtherInoutMoney))
        return services::TPeerOutcome::Refused("");
    income.OtherInoutPaymentType = fee.PayTypeName();
    std::unique_ptr<model::TPosOrder> order;
    try {
        order = m_ports.BuildPayOrder(income, fee.Code(), fee.BankReference());
    } catch (const std::exception &e) {
        core::LogError(std::string("生成其他收支支付单失败：") + e.what());
        prompt.message(core::Format("在线结算支付失败[%s]", e.what()));
        return services::TPeerOutcome::Refused("");
    }
    income.OtherInoutPayNo = order->OrderNo;
    // journalled in flight under the pay number before the customer's money moves
    Mark(paid, params::TMoneyStage::InFlight);
    const services::TPeerOutcome result = fee.Pay(std::move(order), m_till.Operator);
    if (m_ports.RefreshCustomerScreen)
        m_ports.RefreshCustomerScreen();
    if (!result.IsDone())
        return result;
    if (fee.Confirmed()) {
        core::LogInfo(core::Format("其他收支单据号[%s]收银确认为支付成功。", income.OtherInoutBillNo));
        if (m_ports.WritePayAdjustLog)
            m_ports.WritePayAdjustLog("其他收支收银员确认调整为支付成功", income.OtherInoutPayNo,
                                      income.OtherInoutMoney);
    }
    if (!fee.PaidTypeName().empty())
        income.OtherInoutPaymentType = fee.PaidTypeName();
    paid.Tender = income.OtherInoutPaymentType;
    return result;
}

bool PointPurchaseModel::Save(Paid &paid)
{
    core::IPrompt &prompt = *m_exchange.Prompt;
    const UnConsumePointCentre &centre = m_ports.Centre;
    if (!paid.IncomeSaved) {
        const bool firstTry = !paid.IncomeTried;
        try {
            const bool readFirst = paid.IncomeTried;
            paid.IncomeTried = true;
            paid.Income->OtherInoutAuditMan = m_till.Operator;
            std::unique_ptr<model::TOtherInout> held;
            try {
                held = SaveIncome(centre, *paid.Income, readFirst);
            } catch (const std::exception &e) {
                // a server that saved the income and answered an error object in place of it
                // holds the money's record: a refusal is read back before it is believed
                if (services::FailureOutcome(e) != services::EPeerOutcome::Refused)
                    throw;
                core::LogError(core::Format(kPurchaseError, e.what()));
                // a request that never left the till saved nothing: there is nothing to read back
                if (services::ProvenNotSent(e))
                    throw;
                switch (IncomeHeld(centre, *paid.Income, held)) {
                case services::EHeld::Held:
                    break;
                case services::EHeld::NotHeld:
                    throw;
                case services::EHeld::CannotTell:
                    throw services::ERpcOutcomeUnknown(e.what());
                }
            }
            m_record.ConsumePointRefBillNo = held->OtherInoutBillNo;
            paid.Income = std::move(held);
            paid.IncomeSaved = true;
        } catch (const std::exception &e) {
            core::LogError(core::Format(kPurchaseError, e.what()));
            if (firstTry && paid.Income->OtherInoutPayNo.empty()
                && services::FailureOutcome(e) == services::EPeerOutcome::Refused) {
                // the server said no to a purchase the cashier holds the money of: told once,
                // nothing is kept for a later save the cashier would not know of
                if (m_exchange.Journal && paid.Entry)
                    try {
                        m_exchange.Journal->Remove(*paid.Entry);
                    } catch (const std::exception &removeError) {
                        core::LogError(std::string("积分换购单据记录失败：") + removeError.what());
                    }
                prompt.systemBox("提示", core::Format(kPurchaseError, e.what()), core::SystemIcon::Error);
                m_pending.reset();
                return false;
            }
            Note(m_exchange.Journal, paid.Entry.get(), e.what());
            prompt.systemBox("提示", core::Format(kPurchaseError, e.what()), core::SystemIcon::Error);
            return false;
        }
        // the server holds the money's record: the points must follow it
        Mark(paid, params::TMoneyStage::Central);
        paid.IncomeStored = StoreIncomeLocally(centre, *paid.Income);
        if (paid.IncomeStored)
            Mark(paid, params::TMoneyStage::Local);
    }
    if (!paid.PointsSaved) {
        try {
            const bool readFirst = paid.PointsTried;
            paid.PointsTried = true;
            SavePurchasePoints(centre, m_record, readFirst);
            paid.PointsSaved = true;
        } catch (const std::exception &e) {
            core::LogError(core::Format(kPurchaseError, e.what()));
            Note(m_exchange.Journal, paid.Entry.get(), e.what());
            prompt.systemBox("提示", core::Format(kPurchaseError, e.what()), core::SystemIcon::Error);
            return false;
        }
        if (m_exchange.Journal && paid.Entry && paid.IncomeStored)
            try {
                m_exchange.Journal->Remove(*paid.Entry);
            } catch (const std::exception &e) {
                core::LogError(std::string("积分换购单据记录失败：") + e.what());
            }
    }
    for (const auto &[key, value] : m_limits)
        if (const model::TPointOrder *activity = WritePointMemberLimit(m_exchange, key, value))
            core::LogInfo("fid:" + activity->PointOrderFid + "; value:" + value);
    m_limits.clear();
    if (m_ports.Drawer)
        OpenCashDrawerFor(DrawerRule::Standard, paid.Tender, *m_ports.Drawer);
    m_pending.reset();
    return true;
}

void PointPurchaseModel::Close()
{
    if (m_pending)
        core::LogWarn(core::Format("积分换购单据[%s]已收款未完成保存，留待补登", m_record.ConsumePointFid));
}

// --- the journal ------------------------------------------------------------------------------

params::TMoneyResolution ResolvePointPurchaseEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                    const UnConsumePointCentre &centre,
                                                    const params::TPaymentReadBack &readBackPayment)
{
    auto *point = entry.RecordAs<model::TConsumePoint>(0);
    auto *income = entry.RecordAs<model::TOtherInout>(1);
    if (!point || !income) {
        params::NoteCheckedByHand(entry, journal, "积分换购单据不完整");
        return params::TMoneyResolution::Pending;
    }
    if (const auto settled = params::ReadBackPaymentFirst(entry, journal, readBackPayment))
        return *settled;
    // paid: the income and the points go into the shift open now
    const params::TShiftOfTill open = params::OpenShiftOfTill();
    (void)params::BookIntoOpenShift(entry, point->ShiftTableBizday, point->ShiftTableNum, open, "积分换购");
    if (entry.Stage == params::TMoneyStage::Done) {
        (void)params::BookIntoOpenShift(entry, income->OtherInoutBizday, income->OtherInoutShiftTableNum, open,
                                        "积分换购收支单");
        auto held = SaveIncome(centre, *income, true);
        point->ConsumePointRefBillNo = held->OtherInoutBillNo;
        entry.Records[1] = std::move(held);
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    if (entry.Stage == params::TMoneyStage::Central) {
        // the till's copy is what its shift's figures count
        model::TOtherInout &kept = *entry.RecordAs<model::TOtherInout>(1);
        (void)params::BookIntoOpenShift(entry, kept.OtherInoutBizday, kept.OtherInoutShiftTableNum, open,
                                        "积分换购收支单");
        if (!StoreIncomeLocally(centre, kept)) {
            journal.Note(entry, "积分换购收支单本地保存失败");
            return params::TMoneyResolution::Pending;
        }
        journal.Mark(entry, params::TMoneyStage::Local);
    }
    SavePurchasePoints(centre, *point, true);
    return params::TMoneyResolution::Completed;
}

namespace {

//! The row's points are to go to the centre again under its number (a row completed that the
//! centre never took).
constexpr const char *kPointsSentAgain = "pointsSentAgain";

//! A goods row completed on a person's word that the centre answers it never took: its points go
//! under the row's number (marked on the entry before they go, so that a later resolve reads that
//! number back before it sends them again). The voucher is not printed again. A refusal leaves the
//! points, with the number, for a person, named in the entry's error.
params::TMoneyResolution SendExchangePointsAgain(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                 const UnConsumePointCentre &centre,
                                                 const model::TConsumePoint &point)
{
    core::LogInfo(core::Format("积分兑换单据[%s]会员中心未扣积分，按此单号补扣", point.ConsumePointFid));
    params::TSendAgain again;
    again.Mark = kPointsSentAgain;
    if (centre.SaveConsumePoint)
        again.Send = [&] { centre.SaveConsumePoint(point, point.CustomerId); };
    again.LeftForAPerson = [&](const std::string &why) {
        return core::Format("积分兑换单号[%s]积分[%.2f]会员中心未扣除（%s），兑换物品已发放，请人工处理",
                            point.ConsumePointFid, point.ConsumePointPoint, why);
    };
    again.NoWay = "无法向会员中心补扣";
    again.NotLearnt = "积分兑换补扣积分失败：";
    again.Done = core::Format("积分兑换单号[%s]积分[%.2f]已按此单号在会员中心扣除，未重复打印兑换小票",
                              point.ConsumePointFid, point.ConsumePointPoint);
    return params::SendAgainUnderItsNumber(entry, journal, again);
}

} // namespace

params::TMoneyResolution ResolvePointExchangeEntry(params::TMoneyEntry &entry, const params::TMoneyJournal &journal,
                                                    const UnConsumePointCentre &centre,
                                                    const PointExchangeCompletion &completion)
{
    if (entry.Stage == params::TMoneyStage::Numbered || entry.Stage == params::TMoneyStage::Refused) {
        core::LogInfo(core::Format("积分兑换单据[%s]未扣积分，已取消", entry.DocumentNum));
        return params::TMoneyResolution::Done;
    }
    // An older till kept a whole exchange in one entry, the rows the centre held first: at "done"
    // its last row was in flight, at any later stage every row was booked and printed.
    const bool older = entry.Peer.empty();
    for (std::size_t i = 0; i + 1 < entry.Records.size(); ++i)
        if (const auto *point = entry.RecordAs<model::TConsumePoint>(i))
            core::LogInfo(core::Format("积分兑换单据[%s]已记入会员中心", point->ConsumePointFid));
    const auto *point = entry.Records.empty() ? nullptr
                                              : entry.RecordAs<model::TConsumePoint>(entry.Records.size() - 1);
    if (older && !params::MayHaveMoved(entry.Stage) && entry.Stage != params::TMoneyStage::Done) {
        if (point)
            core::LogInfo(core::Format("积分兑换单据[%s]已记入会员中心", point->ConsumePointFid));
        return params::TMoneyResolution::Done;
    }
    if (!point) {
        params::NoteCheckedByHand(entry, journal, "积分兑换单据不完整");
        return params::TMoneyResolution::Pending;
    }
    const auto tell = [&](const std::string &text) {
        core::LogInfo(text);
        if (completion.Prompt)
            completion.Prompt->message(text);
    };
    if (params::MayHaveMoved(entry.Stage) || (older && entry.Stage == params::TMoneyStage::Done)) {
        std::string why;
        const services::EHeld held = services::ReadBack(
            [&]() -> std::optional<bool> {
                const auto records = point->ConsumePointCustNum == 0
                                         ? (centre.ReadNoCardConsumePoints
                                                ? centre.ReadNoCardConsumePoints(point->CustomerId)
                                                : nullptr)
                                         : (centre.ReadConsumePoints ? centre.ReadConsumePoints(point->ConsumePointCustNum)
                                                                     : nullptr);
                if (!records)
                    return std::nullopt; // no list proves nothing
                for (int i = 0; i < records->Count(); ++i)
                    if ((*records)[i]->ConsumePointFid == point->ConsumePointFid)
                        return true;
                return false;
            },
            &why);
        if (held == services::EHeld::CannotTell) {
            journal.Note(entry, why.empty() ? std::string("积分兑换会员中心核实失败") : "积分兑换会员中心核实失败：" + why);
            return params::TMoneyResolution::Pending;
        }
        // a row completed on a person's word (goods handed over, voucher printed) that the centre
        // answers it never took: its points go under the row's number, and nothing is printed again
        if (held == services::EHeld::NotHeld
            && (services::TFindingCheck::Living() || params::MarkedToSendAgain(entry, kPointsSentAgain)))
            return SendExchangePointsAgain(entry, journal, centre, *point);
        if (held == services::EHeld::NotHeld) {
            tell(core::Format(kPointExchangeDropped, point->ConsumePointFid, point->ConsumePointPoint));
            return params::TMoneyResolution::Done;
        }
        if (params::MarkedToSendAgain(entry, kPointsSentAgain)) {
            // the points sent again were booked: the row was completed already
            core::LogInfo(core::Format("积分兑换单据[%s]补扣积分会员中心已保存", point->ConsumePointFid));
            return params::TMoneyResolution::Done;
        }
        journal.Mark(entry, params::TMoneyStage::Central);
    }
    // booked: completed as the screen completes it, with the row's voucher
    const bool goods = point->ConsumePointType == kPointExchangeGoodsType;
    if (goods && completion.Print)
        try {
            completion.Print(*point);
        } catch (const std::exception &e) {
            core::LogError(std::string("积分兑换小票打印失败:") + e.what());
        }
    // the cashier is told of the completed exchange once, where it was resolved: in the login's
    // one message, or by the screen that read it back before its key
    core::LogInfo(core::Format(goods ? kPointExchangeCompletedPrinted : kPointExchangeCompleted, point->ConsumePointFid,
                               point->ConsumePointPoint));
    return params::TMoneyResolution::Completed;
}

} // namespace cards

namespace cards {
namespace {

//! The member centre keeps no second exchange apart from a first one sent again under its number,
//! and takes none back: a finding that the points were not taken waits for the centre's own
//! read-back of the exchange.
const bool kPointExchangeWaitsRegistered = [] {
    params::RegisterNotMovedWaitsForItsReadBack(kPointExchangeJournal);
    return true;
}();

} // namespace
} // namespace cards
