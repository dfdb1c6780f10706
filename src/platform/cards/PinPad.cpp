/*
 * Turns a PIN pad's result code into its text through one switch; a code without a case gives an
 * empty string, so callers can tell it from a known one.
 */
#include "platform/cards/PinPad.h"

namespace platform {

std::string PinPadResultText(int code)
{
    switch (code) {
    case 0: return "操作成功";
    case -1: return "端口操作错误";
    case -2: return "设备错误应答";
    case -10: return "设备未打开";
    case -11: return "设备已经打开";
    case -12: return "设备未联机";
    case -13: return "错误的调用参数";
    case -20: return "操作已经超时";
    case -21: return "用户按下中断键";
    case -22: return "用户调用中断函数";
    case -23: return "通讯错误无应答";
    case -100: return "设备忙";
    case -1000: return "致命错误";
    default: return "";
    }
}

} // namespace platform
