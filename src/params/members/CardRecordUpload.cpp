#include "params/members/CardRecordUpload.h"

#include "core/Exception.h"

#include <atomic>

namespace params {

namespace {
std::atomic<ICardRecordUpload *> g_upload{nullptr};
} // namespace

void RegisterCardRecordUpload(ICardRecordUpload *upload)
{
    g_upload = upload;
}

void UploadShiftCardRecords(int cardUserNum)
{
    ICardRecordUpload *upload = g_upload.load();
    if (!upload)
        throw core::Exception("ICardRecordUpload接口尚未实现！");
    upload->UploadCardData(cardUserNum);
}

} // namespace params
