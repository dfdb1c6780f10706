#include "UiTestApp.h"

#include "ui/ScreenRender.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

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

void ExpectPicture(QWidget &widget, const QString &folder, const std::string &name)
{
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath(QString::fromStdString(name) + ".png");
    ASSERT_TRUE(ui::SavePng(widget, path));
    EXPECT_GT(QFileInfo(path).size(), 0);
    int chinese = 0;
    const QStringList problems = ui::CheckVisibleText(widget, &chinese);
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
    EXPECT_GT(chinese, 0) << "no Chinese text was drawn";
}

void EnsureApp()
{
    // gtest owns and tears down the environment.
    static AppEnvironment *environment =
        static_cast<AppEnvironment *>(::testing::AddGlobalTestEnvironment(new AppEnvironment));
    environment->App();
}

} // namespace uitest
