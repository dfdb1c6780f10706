// The till's client of the card remote service on the main caller: the calls the member card
// screens and the login make to the business server's card methods. Each method is one
// operation row; the client keeps no state.
#pragma once

#include "model/cards.h"
#include "model/organisation.h"
#include "services/jsonrpc/RpcOperation.h"

#include <memory>
#include <string>

namespace services::rpc {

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
    //! The centre's consumption under a record number ("CardJsonRPC.readCardConsume"); null
    //! when it holds none.
    virtual std::unique_ptr<model::TCardConsume> ReadCardConsume(const std::string &bookCode,
                                                                 const std::string &consumeFid) = 0;
    //! The centre's reversal-free consumption of an order's payment by a card user
    //! ("CardJsonRPC.readUnCardConsumeByOrderNo"); null when it holds none.
    virtual std::unique_ptr<model::TCardConsume> ReadUnCardConsumeByOrderNo(const std::string &bookCode,
                                                                            const std::string &orderNo,
                                                                            int cardUserNum) = 0;
};

namespace CoCardRemoteRpcService {
//! A new client over the host's callers.
std::unique_ptr<ICardRemoteRpcService> Create();
//! A new client over the given callers; the provider must outlive the client.
std::unique_ptr<ICardRemoteRpcService> Create(IJsonCallerProvider &provider);
} // namespace CoCardRemoteRpcService

} // namespace services::rpc
