#pragma once
// A building a king can mend by standing near it (towers and castles).
namespace game {

class Repairable {
public:
    virtual ~Repairable() = default;
    virtual void Repair(float amount) = 0;
};

} // namespace game
