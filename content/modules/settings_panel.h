#pragma once

namespace engine {
class Transform;
}
namespace Tandrel {
class TandrelSettingsPanel;
}

namespace content::modules {

// The settings pop-up over the whole canvas: switches for sound, music, vibration and
// notifications, volume sliders, restart and rate buttons. Closed until the gear is pressed.
Tandrel::TandrelSettingsPanel& BuildSettingsPanel(engine::Transform& canvasRoot);

}  // namespace content::modules
