/*
 * Looks up clients and their on-account money in the till's own client service and on the business
 * server. The barcode search and the sign total catch errors, log them, tell the cashier through
 * the prompt and answer null or 0. The lookups by number catch nothing and ask the server only
 * when the local service gives no client. A client that is found belongs to the caller.
 */
#include "params/retail/RemoteClients.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemRules.h"
#include "localdb/factory/ServiceFactories.h"
#include "services/clients.h"
#include "services/retail/BizJsonRpcService.h"

namespace params {

namespace {

std::string TrimmedBarcode(const std::string &text)
{
    return std::string(core::TrimControl(text));
}

} // namespace

std::unique_ptr<model::TPosClient> FindPosClientByBarcodeRemote(services::IBizJsonRpcService &service,
                                                                core::IPrompt &prompt,
                                                                const std::string &bookCode,
                                                                int branchNum,
                                                                const std::string &barcode)
{
    // The server's search and the comparison below use the same trimmed text, so stray characters
    // at the ends of the input cannot make the two disagree.
    const std::string text = TrimmedBarcode(barcode);
    std::unique_ptr<model::TPosClientArray> clients;
    try {
        clients = service.FindPosClientsByVar(bookCode, branchNum, text);
    } catch (const std::exception &e) {
        core::LogError(std::string("FindPosClientByBarcodeRemote: ") + e.what());
        prompt.systemBox("提示", core::Format("远程读取客户失败[%s]", e.what()), core::SystemIcon::Information);
        return nullptr;
    }
    // A null answer counts as no match and shows no box; only an exception does.
    if (!clients)
        return nullptr;
    const std::string wanted = UpperAscii(text);
    for (int i = 0; i < clients->Count(); ++i) {
        const model::TPosClient *client = clients->GetItems(i);
        // Each hit is tested again here, whatever the search matched on. For the text "ab12" a
        // ClientBarCode of "AB12" passes and "AB123" does not.
        if (client && !client->ClientDelTag && client->SystemBookCode == bookCode &&
            UpperAscii(client->ClientBarCode) == wanted)
            return model::CloneOf(*client);
    }
    return nullptr;
}

double GetClientSignTotal(services::IBizJsonRpcService &service,
                          core::IPrompt &prompt,
                          const std::string &bookCode,
                          int branchNum,
                          const model::TPosClient &client)
{
    try {
        return service.FindUnClearData(bookCode, branchNum, client.ClientFid);
    } catch (const std::exception &e) {
        core::LogError(std::string("GetClientSignTotal: ") + e.what());
        // the dialog shows 0 in its place: the cashier must know it is no figure of the server
        prompt.systemBox("提示", core::Format("远程读取累计签单错误，请手工核对！\r\n[%s]！", e.what()),
                         core::SystemIcon::Information);
        // The value alone does not tell a failed call from a client who owes nothing; the box and
        // the log line do.
        return 0;
    }
}

// Both services are borrowed and either may be null: without a local one the server is asked at
// once, without a remote one a local miss gives null.
std::unique_ptr<model::TPosClient> FindPosClientByNum(services::IPOSClientService *local,
                                                      services::IBizJsonRpcService *remote,
                                                      const std::string &bookCode,
                                                      const std::string &clientNum)
{
    if (clientNum.empty())
        return nullptr;
    // An exception from the local read ends the lookup; the server is asked only after a missing
    // service or a null client.
    if (local)
        if (std::unique_ptr<model::TPosClient> client = local->Read(clientNum))
            return client;
    return remote ? remote->GetPosClient(bookCode, clientNum) : nullptr;
}

std::unique_ptr<model::TPosClient> FindPosClientByNum(const std::string &bookCode, const std::string &clientNum)
{
    if (clientNum.empty())
        return nullptr;
    const std::shared_ptr<services::IPOSClientService> local = localdb::GetPOSClientService(false);
    if (local)
        if (std::unique_ptr<model::TPosClient> client = local->Read(clientNum))
            return client;
    // The server connection object is created only at this point, so a client known locally costs
    // no remote setup. The temporary lives until the call has returned.
    return services::CoBizJsonRpcService::Create()->GetPosClient(bookCode, clientNum);
}

} // namespace params
