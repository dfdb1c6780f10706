// tillconfig <program folder> <port>
// tillconfig <program folder> --card-keys
// Points the till of a program folder at central servers on 127.0.0.1:<port> (the demo's
// fakecenter): Config.xml is loaded (written with its defaults when there is none yet), every
// server address of its server section names the loopback host and that port, and it is saved
// again, so a folder of an earlier run is brought to the demo as well as a fresh one; the
// deployment's settings in TillSettings.ini (the tenant proxy's host, the default servers and
// the business server's alias) name the same centre.
// With --card-keys it writes the tenant's member-card key material into TillSettings.ini,
// protected with the folder's local key. The values are read from standard input, one a line
// (key A, key B, access conditions, key value, and optionally the derivation name), so that they
// never stand on a command line or in a shell history. With --oms-key it writes the online-order
// platform's signing key (one line on standard input) into TillSettings.ini the same way.
#include "config/AppPaths.h"
#include "config/Config.h"
#include "config/LocalSecret.h"
#include "devices/cards/service/CardKeyMaterial.h"
#include "platform/SettingsFile.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

namespace {

int WriteCardKeys(const config::AppPaths &paths)
{
    std::string lines[5];
    for (std::string &line : lines) {
        if (!std::getline(std::cin, line))
            break;
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
    }
    const config::LocalSecret secret(paths.LocalKeyFile());
    devices::cards::WriteCardKeyMaterial(platform::SettingsFile::InProgramDir(paths.ProgramDir()),
                                         secret, lines[0], lines[1], lines[2], lines[3], lines[4]);
    std::cout << "TillSettings.ini: the member-card keys are stored" << std::endl;
    return 0;
}

int WriteOmsKey(const config::AppPaths &paths)
{
    std::string key;
    std::getline(std::cin, key);
    while (!key.empty() && (key.back() == '\r' || key.back() == ' '))
        key.pop_back();
    if (key.size() != 32 || key.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        std::cerr << "tillconfig: the signing key is 32 hexadecimal digits" << std::endl;
        return 1;
    }
    const config::LocalSecret secret(paths.LocalKeyFile());
    platform::SettingsFile::InProgramDir(paths.ProgramDir()).Write("OmsSigningKey", secret.Protect(key));
    std::cout << "TillSettings.ini: the online-order signing key is stored" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: tillconfig <program folder> <port>\n"
                     "       tillconfig <program folder> --card-keys  (values on standard input)\n"
                     "       tillconfig <program folder> --oms-key  (the key on standard input)"
                  << std::endl;
        return 2;
    }
    try {
        if (std::string(argv[2]) == "--card-keys")
            return WriteCardKeys(config::AppPaths(argv[1]));
        if (std::string(argv[2]) == "--oms-key")
            return WriteOmsKey(config::AppPaths(argv[1]));
        const int port = std::stoi(argv[2]);
        if (port <= 0 || port > 65535)
            throw std::invalid_argument("port out of range");
        const config::AppPaths paths(argv[1]);
        auto secret = std::make_shared<const config::LocalSecret>(paths.LocalKeyFile());
        auto config = config::TConfig::Create(paths.ConfigXml(), {}, std::move(secret));
        const std::string host = "127.0.0.1:" + std::to_string(port);
        config::TClientBizServer &server = config->ClientBizServer;
        server.TargetUrl = "http://" + host + "/Bin";
        server.PosGatewayUrl = host + "/meadow-pos-gateway";
        for (std::string *address : {&server.KivRetailIp, &server.SynchIP, &server.AllInPayIP,
                                     &server.AllPayIP, &server.MiniAllPayIP, &server.JavaOMSIP,
                                     &server.GiftIP, &server.TundraOMSIP})
            *address = host;
        server.PayPort = port;
        config->Save();
        // The deployment's settings name the same centre: the tenant's proxy, the defaults the
        // proxy's server set leaves to the deployment, and the business server's own address
        // as the one the server set names (a tenant's business server is on port 30000).
        const platform::SettingsFile settings = platform::SettingsFile::InProgramDir(paths.ProgramDir());
        settings.Write("TenantProxyHost", host);
        for (const char *key : {"DefaultAllPayIP", "DefaultGiftIP", "DefaultTundraOMSIP", "DefaultJavaOMSIP"})
            settings.Write(key, host);
        settings.Write("ServerAliases", "http://127.0.0.1:30000/Bin|" + server.TargetUrl);
        std::cout << "Config.xml: the central servers are " << host << std::endl;
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "tillconfig: " << e.what() << std::endl;
        return 1;
    }
}
