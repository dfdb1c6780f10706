// fakecenter [port]: serves the stand-in central servers on 127.0.0.1 until killed.
#include "fakecenter/BinaryEndpoint.h"
#include "fakecenter/FakeCenter.h"
#include "fakecenter/JsonRpcEndpoint.h"

#include <cstdlib>
#include <exception>
#include <iostream>

int main(int argc, char **argv)
{
    const int port = argc > 1 ? std::atoi(argv[1]) : 18080;
    try {
        fakecenter::FakeCenter center;
        // Binary calls answer "Unknown method" until a data set is scripted for them.
        fakecenter::BinaryEndpoint binary(center);
        fakecenter::JsonRpcEndpoint jsonRpc(
            center, {"/tundraCenter/JSON-RPC", "/meadow-pos-gateway/tundraCenter/JSON-RPC"});
        std::cout << "fakecenter on http://127.0.0.1:" << port << std::endl;
        return center.RunForeground(port);
    } catch (const std::exception &e) {
        std::cerr << "fakecenter: " << e.what() << std::endl;
        return 1;
    }
}
