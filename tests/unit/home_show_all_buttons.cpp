/*
 * Checks the register that maps a chart id to the button of its title bar, when views create and
 * destroy title bars in an order nobody controls. Plain QQuickItem objects stand for the bars, and
 * lookups are made after a sequence of attach and detach calls.
 */
#include "elements/home/ShowAllButtons.h"

#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Title bars come and go in any order: each step attaches or detaches bar `bar` (0 or 1) of the
// same chart; afterwards the chart's button is `expected` (-1: none).
struct Step {
    bool attach;
    int bar;
};

struct OrderCase {
    const char *name;
    std::vector<Step> steps;
    int expected;
};

class ShowAllButtonsOrder : public testing::TestWithParam<OrderCase> {};

// Detaching names the bar as well as the chart. With attach 0, attach 1, detach 0 the old bar
// leaves late, and bar 1 must stay registered.
TEST_P(ShowAllButtonsOrder, TheChartKeepsTheButtonOfItsLiveTitleBar) {
    const OrderCase &c = GetParam();
    ShowAllButtons buttons;
    QQuickItem bars[2];
    for (const Step &step : c.steps) {
        if (step.attach)
            buttons.attach(QStringLiteral("songs"), &bars[step.bar]);
        else
            buttons.detach(QStringLiteral("songs"), &bars[step.bar]);
    }
    EXPECT_EQ(buttons.button(QStringLiteral("songs")),
              c.expected < 0 ? nullptr : &bars[c.expected]);
    // A chart that was not attached has no button, whatever the others did.
    EXPECT_EQ(buttons.button(QStringLiteral("stories")), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ShowAllButtonsOrder,
    testing::Values(OrderCase{"built", {{true, 0}}, 0},
                    OrderCase{"builtAndGone", {{true, 0}, {false, 0}}, -1},
                    OrderCase{"rebuiltAfterTheOldLeft", {{true, 0}, {false, 0}, {true, 1}}, 1},
                    OrderCase{"rebuiltBeforeTheOldLeft", {{true, 0}, {true, 1}, {false, 0}}, 1},
                    OrderCase{"neverBuilt", {}, -1}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ShowAllButtons, AButtonDestroyedWithoutDetachingIsNone) {
    ShowAllButtons buttons;
    auto bar = std::make_unique<QQuickItem>();
    buttons.attach(QStringLiteral("songs"), bar.get());
    // Destroys the item while it is still registered; the lookup must then give null, not a
    // dangling pointer.
    bar.reset();
    EXPECT_EQ(buttons.button(QStringLiteral("songs")), nullptr);
}

} // namespace
