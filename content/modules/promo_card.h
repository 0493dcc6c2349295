#pragma once
#include <functional>
#include <string>

#include "modules/CrossPromo/CrossPromoController.h"

namespace engine {
class World;
}

namespace content::modules {

// The cross-promotion card on its own canvas at the left edge, under the module buttons and clear
// of the trap field. The first card of the process lives on across level loads; later copies go.
void BuildPromoCard(engine::World& world, std::function<CrossPromoRemoteValues()> remoteValues,
                    services::VideoPlayer::Fetch fetch);

}  // namespace content::modules
