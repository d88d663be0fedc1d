/*
 * Checks CNInput against SDL's real event queue under the offscreen driver. A left-arrow key-down
 * pushed with SDL_PushEvent must set KeyLeftHeld on the next Update.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "Input/NInput.h"
#include "platform/Window.h"
#include "support/ScratchFolder.h"

namespace {

// The input task on the system's own input, under the offscreen driver.
TEST(InputSdlTest, InjectedLeftKeySetsTheHeldFlag) {
    ScratchFolder folder;
    WriteBytes("Actions.cfg", Bytes("walk;Walk;Left;false\r\n"));
    // The window exists before Begin, since input is taken through it.
    const std::unique_ptr<plat::win::Window> window = plat::win::Window::Create("Brackenfold", 640, 480, true);
    ASSERT_NE(window, nullptr);
    {
        CPRefPtr<CNInput> input(new CNInput);
        ASSERT_TRUE(input->Begin());
        input->Update();
        EXPECT_FALSE(input->KeyLeftHeld());

        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.scancode = SDL_SCANCODE_LEFT;
        event.key.state = SDL_PRESSED;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
        input->Update();
        EXPECT_TRUE(input->KeyLeftHeld());
    }
    // The inner block drops the input before CollectGarbage runs. Flushing the queue keeps any
    // leftover event away from later tests.
    CollectGarbage();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
}

}  // namespace
