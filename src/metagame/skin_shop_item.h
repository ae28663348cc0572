#pragma once

#include "platform/core/component.h"
#include "platform/core/fields.h"

namespace kast {

class Image;
class SkinShopManager;
class Text;

// One hero's cell in the hero shop: its picture (locked or owned), its name, the lock overlay
// with the price tag, and the selection frame.
class SkinShopItem : public Component {
public:
    Ref<SkinShopManager> shopManager;
    int index = 0; // the hero this cell shows
    Ref<Image> icon;
    Ref<Image> bouder; // selection frame, enabled only on the selected hero's cell
    Ref<Text> nameText;
    Ref<SceneObject> lockObj; // shown while the hero is locked
    Ref<Text> priceText;      // on the lock overlay: the price, or how the hero is won

    // Sets the cell from the saved ownership.
    void DisplayBegin();
    // The cell's tap: selects an owned hero, offers a locked one; the preview wears it either way.
    void Click();
    // Makes the hero owned (in memory; the caller saves).
    void Unlock();

    void Describe(Fields& f) override;
    template <class M> static void DescribeMethods(M& m) { m("Click", &SkinShopItem::Click); }

private:
    SkinShopManager* Shop() const;
    bool Owned() const;
};

} // namespace kast
