// The data-sync screen "数据同步": the till's shifts with their upload state, the upload of the
// ticked shifts followed by the master-data download, the re-upload of a shift whose numbers
// clash on the server, the full and the price download, the single downloads of one kind of
// data and the service tools. No widgets: questions go through IPrompt, the till through
// IDataSyncHost; the view shows State() and forwards keys and clicks.
#pragma once

#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "model/sales.h"
#include "sync/screens/DataSyncHost.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace synch::screens {

inline constexpr const char *kDataSyncCaption = "数据同步";
//! Days back from today before which a shift is too old to be uploaded.
inline constexpr int kUploadAgeDays = 90;

//! The actions of the screen, by their names; the view binds keys and menu entries to them.
enum class TDataSyncAction {
    Query,             //!< "查询所有" F2
    QueryNoUploaded,   //!< "所有未传送" F3
    UploadData,        //!< "上传" F4
    Download,          //!< "下载" F5
    ApplyPrice,        //!< "应用调价"
    Cancel,            //!< "退出" F12
    UploadRepair,      //!< Ctrl+Alt+U
    UploadOrder,       //!< Ctrl+Alt+V
    RetailOrder,       //!< Ctrl+Alt+W
    DownloadTest,      //!< "下载测试" Ctrl+F5
    UploadDataBase,    //!< "上传数据库" F6
    DownloadPic,       //!< "下载副屏图片" F7
    TestRpc,           //!< "网络测试" F8
    DownloadAllItem,   //!< "下载全部商品资料" F9
    DownLoadAllReplace, //!< "下载全部卡资料" F10
    DownloadImage,     //!< "下载商品图片" F11
    DownTeamview,      //!< "远程控制"
    DownReport,        //!< "下载报表"
    DownMatrix,        //!< "下载全部门店价格"
    DownCoupon,        //!< "下载全部消费券类型"
    DownBranch,        //!< "下载全部门店"
    DownManagement,    //!< "下载全部经营范围"
    DownAllReport,     //!< "清空门店缓存"
    Repair,            //!< Ctrl+Alt+C
};

//! How an action is reached: its control name, caption and key ("" when none).
struct TDataSyncActionInfo
{
    TDataSyncAction Action;
    const char *Name;
    const char *Caption;
    const char *Key;
};

//! Every action in the order of the screen's action list.
const std::vector<TDataSyncActionInfo> &DataSyncActions();
//! The entries of the "更多" menu, in their order.
const std::vector<TDataSyncAction> &DataSyncMenu();
const TDataSyncActionInfo &DataSyncActionInfo(TDataSyncAction action);

class DataSyncModel
{
public:
    //! One data row of the grid: a shift of the last query and its texts.
    struct Row
    {
        //! The model's record, which an upload marks synchronised.
        model::TShiftTable *Shift = nullptr;
        //! The seven columns; the first is empty (the check box).
        std::string Texts[7];
        bool HasCheckBox = false;
        bool Checked = false;
        //! Grey font: the shift is uploaded.
        bool Grey = false;
        //! The background of an open shift ($00E4EAF8).
        bool OpenShiftColour = false;
    };

    struct State
    {
        core::TDateTime BizdayFrom;
        core::TDateTime BizdayTo;
        //! The data rows; at least one (empty when nothing is listed).
        std::vector<Row> Rows;
        bool HeaderChecked = false;
        int CurrentRow = 0;
        //! The shifts' bar under the grid.
        bool ShiftBarVisible = false;
        int ShiftBarMax = 0;
        int ShiftBarPosition = 0;
        int Percent = 0;
        std::string StatusText;
        std::vector<std::string> Memo;
        std::string UploadCaption = "上传";
        std::string DownloadCaption = "下载";
        std::string CloseCaption = "退出";
        std::string QueryCaption = "查询所有";
        std::string QueryNoUploadedCaption = "所有未传送";
        //! A download action runs.
        bool Busy = false;
        //! The screen is to close (modal result cancel).
        bool Closed = false;
    };

    DataSyncModel(IDataSyncHost &host, core::IPrompt &prompt);
    ~DataSyncModel();
    DataSyncModel(const DataSyncModel &) = delete;
    DataSyncModel &operator=(const DataSyncModel &) = delete;

    const State &GetState() const noexcept { return m_state; }
    //! Called after every change the view shows.
    void SetOnChanged(std::function<void()> changed) { m_changed = std::move(changed); }

    //! The screen is shown: today in both dates, the unsent shifts, the captions.
    void Show();
    //! The date dialog of one of the two date edits; OK takes the chosen day.
    void PickBizdayFrom();
    void PickBizdayTo();

    //! Runs the action (keys, buttons and menu entries all come here).
    void Run(TDataSyncAction action);

    // --- the grid ------------------------------------------------------------------------------
    //! Ticks or clears the header: every data row that has a box follows.
    void SetHeaderChecked(bool checked);
    //! A click on any cell of a data row toggles its box (a row without one stays).
    void ClickRow(int row);
    void SetChecked(int row, bool checked);
    void SetCurrentRow(int row);
    //! The shifts of the last query (also those not listed); null before the first.
    const model::TShiftTableArray *ShiftList() const noexcept { return m_shifts.get(); }

    //! The engines' progress: logged, shown in the bar, the status and the memo. Its own
    //! failures are noted in the memo and the log, never raised.
    void ShowProgress(int percent, const std::string &text);

private:
    struct TSingleDownload;
    enum class TEngineKind { Retail, Sync };
    //! A conflict re-upload: the shift number's offset, the documents' suffix, the engine.
    struct TRepair
    {
        int Offset;
        const char *Suffix;
        TEngineKind Engine;
    };
    //! Clears Busy however a download action ends, then runs AtEnd.
    struct TBusyMark
    {
        bool &Busy;
        std::function<void()> AtEnd;
        ~TBusyMark()
        {
            Busy = false;
            if (AtEnd)
                AtEnd();
        }
    };

    void Query();
    void QueryNoUploaded();
    void FillShiftGrid();
    void UploadData();
    void UploadRepair(const TRepair &repair);
    //! "下载" (full) or "应用调价" (the item data only), with the refresh after it.
    void DownRetail(bool full);
    bool RefreshAfterDownload();
    void RefreshActiveUser();
    void ShortRefresh(bool reloadItems);
    //! The single downloads, the repairs and the key-only downloads, by their tables.
    void RunTableAction(TDataSyncAction action);
    void RunSingleDownload(const TSingleDownload &download);
    void UploadDataBase();
    void TestRpc();
    void DownReport();
    void ClearBranchCache();
    void RepairCardCounters();
    void Close();

    //! The common frame's start: false when an action runs; else marks Busy and resets the
    //! progress display.
    bool BeginDownload();
    void ResetProgress();
    //! The box "提示" with the error text and the message (translated when asked), logged too.
    void ShowError(const std::string &errorText, const std::string &message, bool translated);
    void AppendMemo(const std::string &line);
    void Changed();
    core::TDateTime Today() const;
    IDataSyncHost::Progress ProgressHandler();
    std::shared_ptr<TLocalRetailDataProcess> NewRetailEngine();
    std::shared_ptr<TLocalSyncDataProcess> NewSyncDataProcess();

    IDataSyncHost &m_host;
    core::IPrompt &m_prompt;
    std::unique_ptr<model::TShiftTableArray> m_shifts;
    State m_state;
    std::function<void()> m_changed;
};

} // namespace synch::screens
