#include "params/retail/RemoteClients.h"

#include "core/Codec.h"
#include "core/Format.h"
#include "core/Logging.h"
#include "core/prompt/IPrompt.h"
#include "model/runtime/CloneOf.h"
#include "params/items/ItemRules.h"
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
    const std::string text = TrimmedBarcode(barcode);
    std::unique_ptr<model::TPosClientArray> clients;
    try {
        clients = service.FindPosClientsByVar(bookCode, branchNum, text);
    } catch (const std::exception &e) {
        core::LogError(std::string("FindPosClientByBarcodeRemote: ") + e.what());
        prompt.systemBox("提示", core::Format("远程读取客户失败[%s]", e.what()), core::SystemIcon::Information);
        return nullptr;
    }
    if (!clients)
        return nullptr;
    const std::string wanted = UpperAscii(text);
    for (int i = 0; i < clients->Count(); ++i) {
        const model::TPosClient *client = clients->GetItems(i);
        if (client && !client->ClientDelTag && client->SystemBookCode == bookCode &&
            UpperAscii(client->ClientBarCode) == wanted)
            return model::CloneOf(*client);
    }
    return nullptr;
}

double GetClientSignTotal(services::IBizJsonRpcService &service,
                          const std::string &bookCode,
                          int branchNum,
                          const model::TPosClient &client)
{
    try {
        return service.FindUnClearData(bookCode, branchNum, client.ClientFid);
    } catch (const std::exception &e) {
        core::LogError(std::string("GetClientSignTotal: ") + e.what());
        return 0;
    }
}

} // namespace params
