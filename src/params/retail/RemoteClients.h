// A client found on the business server by the barcode of its card: the client-code entry of
// the sale screen.
#pragma once

#include "model/sales.h"

#include <memory>
#include <string>

namespace core {
class IPrompt;
}
namespace services {
class IBizJsonRpcService;
class IPOSClientService;
} // namespace services

namespace params {

//! The first client of the server's search by the trimmed text (the till's branch) that is not
//! deleted, belongs to the book and whose ClientBarCode equals the text, both upper-cased; null
//! when none. A failing search shows "远程读取客户失败[%s]" (caption "提示") and answers null.
std::unique_ptr<model::TPosClient> FindPosClientByBarcodeRemote(services::IBizJsonRpcService &service,
                                                                core::IPrompt &prompt,
                                                                const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &barcode);

//! The client's open on-account money on the business server (the uncleared money of its
//! ClientFid at the branch). A failing call answers 0 after the topmost box (caption "提示")
//! "远程读取累计签单错误，请手工核对！" with the failure's words on its second line.
double GetClientSignTotal(services::IBizJsonRpcService &service,
                          core::IPrompt &prompt,
                          const std::string &bookCode,
                          int branchNum,
                          const model::TPosClient &client);

//! The client of that number: the till's client service first, then the business server's
//! client of that number; null without a number or when neither knows it. Errors pass through.
std::unique_ptr<model::TPosClient> FindPosClientByNum(services::IPOSClientService *local,
                                                      services::IBizJsonRpcService *remote,
                                                      const std::string &bookCode,
                                                      const std::string &clientNum);
//! As above over the till's client service and business server.
std::unique_ptr<model::TPosClient> FindPosClientByNum(const std::string &bookCode, const std::string &clientNum);

} // namespace params
