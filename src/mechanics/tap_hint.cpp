#include "mechanics/tap_hint.h"

#include "game/game_manager.h"
#include "game/map_level_manager.h"
#include "mechanics/rope_node.h"
#include "mechanics/stick_barrier.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"
#include "platform/physics/collider_2d.h"

#include <algorithm>
#include <cmath>

namespace kast {

namespace {

// Where a finger would touch the object: the middle of its collider, else its position.
Vec2 TouchPoint(const Transform& t) {
    if (const Collider2D* collider = t.gameObject().GetComponent<Collider2D>()) {
        return collider->bounds().Center();
    }
    return t.position();
}

} // namespace

void TapHint::Describe(Fields& f) {
    f("pin", pin);
    f("hand", hand);
    f("ring", ring);
}

void TapHint::Start() {
    // The level this hint belongs to: the nearest layout up its parents, else the one in play.
    Transform* root = nullptr;
    Transform* target = nullptr;
    for (Transform* t = &transform(); t != nullptr; t = t->parent()) {
        if (t->gameObject().GetComponent<MapLevelManager>() != nullptr) {
            root = t;
            break;
        }
    }
    if (root == nullptr && MapLevelManager::Instance != nullptr) {
        root = &MapLevelManager::Instance->transform();
    }
    if (root != nullptr) {
        target = root->Find(pin);
        // Only what is still in place counts: a hint shown in the middle of a level goes at the
        // next pull, not at the ones made before it came.
        for (StickBarrier* p : root->gameObject().GetComponentsInChildren<StickBarrier>()) {
            if (target == nullptr && p->gameObject().name == pin) {
                target = &p->transform(); // a pin deeper in the level than a child of its root
            }
            if (!p->beginMove && p->gameObject().activeInHierarchy()) {
                m_pins.emplace_back(p);
            }
        }
        for (RopeNode* r : root->gameObject().GetComponentsInChildren<RopeNode>()) {
            if (target == nullptr && r->gRopeParent && r->gRopeParent->name == pin) {
                target = &r->gRopeParent->transform;
            }
            if (r->gameObject().activeInHierarchy()) {
                m_ropes.emplace_back(r);
            }
        }
    }
    if (target == nullptr) {
        log::Warning(gameObject().name, ": no pin named '", pin,
                     "' in the level to point at; the hint stays hidden");
        Finish();
        return;
    }
    m_found = true;
    m_tip = TouchPoint(*target);
    // A rope is cut by a swipe: the hand sweeps across its middle segment instead of tapping.
    std::vector<RopeNode*> segments = target->gameObject().GetComponentsInChildren<RopeNode>();
    if (!segments.empty()) {
        m_swipe = true;
        const Vec2 first = segments.front()->transform().position();
        const Vec2 last = segments.back()->transform().position();
        m_tip = segments[segments.size() / 2]->transform().position();
        const Vec2 along = last - first;
        const float length = along.Length();
        m_across = length > 1e-4f ? Vec2{along.y / length, -along.x / length} : Vec2{1.0f, 0.0f};
        if (m_across.x < 0.0f) {
            m_across = m_across * -1.0f; // sweep left to right
        }
        if (ring) {
            ring->gameObject().SetActive(false);
        }
    }
    transform().SetPosition(m_tip);
    if (ring) {
        m_ringAlpha = ring->color.a;
    }
}

bool TapHint::SomethingMoved() const {
    const bool pinMoved = std::any_of(m_pins.begin(), m_pins.end(), [](const Ref<StickBarrier>& p) {
        return !p || p->beginMove || !p->gameObject().activeInHierarchy();
    });
    const bool ropeCut = std::any_of(m_ropes.begin(), m_ropes.end(), [](const Ref<RopeNode>& r) {
        return !r || !r->gameObject().activeInHierarchy();
    });
    return pinMoved || ropeCut;
}

void TapHint::Finish() {
    m_done = true;
    gameObject().SetActive(false);
}

void TapHint::Update(float dt) {
    if (m_done) {
        return;
    }
    const GameManager* gm = GameManager::Instance;
    const bool decided = gm != nullptr && (gm->gameState == GameManager::GAMESTATE::WIN ||
                                           gm->gameState == GameManager::GAMESTATE::LOSE);
    if (decided || SomethingMoved()) {
        Finish();
        return;
    }
    m_time += dt;
    if (m_swipe) {
        // Across the rope in the first two thirds of the stroke, a pause, then again.
        const float phase = std::fmod(m_time, kSwipePeriod) / kSwipePeriod;
        const float t = std::min(1.0f, phase / 0.65f);
        const float eased = t * t * (3.0f - 2.0f * t);
        if (hand) {
            hand->SetPosition(m_tip + m_across * (kSwipeReach * (2.0f * eased - 1.0f)));
        }
        return;
    }
    const float phase = std::fmod(m_time, kPeriod) / kPeriod; // 0 at the press, up to 1
    // Down onto the pin in the first third of the tap, then slowly back up.
    const float lift = phase < 0.3f ? 1.0f - phase / 0.3f : (phase - 0.3f) / 0.7f;
    if (hand) {
        hand->SetPosition(m_tip + Vec2{0.6f, -0.8f} * (kBob * lift));
    }
    if (ring) {
        // Each press sends out a ring that widens and fades.
        const float grow = phase < 0.3f ? 0.0f : (phase - 0.3f) / 0.7f;
        ring->transform().SetLocalScale(Vec2{1.0f, 1.0f} * (0.6f + kRingGrowth * grow));
        ring->color = ring->color.WithAlpha(m_ringAlpha * (1.0f - grow));
        ring->outlineColor = ring->outlineColor.WithAlpha(1.0f - grow);
    }
}

} // namespace kast
