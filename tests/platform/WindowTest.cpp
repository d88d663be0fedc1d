#include <gtest/gtest.h>

#include "platform/Window.h"

TEST(WindowTest, ClientAreaHasRequestedSize) {
    auto window = plat::win::Window::Create("Brackenfold", 800, 600, true);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->ClientWidth(), 800);
    EXPECT_EQ(window->ClientHeight(), 600);
}
