// The sale screen as an internal requisition ("退货申请": a branch sends goods back to its
// distribution centre): the entered lines become an inner order on the business server, audited
// at once when the cashier may audit, printed as a transfer-out order, with the photos of the
// goods as its attachments. A draft of the order is kept as the tenant's book resource
// "QELInnerOrder内部申请单" until the order is through.
//
// A requisition is submitted once. The number the server gives the saved order is written into
// the draft at once, and so is a finished audit: a submit after a failure goes on from where the
// last one stopped for that number and never saves the order again. A save whose outcome is not
// known is not sent again (the cashier checks on the server). Photos are deleted only after the
// server took them; otherwise a note beside the program names the order they belong to, and the
// next entry into the mode sends them first.
#pragma once

#include "model/logistics.h"
#include "model/organisation.h"
#include "model/sales.h"
#include "sale/innerorder/InnerBranchModel.h"
#include "sale/innerorder/InnerImageModel.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace core {
class IPrompt;
class IProgress;
} // namespace core
namespace params {
class PendingDocumentStore;
}
namespace services {
class IBizJsonRpcService;
class IBookResourceService;
} // namespace services

namespace sale {

class TSaleScreenModel;

//! The draft's book resource.
inline constexpr const char *kInnerOrderDraftName = "QELInnerOrder内部申请单";

struct TInnerOrderEnv
{
    //! The book resource service of the draft; null: the local one of the service factory.
    std::function<std::shared_ptr<services::IBookResourceService>()> BookResources;
    //! The business server; null: nothing can be submitted (the submit says so).
    std::function<std::shared_ptr<services::IBizJsonRpcService>()> Biz;
    //! Where a save is kept while its outcome is open; null: saved without it.
    params::PendingDocumentStore *Pending = nullptr;
    //! Prints the order as a transfer-out order; null: not printed.
    std::function<void(const model::TTransferOutOrder &)> PrintTransferOut;
    //! "调整信息" over the information; true on OK. Null: the info cannot be changed.
    std::function<bool(TInnerOrderInfo &)> ShowInfo;
    //! "修改照片" over the photo folder; null: no photo dialog.
    std::function<bool(const std::filesystem::path &folder)> ShowImages;
    //! An item broadcast is being applied to the till's items.
    std::function<bool()> BroadcastRunning;
    //! The camera of the photos taken as items are entered; null: the screen's engine.
    TCamera Camera;
};

class TInnerOrderMode
{
public:
    explicit TInnerOrderMode(TSaleScreenModel &screen);

    TInnerOrderEnv &Env() { return m_env; }
    //! The requisition's branch, reasons and memo (reason value 1 the name, 2 the code).
    TInnerOrderInfo Info;

    std::filesystem::path PhotoFolder() const;

    //! The main window opened the sale screen in the mode: the folder, the pending photos, the
    //! draft restored, then the info dialog.
    void EnterInnerOrderMode();
    //! "生成内部申请单": outside the mode the way into it; in the mode the submit.
    void actInnerOrderExecute();
    //! "退出".
    void actOrderExitExecute();
    //! "调整信息".
    void actOrderInfoExecute();
    //! "修改照片".
    void actOrderImageExecute();
    //! "暂存".
    void actOrderSaveExecute();

    //! The photo of the item just entered ("InnerOrder/" + item number + ".jpg").
    void CaptureInnerOrderPhoto(const std::string &itemNum);
    //! The attachments of the saved order: at most 20 photos, from the last listed.
    std::unique_ptr<model::TOssObjectArray> CollectInnerOrderPhotos(const std::string &fid);
    //! The order as the transfer-out order that is printed.
    static std::unique_ptr<model::TTransferOutOrder> InnerOrderToTransferOut(const model::TInnerOrder &order,
                                                                             core::TDateTime now);
    //! The order of the current lines (the sale lines only).
    std::unique_ptr<model::TInnerOrder> BuildInnerOrder(core::IProgress *progress);
    //! Empties the view, the information and the current order.
    void Reset();

    //! The note of photos the server has not taken yet: the order's number, empty when none.
    std::string PendingPhotoFid() const;

private:
    std::shared_ptr<services::IBookResourceService> BookResources() const;
    std::shared_ptr<services::IBizJsonRpcService> Biz() const;
    bool DraftExists() const;
    //! The current order as the draft (lines, information) in the book resource.
    void SaveDraft(model::TPosOrder &order);
    void RemoveDraft();
    void Submit();
    //! Sends the photos of the order; true when the server took them (then they are deleted).
    bool UploadPhotos(const std::string &fid);
    void WritePhotoNote(const std::string &fid);
    void RemovePhotoNote();
    std::filesystem::path PhotoNotePath() const;

    TSaleScreenModel &m_screen;
    TInnerOrderEnv m_env;
};

} // namespace sale
