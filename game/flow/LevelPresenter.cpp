#include "game/flow/LevelPresenter.h"

namespace game {

LevelPresenter* LevelPresenter::_active = nullptr;

// A presenter destroyed without unregistering must not be called afterwards.
LevelPresenter::~LevelPresenter() { Unregister(this); }

LevelPresenter* LevelPresenter::active() { return _active; }

void LevelPresenter::Register(LevelPresenter* presenter) { _active = presenter; }

void LevelPresenter::Unregister(LevelPresenter* presenter) {
    if (_active == presenter) _active = nullptr;
}

} // namespace game
