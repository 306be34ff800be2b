// A panel file that makes widgets without bound: the load stops at the limit, names the file
// and keeps what came before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/allocation_limit.h"
#include "support/test_support.h"
#include "ui/ui_dropdown.h"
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

// The panel's script makes the options of a drop-down, each a text widget: they count with
// the children, so a short file cannot make thousands.
TEST_F(WidgetLoadLimitTest, DropDownOptionsCountWithTheWidgetsOfTheFile)
{
    const int limit = ui::UIWidget::kMaxLoadedWidgets;
    std::filesystem::create_directories(data_.File("ui"));
    const struct {
        const char* file;
        int options;
        int kept;
        bool logged;
    } cases[] = {
        // The panel's own child is the drop-down: limit - 1 options fill the budget.
        {"ui/drop_at.ui", limit - 1, limit - 1, false},
        {"ui/drop_many.ui", 20000, limit - 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::WriteText(data_.File(c.file), "local o = {} for i = 1, " + std::to_string(c.options) +
                                                       " do o[i] = 'x' .. i end Panel = { Name = '" + c.file +
                                                       "', Children = { { Name = 'd', Type = 'DropDown', Options = o } } }");
        testsupport::ScopedLogCapture log;
        ui::UIWidget* panel = Manager().AddPanel(c.file);
        ASSERT_NE(panel, nullptr);
        auto* dropDown = dynamic_cast<ui::UIDropDown*>(panel->FindChild("d"));
        ASSERT_NE(dropDown, nullptr);
        EXPECT_EQ(dropDown->GetOptionCount(), c.kept);
        const bool logged = log.Text().find(std::string("UI file ") + c.file + " makes more than") != std::string::npos;
        EXPECT_EQ(logged, c.logged) << log.Text();
    }
}

// Memory running out half-way through a panel refuses that panel with a line naming the file;
// the widgets built so far are freed, and the same file loads once memory is back.
TEST_F(WidgetLoadLimitTest, OutOfMemoryRefusesThePanel)
{
    std::filesystem::create_directories(data_.File("ui"));
    // A few megabytes of text: its wide copy is the one large claim of the load.
    testsupport::WriteText(data_.File("ui/big.ui"), "local s = 'x' for i = 1, 22 do s = s .. s end "
                                                     "Panel = { Name = 'big', Children = { { Name = 'a' }, "
                                                     "{ Name = 't', Text = s } } }");
    {
        testsupport::ScopedLogCapture log;
        testsupport::ScopedAllocationLimit limit(6u << 20);
        EXPECT_EQ(Manager().AddPanel("ui/big.ui"), nullptr);
        EXPECT_NE(log.Text().find("Out of memory loading UI panel ui/big.ui"), std::string::npos) << log.Text();
    }
    EXPECT_EQ(Manager().FindPanel("big"), nullptr);
    ui::UIWidget* panel = Manager().AddPanel("ui/big.ui");
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->FindChild("t"), nullptr);
}

} // namespace
