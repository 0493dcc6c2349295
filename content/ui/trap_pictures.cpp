#include "content/ui/trap_pictures.h"

#include "content/field/field.h"
#include "engine/core/world.h"
#include "engine/math/mat4.h"
#include "engine/render/compound_mesh.h"
#include "engine/render/render_system.h"

namespace content::ui {
namespace {

// Far from the level, each kind on its own spot so that no picture shows a neighbour.
constexpr engine::Vec3 kStudio{2000, 2000, 0};
constexpr float kSpacing = 20;
// Seen a little from above and from the left, as on the field but with more depth.
constexpr float kPitch = 14, kYaw = -22, kDistance = 12, kHalfHeight = 0.82f;

}  // namespace

std::string TrapPictureName(ObstacleType type) { return "Trap Picture " + ToString(type); }

void BuildTrapPictures(engine::World& w, engine::Vec2 pixels) {
  auto* render = engine::RenderSystem::Of(w);
  if (!render) return;
  for (int i = 0; i < kTrapKindCount; ++i) {
    const auto type = static_cast<ObstacleType>(i);
    const char* name = TrapTemplateName(type);
    engine::GameObject* model = name ? w.Instantiate(name) : nullptr;
    if (!model) continue;
    // Only its shapes are wanted: the live trap is put away before it ever plays.
    model->SetActive(false);
    const engine::Vec3 spot = kStudio + engine::Vec3{kSpacing * static_cast<float>(i), 0, 0};
    engine::GameObject& still = w.CreateGameObject("Studio " + ToString(type));
    still.SetLayer(kStudioLayer);
    still.transform().SetPosition(spot);
    still.AddComponent<engine::CompoundMesh>().Capture(*model);
    w.Destroy(model);

    const engine::Quat turn = engine::Quat::Euler(kPitch, kYaw, 0);
    engine::CameraView view;
    const engine::Vec3 eye = spot - (turn * engine::Vec3{0, 0, 1}) * kDistance;
    view.view = engine::Mat4::View(eye, turn);
    view.projection = engine::Mat4::Orthographic(kHalfHeight, pixels.x / pixels.y, 0.3f, 40);
    view.cullingMask = 1u << kStudioLayer;
    render->RequestPicture(TrapPictureName(type), view, static_cast<int>(pixels.x), static_cast<int>(pixels.y));
  }
}

}  // namespace content::ui
