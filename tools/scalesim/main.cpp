// scalesim: plays a scale for trying the weighing dialog and the sale screen by hand.
// Serial scales, against one end of a socat pair:
//   socat -d -d pty,raw,echo=0,link=/tmp/scale pty,raw,echo=0,link=/tmp/till
//   scalesim --model VIVA --device /tmp/scale --weight 1.250 [--negative] [--unstable]
//            [--overload] [--underload] [--net] [--count 0] [--interval 200]
// Self-sending models: VIVA, DIGI_SM, ZQ_J7, CL5000, HAOSHUN, IND-231, DS-781, ACS-A280, and the
// line texts of TScale, TCS, ACS_15AB, ACS_PC, ACS_G310, RB_1900 and TB_MT2K_150. ACS_G315
// answers each "$" the till writes. --count 0 sends until stopped.
// The scale connector (DIBAL) and the ACS_L weight service on 127.0.0.1:
//   scalesim --model ACS_L --tcp 1688 --weight 0.650
#include "scalesim/ScaleSim.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: scalesim --model M (--device PATH | --tcp PORT) --weight KG [--negative]"
                 " [--unstable] [--overload] [--underload] [--net] [--count N] [--interval MS]\n");
    return 2;
}

int ServeTcp(const scalesim::Options &o)
{
    scalesim::TcpScale scale(o);
    const int port = scale.Listen();
    if (port < 0) {
        std::perror("listen");
        return 1;
    }
    std::printf("%s on 127.0.0.1:%d\n", o.model.c_str(), port);
    std::fflush(stdout);
    scale.Serve();
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    scalesim::Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--model" && hasValue)
            o.model = argv[++i];
        else if (arg == "--device" && hasValue)
            o.device = argv[++i];
        else if (arg == "--tcp" && hasValue)
            o.tcpPort = std::atoi(argv[++i]);
        else if (arg == "--weight" && hasValue)
            o.weight = std::atof(argv[++i]);
        else if (arg == "--count" && hasValue)
            o.count = std::atoi(argv[++i]);
        else if (arg == "--interval" && hasValue)
            o.interval = std::atoi(argv[++i]);
        else if (arg == "--negative")
            o.negative = true;
        else if (arg == "--unstable")
            o.unstable = true;
        else if (arg == "--overload")
            o.overload = true;
        else if (arg == "--underload")
            o.underload = true;
        else if (arg == "--net")
            o.net = true;
        else
            return Usage();
    }
    if (o.tcpPort >= 0)
        return scalesim::IsTcpModel(o) ? ServeTcp(o) : Usage();
    const std::string frame = scalesim::Frame(o);
    if (o.device.empty() || frame.empty())
        return Usage();
    const int fd = ::open(o.device.c_str(), (scalesim::AnswersOnRequest(o) ? O_RDWR : O_WRONLY) | O_NOCTTY);
    if (fd < 0) {
        std::perror(o.device.c_str());
        return 1;
    }
    if (scalesim::AnswersOnRequest(o)) {
        const int rc = scalesim::AnswerRequests(fd, o);
        ::close(fd);
        return rc;
    }
    for (int sent = 0; o.count == 0 || sent < o.count; ++sent) {
        if (::write(fd, frame.data(), frame.size()) < 0) {
            std::perror("write");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(o.interval));
    }
    ::close(fd);
    return 0;
}
