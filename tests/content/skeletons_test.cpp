// The character, chest and hammer skeletons the game ships: every animation, skin and event the characters'
// code asks for by name exists, loops loop seamlessly, one-shots end and hold, strikes land where the
// weapon is, and the figures stand at the size and facing the levels are built for.
#include "platform/anim/animation_state.h"
#include "platform/anim/skeleton.h"
#include "platform/anim/skeleton_data.h"
#include "platform/anim/skin.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace kast {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

const char* const kHeroes[] = {"knight", "ninja", "viking", "wizard", "pirate", "robot"};

std::shared_ptr<const SkeletonData> Load(const std::string& name) {
    std::string error;
    auto data =
        SkeletonData::LoadFile(std::string(KAST_CONTENT_DIR) + "/skeletons/" + name + ".json", &error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

// The skin the game builds at run time: a fresh "new-skin" with the named parts added in order.
Skin Dress(const SkeletonData& data, std::initializer_list<const char*> parts) {
    Skin skin("new-skin");
    for (const char* part : parts) {
        const Skin* found = data.FindSkin(part);
        EXPECT_NE(found, nullptr) << data.name << " has no skin \"" << part << "\"";
        if (found != nullptr) {
            skin.AddSkin(*found);
        }
    }
    return skin;
}

// A skeleton wearing `skin` (none: the default skin only), posed by `animation` after `time` seconds.
struct Posed {
    Skeleton skeleton;
    std::vector<SkeletonShape> shapes;
};

Posed Pose(const std::shared_ptr<const SkeletonData>& data, const Skin* skin, const std::string& animation,
           float time, float scaleX = 1.0f) {
    Posed posed{Skeleton(data), {}};
    if (skin != nullptr) {
        posed.skeleton.SetSkin(*skin);
    }
    posed.skeleton.scaleX = scaleX;
    posed.skeleton.SetToSetupPose();
    AnimationState state(data);
    state.SetAnimation(0, animation, false);
    state.Update(time);
    state.Apply(posed.skeleton);
    posed.skeleton.UpdateWorldTransform();
    posed.skeleton.CollectShapes(posed.shapes);
    return posed;
}

// Box around what one slot draws; empty (min > max) when it draws nothing.
Bounds SlotBounds(const Posed& posed, const std::string& slot) {
    int index = posed.skeleton.Data().SlotIndex(slot);
    EXPECT_GE(index, 0) << posed.skeleton.Data().name << " has no slot " << slot;
    std::vector<SkeletonShape> mine;
    for (const SkeletonShape& shape : posed.shapes) {
        if (shape.slot == index) {
            mine.push_back(shape);
        }
    }
    if (mine.empty()) {
        float inf = std::numeric_limits<float>::infinity();
        return {{inf, inf}, {-inf, -inf}};
    }
    return Skeleton::BoundsOf(mine, {});
}

bool Draws(const Posed& posed, const std::string& slot) {
    Bounds box = SlotBounds(posed, slot);
    return box.min.x <= box.max.x;
}

// Largest distance between matching points of two shape lists; infinite when they differ in kind.
float ShapeDistance(const std::vector<SkeletonShape>& a, const std::vector<SkeletonShape>& b) {
    if (a.size() != b.size()) {
        return std::numeric_limits<float>::infinity();
    }
    float worst = 0.0f;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].slot != b[i].slot || a[i].points.size() != b[i].points.size()) {
            return std::numeric_limits<float>::infinity();
        }
        worst = std::max(worst, Vec2::Distance(a[i].center, b[i].center));
        worst = std::max(worst, std::fabs(a[i].radius - b[i].radius));
        worst = std::max(worst, std::fabs(a[i].fill.a - b[i].fill.a));
        for (size_t p = 0; p < a[i].points.size(); ++p) {
            worst = std::max(worst, Vec2::Distance(a[i].points[p], b[i].points[p]));
        }
    }
    return worst;
}

struct AnimationNeed {
    const char* file;
    const char* animation;
    bool loop; // how the game plays it
};

// Every animation the characters' code plays, and how it plays it.
const AnimationNeed kAnimations[] = {
    {"hero", "idle", true},
    {"hero", "walk", true},
    {"hero", "walk_sword", true},
    {"hero", "attack", false},
    {"hero", "open", false},
    {"hero", "open_sword", false},
    {"hero", "victory", true},
    {"hero", "victory_hostage", false},
    {"hero", "death", false},
    {"hero", "blink", false},
    {"hostage", "idle", true},
    {"hostage", "saved", false},
    {"hostage", "saved_loop", true},
    {"hostage", "death", false},
    {"enemy_melee", "idle", true},
    {"enemy_melee", "run", true},
    {"enemy_melee", "attack", false},
    {"enemy_melee", "death", false},
    {"enemy_range", "idle", true},
    {"enemy_range", "run", true},
    {"enemy_range", "attack", false},
    {"enemy_range", "death", false},
    {"enemy_monster", "idle", true},
    {"enemy_monster", "run", true},
    {"enemy_monster", "attack", false},
    {"enemy_monster", "death", false},
    {"chest", "idle", true},
    {"chest", "open", false},
    {"hammer", "bua", true},
};

TEST(SkeletonContent, LoopsEndWhereTheyStartAndOneShotsEndOnceAndHold) {
    for (const AnimationNeed& need : kAnimations) {
        SCOPED_TRACE(std::string(need.file) + " " + need.animation);
        auto data = Load(need.file);
        ASSERT_NE(data, nullptr);
        const SkeletonAnimation* animation = data->FindAnimation(need.animation);
        ASSERT_NE(animation, nullptr);
        EXPECT_GT(animation->duration, 0.1f);
        float d = animation->duration;
        if (need.loop) {
            // The last frame before the wrap shows what the first frame shows: no pop between passes.
            float gap = ShapeDistance(Pose(data, nullptr, need.animation, 0.0f).shapes,
                                      Pose(data, nullptr, need.animation, d - 1e-4f).shapes);
            EXPECT_LT(gap, 0.005f);
            continue;
        }
        // A one-shot is over in a couple of seconds at most (the win and death sequences wait on them),
        // reports its end once, and then stays on its last pose.
        EXPECT_LE(d, 2.0f);
        AnimationState state(data);
        int completions = 0;
        state.AddCompleteListener([&](TrackEntry&) { ++completions; });
        TrackEntry* entry = state.SetAnimation(0, need.animation, false);
        ASSERT_NE(entry, nullptr);
        for (float t = 0.0f; t < d + 1.0f; t += kFrame) {
            state.Update(kFrame);
        }
        EXPECT_EQ(completions, 1);
        EXPECT_TRUE(state.GetCurrent(0)->IsComplete());
        EXPECT_LT(ShapeDistance(Pose(data, nullptr, need.animation, d).shapes,
                                Pose(data, nullptr, need.animation, d + 1.0f).shapes),
                  1e-5f);
    }
}

TEST(SkeletonContent, EverySlotAndKeyedAttachmentResolvesInEverySkin) {
    struct Case {
        const char* file;
        std::vector<std::string> skins; // empty: the default skin alone
    };
    std::vector<std::string> heroSkins = {"kiem"};
    for (const char* hero : kHeroes) {
        heroSkins.push_back(hero);
        heroSkins.push_back(std::string(hero) + "-sword");
    }
    const Case cases[] = {
        {"hero", heroSkins}, {"hostage", {}},       {"enemy_melee", {}},
        {"enemy_range", {}}, {"enemy_monster", {}}, {"chest", {}},
    };
    for (const Case& c : cases) {
        auto data = Load(c.file);
        ASSERT_NE(data, nullptr);
        std::vector<std::string> skins = c.skins.empty() ? std::vector<std::string>{""} : c.skins;
        for (const std::string& skinName : skins) {
            SCOPED_TRACE(std::string(c.file) + " skin \"" + skinName + "\"");
            Skeleton skeleton(data);
            if (!skinName.empty()) {
                ASSERT_NE(data->FindSkin(skinName), nullptr);
                skeleton.SetSkin(Dress(*data, {skinName.c_str()}));
            }
            skeleton.SetSlotsToSetupPose();
            const Skin* kiem = data->FindSkin("kiem");
            for (const SlotData& slot : data->slots) {
                // The hero's sword parts exist only in skins that hold a sword.
                bool swordPart =
                    kiem != nullptr && kiem->GetAttachment(slot.index, slot.attachment) != nullptr;
                bool armed = skinName == "kiem" || skinName.find("-sword") != std::string::npos;
                if (!slot.attachment.empty() && (!swordPart || armed)) {
                    EXPECT_NE(skeleton.GetAttachment(slot.index, slot.attachment), nullptr)
                        << "slot " << slot.name << " wears \"" << slot.attachment << "\"";
                }
            }
            for (const SkeletonAnimation& animation : data->animations) {
                for (const SkeletonAnimation::SlotTimeline& timeline : animation.slots) {
                    for (const SkeletonAnimation::AttachmentKey& key : timeline.attachment) {
                        if (!key.name.empty()) {
                            EXPECT_NE(skeleton.GetAttachment(timeline.slot, key.name), nullptr)
                                << animation.name << " keys \"" << key.name << "\" on slot "
                                << data->slots[static_cast<size_t>(timeline.slot)].name;
                        }
                    }
                }
            }
        }
    }
}

TEST(SkeletonContent, HeroSkinsDressTheWholeHeroAndSwordSkinsAddTheSword) {
    auto data = Load("hero");
    ASSERT_NE(data, nullptr);
    const Skin* kiem = data->FindSkin("kiem");
    ASSERT_NE(kiem, nullptr);
    // "kiem" is the sword alone, so it can be laid over any hero.
    std::vector<int> swordSlots;
    for (const SlotData& slot : data->slots) {
        if (kiem->GetAttachment(slot.index, slot.attachment) != nullptr) {
            swordSlots.push_back(slot.index);
        }
    }
    ASSERT_FALSE(swordSlots.empty());
    EXPECT_EQ(kiem->Size(), swordSlots.size());
    auto isSword = [&](int slot) { return std::count(swordSlots.begin(), swordSlots.end(), slot) > 0; };

    std::vector<std::vector<SkeletonShape>> looks;
    for (const char* hero : kHeroes) {
        SCOPED_TRACE(hero);
        std::string swordName = std::string(hero) + "-sword";
        Skin plain = Dress(*data, {hero});
        Skin withSword = Dress(*data, {swordName.c_str()});
        Skin withKiem = Dress(*data, {hero, "kiem"});
        Posed plainPose = Pose(data, &plain, "idle", 0.0f);
        Posed swordPose = Pose(data, &withSword, "idle", 0.0f);
        Posed kiemPose = Pose(data, &withKiem, "idle", 0.0f);
        for (const SlotData& slot : data->slots) {
            const Slot& bare = plainPose.skeleton.Slots()[static_cast<size_t>(slot.index)];
            const Slot& armed = swordPose.skeleton.Slots()[static_cast<size_t>(slot.index)];
            const Slot& kiemArmed = kiemPose.skeleton.Slots()[static_cast<size_t>(slot.index)];
            if (isSword(slot.index)) {
                EXPECT_EQ(bare.Attachment(), nullptr) << slot.name << " shows a sword without one";
                EXPECT_NE(armed.Attachment(), nullptr) << slot.name;
                EXPECT_NE(kiemArmed.Attachment(), nullptr) << slot.name;
                continue;
            }
            // The hero's own skin decides every other part: nothing falls through to the default
            // hero, and taking a sword changes nothing but the sword.
            ASSERT_NE(plain.GetAttachment(slot.index, slot.attachment), nullptr) << slot.name;
            EXPECT_EQ(kiemArmed.Attachment(), bare.Attachment()) << slot.name;
            ASSERT_NE(armed.Attachment(), nullptr) << slot.name;
        }
        EXPECT_GT(swordPose.shapes.size(), plainPose.shapes.size());
        looks.push_back(plainPose.shapes);
    }
    // Six different heroes, not copies of one another.
    for (size_t i = 0; i < looks.size(); ++i) {
        for (size_t j = i + 1; j < looks.size(); ++j) {
            bool same = looks[i].size() == looks[j].size() &&
                        std::equal(looks[i].begin(), looks[i].end(), looks[j].begin(),
                                   [](const SkeletonShape& x, const SkeletonShape& y) {
                                       return x.fill == y.fill && x.points.size() == y.points.size();
                                   });
            EXPECT_FALSE(same) << kHeroes[i] << " and " << kHeroes[j] << " look alike";
        }
    }
    // In test levels the hero wears "kiem" alone: the default hero with the sword.
    Skin testSkin = Dress(*data, {"kiem"});
    Posed test = Pose(data, &testSkin, "idle", 0.0f);
    for (int slot : swordSlots) {
        EXPECT_NE(test.skeleton.Slots()[static_cast<size_t>(slot)].Attachment(), nullptr);
    }
    EXPECT_NE(test.skeleton.FindSlot("head")->Attachment(), nullptr);
}

TEST(SkeletonContent, BlinkOnTheOverlayTrackShutsOnlyTheEyes) {
    auto data = Load("hero");
    ASSERT_NE(data, nullptr);
    const SkeletonAnimation* blink = data->FindAnimation("blink");
    ASSERT_NE(blink, nullptr);
    // Only slots: the blink must never pull bones away from the body animation under it.
    EXPECT_TRUE(blink->bones.empty());
    ASSERT_FALSE(blink->slots.empty());
    for (const char* hero : kHeroes) {
        SCOPED_TRACE(hero);
        Skin skin = Dress(*data, {hero});
        Skeleton skeleton(data);
        skeleton.SetSkin(skin);
        AnimationState state(data);
        state.SetAnimation(0, "walk", true);
        state.Update(0.2f);
        state.SetAnimation(1, "blink", false);
        auto eyes = [&](float dt) {
            state.Update(dt);
            state.Apply(skeleton);
            return std::string(skeleton.FindSlot("eye_front")->AttachmentName());
        };
        std::string open = skeleton.FindSlot("eye_front")->data->attachment;
        std::string shut = eyes(0.03f);
        EXPECT_NE(shut, open);
        EXPECT_NE(skeleton.FindSlot("eye_front")->Attachment(), nullptr) << "the shut eye draws";
        EXPECT_EQ(eyes(blink->duration), open);
        // Track 0 still walks under the finished blink.
        Posed walking = Pose(data, &skin, "walk", 0.2f + 0.03f + blink->duration);
        skeleton.UpdateWorldTransform();
        EXPECT_NEAR(skeleton.FindBone("leg_front")->WorldRotation(),
                    walking.skeleton.FindBone("leg_front")->WorldRotation(), 0.01f);
    }
}

TEST(SkeletonContent, StrikesLandWhereTheWeaponIs) {
    // Each attack fires one event, after the wind-up and before the end; at that moment the weapon
    // is out in front of the body (+x for the hero, -x for enemies, who look left), low enough to hit
    // a character standing there.
    struct Case {
        const char* file;
        const char* skin;
        const char* event;
        const char* weaponSlot;
        float facing; // +1 looks right, -1 looks left
    };
    const Case cases[] = {
        {"hero", "knight-sword", "hit", "sword_blade", 1.0f},
        {"enemy_melee", "", "hit", "club", -1.0f},
        {"enemy_monster", "", "hit", "fist_front", -1.0f},
        {"enemy_range", "", "shot", "arrow_head", -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto data = Load(c.file);
        ASSERT_NE(data, nullptr);
        const SkeletonAnimation* attack = data->FindAnimation("attack");
        ASSERT_NE(attack, nullptr);
        AnimationState state(data);
        std::vector<float> times;
        state.AddEventListener([&](TrackEntry& entry, const SkeletonEvent& event) {
            EXPECT_EQ(event.name, c.event);
            times.push_back(entry.AnimationTime());
        });
        state.SetAnimation(0, "attack", false);
        for (float t = 0.0f; t < attack->duration + 0.5f; t += kFrame) {
            state.Update(kFrame);
        }
        ASSERT_EQ(times.size(), 1u);
        float at = attack->events.front().time;
        EXPECT_NEAR(times.front(), at, kFrame + 1e-4f);
        EXPECT_GE(at, 0.2f);
        EXPECT_LE(at, attack->duration - 0.1f);
        // The hero stands again one second after starting a swing, so its blow must land before that.
        EXPECT_LT(at, 1.0f);

        Skin skin = *c.skin ? Dress(*data, {c.skin}) : Skin();
        const Skin* worn = *c.skin ? &skin : nullptr;
        Posed strike = Pose(data, worn, "attack", at - 0.01f);
        Bounds weapon = SlotBounds(strike, c.weaponSlot);
        ASSERT_LE(weapon.min.x, weapon.max.x) << c.weaponSlot << " is not drawn at the strike";
        float reach = c.facing > 0 ? weapon.max.x : -weapon.min.x;
        EXPECT_GT(reach, 0.3f) << "the weapon is not out in front";
        EXPECT_LT(weapon.min.y, 0.55f) << "the weapon is above the target";
        if (std::string(c.event) == "shot") {
            // The arrow leaves the string at the shot: after it, the bow holds none.
            EXPECT_FALSE(Draws(Pose(data, nullptr, "attack", at + 0.02f), c.weaponSlot));
        }
    }
}

TEST(SkeletonContent, FiguresStandOnTheirFeetAtLevelScaleFacingTheGameWay) {
    struct Case {
        const char* file;
        const char* skin;
        float minHeight;
        float maxHeight;
        float facing; // +1: the face is on the +x side at positive scaleX
    };
    const Case cases[] = {
        {"hero", "knight", 0.82f, 1.0f, 1.0f},   {"hero", "ninja", 0.82f, 1.0f, 1.0f},
        {"hero", "viking", 0.82f, 1.0f, 1.0f},   {"hero", "wizard", 0.82f, 1.0f, 1.0f},
        {"hero", "pirate", 0.82f, 1.0f, 1.0f},   {"hero", "robot", 0.82f, 1.0f, 1.0f},
        {"hostage", "", 0.72f, 0.85f, 1.0f},     {"enemy_melee", "", 0.82f, 1.0f, -1.0f},
        {"enemy_range", "", 0.82f, 1.0f, -1.0f}, {"enemy_monster", "", 1.05f, 1.25f, -1.0f},
        {"chest", "", 0.4f, 0.55f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + c.skin);
        auto data = Load(c.file);
        ASSERT_NE(data, nullptr);
        Skin skin = *c.skin ? Dress(*data, {c.skin}) : Skin();
        const Skin* worn = *c.skin ? &skin : nullptr;
        for (float scaleX : {1.0f, -1.0f}) {
            Posed standing = Pose(data, worn, "idle", 0.0f, scaleX);
            Bounds box = Skeleton::BoundsOf(standing.shapes, {});
            EXPECT_NEAR(box.min.y, 0.0f, 0.02f) << "the soles are not on the ground";
            EXPECT_GE(box.max.y - box.min.y, c.minHeight);
            EXPECT_LE(box.max.y - box.min.y, c.maxHeight);
            EXPECT_LT(std::fabs(box.min.x + box.max.x) * 0.5f, 0.15f) << "the origin is off the body";
            if (c.facing != 0.0f) {
                Bounds eye = SlotBounds(standing, "eye_front");
                ASSERT_LE(eye.min.x, eye.max.x);
                EXPECT_GT((eye.min.x + eye.max.x) * 0.5f * c.facing * scaleX, 0.0f) << "faces the wrong way";
            }
        }
    }
    // The hostage is a little smaller than the hero, the monster clearly bigger.
    auto height = [](const char* file, const char* skinName) {
        auto data = Load(file);
        Skin skin = *skinName ? Dress(*data, {skinName}) : Skin();
        Bounds box = Skeleton::BoundsOf(Pose(data, *skinName ? &skin : nullptr, "idle", 0.0f).shapes, {});
        return box.max.y - box.min.y;
    };
    EXPECT_LT(height("hostage", ""), height("hero", "knight"));
    EXPECT_GT(height("enemy_monster", ""), 1.15f * height("hero", "knight"));
}

TEST(SkeletonContent, DeathsEndLyingDownAndTheChestEndsOpen) {
    struct Case {
        const char* file;
        const char* skin;
    };
    const Case deaths[] = {{"hero", "knight"},  {"hero", "wizard"},  {"hostage", ""},
                           {"enemy_melee", ""}, {"enemy_range", ""}, {"enemy_monster", ""}};
    for (const Case& c : deaths) {
        SCOPED_TRACE(c.file);
        auto data = Load(c.file);
        ASSERT_NE(data, nullptr);
        Skin skin = *c.skin ? Dress(*data, {c.skin}) : Skin();
        const Skin* worn = *c.skin ? &skin : nullptr;
        const SkeletonAnimation* death = data->FindAnimation("death");
        ASSERT_NE(death, nullptr);
        Bounds up = Skeleton::BoundsOf(Pose(data, worn, "idle", 0.0f).shapes, {});
        Posed down = Pose(data, worn, "death", death->duration);
        Bounds box = Skeleton::BoundsOf(down.shapes, {});
        EXPECT_LT(box.max.y - box.min.y, 0.75f * (up.max.y - up.min.y)) << "still standing";
        EXPECT_GT(box.max.x - box.min.x, box.max.y - box.min.y) << "not lying";
        EXPECT_GT(box.min.y, -0.1f) << "sunk into the floor";
        EXPECT_NE(down.skeleton.FindSlot("eye_front")->AttachmentName(),
                  down.skeleton.FindSlot("eye_front")->data->attachment)
            << "the eyes do not show the death";
    }

    auto chest = Load("chest");
    ASSERT_NE(chest, nullptr);
    const SkeletonAnimation* open = chest->FindAnimation("open");
    ASSERT_NE(open, nullptr);
    Posed closed = Pose(chest, nullptr, "idle", 0.0f);
    Posed opened = Pose(chest, nullptr, "open", open->duration);
    EXPECT_GT(std::fabs(opened.skeleton.FindBone("lid")->WorldRotation()), 60.0f);
    EXPECT_NEAR(closed.skeleton.FindBone("lid")->WorldRotation(), 0.0f, 1.0f);
    EXPECT_FALSE(Draws(closed, "glow"));
    EXPECT_TRUE(Draws(opened, "glow"));
}

TEST(SkeletonContent, TheBuildersHammerLandsOnItsRootOncePerSwing) {
    // The castle panel puts the hammer's root on the new piece and raises dust at "Bua dap": the
    // event must come once a swing, at the moment the head is down on the root and lowest.
    auto data = Load("hammer");
    ASSERT_NE(data, nullptr);
    const SkeletonAnimation* swing = data->FindAnimation("bua");
    ASSERT_NE(swing, nullptr);
    ASSERT_EQ(swing->events.size(), 1u);
    EXPECT_EQ(swing->events.front().name, "Bua dap");
    const float at = swing->events.front().time;
    Bounds down = SlotBounds(Pose(data, nullptr, "bua", at), "head");
    EXPECT_LT(std::fabs(down.min.y), 0.06f) << "the head's lowest point is not on the root";
    EXPECT_LT(std::fabs(down.Center().x), 0.2f);
    for (float t = 0.0f; t < swing->duration; t += 0.05f) {
        EXPECT_GE(SlotBounds(Pose(data, nullptr, "bua", t), "head").min.y, down.min.y - 0.03f) << t;
    }
    EXPECT_GT(SlotBounds(Pose(data, nullptr, "bua", 0.35f), "head").min.y, 0.3f)
        << "the hammer is not raised";

    AnimationState state(data);
    int blows = 0;
    state.AddEventListener(
        [&](TrackEntry&, const SkeletonEvent& e) { blows += e.name == "Bua dap" ? 1 : 0; });
    state.SetAnimation(0, "bua", true);
    for (float t = 0.0f; t < 3.0f * swing->duration; t += kFrame) {
        state.Update(kFrame);
    }
    EXPECT_EQ(blows, 3);
}

} // namespace
} // namespace kast
