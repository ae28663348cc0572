/*
 * Checks the hero catalogue against the skeleton it dresses, and the fallback when no catalogue
 * can be read.
 */
#include "characters/hero_data.h"

#include "platform/anim/skeleton_data.h"

#include <gtest/gtest.h>

namespace kast {
namespace {

TEST(HeroData, TheCatalogueDressesEveryHeroFromTheHeroSkeleton) {
    HeroData data = HeroData::Load();
    // Strictly greater, because kDailyGiftHero is an index: the hero at that position exists only
    // if the count exceeds it.
    ASSERT_GT(data.Count(), HeroData::kDailyGiftHero);
    auto skeleton = SkeletonData::LoadFile(std::string(KAST_CONTENT_DIR) + "/skeletons/hero.json");
    ASSERT_TRUE(skeleton);
    for (int i = 0; i < data.Count(); ++i) {
        const HeroData::Info& hero = *data.At(i);
        SCOPED_TRACE(hero.itemName);
        EXPECT_FALSE(hero.itemName.empty());
        EXPECT_NE(skeleton->FindSkin(hero.nameSkin), nullptr);
        EXPECT_NE(skeleton->FindSkin(hero.nameSkinSword), nullptr);
        EXPECT_NE(hero.nameSkin, hero.nameSkinSword);
        // Only the daily gift's cell can be won; every other hero is bought, the first one for nothing.
        bool gift = i == HeroData::kDailyGiftHero;
        EXPECT_EQ(hero.typeUnlock, gift ? TypeUnlock::DAILYREWARD : TypeUnlock::COIN);
        if (!gift) {
            // Works both ways: hero 0 must cost nothing, and any other bought hero must have a
            // price.
            EXPECT_EQ(hero.price == 0, i == 0);
        }
    }
    // Valid indices run from 0 to Count() - 1; one step outside at either end gives null.
    EXPECT_EQ(data.At(data.Count()), nullptr);
    EXPECT_EQ(data.At(-1), nullptr);
}

// A failed load still yields one hero, so At(0) can be used without a check.
TEST(HeroData, AnUnreadableCatalogueLeavesTheDefaultHero) {
    HeroData data = HeroData::Load("catalogues/no_such_heroes.json");
    ASSERT_EQ(data.Count(), 1);
    EXPECT_EQ(data.At(0)->nameSkin, "knight");
    EXPECT_EQ(data.At(0)->nameSkinSword, "knight-sword");
}

} // namespace
} // namespace kast
