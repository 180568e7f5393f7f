/*
 * Makes tweens, keeps them in two lists and plays them in game time. The factory calls wrap a
 * property in a getter and a setter, or build a jump, punch or sequence; add then puts the tween
 * into tweens_, or into pending_ while update runs. Each update advances the clocks in tweens_,
 * drops what is no longer active and lets pending_ join. Callbacks may come back into kill,
 * release and the factories in the middle of a walk, so while walking_ is above zero an entry is
 * marked or emptied in place rather than erased.
 */
#include "engine/tween/TweenSystem.h"

#include <algorithm>

namespace engine {

TweenSystem::TweenSystem() = default;
TweenSystem::~TweenSystem() = default;

TweenSystem& TweenSystem::of(World& world) {
    // Looks before adding, so later calls for the same world get the same system.
    if (TweenSystem* s = world.system<TweenSystem>()) return *s;
    return world.addSystem<TweenSystem>();
}

// The transform lambdas hold a raw pointer to the object: a tween only calls them while its
// target, that object, exists.
ValueTween<glm::vec3>& TweenSystem::move(SceneObject& object, const glm::vec3& end, float duration) {
    Transform* t = &object.transform();
    // The getter runs when the tween starts, after its delay, not in this call. An object moved in
    // between therefore sets off from where it is then, unless setFrom gave a start.
    return to<glm::vec3>(&object, [t] { return t->position(); }, [t](const glm::vec3& v) { t->setPosition(v); },
                         end, duration);
}

ValueTween<glm::vec3>& TweenSystem::moveLocal(SceneObject& object, const glm::vec3& end, float duration) {
    Transform* t = &object.transform();
    return to<glm::vec3>(&object, [t] { return t->localPosition(); },
                         [t](const glm::vec3& v) { t->setLocalPosition(v); }, end, duration);
}

ValueTween<float>& TweenSystem::moveY(SceneObject& object, float end, float duration) {
    Transform* t = &object.transform();
    return to<float>(&object, [t] { return t->position().y; },
                     [t](const float& y) {
                         // Reads the whole position afresh at each step and replaces y alone, so x
                         // and z may be changed by another tween meanwhile. moveLocalY and scaleY
                         // treat their vectors the same way.
                         glm::vec3 p = t->position();
                         p.y = y;
                         t->setPosition(p);
                     },
                     end, duration);
}

ValueTween<float>& TweenSystem::moveLocalY(SceneObject& object, float end, float duration) {
    Transform* t = &object.transform();
    return to<float>(&object, [t] { return t->localPosition().y; },
                     [t](const float& y) {
                         glm::vec3 p = t->localPosition();
                         p.y = y;
                         t->setLocalPosition(p);
                     },
                     end, duration);
}

ValueTween<glm::vec3>& TweenSystem::scale(SceneObject& object, const glm::vec3& end, float duration) {
    Transform* t = &object.transform();
    return to<glm::vec3>(&object, [t] { return t->localScale(); }, [t](const glm::vec3& v) { t->setLocalScale(v); },
                         end, duration);
}

ValueTween<glm::vec3>& TweenSystem::scale(SceneObject& object, float end, float duration) {
    // One number fills all three axes: 2 becomes (2, 2, 2).
    return scale(object, glm::vec3(end), duration);
}

ValueTween<float>& TweenSystem::scaleY(SceneObject& object, float end, float duration) {
    Transform* t = &object.transform();
    return to<float>(&object, [t] { return t->localScale().y; },
                     [t](const float& y) {
                         glm::vec3 s = t->localScale();
                         s.y = y;
                         t->setLocalScale(s);
                     },
                     end, duration);
}

ValueTween<glm::quat>& TweenSystem::rotate(SceneObject& object, const glm::quat& end, float duration) {
    Transform* t = &object.transform();
    return to<glm::quat>(&object, [t] { return t->rotation(); }, [t](const glm::quat& q) { t->setRotation(q); },
                         end, duration);
}

ValueTween<glm::quat>& TweenSystem::rotateLocal(SceneObject& object, const glm::quat& end, float duration) {
    Transform* t = &object.transform();
    return to<glm::quat>(&object, [t] { return t->localRotation(); },
                         [t](const glm::quat& q) { t->setLocalRotation(q); }, end, duration);
}

ValueTween<glm::vec3>& TweenSystem::rotateEuler(SceneObject& object, const glm::vec3& endDegrees, float duration) {
    Transform* t = &object.transform();
    // Angles blend as plain numbers: from 350 to 10 about Y the object sweeps 340 degrees back
    // through 180, where rotate would take the arc of 20.
    return to<glm::vec3>(&object, [t] { return t->eulerAngles(); },
                         [t](const glm::vec3& e) { t->setEulerAngles(e); }, endDegrees, duration);
}

ValueTween<glm::vec3>& TweenSystem::rotateLocalEuler(SceneObject& object, const glm::vec3& endDegrees,
                                                     float duration) {
    Transform* t = &object.transform();
    return to<glm::vec3>(&object, [t] { return t->localEulerAngles(); },
                         [t](const glm::vec3& e) { t->setLocalEulerAngles(e); }, endDegrees, duration);
}

ValueTween<glm::vec4>& TweenSystem::color(Tracked* target, std::function<glm::vec4()> getter,
                                          std::function<void(const glm::vec4&)> setter, const glm::vec4& end,
                                          float duration) {
    // The target is all that guards these functions, so whatever they capture must live at least
    // as long as it does.
    return to<glm::vec4>(target, std::move(getter), std::move(setter), end, duration);
}

ValueTween<float>& TweenSystem::fade(Tracked* target, std::function<glm::vec4()> getColor,
                                     std::function<void(const glm::vec4&)> setColor, float alpha, float duration) {
    // Captures a copy of getColor because the setter needs it too: it fetches the current colour
    // at each step and changes only the alpha.
    auto get = [getColor] { return getColor().a; };
    auto set = [getColor, setColor](const float& a) {
        glm::vec4 c = getColor();
        c.a = a;
        setColor(c);
    };
    return to<float>(target, std::move(get), std::move(set), alpha, duration);
}

ValueTween<glm::vec2>& TweenSystem::anchorPosition(Tracked* target, std::function<glm::vec2()> getter,
                                                   std::function<void(const glm::vec2&)> setter,
                                                   const glm::vec2& end, float duration) {
    return to<glm::vec2>(target, std::move(getter), std::move(setter), end, duration);
}

Sequence& TweenSystem::makeJump(SceneObject& object, const glm::vec3& end, float height, int count, float duration,
                                bool local) {
    // This reference stays valid while the add below grows the list, since entries own their
    // tweens by pointer. The jump first joins the system like other tweens; append then takes it
    // into the sequence.
    Sequence& s = sequence(&object);
    s.append(add(std::make_unique<JumpTween>(object, end, height, count, duration, local)));
    return s;
}

Sequence& TweenSystem::jump(SceneObject& object, const glm::vec3& end, float height, int count, float duration) {
    return makeJump(object, end, height, count, duration, false);
}

Sequence& TweenSystem::jumpLocal(SceneObject& object, const glm::vec3& end, float height, int count,
                                 float duration) {
    return makeJump(object, end, height, count, duration, true);
}

PunchTween& TweenSystem::makePunch(SceneObject& object, PunchTween::Property property, const glm::vec3& punch,
                                   float duration, int vibrato, float elasticity) {
    return add(std::make_unique<PunchTween>(object, property, punch, duration, vibrato, elasticity));
}

PunchTween& TweenSystem::punchPosition(SceneObject& object, const glm::vec3& punch, float duration, int vibrato,
                                       float elasticity) {
    return makePunch(object, PunchTween::Property::Position, punch, duration, vibrato, elasticity);
}

PunchTween& TweenSystem::punchScale(SceneObject& object, const glm::vec3& punch, float duration, int vibrato,
                                    float elasticity) {
    return makePunch(object, PunchTween::Property::Scale, punch, duration, vibrato, elasticity);
}

PunchTween& TweenSystem::punchRotation(SceneObject& object, const glm::vec3& punchDegrees, float duration,
                                       int vibrato, float elasticity) {
    return makePunch(object, PunchTween::Property::Rotation, punchDegrees, duration, vibrato, elasticity);
}

Sequence& TweenSystem::sequence(Tracked* target) { return add(std::make_unique<Sequence>(*this, target)); }

// Ends the active tweens in both lists that pass the match and returns how many. Ended ones keep
// their entry, inactive, until an update sweeps them out.
template <class Match>
int TweenSystem::endWhere(Match match, bool complete) {
    // Callbacks may add tweens (not ended here: they were made after the call) or end others.
    int ended = 0;
    // A count rather than a flag: a callback may call kill again, and when that inner walk ends
    // the outer one must still keep release from shifting entries under its index.
    ++walking_;
    for (auto* list : {&tweens_, &pending_}) {
        const size_t count = list->size();
        for (size_t i = 0; i < count; ++i) {
            if (!match.mayMatch((*list)[i].target)) continue;
            // Indexed anew in each round, because a callback that adds a tween may reallocate the
            // vector. The pointer is null for a tween handed to a sequence, and one that an
            // earlier callback ended is inactive, so it is not counted twice.
            Tween* t = (*list)[i].tween.get();
            if (!t || !t->isActive() || !match(*t)) continue;
            t->kill(complete);
            ++ended;
        }
    }
    --walking_;
    return ended;
}

namespace {
// What endWhere ends; mayMatch passes over entries by the target they were made for.
template <class F> struct AnyTween {
    F test;
    bool mayMatch(const Tracked*) const { return true; }
    bool operator()(const Tween& t) const { return test(t); }
};
// Lets AnyTween{lambda} take its type from the lambda, whose type has no name to write.
template <class F> AnyTween(F) -> AnyTween<F>;
struct TweenOf {
    const Tracked* target;
    // A tween's target never changes; one whose target is gone no longer matches anything.
    bool mayMatch(const Tracked* madeFor) const { return madeFor == target; }
    // mayMatch compares addresses only, and a new object may occupy the address of a dead one.
    // target() is null for a tween whose target is gone, so the newcomer does not end its
    // predecessor's tweens.
    bool operator()(const Tween& t) const { return t.target() == target; }
};
} // namespace

int TweenSystem::kill(const Tracked* target, bool complete) {
    // Tweens made without a target store null, so without this test a null argument would end them
    // all.
    if (!target) return 0;
    return endWhere(TweenOf{target}, complete);
}

int TweenSystem::complete(const Tracked* target) { return kill(target, true); }

int TweenSystem::killById(int id, bool complete) {
    // Zero is the id of tweens that were given none; searching for it would end all of those.
    if (id == 0) return 0;
    return endWhere(AnyTween{[id](const Tween& t) { return t.id() == id; }}, complete);
}

int TweenSystem::completeById(int id) { return killById(id, true); }

int TweenSystem::killAll(bool complete) {
    return endWhere(AnyTween{[](const Tween&) { return true; }}, complete);
}

bool TweenSystem::isTweening(const Tracked* target) const {
    if (!target) return false;
    // pending_ is searched too, so a tween made by a callback earlier in the same update already
    // counts.
    for (const auto* list : {&tweens_, &pending_})
        for (const Entry& e : *list)
            if (e.target == target && e.tween && e.tween->isActive() && e.tween->target() == target) return true;
    return false;
}

// Counts rather than adding up the list sizes, because ended and handed-over entries linger until
// the next sweep. A sequence counts as one tween, whatever it contains.
size_t TweenSystem::activeCount() const {
    size_t n = 0;
    for (const auto* list : {&tweens_, &pending_})
        for (const Entry& e : *list)
            if (e.tween && e.tween->isActive()) ++n;
    return n;
}

std::unique_ptr<Tween> TweenSystem::release(Tween& tween) {
    // During an update new tweens go to pending_, so the latest one is there.
    for (auto* list : {&pending_, &tweens_}) {
        // Usually the tween made last: search from the back.
        for (auto it = list->rbegin(); it != list->rend(); ++it) {
            if (it->tween.get() != &tween) continue;
            std::unique_ptr<Tween> out = std::move(it->tween);
            // A reverse iterator's base() lies one past its element, hence the step: for the last
            // of three entries, base() is index 3 and std::next(it).base() is index 2. During a
            // walk the emptied entry stays, since erasing it would make the walk skip its
            // neighbour.
            if (walking_ == 0) list->erase(std::next(it).base());
            return out;
        }
    }
    return nullptr;
}

void TweenSystem::update(World& world) {
    const double dt = world.time().deltaTime;
    // From here on add fills pending_, so tweens_ keeps its size and storage during the walk, and
    // a tween made in a callback does not receive this frame's dt.
    updating_ = true;
    ++walking_;
    const size_t count = tweens_.size();
    for (size_t i = 0; i < count; ++i) {
        Tween* t = tweens_[i].tween.get();
        // Tested just before each tween plays, since a callback earlier in this loop may have
        // ended or released it.
        if (!t || t->killed_ || t->finished_) continue;
        // The clock also covers the delay and all passes, and goTo gets the total, not the step:
        // with a delay of 0.5 and a duration of 1, an elapsed time of 0.75 is a quarter of the
        // first pass.
        t->elapsed_ += dt;
        t->goTo(t->elapsed_, true);
    }
    --walking_;
    updating_ = false;

    // Erasing is possible only now that no walk is in progress. This also drops orphaned tweens
    // and the null entries that release left.
    std::erase_if(tweens_, [](const Entry& e) { return !e.tween || !e.tween->isActive(); });
    // Tweens made and already ended within this update do not join; clear destroys them.
    for (Entry& e : pending_)
        if (e.tween && e.tween->isActive()) tweens_.push_back(std::move(e));
    pending_.clear();
}

} // namespace engine
