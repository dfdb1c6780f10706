# The prompt sounds, Mandarin speech (espeak-ng) and the access terminal. The prompts play
# through Qt Multimedia, in the media module (devices/CMakeLists.txt).
find_package(PkgConfig REQUIRED)
pkg_check_modules(ESPEAKNG REQUIRED IMPORTED_TARGET espeak-ng)
set(DEVICES_VOICE_ACCESS_SOURCES
  voice_access/AudioOut.cpp voice_access/AudioOut.h
  voice_access/QtAudioOut.cpp voice_access/QtAudioOut.h
  voice_access/PromptSoundPlayer.cpp voice_access/PromptSoundPlayer.h
  voice_access/Speech.cpp voice_access/Speech.h
  voice_access/AccessTerminal.cpp voice_access/AccessTerminal.h
)
