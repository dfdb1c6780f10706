// The frames the main window hosts on its second page, registered with the application context
// before the main window exists. The sale screen's issue adds its frame (an ISaleFrame under
// kSaleFrameClass) here, and its widget with RegisterFrameWidget.
#pragma once

#include <functional>
#include <string>

class QWidget;

namespace core {
class IPrompt;
}

namespace shell {

class TAppContext;

//! Registers every frame of the program with the context (the frames live for the process);
//! their questions and messages go through `prompt` (null: each frame makes its own).
void RegisterFrames(TAppContext &context, core::IPrompt *prompt = nullptr);
//! The context ends: the next RegisterFrames makes the frames afresh, even for a context that
//! stands where this one stood.
void ForgetFramesOf(const TAppContext &context);

//! A sale is under way on the process's sale frame, or its item cache is still being filled.
bool SaleUnderWay();

//! The widget that shows a registered frame, made once when the main window first hosts it.
void RegisterFrameWidget(const std::string &frameClass, std::function<QWidget *()> make);
//! Null when no widget is registered for the class.
std::function<QWidget *()> FrameWidgetMaker(const std::string &frameClass);

} // namespace shell
