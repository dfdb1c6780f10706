# The customer second screen: the picture carousel and its rules, the screen model, the video
# seam and the Qt view.
set(DEVICES_SECOND_SCREEN_SOURCES
  second_screen/ScreenImages.cpp second_screen/ScreenImages.h
  second_screen/VideoPlayer.cpp second_screen/VideoPlayer.h
  second_screen/SecondScreenModel.cpp second_screen/SecondScreenModel.h
  second_screen/views/QtStillPictures.cpp second_screen/views/QtStillPictures.h
  second_screen/views/TFrmShowScreen.cpp second_screen/views/TFrmShowScreen.h
)
