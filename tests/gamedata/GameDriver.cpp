/*
 * Hands the game's clock to the driver for its lifetime, runs the whole program, then unmounts the
 * archives it mounted.
 */
#include "GameDriver.h"

#include "core/PApplication.h"
#include "core/PArchive.h"

namespace gamedata {

GameDriver::GameDriver(uint64_t passLimit) : SdlMessageSource(nullptr), passLimit_(passLimit) {
    plat::win::SetClock(&clock_);
}

GameDriver::~GameDriver() { plat::win::SetClock(nullptr); }

void GameDriver::Run() {
    // The driver is the application's message source, so its PeekMessage paces each pass.
    CPApplication application(this);
    application.RunApplication(nullptr);
    UnmountArchives();
}

}  // namespace gamedata
