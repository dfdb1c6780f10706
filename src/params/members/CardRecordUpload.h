// The upload of the shift's card deposits and payments ahead of an electronic-card switch: a
// port the synchronisation fills. Until it is registered the upload raises
// "ICardRecordUpload接口尚未实现！", so a switch that needs it stops with that reason.
#pragma once

namespace params {

class ICardRecordUpload
{
public:
    virtual ~ICardRecordUpload() = default;
    //! Uploads the card user's deposits and payments under the active shift; raises on failure.
    virtual void UploadCardData(int cardUserNum) = 0;
};

//! The process's upload (null withdraws it); it must outlive its use.
void RegisterCardRecordUpload(ICardRecordUpload *upload);
//! Runs the registered upload; raises "ICardRecordUpload接口尚未实现！" when none is.
void UploadShiftCardRecords(int cardUserNum);

} // namespace params
