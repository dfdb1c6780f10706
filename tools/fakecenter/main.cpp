// fakecenter [port]
// fakecenter --tenant <code> --data <folder> [--port N] [--items N] [--journal <file>]
// fakecenter --demo [--port N] [--data <folder>] [--items N] [--journal <file>] [--state <file>]
// Serves the stand-in central servers on 127.0.0.1 until killed. With --tenant the JSON-RPC
// paths answer as that tenant's servers, from the data folder (and --items generated items);
// without it they answer from a script (the default reply) as before. --demo is the demo
// till's centre: tenant 1001 from the checked-in demo folder on port 18090, its POS machine
// being the computer this runs on; a method it does not answer is shown at once (--items adds
// generated items to the demo's own, for a till that sells from a full catalogue). --state keeps
// the uploads, the ledgers (cards, payments) and the records the calls made or changed (check
// orders, locks, ...) in a file, so that a restart keeps them.
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/GridSettingsService.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/JsonRpcEndpoint.h"
#include "fakecenter/tenant/TenantServer.h"
#include "platform/MachineIdentity.h"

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
                 " [--journal <file>]\n"
                 "       fakecenter --demo [--port N] [--data <folder>] [--items N] [--journal <file>]"
                 " [--state <file>]"
              << std::endl;
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    int port = 18080;
    std::string tenant, data, journal, state;
    int items = 0;
    bool demo = false;
    bool portGiven = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc)
                throw std::invalid_argument(arg + " wants a value");
            return argv[++i];
        };
        try {
            if (arg == "--demo")
                demo = true;
            else if (arg == "--tenant")
                tenant = value();
            else if (arg == "--data")
                data = value();
            else if (arg == "--port")
                port = std::stoi(value()), portGiven = true;
            else if (arg == "--items")
                items = std::stoi(value());
            else if (arg == "--journal")
                journal = value();
            else if (arg == "--state")
                state = value();
            else if (i == 1 && arg.find_first_not_of("0123456789") == std::string::npos)
                port = std::stoi(arg);
            else
                return Usage();
        } catch (const std::exception &e) {
            std::cerr << "fakecenter: " << e.what() << std::endl;
            return Usage();
        }
    }
    if (demo) {
        if (!tenant.empty())
            return Usage();
        tenant = "1001";
        if (data.empty())
            data = FAKECENTER_DEMO_DIR;
        if (!portGiven)
            port = 18090;
    }
    if (tenant.empty() && (!data.empty() || items > 0 || !journal.empty() || !state.empty()))
        return Usage();
    try {
        fakecenter::FakeCenter center;
        // Binary calls answer "Unknown method" until a data set is scripted for them.
        fakecenter::BinaryEndpoint binary(center);
        // The tills keep their grid column settings here (nothing is stored at the start).
        fakecenter::GridSettingsService gridSettings(binary);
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
                server->LoadDataFolder(tenant, data, demo ? platform::MachineId() : std::string());
            if (demo)
                server->SetUnknownMethodReport([](const std::string &method) {
                    std::cerr << "method not found: " << method << std::endl;
                });
            if (items > 0)
                server->AddGeneratedItems(tenant, items);
            if (!journal.empty())
                server->SetJournalFile(journal);
            if (!state.empty())
                server->SetStateFile(state);
        }
        std::cout << "fakecenter on http://127.0.0.1:" << port << std::endl;
        return center.RunForeground(port);
    } catch (const std::exception &e) {
        std::cerr << "fakecenter: " << e.what() << std::endl;
        return 1;
    }
}
