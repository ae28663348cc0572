/*
 * Decides on each new contact whether a water particle petrifies, and passes the change on to any
 * lava it met.
 */
#include "mechanics/water_collison.h"

#include "game/utils.h"
#include "mechanics/child_unit.h"
#include "platform/core/log.h"
#include "platform/core/scene_object.h"

namespace kast {

void WaterCollison::OnContact(Collider2D& other) {
    if (Tagged(other, Utils::TAG_LAVA)) {
        ChildUnit* link = other.GetComponent<ChildUnit>();
        // Null covers both a missing link and a link without a particle; the water turns
        // regardless.
        if (Unit* lava = link != nullptr ? link->Particle() : nullptr) {
            lava->ChangeStone();
        } else {
            log::Warning("'", other.gameObject().name, "' is tagged ", Utils::TAG_LAVA,
                         " but names no lava particle; only the water turns");
        }
        ChangeStone();
    } else if (IsPetrifyingStone(other)) {
        ChangeStone();
    }
}

} // namespace kast
