#include "cards/detail/CardUserDetailModel.h"

#include "cards/common/MemberSex.h"

#include "core/Format.h"
#include "core/FormatFloat.h"
#include "core/Logging.h"
#include "model/state.h"
#include "params/members/CardChecks.h"
#include "params/members/CardLookups.h"
#include "params/members/CardRemote.h"
#include "params/members/MemberPoints.h"
#include "params/members/MemberReads.h"
#include "params/rights/RightsChecks.h"
#include "params/session/CachedLists.h"
#include "params/session/SessionState.h"
#include "services/rpc/CouponIssuerRpc.h"
#include "services/rpc/MemberRpcService.h"
#include "services/rpc/RpcRows.h"

#include <algorithm>
#include <cstdlib>
#include <exception>

namespace cards {

namespace {

namespace texts = carddetailtexts;

std::string DetailMoney(double value)
{
    return core::FormatFloat("0.00", value);
}

std::string DetailDate(core::TDateTime value)
{
    return value.Value() > 0 ? core::FormatDateTime("yyyy-mm-dd", value) : std::string();
}

std::string DetailTime(core::TDateTime value)
{
    return value.Value() > 0 ? core::FormatDateTime("yyyy-mm-dd hh:nn:ss", value) : std::string();
}

//! The same moment a year earlier (29 February becomes the 28th).
core::TDateTime YearBefore(core::TDateTime now)
{
    const core::DateTimeParts p = core::DecodeDateTime(now);
    const int day = std::min(p.day, core::DaysInMonth(p.year - 1, p.month));
    return core::EncodeDateTime(p.year - 1, p.month, day, p.hour, p.minute, p.second, p.millisecond);
}

//! A grid cell's number, thousands separators ignored, for sorting.
double CellNumber(const std::string &text)
{
    std::string digits;
    for (char c : text)
        if (c != ',')
            digits.push_back(c);
    return std::strtod(digits.c_str(), nullptr);
}

//! The records of a list as grid rows, oldest first by their time; column 0 is left for the
//! row number.
template <class TRecord, class TList, class Cells, class Time>
std::vector<DetailRow> RowsByTime(const TList *list, Cells cells, Time time)
{
    std::vector<const TRecord *> records;
    if (list)
        for (int i = 0; i < list->Count(); ++i)
            if (const TRecord *record = list->GetItems(i))
                records.push_back(record);
    std::stable_sort(records.begin(), records.end(),
                     [&](const TRecord *a, const TRecord *b) { return time(*a).Value() < time(*b).Value(); });
    std::vector<DetailRow> rows;
    for (const TRecord *record : records) {
        DetailRow row;
        row.Cells = cells(*record);
        row.Cells.insert(row.Cells.begin(), std::string());
        row.Record = record;
        rows.push_back(std::move(row));
    }
    return rows;
}

//! The rows numbered from `first` + 1, the one empty row of a grid without records, and the
//! caption with its count.
void FinishGrid(DetailGrid &grid, const std::string &prefix, int count, int first = 0)
{
    for (std::size_t i = 0; i < grid.Rows.size(); ++i)
        grid.Rows[i].Cells[0] = std::to_string(first + static_cast<int>(i) + 1);
    if (grid.Rows.empty())
        grid.Rows.push_back(DetailRow{std::vector<std::string>(grid.Headers.size()), nullptr, DetailRowColour::Plain});
    if (!prefix.empty())
        grid.Caption = prefix + std::to_string(count) + ")";
    if (grid.Selected >= static_cast<int>(grid.Rows.size()) || (grid.Selected >= 0 && !grid.Rows[static_cast<std::size_t>(grid.Selected)].Record))
        grid.Selected = -1;
}

} // namespace

CardUserDetailModel::CardUserDetailModel(int cardUserNum, int pageIndex, const std::string &customerId,
                                         CardUserDetailParts parts)
    : m_parts(std::move(parts))
    , m_customerId(customerId)
{
    if (!m_parts.ReadMemberByCardUserNum)
        m_parts.ReadMemberByCardUserNum = [](int num) { return params::ReadMemberByCardUserNum(num, texts::kCaption); };
    if (!m_parts.ReadMemberById)
        m_parts.ReadMemberById = [](const std::string &id) { return params::ReadMemberById(id); };
    if (!m_parts.ReadCoupons)
        m_parts.ReadCoupons = [](const std::string &id, int num, int first, int last, core::TDateTime validFrom) {
            const auto provider = services::rpc::HostCallerProvider();
            services::rpc::TTicketSendDetailList page =
                services::rpc::CoCouponIssuers::Create(*provider)->FindCustomerCouponsWithoutApplyBranch(
                    params::Session().BookCode(), id, num, 3, first, last, "ticketSendDetailSendTime", "DESC",
                    validFrom);
            return DetailCouponPage{page.TotalCount, std::move(page.TicketSendDetails)};
        };
    if (!m_parts.ReadPointHistory)
        m_parts.ReadPointHistory = [](const std::string &id, int num, core::TDateTime from, core::TDateTime to) {
            return services::rpc::CoMemberRpcService::Create()->FindCardPoint(params::Session().BookCode(), id, num, 0,
                                                                              5000, from, to, "operateDate", "DESC");
        };
    if (!m_parts.ReadCardPoint)
        m_parts.ReadCardPoint = [](int num, int type) { return params::ReadCardPoint(num, type); };
    if (!m_parts.BranchName)
        m_parts.BranchName = [](int branch) {
            params::ISessionState &session = params::Session();
            params::TCachedLists *lists = session.CachedLists();
            return lists ? lists->GetBranchName(session.BookCode(), branch) : std::string();
        };
    if (!m_parts.HasPrivilege)
        m_parts.HasPrivilege = [](const std::string &resource, const std::string &action) {
            return params::Session().HasPrivilege(resource, action);
        };
    if (!m_parts.CheckPrivilege)
        m_parts.CheckPrivilege = [](const std::string &resource) {
            std::string authoriser;
            return params::CheckPrivilege(resource, authoriser, texts::kQuery);
        };
    if (!m_parts.CheckPrivilegeWithTip)
        m_parts.CheckPrivilegeWithTip = [](const std::string &resource, const std::string &action) {
            return params::Session().CheckPrivilegeWithTip(resource, action);
        };
    auto card = std::make_unique<model::TCardUser>();
    card->CardUserNum = cardUserNum;
    m_data.SetCardUser(std::move(card));
    ReadAll(cardUserNum);
    FillHeader();
    FillGrids();
    const bool known = pageIndex > 0 && pageIndex < kDetailPageCount;
    SelectPage(known ? static_cast<DetailPage>(pageIndex) : DetailPage::Deposits);
}

// Every read of the opening is tried, even after one failed, so that the pages the centre did
// answer still show; the cashier sees the first failure once.
void CardUserDetailModel::ReadAll(int cardUserNum)
{
    std::string failure;
    const auto attempt = [&](const std::function<void()> &read) {
        try {
            read();
        } catch (const std::exception &e) {
            core::LogError(core::Format(texts::kReadFailed, std::string(e.what())));
            if (failure.empty())
                failure = e.what();
        }
    };
    attempt([&] { m_member = m_parts.ReadMemberByCardUserNum(cardUserNum); });
    if (m_member)
        m_customerId = std::to_string(m_member->CustomerId);
    else if (!m_customerId.empty())
        attempt([&] { m_member = m_parts.ReadMemberById(m_customerId); });

    struct Step
    {
        int Position;
        const char *Title;
        std::function<void()> Read;
    };
    const std::vector<Step> steps = {
        {10, "正在读取基本信息",
         [&] {
             if (auto card = params::RemoteReadCardUser(cardUserNum, texts::kCaption))
                 m_data.SetCardUser(std::move(card));
         }},
        {20, "正在读取消费明细", [&] { m_data.SetCardConsumeList(params::RemoteFindCardConsumes(cardUserNum)); }},
        {30, "正在读取存款明细", [&] { m_data.SetCardDepositList(params::RemoteFindCardDeposits(cardUserNum)); }},
        {40, "正在读取积分兑换明细", [&] { m_data.SetConsumePointList(FindPointRecords(cardUserNum)); }},
        {50, "正在读取续卡明细", [&] { m_data.SetRelatCardList(params::RemoteFindRelatCards(cardUserNum)); }},
        {60, "正在读取换卡明细", [&] { m_data.SetReplaceCardList(params::RemoteFindReplaceCards(cardUserNum)); }},
        {70, "正在读取挂失明细", [&] { m_data.SetCardLossList(params::RemoteFindCardLosses(cardUserNum)); }},
        {80, "正在读取修改明细",
         [&] { m_data.SetCardUserRegisterList(params::RemoteFindCardUserRegisters(cardUserNum)); }},
        {90, "正在读取特殊操作记录明细", [&] { m_data.SetCardUserLogList(params::RemoteFindCardUserLogs(cardUserNum)); }},
    };
    {
        const std::unique_ptr<core::IProgress> progress = m_parts.Prompt->progress(texts::kReading, 100);
        for (const Step &step : steps) {
            progress->set(step.Position, step.Title);
            attempt(step.Read);
        }
        progress->set(100, texts::kReading);
        progress->close();
    }

    if (m_member) {
        m_points = m_member->Point;
        attempt([&] { ReadCouponPage(); });
        const core::TDateTime now = params::Session().Now();
        attempt([&] {
            if (auto history = m_parts.ReadPointHistory(m_customerId, cardUserNum, YearBefore(now), now))
                m_pointHistory = std::move(history);
        });
    } else {
        const model::TCardUser &card = Card();
        attempt([&] { m_points = m_parts.ReadCardPoint(card.CardUserNum, card.CardUserCardType); });
    }
    if (!failure.empty())
        m_parts.Prompt->systemBox("错误", core::Format(texts::kReadFailed, failure), core::SystemIcon::Error);
}

std::unique_ptr<model::TConsumePointArray> CardUserDetailModel::FindPointRecords(int cardUserNum) const
{
    if (!m_customerId.empty() && m_customerId != "0")
        return params::RemoteFindAllConsumePoints(m_customerId, cardUserNum);
    return params::RemoteFindConsumePoints(cardUserNum);
}

// The member centre is asked for the last row index as its limit; only one page of rows is
// shown whatever it answers, so that the grid and its "显示%d-%d" label agree.
void CardUserDetailModel::ReadCouponPage()
{
    if (!m_member) {
        m_coupons = std::make_unique<model::TTicketSendDetailArray>();
        m_couponTotal = 0;
        return;
    }
    const core::TDateTime validFrom = core::IncDay(core::DateOf(params::Session().Now()), -30);
    DetailCouponPage page =
        m_parts.ReadCoupons(m_customerId, Card().CardUserNum, m_paging.FirstRow(), m_paging.LastRow(), validFrom);
    m_couponTotal = page.Total;
    m_coupons = page.Coupons ? std::move(page.Coupons) : std::make_unique<model::TTicketSendDetailArray>();
}

std::string CardUserDetailModel::Field(const std::string &label) const
{
    const auto found = m_fields.find(label);
    return found == m_fields.end() ? std::string() : found->second;
}

std::string CardUserDetailModel::BranchText(int branchNum) const
{
    return branchNum != 0 ? m_parts.BranchName(branchNum) : std::string();
}

void CardUserDetailModel::FillHeader()
{
    const model::TCardUser &c = Card();
    Set("会员编号", std::to_string(c.CardUserNum));
    Set("表面卡号", c.CardUserPrintedNum);
    Set("卡类型", params::GetCardTypeName(c.CardUserCardType));
    Set("发卡分店", BranchText(c.CardUserEnrollShop));
    Set("发卡时间", DetailDate(c.CardUserDate));
    if (params::IsCardTypeWithDeadline(c.CardUserCardType)) {
        m_hiddenFields.erase("有效截止日期");
        Set("有效截止日期", DetailDate(c.CardUserDeadline));
    } else {
        m_hiddenFields.insert("有效截止日期");
    }
    Set("姓名", c.CardUserCustName);
    Set("电话", c.CardUserPhone);
    Set("生日", DetailDate(c.CardUserBirth));
    Set("证件", c.CardUserIdCardType);
    Set("证件号", c.CardUserIdCardNum);
    Set("性别", c.CardUserCustSex);
    Set("累计付款", core::FormatFloat("#,##0.00", c.CardUserTotalCash));
    Set("累计发票", core::FormatFloat("#,##0.00", c.CardUserTotalInvoice));
    Set("卡存款次数", std::to_string(c.CardUserDepositCount));
    Set("卡消费次数", std::to_string(c.CardUserConsumeCount));
    Set("刷卡总次数", std::to_string(c.CardUserBalanceCount));
    Set("卡发票次数", std::to_string(c.CardUserInvoiceCount));
    Set("卡介质", c.CardUserStorage);
    const model::TCardBalance *balance = c.PeekCardBalance();
    Set("累计存款", core::FormatFloat("#,##0.00", balance ? balance->CardBalanceTotalDeposit : 0));
    Set("累计消费", core::FormatFloat("#,##0.00", balance ? balance->CardBalanceTotalConsume : 0));
    Set("当前余额", core::FormatFloat("#,##0.00", balance ? balance->CardBalanceMoney : 0));
    if (m_member) {
        Set("姓名", m_member->Name);
        Set("电话", m_member->Phone);
        // the member centre keeps birthdays at midnight of another zone: shown two hours on
        Set("生日", m_member->Birth.Value() > 0 ? DetailDate(m_member->Birth + 2.0 / 24) : std::string());
        Set("性别", MemberSexText(m_member->Sex));
    }
    Set("当前积分", core::FormatFloat("#,##0.00", m_points));
    m_locked = c.CardUserLocked;
    const int code = params::CardUserStateCode(c);
    m_lost = code == 7;
    m_recycled = (code & 8) != 0;
}

void CardUserDetailModel::FillGrids()
{
    for (int page = 0; page < kDetailPageCount; ++page)
        RefillGrid(static_cast<DetailPage>(page));
}

void CardUserDetailModel::RefillGrid(DetailPage page)
{
    DetailGrid &grid = m_grids[static_cast<std::size_t>(page)];
    const std::map<int, int> widths = grid.Widths;
    grid = DetailGrid{};
    grid.Widths = widths;
    m_sorted.erase(page);
    switch (page) {
    case DetailPage::Deposits: {
        grid.Name = "GrdDeposit";
        grid.Headers = {"序号", "储值类型", "存款分类", "操作员", "存款时间", "地点", "存款前余额", "付款金额",
                        "存款金额", "赠送金额", "发票金额", "付款方式", "存款积分", "存款次数"};
        const model::TCardDepositArray *list = m_data.PeekCardDepositList();
        grid.Rows = RowsByTime<model::TCardDeposit>(
            list,
            [](const model::TCardDeposit &d) {
                return std::vector<std::string>{d.DepositType, params::GetDepositSourceName(d.DepositCategory),
                                                d.DepositOperator, DetailTime(d.DepositDate), d.DepositBranchName,
                                                DetailMoney(d.DepositBalance), DetailMoney(d.DepositCash),
                                                DetailMoney(d.DepositMoney), DetailMoney(d.DepositPresentMoney),
                                                DetailMoney(d.DepositInvoice), d.DepositPaymentTypeName,
                                                DetailMoney(d.DepositPoint), std::to_string(d.DepositCount)};
            },
            [](const model::TCardDeposit &d) { return d.DepositDate; });
        double cash = 0, money = 0;
        for (const DetailRow &row : grid.Rows) {
            const auto *d = static_cast<const model::TCardDeposit *>(row.Record);
            cash += d->DepositCash;
            money += d->DepositMoney;
        }
        grid.Footer = std::vector<std::string>(grid.Headers.size());
        grid.Footer[0] = texts::kTotal;
        grid.Footer[7] = DetailMoney(cash);
        grid.Footer[8] = DetailMoney(money);
        grid.RightAligned = {6, 7, 8, 9, 10, 12};
        if (m_parts.IcCardEnabled)
            grid.Hidden = {9};
        FinishGrid(grid, "存款记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Consumes: {
        grid.Name = "GrdConsume";
        grid.Headers = {"序号", "消费类型", "消费分类", "操作员", "消费时间", "地点", "消费前余额", "消费金额",
                        "赠送金额", "发票金额", "消费积分", "消费次数", "销售单据号"};
        const model::TCardConsumeArray *list = m_data.PeekCardConsumeList();
        grid.Rows = RowsByTime<model::TCardConsume>(
            list,
            [](const model::TCardConsume &c) {
                return std::vector<std::string>{c.ConsumeType, params::GetConsumeSourceName(c.ConsumeCategory),
                                                c.ConsumeOperator, DetailTime(c.ConsumeDate), c.ConsumeBranchName,
                                                DetailMoney(c.ConsumeBalance), DetailMoney(c.ConsumeMoney),
                                                DetailMoney(c.ConsumePresentMoney), DetailMoney(c.ConsumeInvoice),
                                                DetailMoney(c.ConsumePoint), std::to_string(c.ConsumeCount),
                                                c.ConsumeOrderNo};
            },
            [](const model::TCardConsume &c) { return c.ConsumeDate; });
        double money = 0;
        for (DetailRow &row : grid.Rows) {
            const auto *c = static_cast<const model::TCardConsume *>(row.Record);
            money += c->ConsumeMoney;
            if (c->ConsumeWinningFlag)
                row.Colour = DetailRowColour::Fuchsia;
            if (c->ConsumeReCardFlag)
                row.Colour = DetailRowColour::Red;
        }
        grid.Footer = std::vector<std::string>(grid.Headers.size());
        grid.Footer[0] = texts::kTotal;
        grid.Footer[7] = DetailMoney(money);
        grid.RightAligned = {6, 7, 8, 9, 10};
        if (m_parts.IcCardEnabled)
            grid.Hidden = {8};
        FinishGrid(grid, "消费记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Points: {
        grid.Name = "GrdPoint";
        grid.Headers = {"序号", "兑换日期", "地点", "原始积分", "兑换积分", "备注", "操作人"};
        const model::TConsumePointArray *list = m_data.PeekConsumePointList();
        grid.Rows = RowsByTime<model::TConsumePoint>(
            list,
            [](const model::TConsumePoint &p) {
                return std::vector<std::string>{DetailTime(p.ConsumePointDate), p.ConsumePointBranchName,
                                                DetailMoney(p.ConsumePointBalance), DetailMoney(p.ConsumePointPoint),
                                                p.ConsumePointMemo, p.ConsumePointOperator};
            },
            [](const model::TConsumePoint &p) { return p.ConsumePointDate; });
        double points = 0;
        for (const DetailRow &row : grid.Rows)
            points += static_cast<const model::TConsumePoint *>(row.Record)->ConsumePointPoint;
        grid.Footer = std::vector<std::string>(grid.Headers.size());
        grid.Footer[0] = texts::kTotal;
        grid.Footer[4] = DetailMoney(points);
        grid.RightAligned = {3, 4};
        FinishGrid(grid, "兑分记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Replaces: {
        grid.Name = "GrdReplace";
        grid.Headers = {"序号",   "操作时间",   "地点",   "操作员", "原卡号",
                        "原卡有效期", "新卡号", "新卡有效期", "换卡费", "备注"};
        const model::TReplaceCardArray *list = m_data.PeekReplaceCardList();
        grid.Rows = RowsByTime<model::TReplaceCard>(
            list,
            [](const model::TReplaceCard &r) {
                return std::vector<std::string>{DetailTime(r.ReplaceCardOperateTime), r.ReplaceCardBranchName,
                                                r.ReplaceCardOperator, r.ReplaceCardOldPrintedNum,
                                                DetailDate(r.ReplaceCardOldDeadline), r.ReplaceCardNewPrintedNum,
                                                DetailDate(r.ReplaceCardNewDeadline), DetailMoney(r.ReplaceCardMoney),
                                                r.ReplaceCardMemo};
            },
            [](const model::TReplaceCard &r) { return r.ReplaceCardOperateTime; });
        grid.RightAligned = {8};
        FinishGrid(grid, "换卡记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Losses: {
        grid.Name = "asgCardLoss";
        grid.Headers = {"序号", "操作名称", "操作时间", "操作员", "地点", "备注"};
        const model::TCardLossArray *list = m_data.PeekCardLossList();
        grid.Rows = RowsByTime<model::TCardLoss>(
            list,
            [](const model::TCardLoss &l) {
                return std::vector<std::string>{l.CardLossOperateName, DetailTime(l.CardLossOperateTime),
                                                l.CardLossOperator, l.CardLossBranchName, l.CardLossMemo};
            },
            [](const model::TCardLoss &l) { return l.CardLossOperateTime; });
        grid.RightAligned = {2};
        FinishGrid(grid, "挂失/解挂记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Registers: {
        grid.Name = "asgRegister";
        grid.Headers = {"序号", "操作类型", "操作时间", "操作员", "地点", "备注"};
        const model::TCardUserRegisterArray *list = m_data.PeekCardUserRegisterList();
        grid.Rows = RowsByTime<model::TCardUserRegister>(
            list,
            [this](const model::TCardUserRegister &r) {
                return std::vector<std::string>{r.CardUserRegisterType.empty() ? "发卡" : r.CardUserRegisterType,
                                                DetailTime(r.CardUserRegisterDate), r.CardUserRegisterOperator,
                                                BranchText(r.BranchNum), r.CardUserRegisterMemo};
            },
            [](const model::TCardUserRegister &r) { return r.CardUserRegisterDate; });
        grid.RightAligned = {2};
        FinishGrid(grid, "修改记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Logs: {
        grid.Name = "asgCardUserLog";
        grid.Headers = {"序号", "操作类型", "操作时间", "操作员", "地点", "备注"};
        const model::TCardUserLogArray *list = m_data.PeekCardUserLogList();
        grid.Rows = RowsByTime<model::TCardUserLog>(
            list,
            [](const model::TCardUserLog &l) {
                return std::vector<std::string>{l.CardUserLogType, DetailTime(l.CardUserLogTime),
                                                l.CardUserLogOperator, l.CardUserLogBranchName, l.CardUserLogMemo};
            },
            [](const model::TCardUserLog &l) { return l.CardUserLogTime; });
        grid.RightAligned = {2};
        FinishGrid(grid, "特殊操作记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Relats: {
        grid.Name = "GrdRelat";
        grid.Headers = {"序号", "操作时间", "地点", "操作员", "原有效期", "续卡截止效期", "续卡费", "备注"};
        const model::TRelatCardArray *list = m_data.PeekRelatCardList();
        grid.Rows = RowsByTime<model::TRelatCard>(
            list,
            [](const model::TRelatCard &r) {
                return std::vector<std::string>{DetailTime(r.RelatCardOperateTime), r.RelatCardBranchName,
                                                r.RelatCardOperator, DetailDate(r.RelatCardOldDeadline),
                                                DetailDate(r.RelatCardNewDeadline), DetailMoney(r.RelatCardMoney),
                                                r.RelatCardMemo};
            },
            [](const model::TRelatCard &r) { return r.RelatCardOperateTime; });
        grid.RightAligned = {6};
        FinishGrid(grid, "续卡记录(", list ? list->Count() : 0);
        break;
    }
    case DetailPage::Coupons:
        FillCoupons();
        break;
    case DetailPage::PointHistory:
        FillPointHistory();
        break;
    }
}

void CardUserDetailModel::FillCoupons()
{
    DetailGrid &grid = m_grids[static_cast<std::size_t>(DetailPage::Coupons)];
    grid = DetailGrid{};
    m_sorted.erase(DetailPage::Coupons);
    grid.Name = "asgTicket";
    grid.Headers = {"序号", "表面编号", "面值", "生效日期", "有效日期", "状态", "操作门店", "消费时间", "备注"};
    const int shown = std::min(m_coupons->Count(), CouponPaging::kPageSize);
    for (int i = 0; i < shown; ++i) {
        const model::TTicketSendDetail *coupon = m_coupons->GetItems(i);
        if (!coupon)
            continue;
        const model::TState *state = coupon->PeekTicketSendDetailState();
        DetailRow row;
        row.Cells = {std::string(),
                     coupon->TicketSendDetailPrintNum,
                     DetailMoney(coupon->TicketSendDetailValue),
                     DetailDate(coupon->TicketSendDetailValidStart),
                     DetailDate(coupon->TicketSendDetailValidDate),
                     state ? state->Name : std::string(),
                     BranchText(coupon->TicketSendDetailBranchNum),
                     DetailTime(coupon->TicketSendDetailTime),
                     coupon->TicketSendDetailMemo};
        row.Record = coupon;
        grid.Rows.push_back(std::move(row));
    }
    grid.RightAligned = {2};
    FinishGrid(grid, "消费券记录(", m_couponTotal, m_paging.FirstRow());
    m_couponRange = core::Format(texts::kCouponRange, m_paging.FirstRow() + 1, m_paging.LastRow(), m_couponTotal);
}

void CardUserDetailModel::FillPointHistory()
{
    DetailGrid &grid = m_grids[static_cast<std::size_t>(DetailPage::PointHistory)];
    grid = DetailGrid{};
    m_sorted.erase(DetailPage::PointHistory);
    grid.Name = "asgClientPoint";
    grid.Headers = {"序号", "操作类型", "积分", "操作时间", "操作员", "门店", "备注"};
    for (int i = 0; i < m_pointHistory->Count(); ++i) {
        const model::TCustomerPoint *point = m_pointHistory->GetItems(i);
        if (!point)
            continue;
        DetailRow row;
        row.Cells = {std::string(),   point->OperateTypeName, DetailMoney(point->PointValue), point->OperateDate,
                     point->Operator, point->BranchName,      point->Memo};
        row.Record = point;
        grid.Rows.push_back(std::move(row));
    }
    grid.RightAligned = {2};
    // the count is the member's; a card user without member keeps the page's own caption
    FinishGrid(grid, m_member ? "积分记录(" : "", m_pointHistory->Count());
    if (!m_member)
        grid.Caption = "积分明细";
}

void CardUserDetailModel::SelectPage(DetailPage page)
{
    m_page = page;
    switch (page) {
    case DetailPage::Deposits:
        m_printVisible = true;
        m_returnVisible = true;
        m_returnAction = ReturnAction::DepositRefund;
        break;
    case DetailPage::Consumes:
        m_printVisible = true;
        m_returnVisible = false;
        break;
    case DetailPage::Points:
        m_grids[static_cast<std::size_t>(DetailPage::Points)].Widths[6] = 180;
        m_printVisible = false;
        m_returnVisible = true;
        m_returnAction = ReturnAction::PointReturn;
        break;
    default:
        m_printVisible = false;
        m_returnVisible = false;
        break;
    }
    if (!m_parts.HasPrivilege(texts::kRefundRight, texts::kQuery))
        m_returnVisible = false;
}

std::string CardUserDetailModel::ReturnCaption() const
{
    return m_returnAction == ReturnAction::PointReturn ? texts::kPointReturn : texts::kDepositReturn;
}

void CardUserDetailModel::SelectRow(DetailPage page, int row)
{
    DetailGrid &grid = m_grids[static_cast<std::size_t>(page)];
    const bool onRecord = row >= 0 && row < static_cast<int>(grid.Rows.size()) &&
                          grid.Rows[static_cast<std::size_t>(row)].Record;
    grid.Selected = onRecord ? row : -1;
}

const model::TROComplexType *CardUserDetailModel::SelectedRecord(DetailPage page) const
{
    const DetailGrid &grid = Grid(page);
    if (grid.Selected < 0 || grid.Selected >= static_cast<int>(grid.Rows.size()))
        return nullptr;
    return grid.Rows[static_cast<std::size_t>(grid.Selected)].Record;
}

void CardUserDetailModel::SortBy(DetailPage page, int column)
{
    DetailGrid &grid = m_grids[static_cast<std::size_t>(page)];
    if (column < 0 || column >= static_cast<int>(grid.Headers.size()) || !grid.Rows.front().Record)
        return;
    auto &[sortedColumn, down] = m_sorted[page];
    down = sortedColumn == column + 1 ? !down : false;
    sortedColumn = column + 1;
    const bool numeric = column == 0 || grid.RightAligned.count(column);
    const model::TROComplexType *selected = SelectedRecord(page);
    const bool descending = down;
    std::stable_sort(grid.Rows.begin(), grid.Rows.end(), [&](const DetailRow &a, const DetailRow &b) {
        const std::string &x = a.Cells[static_cast<std::size_t>(column)];
        const std::string &y = b.Cells[static_cast<std::size_t>(column)];
        const bool less = numeric ? CellNumber(x) < CellNumber(y) : x < y;
        const bool greater = numeric ? CellNumber(y) < CellNumber(x) : y < x;
        return descending ? greater : less;
    });
    const int first = page == DetailPage::Coupons ? m_paging.FirstRow() : 0;
    grid.Selected = -1;
    for (std::size_t i = 0; i < grid.Rows.size(); ++i) {
        grid.Rows[i].Cells[0] = std::to_string(first + static_cast<int>(i) + 1);
        if (selected && grid.Rows[i].Record == selected)
            grid.Selected = static_cast<int>(i);
    }
}

void CardUserDetailModel::FirstCoupons()
{
    MoveCoupons(m_paging.ToFirst(m_couponTotal));
}

void CardUserDetailModel::PreviousCoupons()
{
    MoveCoupons(m_paging.ToPrevious(m_couponTotal));
}

void CardUserDetailModel::NextCoupons()
{
    MoveCoupons(m_paging.ToNext(m_couponTotal));
}

void CardUserDetailModel::LastCoupons()
{
    MoveCoupons(m_paging.ToLast(m_couponTotal));
}

void CardUserDetailModel::MoveCoupons(bool moved)
{
    if (moved && Guarded([this] { ReadCouponPage(); }))
        FillCoupons();
}

bool CardUserDetailModel::Guarded(const std::function<void()> &step)
{
    try {
        step();
        return true;
    } catch (const std::exception &e) {
        core::LogError(e.what());
        m_parts.Prompt->systemBox("错误", e.what(), core::SystemIcon::Error);
        return false;
    }
}

bool CardUserDetailModel::NotBuilt(bool filled, const char *name)
{
    if (filled)
        return false;
    m_parts.Prompt->message(std::string(name) + "接口尚未实现！");
    return true;
}

void CardUserDetailModel::Print()
{
    if (m_page != DetailPage::Deposits && m_page != DetailPage::Consumes)
        return;
    if (!m_parts.CheckPrivilege(texts::kReprintRight))
        return;
    const model::TROComplexType *record = SelectedRecord(m_page);
    if (!record) {
        m_parts.Prompt->systemBox("提示", texts::kSelectFirst, core::SystemIcon::Information);
        return;
    }
    if (m_page == DetailPage::Deposits) {
        if (NotBuilt(static_cast<bool>(m_parts.ReprintDeposit), "PrintCardDepositReceipt"))
            return;
        // the receipt of a card user without a phone takes the phone the screen shows
        std::unique_ptr<model::TCardDeposit> deposit(
            static_cast<model::TCardDeposit *>(static_cast<const model::TCardDeposit *>(record)->Clone().release()));
        if (deposit->CardUserPhone.empty())
            deposit->CardUserPhone = Field("电话");
        Guarded([&] { m_parts.ReprintDeposit(*deposit); });
        return;
    }
    if (NotBuilt(static_cast<bool>(m_parts.PrintConsume), "PrintCardConsumeReceipt"))
        return;
    Guarded([&] { m_parts.PrintConsume(*static_cast<const model::TCardConsume *>(record)); });
}

void CardUserDetailModel::DesignReport()
{
    if (!NotBuilt(static_cast<bool>(m_parts.DesignReport), "DesignCardUserDetailReport"))
        Guarded(m_parts.DesignReport);
}

void CardUserDetailModel::OpenConsumeOrder(int row)
{
    SelectRow(DetailPage::Consumes, row);
    const auto *consume = static_cast<const model::TCardConsume *>(SelectedRecord(DetailPage::Consumes));
    if (!consume || consume->ConsumeOrderNo.empty())
        return;
    if (NotBuilt(static_cast<bool>(m_parts.ShowPosOrderViewByNo), "ShowPosOrderViewByNo"))
        return;
    Guarded([&] { m_parts.ShowPosOrderViewByNo(consume->ConsumeOrderNo); });
}

void CardUserDetailModel::RunReturn()
{
    if (!m_returnVisible)
        return;
    if (m_page == DetailPage::Points)
        PointReturn();
    else
        DepositRefund();
}

void CardUserDetailModel::PointReturn()
{
    if (!m_parts.CheckPrivilegeWithTip(texts::kPointReturnRight, texts::kQuery))
        return;
    const auto *record = static_cast<const model::TConsumePoint *>(SelectedRecord(DetailPage::Points));
    if (!record)
        return;
    if (NotBuilt(static_cast<bool>(m_parts.ShowUnConsumePointForm), "ShowUnConsumePointForm"))
        return;
    bool undone = false;
    if (!Guarded([&] {
            undone = m_parts.ShowUnConsumePointForm(*record, Card(), *m_data.GetConsumePointList(), m_customerId);
        }))
        return;
    if (!undone)
        return;
    Guarded([this] {
        std::unique_ptr<model::TConsumePointArray> records = FindPointRecords(Card().CardUserNum);
        if (records && records->Count() > 0) {
            m_data.SetConsumePointList(std::move(records));
            RefillGrid(DetailPage::Points);
        }
    });
}

DetailDepositSelection CardUserDetailModel::DepositSelection() const
{
    DetailDepositSelection selection;
    selection.Deposit = static_cast<const model::TCardDeposit *>(SelectedRecord(DetailPage::Deposits));
    selection.Card = &Card();
    selection.Member = m_member.get();
    selection.Points = m_points;
    selection.Phone = Field("电话");
    return selection;
}

void CardUserDetailModel::DepositRefund()
{
    if (m_page == DetailPage::Points) {
        PointReturn();
        return;
    }
    if (NotBuilt(static_cast<bool>(m_parts.RefundDeposit), "RefundDeposit"))
        return;
    bool refunded = false;
    Guarded([&] { refunded = m_parts.RefundDeposit(DepositSelection()); });
    RereadAfterRefund(refunded);
}

// Whatever way the refund ended, a card whose balance the centre keeps is read again so that
// the header shows what the centre now holds; a stored reversal joins the deposits.
void CardUserDetailModel::RereadAfterRefund(bool refunded)
{
    const int num = Card().CardUserNum;
    if (Card().CardUserStorage != "IC卡")
        Guarded([&] {
            if (auto card = params::RemoteReadCardUser(num, texts::kCaption)) {
                m_data.SetCardUser(std::move(card));
                FillHeader();
            }
        });
    if (refunded)
        Guarded([&] {
            m_data.SetCardDepositList(params::RemoteFindCardDeposits(num));
            RefillGrid(DetailPage::Deposits);
        });
}

void CardUserDetailModel::CouponAppeal()
{
    if (NotBuilt(static_cast<bool>(m_parts.AppealCoupon), "AppealCoupon"))
        return;
    Guarded([&] { m_parts.AppealCoupon(DepositSelection()); });
}

void ShowCardUserDetailForm(int cardUserNum, int pageIndex, const std::string &customerId,
                            const CardUserDetailParts &parts, const std::function<void(CardUserDetailModel &)> &run)
{
    CardUserDetailModel screen(cardUserNum, pageIndex, customerId, parts);
    run(screen);
}

} // namespace cards
