/*
 * Registers a builder that assembles the coin from three primitive meshes under one root and adds
 * the component that makes it pop.
 */
#include "content/chibi/gold_template.h"

#include "content/layers.h"
#include "engine/core/world.h"
#include "engine/render/mesh_renderer.h"
#include "game/Scripts/UI/CoinPop.h"

namespace content {

void RegisterGoldTemplate(engine::World& world) {
  world.templates().Register(kGoldTemplate, [](engine::World& w) -> engine::GameObject& {
    engine::GameObject& coin = w.CreateGameObject(kGoldTemplate);
    auto gold = engine::MakeMaterial("Gold", engine::Color::FromHex("#FFC83D"));
    gold->emissionColor = engine::Color::FromHex("#5A3A00");
    auto face = engine::MakeMaterial("Gold Face", engine::Color::FromHex("#FFDA6A"));
    face->emissionColor = engine::Color::FromHex("#6A4A00");
    auto mark = engine::MakeMaterial("Gold Mark", engine::Color::FromHex("#B7791F"));
    // A thick gold disc facing the camera, a lighter face on it and a stamped bar across.
    auto shape = [&](const char* name, engine::PrimitiveType type, engine::Vec3 at, engine::Vec3 scale,
                     const engine::MaterialPtr& m) {
      engine::GameObject& s = w.CreateGameObject(name, &coin.transform());
      s.transform().SetLocalPosition(at);
      s.transform().SetLocalScale(scale);
      // A cylinder's axis is its local Y, so a quarter turn about X points the flat side along Z.
      // The scale applies before the turn, which makes its Y value the disc's thickness.
      if (type == engine::PrimitiveType::Cylinder) s.transform().SetLocalEulerAngles({90, 0, 0});
      s.AddComponent<engine::MeshRenderer>(type, m);
    };
    shape("Rim", engine::PrimitiveType::Cylinder, {0, 0, 0}, {0.62f, 0.05f, 0.62f}, gold);
    // The centres step towards -Z, from 0 to -0.03 to -0.065, so that each piece shows in front of
    // the one before; at equal depth the thinner face would vanish inside the rim.
    shape("Face", engine::PrimitiveType::Cylinder, {0, 0, -0.03f}, {0.46f, 0.03f, 0.46f}, face);
    shape("Mark", engine::PrimitiveType::Box, {0, 0, -0.065f}, {0.1f, 0.28f, 0.02f}, mark);
    auto& pop = coin.AddComponent<CoinPop>();
    pop.flightLayer = kOverlayLayer;
    return coin;
  });
}

}  // namespace content
