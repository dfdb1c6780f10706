// scalesim: plays a self-sending serial scale on a device, for trying the weighing dialog by
// hand against one end of a socat pair:
//   socat -d -d pty,raw,echo=0,link=/tmp/scale pty,raw,echo=0,link=/tmp/till
//   scalesim --model VIVA --device /tmp/scale --weight 1.250 [--negative] [--unstable]
//            [--overload] [--count 0] [--interval 200]
// Models: VIVA, DIGI_SM, ZQ_J7, CL5000, HAOSHUN, IND-231, DS-781, ACS-A280. --count 0 sends until
// stopped.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

struct Options
{
    std::string model = "VIVA";
    std::string device;
    double weight = 0;
    bool negative = false;
    bool unstable = false;
    bool overload = false;
    int count = 0;
    int interval = 200;
};

std::string Digits(double value, int width, int decimals)
{
    char text[32];
    std::snprintf(text, sizeof text, "%0*.*f", width, decimals, std::fabs(value));
    return text;
}

//! Six digits at most: the frames have six places for grams.
long Grams(double kilograms)
{
    return std::min(std::lround(kilograms * 1000), 999999L);
}

std::string WithoutPoint(std::string text)
{
    text.erase(text.find('.'), 1);
    return text;
}

std::string Frame(const Options &o)
{
    const double w = std::fabs(o.weight);
    if (o.model == "VIVA") {
        std::string weight = WithoutPoint(Digits(w, 6, 3));
        if (o.overload)
            weight = "0^000";
        else if (o.negative)
            weight[1] = '-';
        return std::string(4, '\x02') + (o.unstable ? '1' : '0') + "0" + weight
               + std::string(14, '0') + "\x03";
    }
    if (o.model == "DIGI_SM")
        return "\x02" + std::string(55, '0') + (o.overload ? "O...." : Digits(w, 5, 3)) + "\x03";
    if (o.model == "ZQ_J7")
        return std::string("\x01\x01\x02") + (o.overload ? 'F' : o.unstable ? 'U' : 'S')
               + (o.negative ? '-' : ' ') + Digits(w, 6, 3) + "kg\r\n\x04";
    if (o.model == "CL5000")
        return std::string("\x01\x02") + (o.unstable ? '\x30' : '\x31') + "  "
               + (o.negative ? '-' : ' ') + WithoutPoint(Digits(w, 8, 3)) + "\x04";
    if (o.model == "HAOSHUN") {
        char grams[32];
        std::snprintf(grams, sizeof grams, "%6ld", Grams(w));
        return std::string(grams) + std::string(15, ' ') + "\r";
    }
    if (o.model == "IND-231") {
        char b = 0;
        if (o.negative)
            b |= 0x02;
        if (o.overload)
            b |= 0x04;
        if (o.unstable)
            b |= 0x08;
        char weight[32];
        std::snprintf(weight, sizeof weight, "%06ld", Grams(w));
        return std::string("\x02\x35") + b + '\x00' + weight + "000000\r";
    }
    if (o.model == "DS-781") {
        char status = o.unstable ? 0 : 0x02;
        if (o.overload)
            status |= 0x08;
        std::string f = std::string("\x02") + status + "  " + Digits(w, 6, 3) + "  00.000";
        f.resize(36, ' ');
        return f + "\n";
    }
    if (o.model == "ACS-A280")
        return std::string(o.negative ? "-" : "+") + Digits(w, 5, 3) + "kg,"
               + (o.overload ? "O" : "U") + ",G," + (o.unstable ? "U" : "S");
    return {};
}

int Usage()
{
    std::fprintf(stderr,
                 "usage: scalesim --model M --device PATH --weight KG [--negative] [--unstable]"
                 " [--overload] [--count N] [--interval MS]\n");
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--model" && hasValue)
            o.model = argv[++i];
        else if (arg == "--device" && hasValue)
            o.device = argv[++i];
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
        else
            return Usage();
    }
    const std::string frame = Frame(o);
    if (o.device.empty() || frame.empty())
        return Usage();
    const int fd = ::open(o.device.c_str(), O_WRONLY | O_NOCTTY);
    if (fd < 0) {
        std::perror(o.device.c_str());
        return 1;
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
