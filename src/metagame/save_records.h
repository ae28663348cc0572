#pragma once

namespace kast {

// The records the save hub keeps per hero, per achievement and per castle piece. Plain values;
// Visit lists the members in their stored order under their stored names, which saves of
// earlier versions rely on: never rename or reorder them.

// One hero of the catalogue, by index: whether the player owns it.
struct SaveHero {
    bool unlock = false;

    template <class V> void Visit(V& v) { v("unlock", unlock); }
};

// One achievement, by index: the stage being worked on, the count toward it, and whether its
// reward waits to be claimed.
struct SaveDataAchievement {
    int currentLevel = 0; // may pass the last stage: the last stage then repeats
    int currentNumber = 0;
    bool pass = false;

    template <class V> void Visit(V& v) {
        v("currentLevel", currentLevel);
        v("currentNumber", currentNumber);
        v("pass", pass);
    }
};

// One piece of the castle, by index: whether it is built.
struct SaveCastle {
    bool unlock = false;

    template <class V> void Visit(V& v) { v("unlock", unlock); }
};

} // namespace kast
