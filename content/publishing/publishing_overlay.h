#pragma once

namespace engine {
class World;
}

namespace content {

// The Main scene's publishing layer over everything else: the connectivity listener with its
// blocking error panel, and the toast presenter.
void BuildPublishingOverlay(engine::World& world);

}  // namespace content
