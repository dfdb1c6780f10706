// fakecenter [port]
// fakecenter --tenant <code> --data <folder> [--port N] [--items N] [--journal <file>]
// Serves the stand-in central servers on 127.0.0.1 until killed. With --tenant the JSON-RPC
// paths answer as that tenant's servers, from the data folder (and --items generated items);
// without it they answer from a script (the default reply) as before.
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "fakecenter/tenant/TenantServer.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

int Usage()
{
    std::cerr << "usage: fakecenter [port]\n"
                 "       fakecenter --tenant <code> [--data <folder>] [--port N] [--items N]"
                 " [--journal <file>]"
              << std::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 18080;
    std::string tenant, data, journal;
    int items = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " wants a value");
            return argv[++i];
        };
        try {
            if (arg == "--tenant")
                tenant = value();
            else if (arg == "--data")
                data = value();
            else if (arg == "--port")
                port = std::stoi(value());
            else if (arg == "--items")
                items = std::stoi(value());
            else if (arg == "--journal")
                journal = value();
            else if (i == 1 && arg.find_first_not_of("0123456789") == std::string::npos)
                port = std::stoi(arg);
            else
                return Usage();
        } catch (const std::exception &e) {
            std::cerr << "fakecenter: " << e.what() << std::endl;
            return Usage();
        }
    }
    if (tenant.empty() && (!data.empty() || items > 0 || !journal.empty()))
        return Usage();
    try {
        fakecenter::FakeCenter center;
        // Binary calls answer "Unknown method" until a data set is scripted for them.
        fakecenter::BinaryEndpoint binary(center);
        std::unique_ptr<fakecenter::JsonRpcEndpoint> jsonRpc;
        std::unique_ptr<fakecenter::TenantServer> server;
        if (tenant.empty()) {
            jsonRpc = std::make_unique<fakecenter::JsonRpcEndpoint>(
                center,
                std::vector<std::string>{"/tundraCenter/JSON-RPC",
                                         "/meadow-pos-gateway/tundraCenter/JSON-RPC"});
        } else {
            server = std::make_unique<fakecenter::TenantServer>(center);
            server->Tenant(tenant);
            if (!data.empty())
                server->LoadDataFolder(tenant, data);
            if (items > 0)
                server->AddGeneratedItems(tenant, items);
            if (!journal.empty())
                server->SetJournalFile(journal);
        }
        std::cout << "fakecenter on http://127.0.0.1:" << port << std::endl;
        return center.RunForeground(port);
    } catch (const std::exception &e) {
        std::cerr << "fakecenter: " << e.what() << std::endl;
        return 1;
    }
}
