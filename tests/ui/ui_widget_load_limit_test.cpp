// A panel file that makes widgets without bound: the load stops at the limit, names the file
// and keeps what came before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "ui/ui_manager.h"
#include "ui/ui_widget.h"
#include "widget_env.h"

namespace {

class WidgetLoadLimitTest : public widgetenv::WidgetEnv {
protected:
    // A panel of count children, each with one child of its own when nested is set.
    ui::UIWidget* LoadPanel(const std::string& file, int count, bool nested)
    {
        std::filesystem::create_directories(data_.File("ui"));
        const std::string child = nested ? "{ Name = 'w' .. i, Children = { { Name = 'c' } } }" : "{ Name = 'w' .. i }";
        testsupport::WriteText(data_.File(file), "local c = {} for i = 1, " + std::to_string(count) +
                                                     " do c[i] = " + child +
                                                     " end Panel = { Name = '" + file + "', Children = c }");
        return Manager().AddPanel(file);
    }
    static size_t CountAll(ui::UIWidget* panel)
    {
        std::vector<ui::UIWidget*> all;
        panel->CollectChildren(all, true);
        return all.size();
    }
};

TEST_F(WidgetLoadLimitTest, APanelMakesAtMostTheLimitOfWidgets)
{
    const int limit = ui::UIWidget::kMaxLoadedWidgets;
    const struct {
        const char* file;
        int count;
        bool nested;
        size_t made;
        bool logged;
    } cases[] = {
        {"ui/at.ui", limit, false, static_cast<size_t>(limit), false},
        {"ui/over.ui", limit + 1, false, static_cast<size_t>(limit), true},
        {"ui/many.ui", 20000, false, static_cast<size_t>(limit), true},
        // Grandchildren count too.
        {"ui/nested.ui", limit, true, static_cast<size_t>(limit), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::ScopedLogCapture log;
        ui::UIWidget* panel = LoadPanel(c.file, c.count, c.nested);
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(CountAll(panel), c.made);
        const bool logged = log.Text().find(std::string("UI file ") + c.file + " makes more than") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << log.Text();
    }
}

} // namespace
