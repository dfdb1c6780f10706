#include "sync/screens/DataSyncModel.h"

#include "core/ErrorTexts.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "localdb/factory/LocalServiceRegistry.h"
#include "model/organisation.h"
#include "model/runtime/CloneOf.h"
#include "model/state.h"
#include "services/shifts.h"
#include "sync/LocalRetailDataProcess.h"
#include "sync/LocalSyncDataProcess.h"

#include <exception>
#include <typeinfo>

namespace synch::screens {

namespace {

constexpr const char *kBoxCaption = "提示";
constexpr const char *kErrorCaption = "错误";
constexpr const char *kOldShiftsQuestion =
    "当前选择的班次数据有三月之前，此类数据不支持上传，是否继续？\r\n如果继续，系统将不传送分店前台销售收款数据";
constexpr const char *kNoShiftQuestion =
    "您没有选择需要上传的已交班营业日，是否继续？\r\n如果继续，系统将不传送分店前台销售收款数据";
constexpr const char *kUploadQuestion =
    "确定要上传选中的营业日的营业数据么? 上传过程可能需要一段时间，请耐心等待！";
constexpr const char *kRetailError = "下载Retail基础资料错误[%s]！";
constexpr const char *kPosCollectError = "下载营业汇总数据[%s]！";
constexpr const char *kReloginFailed = "数据同步后用户重新登录失败";

const char *YesNo(bool value)
{
    return value ? "是" : "否";
}

std::string ShiftTime(core::TDateTime value)
{
    return core::FormatDateTime("mm-dd hh:nn:ss", value);
}

//! The user's state says "不启用".
bool IsUserDisabled(const model::TAppUser &user)
{
    constexpr int kDisabledStateBit = 2;
    const model::TState *state = user.PeekAppUserState();
    return state && (state->Code & kDisabledStateBit) == kDisabledStateBit;
}

//! The class name a failure is logged with.
std::string ClassNameOf(const std::exception &error)
{
    if (const auto *own = dynamic_cast<const core::Exception *>(&error))
        return own->ClassName();
    return core::ErrorClassName(error);
}

} // namespace

const std::vector<TDataSyncActionInfo> &DataSyncActions()
{
    using A = TDataSyncAction;
    static const std::vector<TDataSyncActionInfo> actions = {
        {A::Query, "actQuery", "查询所有", "F2"},
        {A::QueryNoUploaded, "actQueryNoUploaded", "所有未传送", "F3"},
        {A::UploadData, "actUploadData", "上传(F4)", "F4"},
        {A::Download, "actDownload", "下载(F5)", "F5"},
        {A::ApplyPrice, "actApplyPrice", "应用调价", ""},
        {A::Cancel, "actCancel", "退出(F12)", "F12"},
        {A::UploadRepair, "actUploadRepair", "上传冲突的班次", "Ctrl+Alt+U"},
        {A::UploadOrder, "actUploadOrder", "actUploadOrder", "Ctrl+Alt+V"},
        {A::RetailOrder, "actRetailOrder", "actRetailOrder", "Ctrl+Alt+W"},
        {A::DownloadTest, "actDownloadTest", "下载测试", "Ctrl+F5"},
        {A::UploadDataBase, "actUploadDataBase", "上传数据库", "F6"},
        {A::DownloadPic, "actDownloadPic", "下载副屏图片", "F7"},
        {A::TestRpc, "actTestRPC", "网络测试", "F8"},
        {A::DownloadAllItem, "actDownloadAllItem", "下载全部商品资料", "F9"},
        {A::DownLoadAllReplace, "actDownLoadAllReplace", "下载全部卡资料", "F10"},
        {A::DownloadImage, "actDownloadImage", "下载商品图片", "F11"},
        {A::DownTeamview, "actDownTeamview", "远程控制", ""},
        {A::DownReport, "actDownReport", "下载报表", ""},
        {A::DownMatrix, "actDownMatrix", "下载全部门店价格", ""},
        {A::DownCoupon, "actDownCoupon", "下载全部消费券类型", ""},
        {A::DownBranch, "actDownBranch", "下载全部门店", ""},
        {A::DownManagement, "actDownManagement", "下载全部经营范围", ""},
        {A::DownAllReport, "actDownAllReport", "清空门店缓存", ""},
        {A::Repair, "actRepair", "actRepair", "Ctrl+Alt+C"},
    };
    return actions;
}

const std::vector<TDataSyncAction> &DataSyncMenu()
{
    using A = TDataSyncAction;
    static const std::vector<TDataSyncAction> menu = {
        A::UploadDataBase, A::DownloadPic, A::TestRpc,   A::DownloadAllItem, A::DownLoadAllReplace,
        A::DownloadImage,  A::DownTeamview, A::DownReport, A::DownMatrix,     A::DownCoupon,
        A::DownBranch,     A::DownManagement, A::DownAllReport,
    };
    return menu;
}

const TDataSyncActionInfo &DataSyncActionInfo(TDataSyncAction action)
{
    for (const TDataSyncActionInfo &info : DataSyncActions())
        if (info.Action == action)
            return info;
    throw core::Exception("未知的数据同步操作");
}

DataSyncModel::DataSyncModel(IDataSyncHost &host, core::IPrompt &prompt)
    : m_host(host)
    , m_prompt(prompt)
{
    m_state.BizdayFrom = m_state.BizdayTo = Today();
    m_state.Rows.resize(1);
}

DataSyncModel::~DataSyncModel() = default;

core::TDateTime DataSyncModel::Today() const
{
    return core::DateOf(m_host.Clock().Now());
}

void DataSyncModel::Changed()
{
    if (m_changed)
        m_changed();
}

void DataSyncModel::Show()
{
    m_state.BizdayFrom = m_state.BizdayTo = Today();
    m_state.ShiftBarVisible = false;
    m_state.Memo.clear();
    QueryNoUploaded();
    m_state.HeaderChecked = false;
    if (m_host.IsShortcutEnabled()) {
        m_state.UploadCaption = "上传(F4)";
        m_state.DownloadCaption = "下载(F5)";
        m_state.CloseCaption = "退出(F12)";
        m_state.QueryCaption = "查询所有(F2)";
        m_state.QueryNoUploadedCaption = "所有未传送(F3)";
    }
    Changed();
}

void DataSyncModel::PickBizdayFrom()
{
    if (const auto day = m_prompt.inputDate(m_state.BizdayFrom))
        m_state.BizdayFrom = core::DateOf(*day);
    Changed();
}

void DataSyncModel::PickBizdayTo()
{
    if (const auto day = m_prompt.inputDate(m_state.BizdayTo))
        m_state.BizdayTo = core::DateOf(*day);
    Changed();
}

void DataSyncModel::Query()
{
    m_shifts.reset();
    m_shifts = localdb::NewLocalService<services::IShiftTableService>()->FindByBizdayScope(
        m_host.BookCode(), m_host.BranchNum(), m_state.BizdayFrom, m_state.BizdayTo);
    FillShiftGrid();
}

void DataSyncModel::QueryNoUploaded()
{
    m_shifts.reset();
    m_shifts = localdb::NewLocalService<services::IShiftTableService>()->FindNotSynchronized(
        m_host.BookCode(), m_host.BranchNum());
    FillShiftGrid();
}

void DataSyncModel::FillShiftGrid()
{
    m_state.Rows.clear();
    for (int i = 0; m_shifts && i < m_shifts->Count(); ++i) {
        model::TShiftTable *shift = (*m_shifts)[i];
        if (!shift || !shift->ShiftTableNeedCarry)
            continue;
        Row row;
        row.Shift = shift;
        row.Texts[1] = shift->ShiftTableBizday + "-" + std::to_string(shift->ShiftTableNum);
        row.Texts[2] = shift->ShiftTableUserName + "(" + shift->ShiftTableUserCode + ")";
        row.Texts[3] = ShiftTime(shift->ShiftTableStart);
        row.Texts[4] = shift->ShiftTableEnd.Value() == 0 ? std::string() : ShiftTime(shift->ShiftTableEnd);
        row.Texts[5] = YesNo(shift->ShiftTableClosed);
        row.Texts[6] = YesNo(shift->ShiftTableSynchronized);
        row.HasCheckBox = !shift->ShiftTableSynchronized;
        row.Grey = shift->ShiftTableSynchronized;
        row.OpenShiftColour = !shift->ShiftTableClosed;
        m_state.Rows.push_back(std::move(row));
    }
    // an empty list leaves one empty data row, which holds no box
    if (m_state.Rows.empty())
        m_state.Rows.resize(1);
    if (m_state.CurrentRow >= static_cast<int>(m_state.Rows.size()))
        m_state.CurrentRow = 0;
    Changed();
}

void DataSyncModel::SetHeaderChecked(bool checked)
{
    m_state.HeaderChecked = checked;
    for (Row &row : m_state.Rows)
        if (row.HasCheckBox)
            row.Checked = checked;
    Changed();
}

void DataSyncModel::SetChecked(int row, bool checked)
{
    if (row < 0 || row >= static_cast<int>(m_state.Rows.size()))
        return;
    Row &r = m_state.Rows[static_cast<std::size_t>(row)];
    if (r.HasCheckBox)
        r.Checked = checked;
    Changed();
}

void DataSyncModel::ClickRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_state.Rows.size()))
        return;
    m_state.CurrentRow = row;
    SetChecked(row, !m_state.Rows[static_cast<std::size_t>(row)].Checked);
}

void DataSyncModel::SetCurrentRow(int row)
{
    if (row >= 0 && row < static_cast<int>(m_state.Rows.size()))
        m_state.CurrentRow = row;
}

void DataSyncModel::AppendMemo(const std::string &line)
{
    m_state.Memo.push_back(line);
    Changed();
}

void DataSyncModel::ShowProgress(int percent, const std::string &text)
{
    try {
        core::LogInfo(text);
        m_state.Percent = percent;
        m_state.StatusText = text;
        m_state.Memo.push_back(text);
        Changed();
        m_host.PumpMessages();
    } catch (const std::exception &error) {
        // the progress of a download never stops it
        const std::string line = text + "(" + ClassNameOf(error) + ":" + error.what() + ")";
        try {
            m_state.Memo.push_back(line);
            core::LogError(line);
        } catch (...) {
        }
    } catch (...) {
    }
}

IDataSyncHost::Progress DataSyncModel::ProgressHandler()
{
    return [this](int percent, const std::string &text) { ShowProgress(percent, text); };
}

std::shared_ptr<TLocalRetailDataProcess> DataSyncModel::NewRetailEngine()
{
    auto engine = m_host.NewRetailEngine(ProgressHandler());
    if (!engine)
        throw core::Exception("同步引擎无法启动");
    return engine;
}

std::shared_ptr<TLocalSyncDataProcess> DataSyncModel::NewSyncDataProcess()
{
    auto process = m_host.NewSyncDataProcess(ProgressHandler());
    if (!process)
        throw core::Exception("同步引擎无法启动");
    return process;
}

void DataSyncModel::ResetProgress()
{
    m_state.Percent = 0;
    m_state.StatusText.clear();
    m_state.Memo.clear();
    Changed();
}

bool DataSyncModel::BeginDownload()
{
    if (m_state.Busy)
        return false;
    m_state.Busy = true;
    m_state.ShiftBarVisible = false;
    ResetProgress();
    m_host.PumpMessages();
    return true;
}

void DataSyncModel::ShowError(const std::string &errorText,
                              const std::string &message,
                              bool translated)
{
    core::LogError(core::Format(errorText, message));
    const std::string shown = translated ? core::TranslateDbErrorText(message) : message;
    m_prompt.systemBox(kBoxCaption, core::Format(errorText, shown), core::SystemIcon::Information);
}

void DataSyncModel::Close()
{
    m_state.Closed = true;
    Changed();
}

// ---- the actions -------------------------------------------------------------------------------

void DataSyncModel::Run(TDataSyncAction action)
{
    using A = TDataSyncAction;
    // what an action does not catch itself reaches the cashier as the program's error box
    try {
        switch (action) {
        case A::Query:
            Query();
            break;
        case A::QueryNoUploaded:
            QueryNoUploaded();
            break;
        case A::UploadData:
            UploadData();
            break;
        case A::Download:
            DownRetail(true);
            break;
        case A::ApplyPrice:
            DownRetail(false);
            break;
        case A::Cancel:
            Close();
            break;
        case A::UploadRepair:
        case A::UploadOrder:
        case A::RetailOrder:
        case A::DownloadTest:
        case A::DownloadPic:
        case A::DownloadAllItem:
        case A::DownLoadAllReplace:
        case A::DownloadImage:
        case A::DownMatrix:
        case A::DownCoupon:
        case A::DownBranch:
        case A::DownManagement:
            RunTableAction(action);
            break;
        case A::UploadDataBase:
            UploadDataBase();
            break;
        case A::TestRpc:
            TestRpc();
            break;
        case A::DownTeamview:
            m_host.StartRemoteAssistance();
            break;
        case A::DownReport:
            DownReport();
            break;
        case A::DownAllReport:
            ClearBranchCache();
            break;
        case A::Repair:
            RepairCardCounters();
            break;
        }
    } catch (const std::exception &error) {
        core::LogError(std::string(DataSyncActionInfo(action).Name) + ": " + error.what());
        m_prompt.systemBox(kErrorCaption, error.what(), core::SystemIcon::Error);
    }
    Changed();
}

// ---- the upload --------------------------------------------------------------------------------

void DataSyncModel::UploadData()
{
    // 1. the ticked shifts that are not uploaded; older than 90 days they are not taken
    const std::string oldest = core::FormatDateTime("yyyymmdd", core::IncDay(Today(), -kUploadAgeDays));
    std::vector<model::TShiftTable *> sends;
    bool oldShifts = false;
    for (const Row &row : m_state.Rows) {
        if (!row.Shift || !row.Checked || row.Shift->ShiftTableSynchronized)
            continue;
        if (row.Shift->ShiftTableBizday < oldest) {
            oldShifts = true;
            continue;
        }
        sends.push_back(row.Shift);
    }
    // 2. and 3. the questions
    if (sends.empty() && !m_prompt.confirm(oldShifts ? kOldShiftsQuestion : kNoShiftQuestion))
        return;
    if (!oldShifts && !m_prompt.confirm(kUploadQuestion))
        return;
    // 4.
    m_state.ShiftBarVisible = true;
    m_state.ShiftBarMax = static_cast<int>(sends.size());
    m_state.ShiftBarPosition = 0;
    ResetProgress();
    // 5. the grid shows the shifts again however the upload ends
    struct TRefill
    {
        DataSyncModel &Model;
        ~TRefill() { Model.FillShiftGrid(); }
    } refill{*this};
    const auto engine = NewRetailEngine();
    auto shifts = localdb::NewLocalService<services::IShiftTableService>();
    // 6.
    if (!engine->CheckBranchLogin())
        return;
    // 7. each shift in row order
    for (model::TShiftTable *shift : sends) {
        AppendMemo(core::Format("营业日[%s]交班编号为[%d]营业数据开始上传", shift->ShiftTableBizday,
                                shift->ShiftTableNum));
        engine->SendShiftTable(*shift);
        if (!shift->ShiftTableClosed) {
            engine->UploadShiftBizData(*shift, false);
        } else if (engine->UploadShiftBizData(*shift, true)) {
            if (engine->CheckShiftUploadComplete(*shift)) {
                shifts->UpdateSynchronizedTag(shift);
                shift->ShiftTableSynchronized = true;
            } else {
                engine->ReopenShiftUpload(*shift, true);
                m_prompt.message(core::Format("营业班次[%s-%d]未完整上传，需重新上传！",
                                              shift->ShiftTableBizday, shift->ShiftTableNum));
            }
        }
        ++m_state.ShiftBarPosition;
        Changed();
    }
    // 8. the master data
    try {
        engine->DownloadBaseData(false);
    } catch (const std::exception &error) {
        ShowError("下载基础资料错误[%s]！", error.what(), true);
        return;
    }
    // 9.
    if (m_host.DownLoadPosCollect()) {
        try {
            engine->DownloadPosCollect();
        } catch (const std::exception &error) {
            ShowError(kPosCollectError, error.what(), false);
            return;
        }
    }
    // 10.
    m_host.ResetCache();
    Close();
}

// ---- the conflict re-uploads -----------------------------------------------------------------

void DataSyncModel::UploadRepair(const TRepair &repair)
{
    if (!m_prompt.confirm("此上传模式仅适用于班次冲突的情况，确定要继续么？"))
        return;
    std::vector<model::TShiftTable *> list;
    const std::size_t current = static_cast<std::size_t>(m_state.CurrentRow);
    if (model::TShiftTable *shift = current < m_state.Rows.size() ? m_state.Rows[current].Shift : nullptr) {
        if (!shift->ShiftTableClosed) {
            m_prompt.systemBox(kBoxCaption, "当前选择的班次未交班，不允许强制上传！",
                               core::SystemIcon::Information);
            return;
        }
        const auto active = m_host.ActiveShift();
        if (active && active->ShiftTableBizday == shift->ShiftTableBizday) {
            m_prompt.systemBox(kBoxCaption, "当前营业日班次，不允许强制上传！", core::SystemIcon::Information);
            return;
        }
        if (!m_prompt.confirm(core::Format("确定要修复选中的班次[%s][%d]？", shift->ShiftTableBizday,
                                           shift->ShiftTableNum)))
            return;
        list.push_back(shift);
    }
    if (list.empty() && !m_prompt.confirm(kNoShiftQuestion))
        return;

    m_state.ShiftBarVisible = true;
    m_state.ShiftBarMax = static_cast<int>(list.size());
    m_state.ShiftBarPosition = 0;
    ResetProgress();
    // 7. in every case: both bars full and the grid shown again
    struct TFinish
    {
        DataSyncModel &Model;
        ~TFinish()
        {
            Model.m_state.ShiftBarPosition = Model.m_state.ShiftBarMax;
            Model.m_state.Percent = 100;
            Model.FillShiftGrid();
        }
    } finish{*this};
    auto shifts = localdb::NewLocalService<services::IShiftTableService>();
    std::shared_ptr<TLocalRetailDataProcess> retail;
    std::shared_ptr<TLocalSyncDataProcess> sync;
    if (repair.Engine == TEngineKind::Retail) {
        retail = NewRetailEngine();
        if (!retail->CheckBranchLogin())
            return;
    } else {
        sync = NewSyncDataProcess();
        if (!sync->RemoteLogin())
            return;
    }
    for (model::TShiftTable *shift : list) {
        AppendMemo(core::Format("营业日[%s]交班编号为[%d]营业数据开始修复数据上传",
                                shift->ShiftTableBizday, shift->ShiftTableNum));
        // the shift goes up under the raised number; the till's own record keeps its number
        std::unique_ptr<model::TShiftTable> raised = model::CloneOf(*shift);
        raised->ShiftTableNum += repair.Offset;
        if (retail) {
            retail->SendShiftTable(*raised);
            retail->SetResendSuffix(repair.Suffix);
            retail->ReopenShiftUpload(*shift, false);
            retail->UploadShiftBizData(*shift, true);
        } else {
            sync->UploadShiftTable(*raised);
            sync->SetResendSuffix(repair.Suffix);
            sync->ReopenShiftUpload(*shift);
            // only the shift record goes under the raised number: its records are stamped with
            // the shift as the till keeps it
            sync->UploadShiftBizDataV2(*shift, *shift);
        }
        if (shift->ShiftTableClosed) {
            // a repair is marked uploaded without asking the server whether it arrived whole
            core::LogInfo(core::Format("营业日[%s]交班编号为[%d]修复上传完成，标记为已上传",
                                       shift->ShiftTableBizday, shift->ShiftTableNum));
            shifts->UpdateSynchronizedTag(shift);
            shift->ShiftTableSynchronized = true;
        }
        ++m_state.ShiftBarPosition;
        Changed();
    }
}

// ---- the full and the price download ---------------------------------------------------------

void DataSyncModel::DownRetail(bool full)
{
    if (!BeginDownload())
        return;
    const TBusyMark busy{m_state.Busy, [this] { m_host.ClearCardShareBranches(); }};
    const auto engine = NewRetailEngine();
    if (!engine->CheckBranchLogin())
        return;
    try {
        if (!full) {
            engine->DownloadItemData();
        } else {
            engine->DownloadBaseData(false);
            engine->DownloadCardData();
            engine->DownloadUnSettlementDeposit();
            if (m_host.NegativeStockMode() == 1)
                engine->DownloadNegativeInventories();
            else if (!m_host.BranchChecksInventoryCount())
                engine->DownloadPartValidInventories();
            else if (m_host.BranchChecksInventory())
                engine->DownloadValidInventories();
        }
    } catch (const std::exception &error) {
        ShowError(kRetailError, error.what(), true);
        return;
    }
    if (full && m_host.DownLoadPosCollect()) {
        try {
            engine->DownloadPosCollect();
        } catch (const std::exception &error) {
            ShowError(kPosCollectError, error.what(), false);
            return;
        }
    }
    if (!RefreshAfterDownload())
        return;
    m_prompt.message(full ? "下载Retail基础资料完成！" : "下载Retail商品资料完成！");
    Close();
}

void DataSyncModel::RefreshActiveUser()
{
    // the user's record is read again, with what the download changed; no password is needed
    const auto active = m_host.ActiveUser();
    std::unique_ptr<model::TAppUser> user = active ? m_host.ReadAppUser(active->AppUserNum) : nullptr;
    if (!user || user->AppUserDelTag || IsUserDisabled(*user)) {
        core::LogError(kReloginFailed);
        return;
    }
    user->BranchNum = active->BranchNum;
    m_host.SetActiveUser(std::move(user));
}

bool DataSyncModel::RefreshAfterDownload()
{
    RefreshActiveUser();
    m_state.StatusText = "正在开始清空缓存";
    Changed();
    try {
        core::LogInfo("开始清空缓存");
        AppendMemo("开始刷新缓存信息");
        m_host.ResetCache();
        core::LogInfo("完成清空缓存");
        AppendMemo("完成刷新缓存信息");
        m_host.DropCurrentBranch();
    } catch (const std::exception &error) {
        core::LogError(ClassNameOf(error) + ":" + error.what());
        m_prompt.message("数据下载成功,刷新数据失败,程序自动退出。");
        m_host.ExitProgram();
        return false;
    }
    m_state.StatusText = "正在刷新商品档案缓存";
    Changed();
    m_host.ReloadItemCache();
    AppendMemo("完成刷新商品档案缓存");
    m_host.PumpMessages();
    m_host.DropAuthoriserUsers();
    m_host.AutoDownloadScalePlu();
    core::LogInfo("开启PellowAiV3下载云端ai数据");
    try {
        m_host.DownloadAiData();
    } catch (...) {
        // the recognition data is a convenience: its failure leaves the download as it is
    }
    core::LogInfo("完成PellowAiV3下载云端ai数据");
    m_host.ClearCardShareBranches();
    m_host.ClearBroadcastRunning();
    return true;
}

} // namespace synch::screens
