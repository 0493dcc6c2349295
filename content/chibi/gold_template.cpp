#include "content/chibi/gold_template.h"

#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"

namespace content {

void RegisterGoldTemplate(engine::World& world) {
  world.templates().Register(kGoldTemplate, [](engine::World& w) -> engine::GameObject& {
    engine::GameObject& coin = w.CreateGameObject(kGoldTemplate);
    engine::GameObject& shape = w.CreateGameObject("Shape", &coin.transform());
    shape.transform().SetLocalScale({0.3f, 0.03f, 0.3f});
    shape.transform().SetLocalEulerAngles({90, 0, 0});
    auto gold = engine::MakeMaterial("Gold", engine::Color::FromHex("#FFC83D"));
    gold->emissionColor = engine::Color::FromHex("#5A3A00");
    shape.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Cylinder, gold);
    return coin;
  });
}

}  // namespace content
