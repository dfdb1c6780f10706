// The till's client of the card remote service on the main caller: the calls the member card
// screens and the login make to the business server's card methods. Each method is one
// operation row; the client keeps no state.
#pragma once

#include "model/cards.h"
#include "model/organisation.h"
#include "model/promotions.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

//! One page of a card user's coupons and how many the centre holds in all.
struct TTicketSendDetailList
{
    int TotalCount = 0;
    std::unique_ptr<model::TTicketSendDetailArray> TicketSendDetails =
        std::make_unique<model::TTicketSendDetailArray>();
};

class ICardRemoteRpcService
{
public:
    virtual ~ICardRemoteRpcService() = default;

    //! The user as the user centre has it; null when the result is absent. Raises the
    //! translated text on failure. The password is never logged.
    virtual std::unique_ptr<model::TAppUser> UserCenterLogin(const std::string &bookCode,
                                                             int branchNum,
                                                             const std::string &userCode,
                                                             const std::string &password) = 0;
    //! The points on the card ("CardJsonRPC.getCardPointBalanceV2"); 0 when the reply has none.
    virtual double GetCardPointBalanceV2(const std::string &bookCode, int cardUserNum) = 0;
    //! The cards of a phone ("CardJsonRPC.findCardsByPhoneV2"); never null.
    virtual std::unique_ptr<model::TCardUserArray> FindCardsByPhoneV2(const std::string &bookCode,
                                                                      const std::string &phone) = 0;
    //! One card user ("CardJsonRPC.readCardV2"); null when the reply has none.
    virtual std::unique_ptr<model::TCardUser> ReadCardV2(const std::string &bookCode, int cardUserNum) = 0;
    //! The server's check of a card user ("CardJsonRPC.checkCardUserV2", sent for the card's own
    //! tenant); never null. The check passes exactly when the server's text is blank.
    virtual std::unique_ptr<model::TCardUserCheckResult> CheckCardUserV2(const model::TCardUser &card) = 0;
    //! The cards of a printed number ("CardJsonRPC.findCardByPrintedNumV2"); never null. A
    //! server answers one card or a list of them.
    virtual std::unique_ptr<model::TCardUserArray> FindCardByPrintedNumV2(const std::string &bookCode,
                                                                          const std::string &printedNum) = 0;
    //! The member centre's cached copy of a card user ("CardJsonRPC.readCardInMemcache"); null
    //! when it has none.
    virtual std::unique_ptr<model::TCardUser> ReadCardInMemcache(const std::string &bookCode, int cardUserNum) = 0;
    //! The card user of a member payment code ("CardJsonRPC.getCardUserByPayCodeV2"); null when
    //! none. The code reaches the log with its last four characters only.
    virtual std::unique_ptr<model::TCardUser>
    GetCardUserByPayCodeV2(const std::string &bookCode, const std::string &payCode, bool option) = 0;

    // ---- the card screens' and the card jobs' operations ----
    // Lists are never null; single records are null when the reply has none. Each raises the
    // translated text on failure.

    //! The cards whose printed number contains the text ("CardJsonRPC.findBlurCardByPrintedNum").
    virtual std::unique_ptr<model::TCardUserArray>
    FindBlurCardByPrintedNum(const std::string &bookCode, const std::string &printedNum, bool option) = 0;
    //! Posts a member's point change, for its own tenant.
    virtual std::unique_ptr<model::TClientPoint> SaveClientPointV2(const model::TClientPoint &point) = 0;
    virtual std::unique_ptr<model::TCardUser> FindCardByOpenId(const std::string &bookCode,
                                                               const std::string &openId) = 0;
    //! Turns points into stored value, for the point record's tenant.
    virtual std::unique_ptr<model::TClientPoint> ConsumePointToDepositV2(const model::TConsumePoint &point,
                                                                         const model::TCardDeposit &deposit) = 0;
    //! Sends an old system's member for transfer to a card.
    virtual void DoOriCardUserV2(const model::TOriCardUser &oldMember) = 0;
    virtual void UploadCardDeposits(const std::string &bookCode,
                                    int branchNum,
                                    const model::TCardDepositArray &deposits,
                                    const std::string &userCode) = 0;
    virtual void UploadCardConsumes(const std::string &bookCode,
                                    int branchNum,
                                    const model::TCardConsumeArray &consumes,
                                    const std::string &userCode) = 0;
    virtual std::unique_ptr<model::TCardUserRegisterArray> FindCardUserRegistersV2(const std::string &bookCode,
                                                                                   int cardUserNum) = 0;
    virtual std::unique_ptr<model::TClientPoint> SavePreConsumePoint(const std::string &bookCode,
                                                                     const model::TConsumePoint &point) = 0;
    //! A card payment by its number.
    virtual std::unique_ptr<model::TCardConsume> ReadCardConsume(const std::string &bookCode,
                                                                 const std::string &consumeFid) = 0;
    //! The card payment of a payment number on that card.
    virtual std::unique_ptr<model::TCardConsume>
    ReadUnCardConsumeByOrderNo(const std::string &bookCode, const std::string &orderNo, int cardUserNum) = 0;
    virtual void SaveCardUserLog(const std::string &bookCode, const model::TCardUserLog &log) = 0;
    //! The point consumptions of a member without a card.
    virtual std::unique_ptr<model::TConsumePointArray> FindNoCardConsumePoints(const std::string &bookCode,
                                                                               const std::string &customerId) = 0;
    virtual std::unique_ptr<model::TConsumePointArray> FindConsumePointsV2(const std::string &bookCode,
                                                                           int cardUserNum) = 0;    //! Reports a card user's upgrade task applied (the task carries the branch that applied it).
    virtual void UpdateCardUserUpgradeV3(const std::string &bookCode, const model::TCardUserUpgrade &upgrade,
                                         const std::string &userName) = 0;
    //! The card user's pending card-type upgrade; null when it has none.
    virtual std::unique_ptr<model::TCardUserUpgrade> GetCardUserUpgradeV2(const std::string &bookCode,
                                                                          int cardUserNum, int cardType) = 0;
    //! `limit` coupons of the card user from `offset`, the newest sent first
    //! ("CardJsonRPC.getTicketSendDetailPage", 10 s left on the caller); an empty page when the
    //! reply has none.
    virtual TTicketSendDetailList GetTicketSendDetailPage(const std::string &bookCode, int cardUserNum,
                                                          int offset, int limit) = 0;
    //! The card user's pre-exchanges not picked up yet ("CardJsonRPC.findPreConsumePoints");
    //! `extra` goes as it came (the till sends 0).
    virtual std::unique_ptr<model::TConsumePointArray> FindPreConsumePoints(const std::string &bookCode,
                                                                            int branchNum, int cardUserNum,
                                                                            int extra) = 0;
    //! Marks a pre-exchange picked up ("CardJsonRPC.auditPreConsumePoint"); the centre's record.
    virtual std::unique_ptr<model::TConsumePoint> AuditPreConsumePoint(const std::string &bookCode,
                                                                       const model::TConsumePoint &point) = 0;
};

namespace CoCardRemoteRpcService {
//! A new client over the host's callers.
std::unique_ptr<ICardRemoteRpcService> Create();
//! A new client over the given callers; the provider must outlive the client.
std::unique_ptr<ICardRemoteRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoCardRemoteRpcService

} // namespace services::rpc
