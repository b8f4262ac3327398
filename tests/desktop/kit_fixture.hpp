#pragma once
// The kit's process-wide scale back at 1.0 before and after each test.

#include <gtest/gtest.h>

#include "deck_ui/scale.hpp"

namespace zv_test {

class KitTest : public ::testing::Test {
protected:
    KitTest() { reset(); }
    ~KitTest() override { reset(); }

    static void reset() {
        deck_ui::scale().set_screen_dpi(96);
        deck_ui::scale().set_zoom(1.0);
        deck_ui::scale().set_fit(1.0);
    }
};

}  // namespace zv_test
