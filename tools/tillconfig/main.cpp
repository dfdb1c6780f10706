// tillconfig <program folder> <port>
// Points the till of a program folder at central servers on 127.0.0.1:<port> (the demo's
// fakecenter): Config.xml is loaded (written with its defaults when there is none yet), every
// server address of its server section names the loopback host and that port, and it is saved
// again, so a folder of an earlier run is brought to the demo as well as a fresh one.
#include "config/AppPaths.h"
#include "config/Config.h"
#include "config/LocalSecret.h"

#include <cstdlib>
#include <exception>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char **argv)
{
    if (argc != 3) {
        std::cerr << "usage: tillconfig <program folder> <port>" << std::endl;
        return 2;
    }
    try {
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
        std::cout << "Config.xml: the central servers are " << host << std::endl;
        return 0;
    } catch (const std::exception &e) {
        std::cerr << "tillconfig: " << e.what() << std::endl;
        return 1;
    }
}
