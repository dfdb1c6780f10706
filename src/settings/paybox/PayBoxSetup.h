// The payment box's quick set-up: the payment platform's IoT client is a Windows program
// that this till never downloads nor starts, so both the settings screen's button and the
// unattended installation of a configuration delivery answer that it is not supported; the
// mode itself is stored as usual (by the save, or by the delivery before it calls here).
#pragma once

namespace core {
class IPrompt;
}

namespace settings {
class TTouchSetupModel;
}

namespace settings::paybox {

//! What this till answers for the IoT client.
inline constexpr const char *kIotClientUnsupported = "本系统不支持安装支付宝IoT客户端";

//! "快捷设置" beside "支付宝设置".
void AlipayQuickSetup(TTouchSetupModel &model);

//! The unattended installation for mode 3 (NFC) or any other (the BC client): logged only.
void InstallAlipayIotClient(int mode);

} // namespace settings::paybox
