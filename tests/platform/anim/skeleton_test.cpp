#include "platform/anim/skeleton.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kast {
namespace {

std::shared_ptr<const SkeletonData> LoadFigure() {
    std::string error;
    auto data = SkeletonData::LoadFile(std::string(KAST_TEST_FIXTURES) + "/anim/figure.json", &error);
    EXPECT_NE(data, nullptr) << error;
    return data;
}

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
}

float SignedArea(const std::vector<Vec2>& points) {
    float area = 0.0f;
    for (size_t i = 0; i < points.size(); ++i) {
        Vec2 a = points[i];
        Vec2 b = points[(i + 1) % points.size()];
        area += a.x * b.y - b.x * a.y;
    }
    return area * 0.5f;
}

TEST(Skeleton, WorldTransformsFollowParentRotationScaleAndRoot) {
    auto data = LoadFigure();
    ASSERT_NE(data, nullptr);
    // The arm is turned 90 degrees and stretched 2x along its length, so the hand, half a unit
    // along the arm, sits a full unit above the shoulder.
    struct Case {
        Vec2 position;
        float scaleX;
        float scaleY;
        Vec2 hand;
    };
    const Case cases[] = {
        {{0, 0}, 1, 1, {0.2f, 1.6f}},
        {{1, 2}, 2, 2, {1.4f, 5.2f}},
        {{0, 0}, -1, 1, {-0.2f, 1.6f}},
        {{0, 0}, 1, 0.5f, {0.2f, 0.8f}},
    };
    for (const Case& c : cases) {
        Skeleton skeleton(data);
        skeleton.position = c.position;
        skeleton.scaleX = c.scaleX;
        skeleton.scaleY = c.scaleY;
        skeleton.UpdateWorldTransform();
        ExpectNear(skeleton.FindBone("hand")->WorldPosition(), c.hand, "hand");
        ExpectNear(skeleton.FindBone("arm")->WorldPosition(),
                   c.position + Vec2{0.2f * c.scaleX, 0.6f * c.scaleY}, "arm");
    }

    // Posing a parent carries its children.
    Skeleton skeleton(data);
    skeleton.FindBone("body")->rotation = 90.0f;
    skeleton.UpdateWorldTransform();
    ExpectNear(skeleton.FindBone("hand")->WorldPosition(), {-1.1f, 0.7f}, "hand under a turned body");
    EXPECT_NEAR(std::cos(skeleton.FindBone("hand")->WorldRotation() * kDeg2Rad), -1.0f, 1e-5f); // points left
    ExpectNear(skeleton.FindBone("hand")->LocalToWorld({0.1f, 0.0f}), {-1.3f, 0.7f}, "hand point");
}

TEST(Skeleton, CollectsShapesInDrawOrderWithFinalColours) {
    auto data = LoadFigure();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(data);
    skeleton.UpdateWorldTransform();
    std::vector<SkeletonShape> shapes;
    skeleton.CollectShapes(shapes);

    ASSERT_EQ(shapes.size(), 3u); // the weapon slot is empty in the setup pose
    EXPECT_EQ(shapes[0].slot, data->SlotIndex("body"));
    EXPECT_EQ(shapes[1].slot, data->SlotIndex("eyes"));
    EXPECT_EQ(shapes[2].slot, data->SlotIndex("hand"));

    // Rounded rect: a polygon inside its box, with the outline kept.
    EXPECT_EQ(shapes[0].kind, SkeletonShape::Kind::Polygon);
    EXPECT_GT(SignedArea(shapes[0].points), 0.0f);
    for (Vec2 p : shapes[0].points) {
        EXPECT_TRUE((Bounds{{-0.2001f, 0.3999f}, {0.2001f, 1.0001f}}).Contains(p)) << p.x << ", " << p.y;
    }
    EXPECT_FLOAT_EQ(shapes[0].outlineWidth, 0.02f);
    EXPECT_EQ(shapes[0].fill, Color::Hex(0x3366CC));

    EXPECT_EQ(shapes[1].kind, SkeletonShape::Kind::Circle);
    ExpectNear(shapes[1].center, {0.0f, 0.9f}, "eye");
    EXPECT_FLOAT_EQ(shapes[1].radius, 0.05f);

    // The fist sits on a bone stretched along one axis: its circle becomes an ellipse, 0.2 tall
    // and 0.1 wide, tinted by its half-transparent slot.
    EXPECT_EQ(shapes[2].kind, SkeletonShape::Kind::Polygon);
    Bounds fist = Skeleton::BoundsOf({shapes[2]}, {});
    ExpectNear(fist.min, {0.1f, 1.4f}, "fist min");
    ExpectNear(fist.max, {0.3f, 1.8f}, "fist max");
    EXPECT_NEAR(shapes[2].fill.r, 1.0f, 1e-6f);
    EXPECT_NEAR(shapes[2].fill.g, 0.8f, 1e-6f);
    EXPECT_NEAR(shapes[2].fill.a, 128.0f / 255.0f, 1e-6f);

    // Whole box: torso plus half its outline, down to the fist.
    Bounds all = skeleton.Bounds();
    ExpectNear(all.min, {-0.21f, 0.39f}, "bounds min");
    ExpectNear(all.max, {0.3f, 1.8f}, "bounds max");

    // A slot made see-through draws nothing; a line attachment comes out as a line.
    skeleton.FindSlot("hand")->color.a = 0.0f;
    skeleton.SetAttachment(data->SlotIndex("eyes"), "eyes_shut");
    skeleton.CollectShapes(shapes);
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[1].kind, SkeletonShape::Kind::Line);
    EXPECT_FLOAT_EQ(shapes[1].width, 0.02f);
    EXPECT_EQ(shapes[1].points.size(), 2u);
}

TEST(Skeleton, NegativeScaleXMirrorsEveryShape) {
    auto data = LoadFigure();
    ASSERT_NE(data, nullptr);
    Skeleton skeleton(data);
    skeleton.FindBone("body")->rotation = 20.0f; // no accidental symmetry
    skeleton.UpdateWorldTransform();
    std::vector<SkeletonShape> right;
    skeleton.CollectShapes(right);
    skeleton.scaleX = -1.0f;
    skeleton.UpdateWorldTransform();
    std::vector<SkeletonShape> left;
    skeleton.CollectShapes(left);

    ASSERT_EQ(left.size(), right.size());
    for (size_t i = 0; i < left.size(); ++i) {
        ASSERT_EQ(left[i].kind, right[i].kind);
        ASSERT_EQ(left[i].points.size(), right[i].points.size());
        ExpectNear(left[i].center, {-right[i].center.x, right[i].center.y}, "centre");
        EXPECT_FLOAT_EQ(left[i].radius, right[i].radius);
        size_t n = left[i].points.size();
        for (size_t p = 0; p < n; ++p) {
            // Polygons are turned back to their authored winding, so the order runs the other way.
            Vec2 mirrored = right[i].points[left[i].kind == SkeletonShape::Kind::Polygon ? n - 1 - p : p];
            ExpectNear(left[i].points[p], {-mirrored.x, mirrored.y}, "point");
        }
        if (left[i].kind == SkeletonShape::Kind::Polygon) {
            EXPECT_GT(SignedArea(left[i].points) * SignedArea(right[i].points), 0.0f);
        }
    }
    EXPECT_NEAR(skeleton.Bounds().max.x, -Skeleton::BoundsOf(right, {}).min.x, 1e-5f);
}

TEST(Skeleton, CombinedSkinsReplaceAttachmentsBySlotAndName) {
    auto data = LoadFigure();
    ASSERT_NE(data, nullptr);
    const int body = data->SlotIndex("body");
    const int weapon = data->SlotIndex("weapon");
    const int hand = data->SlotIndex("hand");
    struct Case {
        const char* label;
        std::vector<std::string> parts;
        Color sword; // fill of the sword the weapon slot shows
    };
    const Case cases[] = {
        {"sword skin alone", {"kiem"}, Color::Hex(0xCCCCFF)},
        {"hero then sword skin", {"red", "kiem"}, Color::Hex(0xCCCCFF)},
        {"sword skin then hero", {"kiem", "red"}, Color::Hex(0x888888)},
    };
    for (const Case& c : cases) {
        Skin combined("new-skin");
        for (const std::string& part : c.parts) {
            ASSERT_NE(data->FindSkin(part), nullptr) << part;
            combined.AddSkin(*data->FindSkin(part));
        }
        Skeleton skeleton(data);
        skeleton.SetSkin(combined);
        skeleton.SetSlotsToSetupPose();
        skeleton.SetAttachment(weapon, "sword");
        EXPECT_EQ(skeleton.GetSkin()->Name(), "new-skin");
        ASSERT_NE(skeleton.Slots()[weapon].Attachment(), nullptr) << c.label;
        EXPECT_EQ(skeleton.Slots()[weapon].Attachment()->fill, c.sword) << c.label;
        // The red torso where the hero skin is worn, the default skin's where nothing replaces it.
        bool red = std::find(c.parts.begin(), c.parts.end(), "red") != c.parts.end();
        EXPECT_EQ(skeleton.Slots()[body].Attachment()->type,
                  red ? ShapeAttachment::Type::Polygon : ShapeAttachment::Type::Rect)
            << c.label;
        EXPECT_EQ(skeleton.Slots()[hand].Attachment(), data->DefaultSkin()->GetAttachment(hand, "fist"));
    }

    // Combine gives the same as adding by hand; changing skins re-dresses what is worn now.
    Skin combined = Skin::Combine("new-skin", {data->FindSkin("red"), nullptr, data->FindSkin("kiem")});
    EXPECT_EQ(combined.Size(), 2u);
    Skeleton skeleton(data);
    skeleton.SetSkin("red");
    skeleton.SetAttachment(weapon, "sword");
    EXPECT_EQ(skeleton.Slots()[weapon].Attachment()->fill, Color::Hex(0x888888));
    skeleton.SetSkin(combined);
    EXPECT_EQ(skeleton.Slots()[weapon].Attachment()->fill, Color::Hex(0xCCCCFF));
    EXPECT_FALSE(skeleton.SetSkin("missing"));
    EXPECT_EQ(skeleton.GetSkin()->Name(), "new-skin");
}

} // namespace
} // namespace kast
