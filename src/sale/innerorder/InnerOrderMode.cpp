/*
 * Runs the internal requisition on the sale screen: it fills the current order, keeps it as a
 * draft, and turns it into a server document on submit. Submit() builds the document, saves,
 * audits and prints it, removes the draft and uploads the photos, in that order. Progress is
 * recorded in the draft after the save and after the audit, so a repeated submit goes on where the
 * last one stopped. Photos the server did not take are remembered in a note file, which
 * EnterInnerOrderMode() works off first. Info holds the branch, reason and remark shared by all
 * these steps.
 */
#include "sale/innerorder/InnerOrderMode.h"

#include "calc/OrderUtils.h"
#include "core/Codec.h"
#include "core/Exception.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/TDateTime.h"
#include "core/prompt/IPrompt.h"
#include "localdb/factory/ServiceFactories.h"
#include "localdb/orders/OrderXml.h"
#include "model/StateOps.h"
#include "model/runtime/CloneOf.h"
#include "paramdocs/states/DocStates.h"
#include "params/documents/SaveDocumentOnce.h"
#include "params/items/ItemLookup.h"
#include "params/items/ItemRules.h"
#include "params/session/SessionState.h"
#include "params/switches/SaleSwitches.h"
#include "sale/SaleScreenModel.h"
#include "services/json/logistics/InnerOrderJson.h"
#include "services/organisation.h"
#include "services/retail/BizJsonRpcService.h"

#include <fstream>

namespace sale {

namespace {

// Holds one line, the number of the saved order whose photos still wait for their upload.
constexpr const char *kPhotoNoteFile = "InnerOrderPhotos.pending";
constexpr const char *kInnerOrderNoLines = "请先录入商品";
//! The draft keeps the number of its saved order in LayawayOrderNo and a finished audit in
//! OrderPrintedNum, so that a later submit goes on for that number.
constexpr const char *kDraftAudited = "audited";

//! Sets the progress to 100 and closes it on every way out.
struct TProgressCloser
{
    std::unique_ptr<core::IProgress> Progress;
    ~TProgressCloser() { Close(); }
    void Close()
    {
        if (!Progress)
            return;
        // Exceptions are swallowed because the destructor calls this, possibly while another
        // exception is passing through; a second one would end the program.
        try {
            Progress->set(100, "");
            Progress->close();
        } catch (...) {
        }
        // Without the pointer a further Close() does nothing, so Submit() may close the progress
        // early and leave the destructor to run later.
        Progress.reset();
    }
    void Set(int position, const std::string &text)
    {
        if (Progress)
            Progress->set(position, text);
    }
};

bool HasSaleLines(const model::TPosOrder *order)
{
    // A null order, an order without a line array and an empty array all count as having no sale
    // lines.
    return order && order->PeekPosOrderDetailArray() && order->PeekPosOrderDetailArray()->Count() > 0
           && !calc::OrderHasNoSaleLines(*order);
}

} // namespace

TInnerOrderMode::TInnerOrderMode(TSaleScreenModel &screen) : m_screen(screen) {}

TInnerOrderMode &TSaleScreenModel::InnerOrder()
{
    // Created at first use and then kept, so Info and the environment's functions last from one
    // action to the next. The mode refers back to the screen that owns it.
    if (!m_innerOrder)
        m_innerOrder = std::make_unique<TInnerOrderMode>(*this);
    return *m_innerOrder;
}

std::filesystem::path TInnerOrderMode::PhotoFolder() const
{
    return InnerOrderPhotoFolder(m_screen.Env().ProgramFolder);
}

std::filesystem::path TInnerOrderMode::PhotoNotePath() const
{
    return std::filesystem::path(m_screen.Env().ProgramFolder) / kPhotoNoteFile;
}

std::shared_ptr<services::IBookResourceService> TInnerOrderMode::BookResources() const
{
    return m_env.BookResources ? m_env.BookResources() : localdb::GetBookResourceService(false);
}

std::shared_ptr<services::IBizJsonRpcService> TInnerOrderMode::Biz() const
{
    // A missing service raises instead of returning null, so callers use the result without a
    // check.
    std::shared_ptr<services::IBizJsonRpcService> biz = m_env.Biz ? m_env.Biz() : nullptr;
    if (!biz)
        throw core::Exception(std::string("InnerOrderRpc") + kNotBuiltText);
    return biz;
}

// --- the photo note ----------------------------------------------------------------------------

std::string TInnerOrderMode::PendingPhotoFid() const
{
    // When the file does not exist, the read leaves the text empty, and an empty number means that
    // nothing is pending.
    std::ifstream in(PhotoNotePath());
    std::string fid;
    std::getline(in, fid);
    return std::string(core::TrimControl(fid));
}

void TInnerOrderMode::WritePhotoNote(const std::string &fid)
{
    // Written whole or not at all: a temporary file renamed over the note.
    const std::filesystem::path note = PhotoNotePath();
    const std::filesystem::path temporary = note.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << fid << '\n';
        // Flushed before the test, since a full disk may show only when the buffered text is
        // really written.
        out.flush();
        if (!out)
            throw core::EInOutError("无法写入文件：" + temporary.string());
    }
    // The inner block has closed the stream by now, which matters on Windows, where an open file
    // may refuse to be renamed. This overload raises on failure, so the caller learns that the
    // note was not kept.
    std::filesystem::rename(temporary, note);
}

void TInnerOrderMode::RemovePhotoNote()
{
    // The error is ignored: a note that was never written is a normal case here.
    std::error_code error;
    std::filesystem::remove(PhotoNotePath(), error);
}

bool TInnerOrderMode::UploadPhotos(const std::string &fid)
{
    // The photos are read from the folder afresh, so a retry after a restart needs nothing but the
    // order number from the note.
    std::unique_ptr<model::TOssObjectArray> photos = CollectInnerOrderPhotos(fid);
    if (!photos || photos->Count() == 0) {
        // Nothing to send counts as success, and a note left from an earlier try has no purpose
        // any more.
        RemovePhotoNote();
        return true;
    }
    core::LogInfo("开始提交内部申请单附件");
    const bool taken = Biz()->BatchSaveByPos(m_screen.Env().Session->BookCode(), *photos);
    if (!taken) {
        // Refused photos stay in the folder, and the note ties them to their order until the next
        // time the mode is entered.
        WritePhotoNote(fid);
        return false;
    }
    core::LogInfo("完成提交内部申请单附件");
    // Photos go before the note: if the program stops between the two, the next entry finds an
    // empty folder and just removes the note.
    DeletePhotoFiles(PhotoFolder());
    RemovePhotoNote();
    return true;
}

// --- the draft ---------------------------------------------------------------------------------

bool TInnerOrderMode::DraftExists() const
{
    try {
        return BookResources()->Read(m_screen.Env().Session->BookCode(), kInnerOrderDraftName) != nullptr;
    } catch (const std::exception &e) {
        core::LogError(std::string("读取内部申请单草稿失败：") + e.what());
        return false;
    }
}

void TInnerOrderMode::SaveDraft(model::TPosOrder &order)
{
    // The order's own fields carry Info through the XML: OrderMachine takes the reason's name and
    // OrderChangeAuditor its code. EnterInnerOrderMode() reads them back from the same fields, so
    // both places must change together. The order passed in is altered, not a copy.
    order.BranchNum = Info.BranchNum;
    order.OrderMemo = Info.Memo;
    order.OrderMachine = Info.ReasonName;
    order.OrderChangeAuditor = Info.ReasonCode;
    model::TBookResource resource;
    resource.BookCode = m_screen.Env().Session->BookCode();
    resource.BookResourceName = kInnerOrderDraftName;
    resource.BookResourceParam = localdb::TPosOrderHelper::PosOrderToXml(order);
    // One resource name per book holds the draft, so saving again updates it instead of adding a
    // second one.
    BookResources()->SaveOrUpdate(&resource);
}

void TInnerOrderMode::RemoveDraft()
{
    // The book code and the name are enough to identify the draft; its text is not needed.
    model::TBookResource resource;
    resource.BookCode = m_screen.Env().Session->BookCode();
    resource.BookResourceName = kInnerOrderDraftName;
    BookResources()->Remove(&resource);
}

// --- entering and the actions ------------------------------------------------------------------

void TInnerOrderMode::EnterInnerOrderMode()
{
    core::IPrompt &prompt = *m_screen.Env().Prompt;
    std::error_code error;
    std::filesystem::create_directories(PhotoFolder(), error);

    // Photos of an order already saved go up before anything else.
    const std::string pendingFid = PendingPhotoFid();
    // The outcome of this upload does not decide whether the mode opens: a refusal or an exception
    // is shown to the cashier, and the draft is read all the same.
    if (!pendingFid.empty()) {
        try {
            if (!UploadPhotos(pendingFid))
                prompt.message("订单提交成功，照片上传失败，请稍后重新提交照片！");
        } catch (const std::exception &e) {
            core::LogError(std::string("提交内部申请单附件失败：") + e.what());
            prompt.message(e.what());
        }
    }

    try {
        const auto draft = BookResources()->Read(m_screen.Env().Session->BookCode(), kInnerOrderDraftName);
        // Without a draft the order stays null, and the screen's current order and Info are left
        // as they are.
        std::unique_ptr<model::TPosOrder> order =
            draft ? localdb::TPosOrderHelper::XmlToPosOrder(draft->BookResourceParam) : nullptr;
        if (order) {
            if (model::TPosOrderDetailArray *lines = order->GetPosOrderDetailArray())
                for (int i = 0; i < lines->Count(); ++i) {
                    model::TPosOrderDetail *line = lines->GetItems(i);
                    // Draft lines get their item from the item lookup again, each as a copy of its
                    // own. For an item that is not found the line keeps what the draft gave it,
                    // and BuildInnerOrder() can fall back on the line's own name.
                    if (const params::TPosItemPtr item = params::FindPosItemByNum(line->ItemNum))
                        line->SetPosItem(model::CloneOf(*item));
                }
            // Info is read before the order moves to the screen; after the move the local pointer
            // is null, which is why the next calls go through PeekCurrentOrder().
            Info.BranchNum = order->BranchNum;
            Info.ReasonName = order->OrderMachine;
            Info.ReasonCode = order->OrderChangeAuditor;
            Info.Memo = order->OrderMemo;
            m_screen.ReplaceCurrentOrder(std::move(order));
            m_screen.FillOrderDetailGrid(*m_screen.PeekCurrentOrder());
            m_screen.RefreshOrderView(m_screen.PeekCurrentOrder());
        }
    } catch (const std::exception &e) {
        // A draft that cannot be read leaves an empty requisition.
        core::LogError(std::string("读取内部申请单草稿失败：") + e.what());
    }
    // Opened in every case, showing the draft's values if there was one, because Submit() refuses
    // without a branch and a reason.
    actOrderInfoExecute();
}

void TInnerOrderMode::actInnerOrderExecute()
{
    params::ISessionState &session = *m_screen.Env().Session;
    // One action serves two situations: while LossReportEnabled() holds it submits the
    // requisition, otherwise it checks whether the mode may start.
    if (session.LossReportEnabled()) {
        Submit();
        return;
    }
    core::IPrompt &prompt = *m_screen.Env().Prompt;
    const model::TPosOrder *current = m_screen.PeekCurrentOrder();
    // Only sale lines block the start; an order that has none does not count as an open sale.
    if (current && current->PeekPosOrderDetailArray() && current->PeekPosOrderDetailArray()->Count() > 0
        && !calc::OrderHasNoSaleLines(*current)) {
        prompt.message("当前交易有销售项目，请整单取消后，在进行内部申请单处理！");
        return;
    }
    if (!session.HasPrivilege("内部申请单", "编辑")) {
        prompt.message("当前用户没有[内部申请单, 编辑]权限！");
        return;
    }
    // Values of an earlier requisition must not carry over into the new one.
    Info = {};
    if (ISaleHost *host = m_screen.Env().Host) {
        host->ReturnToTilePage();
        host->RunReturnTile();
    }
}

void TInnerOrderMode::actOrderExitExecute()
{
    // An order without sale lines is left without a question; answering no changes nothing.
    if (HasSaleLines(m_screen.PeekCurrentOrder())
        && !m_screen.Env().Prompt->confirm("当前单据未保存，确定要退出？"))
        return;
    // The photos of a saved order that still wait for their upload are kept as well.
    if (!DraftExists() && PendingPhotoFid().empty())
        DeletePhotoFiles(PhotoFolder());
    m_screen.ExitScreen();
}

void TInnerOrderMode::actOrderInfoExecute()
{
    if (m_env.ShowInfo)
        m_env.ShowInfo(Info);
}

void TInnerOrderMode::actOrderImageExecute()
{
    const model::TPosOrder *current = m_screen.PeekCurrentOrder();
    // Any line is enough here, whatever its state, unlike the check for sale lines in Submit().
    if (!current || !current->PeekPosOrderDetailArray() || current->PeekPosOrderDetailArray()->Count() == 0) {
        m_screen.ShowTip("添加商品后再修改照片");
        m_screen.Env().Prompt->message("添加商品后再修改照片");
        return;
    }
    if (m_env.ShowImages)
        m_env.ShowImages(PhotoFolder());
}

void TInnerOrderMode::actOrderSaveExecute()
{
    model::TPosOrder *current = m_screen.PeekCurrentOrder();
    if (!current || !current->PeekPosOrderDetailArray() || current->PeekPosOrderDetailArray()->Count() == 0) {
        m_screen.Env().Prompt->message(kInnerOrderNoLines);
        return;
    }
    // If this raises, neither the message nor the exit below is reached and the lines stay on the
    // screen.
    SaveDraft(*current);
    m_screen.Env().Prompt->message("单据保存成功");
    // Leaves through ExitScreen() and not through actOrderExitExecute(), so there is no question
    // about unsaved lines and the photos stay for the draft.
    m_screen.ExitScreen();
}

// --- the order ---------------------------------------------------------------------------------

std::unique_ptr<model::TInnerOrder> TInnerOrderMode::BuildInnerOrder(core::IProgress *progress)
{
    params::ISessionState &session = m_screen.Env().Session ? *m_screen.Env().Session : params::Session();
    // The current order must exist; Submit() makes sure of that through HasSaleLines() before
    // calling.
    model::TPosOrder &current = *m_screen.PeekCurrentOrder();
    auto order = std::make_unique<model::TInnerOrder>();
    order->SetInnerOrderState(paramdocs::NewInnerOrderStateMade());
    order->SystemBookCode = session.BookCode();
    order->OutSystemBookCode = session.BookCode();
    // Here BranchNum is the till's own branch and OutBranchNum the receiving one;
    // InnerOrderToTransferOut() relies on this when it swaps them.
    order->BranchNum = session.BranchNum();
    order->OutBranchNum = Info.BranchNum;
    order->StorehouseNum = m_screen.PosMachine() ? m_screen.PosMachine()->StorehouseNum : 0;
    const std::shared_ptr<const model::TAppUser> user = session.ActiveUser();
    order->InnerOrderCreator = user ? user->AppUserName : std::string();
    order->InnerOrderType = "退货申请";
    order->InnerOrderReason = Info.ReasonCode;
    order->InnerOrderTransferFlag = false;
    order->InnerOrderDeadline = session.Now();
    order->InnerOrderMemo = Info.Memo;
    if (user)
        order->SetAppUser(model::CloneOf(*user));
    model::TInnerOrderDetailArray &details = *order->GetInnerOrderDetails();
    const model::TPosOrderDetailArray &lines = *current.GetPosOrderDetailArray();
    const int count = lines.Count();
    for (int i = 0; i < count; ++i) {
        const model::TPosOrderDetail *line = lines.GetItems(i);
        // Lines without a state, or whose state does not contain the sale state, do not go into
        // the document.
        if (!line || !line->PeekOrderDetailState()
            || !model::StateContains(*line->PeekOrderDetailState(), model::PosOrderDetailStateSale()))
            continue;
        // Declared outside the branch below so that a looked-up item stays alive as long as `item`
        // points to it.
        params::TPosItemPtr found;
        const model::TPosItem *item = line->PeekPosItem();
        if (!item) {
            found = params::FindPosItemByNum(line->ItemNum);
            item = found.get();
        }
        const std::string name = item ? item->ItemName : line->OrderDetailItem;
        // Reading the lines fills the lower half of the bar: with four lines the positions are 0,
        // 12, 25 and 37.
        if (progress)
            progress->set(count > 0 ? i * 50 / count : 0, core::Format("正在读取商品[%s]", name));
        model::TInnerOrderDetail &detail = *details.Add();
        detail.ItemNum = line->ItemNum;
        detail.InnerOrderDetailName = name;
        if (item) {
            detail.InnerOrderDetailCode = item->ItemCode;
            detail.InnerOrderDetailSpec = item->ItemSpec;
            detail.InnerOrderDetailUnit = item->ItemUnit;
            detail.InnerOrderDetailAssistUnit = item->ItemAssistUnit;
        }
        // The unit the line was entered in comes first; the item's own unit stands in when the
        // line has none.
        detail.InnerOrderDetailUseUnit = !line->OrderDetailOnlineUnit.empty() ? line->OrderDetailOnlineUnit
                                                                              : detail.InnerOrderDetailUnit;
        // Without an item no conversion is known, so one use unit counts as one base unit.
        detail.InnerOrderDetailUseRate = item ? params::GetItemUnitRate(*item, detail.InnerOrderDetailUseUnit) : 1;
        detail.InnerOrderDetailUsePrice = line->OrderDetailPrice;
        detail.InnerOrderDetailUseQty = line->OrderDetailAmount;
        // Two boxes at 24 with a rate of 12 give a quantity of 24 and a money amount of 48; with
        // an assist rate of 0.5 the assist quantity is 12.
        detail.InnerOrderDetailQty = detail.InnerOrderDetailUseQty * detail.InnerOrderDetailUseRate;
        detail.InnerOrderDetailAssistQty = detail.InnerOrderDetailQty * (item ? item->ItemAssistRate : 0);
        detail.InnerOrderDetailMoney = detail.InnerOrderDetailUseQty * detail.InnerOrderDetailUsePrice;
    }
    return order;
}

std::unique_ptr<model::TTransferOutOrder> TInnerOrderMode::InnerOrderToTransferOut(const model::TInnerOrder &order,
                                                                                    core::TDateTime now)
{
    auto out = std::make_unique<model::TTransferOutOrder>();
    // The number and the state are taken as they stand now, so the order must be numbered, and
    // audited where that applies, before it is converted.
    out->OutOrderFid = order.InnerOrderFid;
    if (order.PeekInnerOrderState())
        out->SetOutOrderState(model::CloneOf(*order.PeekInnerOrderState()));
    out->SystemBookCode = order.SystemBookCode;
    // The goods go from this branch to the receiving one: the branches change places.
    out->BranchNum = order.OutBranchNum;
    out->OutBranchNum = order.BranchNum;
    out->StorehouseNum = order.StorehouseNum;
    out->OutOrderDate = now;
    out->OutOrderOperator = order.InnerOrderCreator;
    out->OutOrderCreator = order.InnerOrderCreator;
    out->OutOrderMemo = order.InnerOrderMemo;
    out->OutOrderTransferFlag = order.InnerOrderTransferFlag;
    out->OutOrderAuditor = order.InnerOrderAuditor;
    out->OutSystemBookCode = order.OutSystemBookCode;
    model::TOutOrderDetailArray &lines = *out->GetOutOrderDetailArray();
    if (const model::TInnerOrderDetailArray *details = order.PeekInnerOrderDetails())
        for (int i = 0; i < details->Count(); ++i) {
            const model::TInnerOrderDetail &d = *details->GetItems(i);
            model::TOutOrderDetail &line = *lines.Add();
            line.OutOrderFid = order.InnerOrderFid;
            line.OutOrderDetailNum = d.InnerOrderDetailNum;
            line.ItemNum = d.ItemNum;
            line.OutOrderDetailItemName = d.InnerOrderDetailName;
            line.OutOrderDetailItemCode = d.InnerOrderDetailCode;
            line.OutOrderDetailItemMatrixNum = d.InnerOrderDetailMatrixNum;
            line.OutOrderDetailItemUnit = d.InnerOrderDetailUnit;
            line.OutOrderDetailMemo = d.InnerOrderDetailMemo;
            line.OutOrderDetailItemSpec = d.InnerOrderDetailSpec;
            line.OutOrderDetailUseUnit = d.InnerOrderDetailUseUnit;
            line.OutOrderDetailUseRate = d.InnerOrderDetailUseRate;
            line.OutOrderDetailItemAssistUnit = d.InnerOrderDetailAssistUnit;
            line.OutOrderDetailUsePrice = d.InnerOrderDetailUsePrice;
            line.OutOrderDetailUseQty = d.InnerOrderDetailUseQty;
            line.OutOrderDetailAssistQty = d.InnerOrderDetailAssistQty;
            // For the two boxes at 24 with a rate of 12 this gives 24 base units; the price below
            // becomes 24 / 12 = 2 and the subtotal stays 48.
            line.OutOrderDetailQty = d.InnerOrderDetailUseQty * d.InnerOrderDetailUseRate;
            // A rate of 0 would give no price at all: the use price stands then.
            line.OutOrderDetailPrice = d.InnerOrderDetailUseRate != 0
                                           ? d.InnerOrderDetailUsePrice / d.InnerOrderDetailUseRate
                                           : d.InnerOrderDetailUsePrice;
            line.OutOrderDetailSubtotal = d.InnerOrderDetailUseQty * d.InnerOrderDetailUsePrice;
        }
    return out;
}

std::unique_ptr<model::TOssObjectArray> TInnerOrderMode::CollectInnerOrderPhotos(const std::string &fid)
{
    params::ISessionState &session = *m_screen.Env().Session;
    auto photos = std::make_unique<model::TOssObjectArray>();
    const std::vector<std::filesystem::path> files = ListPhotoFiles(PhotoFolder());
    // Goes from the last name backwards and stops at 20 collected photos. Files that cannot be
    // read are passed over without using up a place.
    for (auto it = files.rbegin(); it != files.rend() && photos->Count() < TInnerImageModel::kSlots; ++it) {
        std::error_code error;
        const auto size = std::filesystem::file_size(*it, error);
        if (error)
            continue;
        std::string content;
        try {
            content = core::FileToBase64(*it);
        } catch (const std::exception &e) {
            core::LogWarn(std::string("读取照片失败：") + e.what());
            continue;
        }
        // Added only after size and content were both read, so the list holds no half-filled
        // entry.
        model::TOssObject &photo = *photos->Add();
        photo.SystemBookCode = session.BookCode();
        photo.BranchNum = session.BranchNum();
        // The size of the file on disk, not of the longer Base64 text.
        photo.OssObjectFileSize = static_cast<int>(size);
        photo.OssObjectContextStr = std::move(content);
        const std::string extension = it->extension().string();
        // ".jpg" becomes "jpg". The empty case is kept apart because substr(1) of an empty string
        // raises.
        photo.OssObjectFileSuppfix = extension.empty() ? extension : extension.substr(1);
        photo.OssObjectBizType = "内部申请单";
        photo.OssObjectBizEntity = fid;
        photo.OssObjectFileName = it->stem().string();
        // CaptureInnerOrderPhoto() names its files by item number, so "1234.jpg" yields item 1234,
        // while a dialog photo such as "Image101" contains letters and gets no item.
        if (!params::ContainsLetter(photo.OssObjectFileName))
            photo.ItemNum = photo.OssObjectFileName;
    }
    return photos;
}

void TInnerOrderMode::CaptureInnerOrderPhoto(const std::string &itemNum)
{
    std::error_code error;
    std::filesystem::create_directories(PhotoFolder(), error);
    const TCameraShot shot = m_env.Camera ? m_env.Camera() : CaptureWithWmAce(m_screen.Env().WmAce);
    if (shot.Code != 0) {
        // Logged without a message, unlike in the photo dialog, so a failed shot does not
        // interrupt the cashier.
        core::LogError("点单采集失败:" + std::to_string(shot.Code) + " 原因：" + shot.ErrorText);
        return;
    }
    // The item number is the whole name, so a later shot of the same item replaces the earlier
    // one.
    const std::filesystem::path target = PhotoFolder() / (itemNum + ".jpg");
    if (!std::filesystem::copy_file(shot.Picture, target, std::filesystem::copy_options::overwrite_existing, error))
        core::LogError("copy_fail:" + shot.Picture.string() + ";" + target.string());
}

void TInnerOrderMode::Reset()
{
    // The view is refreshed with null while the order still exists. Once the order is replaced
    // below, pointers taken from PeekCurrentOrder() must not be used any more.
    m_screen.RefreshOrderView(nullptr);
    Info = {};
    m_screen.ReplaceCurrentOrder(nullptr);
}

// --- the submit ----------------------------------------------------------------------------------

void TInnerOrderMode::Submit()
{
    TSaleEnv &env = m_screen.Env();
    core::IPrompt &prompt = *env.Prompt;
    params::ISessionState &session = *env.Session;
    // All checks down to the broadcast test run before anything is built or sent, so a refusal
    // leaves the order and the draft as they were. Storehouse 0 means that none is set.
    if (!m_screen.PosMachine() || m_screen.PosMachine()->StorehouseNum == 0) {
        prompt.message("当前POS终端未设置出货仓库！");
        return;
    }
    if (Info.BranchNum == 0) {
        prompt.message("请先调整下门店信息！");
        return;
    }
    if (Info.ReasonName.empty() || Info.ReasonCode.empty()) {
        prompt.message("请先选择退货原因！");
        return;
    }
    model::TPosOrder *current = m_screen.PeekCurrentOrder();
    if (!HasSaleLines(current)) {
        m_screen.ShowTip(kInnerOrderNoLines);
        prompt.message(kInnerOrderNoLines);
        return;
    }
    // Without this function no broadcast is assumed to be running.
    if (m_env.BroadcastRunning && m_env.BroadcastRunning()) {
        prompt.message("程序正在应用商品广播，请晚点操作或者同步数据同步下载数据后，再继续处理！");
        return;
    }

    core::LogInfo("开始提交内部申请单");
    // The guard closes the progress window on an exception too, so the steps below may raise
    // freely.
    TProgressCloser progress{prompt.progress("内部申请单", 100)};
    progress.Set(0, "开始生成内部申请单");
    // Built again on every submit, even when the server already has the order, because the audit
    // and the print need the complete document.
    std::unique_ptr<model::TInnerOrder> order = BuildInnerOrder(progress.Progress.get());
    // Fetched before the first save, so a missing service raises while nothing has been sent yet.
    std::shared_ptr<services::IBizJsonRpcService> biz = Biz();

    progress.Set(40, "开始保存内部申请单");
    // Saved once: the draft names the order from the moment the server numbered it.
    std::string fid = current->LayawayOrderNo;
    if (fid.empty()) {
        // The number is set once and stays in the order, so a retry forms the same key. Terminal
        // "T1" at 1700000000000 ms gives the order number "T1-1700000000000" and the key
        // "T1-T1-1700000000000".
        if (current->OrderNo.empty())
            current->OrderNo = session.TerminalId() + "-" + std::to_string(core::DateTimeToUnixMillis(session.Now(), true));
        const std::string key = session.TerminalId() + "-" + current->OrderNo;
        std::unique_ptr<model::TInnerOrder> saved;
        try {
            // With a pending store the save runs through SaveDocumentOnce under this key; without
            // one the service is called directly.
            saved = m_env.Pending
                    ? params::SaveDocumentOnce<model::TInnerOrder>(
                          *m_env.Pending, "innerOrder", key, services::json::TInnerOrderJson::ToJson(*order, true),
                          [&] { return biz->SaveOrUpdateAllInnerOrder(*order); })
                    : biz->SaveOrUpdateAllInnerOrder(*order);
        } catch (...) {
            // The draft stays as the lines stand, so that nothing entered is lost.
            try {
                SaveDraft(*current);
            } catch (const std::exception &e) {
                // Only logged, so that the rethrow below passes on the failed save and not the
                // failed draft.
                core::LogError(std::string("保存内部申请单草稿失败：") + e.what());
            }
            throw;
        }
        // Audit, print and photos all refer to this number, so an answer without one ends the
        // submit here.
        if (!saved || saved->InnerOrderFid.empty())
            throw core::Exception("保存内部申请单失败：服务器没有返回单据号");
        fid = saved->InnerOrderFid;
        current->LayawayOrderNo = fid;
        // Written before the audit: if a later step raises, the next submit finds the number and
        // skips the save.
        SaveDraft(*current);
    }
    // Needed on both ways, for a number just received and for one read from the draft, since the
    // document was built without it.
    order->InnerOrderFid = fid;

    // Without the audit privilege the order stays in its first state and is still printed and
    // finished.
    if (session.HasPrivilege("内部申请单", "审核")) {
        if (current->OrderPrintedNum != kDraftAudited) {
            progress.Set(60, "开始审核内部申请单");
            order->InnerOrderAuditor = session.ActiveUser() ? session.ActiveUser()->AppUserName : std::string();
            order->InnerOrderAuditTime = session.Now();
            model::AddState(*order->GetInnerOrderState(), *paramdocs::NewInnerOrderStateAudited());
            biz->AuditInnerOrder(*order);
            // Marked only after the server call returned, so a failed audit is tried again by the
            // next submit.
            current->OrderPrintedNum = kDraftAudited;
            SaveDraft(*current);
        } else {
            // The server has already audited this order; only the freshly built document is
            // brought to the same state, so that the print shows the auditor.
            order->InnerOrderAuditor = session.ActiveUser() ? session.ActiveUser()->AppUserName : std::string();
            model::AddState(*order->GetInnerOrderState(), *paramdocs::NewInnerOrderStateAudited());
        }
    }

    progress.Set(80, "");
    if (m_env.PrintTransferOut) {
        core::LogInfo("开始打印内部申请单:" + fid);
        // Printed while the draft still exists: if printing raises, a repeated submit skips save
        // and audit and comes back to this step.
        m_env.PrintTransferOut(*InnerOrderToTransferOut(*order, session.Now()));
        core::LogInfo("完成打印内部申请单:" + fid);
    }
    // From here on the requisition is finished; photos still waiting are tracked by the note, not
    // by the draft.
    RemoveDraft();

    // Collected here just to learn whether there are photos; UploadPhotos() reads the folder again
    // for itself.
    if (const auto photos = CollectInnerOrderPhotos(fid); photos && photos->Count() > 0) {
        progress.Set(90, "开始上传内部申请单照片信息");
        // A refused upload does not undo the order. The photos and their note remain, the message
        // says so, and the next entry into the mode sends them again.
        const bool taken = UploadPhotos(fid);
        prompt.message(taken ? "订单提交成功！" : "订单提交成功，照片上传失败，请稍后重新提交照片！");
        progress.Set(95, "完成上传内部申请单照片信息");
        core::LogInfo("完成提交内部申请单");
        Reset();
    } else {
        // Closed by hand so that the progress window is gone before the final message appears; in
        // the branch above the guard does this at the end.
        progress.Close();
        Reset();
        DeletePhotoFiles(PhotoFolder());
        prompt.message("订单提交成功！");
    }
}

} // namespace sale
