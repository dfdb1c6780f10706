# The customer second screen: the picture carousel and its rules, the screen model, the video
# seam and the Qt view. Videos play through Qt Multimedia, in the media module
# (devices/CMakeLists.txt), when it is installed; without it the screen shows its pictures.
set(DEVICES_SECOND_SCREEN_SOURCES
  second_screen/ScreenImages.cpp second_screen/ScreenImages.h
  second_screen/VideoPlayer.cpp second_screen/VideoPlayer.h
  second_screen/SecondScreenModel.cpp second_screen/SecondScreenModel.h
  second_screen/SecondScreenPages.cpp
  second_screen/PayCodeFetcher.cpp second_screen/PayCodeFetcher.h
  second_screen/CustomerScreenOperations.cpp second_screen/CustomerScreenOperations.h
  second_screen/views/QtStillPictures.cpp second_screen/views/QtStillPictures.h
  second_screen/views/TFrmShowScreen.cpp second_screen/views/TFrmShowScreen.h
  second_screen/views/VideoPlayers.cpp second_screen/views/VideoPlayers.h
  second_screen/views/CustomerScreen.cpp second_screen/views/CustomerScreen.h
)
# The four prompt pictures (the request, success, failure and evaluation texts), compiled in as ":/second_screen/<name>.png".
qt_add_resources(DEVICES_SECOND_SCREEN_RCC
  ${CMAKE_CURRENT_SOURCE_DIR}/second_screen/pictures/second_screen_pictures.qrc)
list(APPEND DEVICES_SECOND_SCREEN_SOURCES ${DEVICES_SECOND_SCREEN_RCC})
