#pragma once
// The page around the browser build: what the game tells it (a failure to show, the progress
// file to carry to the browser's lasting storage, a small status for tests and tools).
#include <string>

namespace engine {
class World;
}

namespace web::WebPage {

// Shows message on the page in place of the game.
void fail(const std::string& message);
// Has every durable write of the progress store copied to the browser's storage, and says once,
// on the page and in the log, when the browser refused that storage (the game then plays on
// with what it has in memory).
void watchStore();
// Puts the frame count, the purse, the land gained this level, the level number and where the
// player's king stands where the page's script can read them (Module.status).
void publish(engine::World& world);

}  // namespace web::WebPage
