#include "UiTestApp.h"

#include "ui/ScreenRender.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <memory>

namespace uitest {

namespace {

//! Owns the application and ends it when the tests end, before static destruction: Qt's own
//! globals are gone by then and a QApplication destroyed after them crashes the process.
class AppEnvironment : public ::testing::Environment
{
public:
    QApplication &App()
    {
        if (!m_app) {
            m_app = std::make_unique<QApplication>(m_argc, m_argv);
            ui::UseCjkFont();
        }
        return *m_app;
    }
    void TearDown() override { m_app.reset(); }

private:
    int m_argc = 1;
    char m_name[8] = "test_ui";
    char *m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_app;
};

} // namespace

void EnsureApp()
{
    // gtest owns and tears down the environment.
    static AppEnvironment *environment =
        static_cast<AppEnvironment *>(::testing::AddGlobalTestEnvironment(new AppEnvironment));
    environment->App();
}

} // namespace uitest
