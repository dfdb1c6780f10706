// What the switch of an IC member card to an electronic card asks of the synchronisation: the
// card user's deposit and consumption records held in this till go up to the server first.
#pragma once

namespace cards {

class ICardRecordUpload
{
public:
    virtual ~ICardRecordUpload() = default;
    //! Sends the card user's local deposits and consumptions under the active shift, each list
    //! marked sent once the server took it; raises when the upload failed.
    virtual void UploadCardUserRecords(int cardUserNum) = 0;
};

} // namespace cards
