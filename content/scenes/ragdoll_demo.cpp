/*
 * Sets up a camera, a floor, a trigger volume and a small canvas, then drops a ragdoll through the
 * volume. The first drop and every press of the button go through the same Drop method, which
 * replaces the figure with a new one. The volume's counter runs on its own from trigger events,
 * and a new drop does not reset it.
 */
#include "content/scenes/ragdoll_demo.h"

#include <string>

#include "content/chibi/chibi_template.h"
#include "engine/camera/camera.h"
#include "engine/core/world.h"
#include "engine/physics/box_collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/skinned_body.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace content {
namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec3;
using Layout = RagdollDemoLayout;

// Counts the colliders that begin to overlap its volume and shows the count.
class EntryCounter : public engine::Component {
 public:
  engine::Ref<engine::Text> label;
  int entries = 0;
  // Counts colliders, not figures: a ragdoll with several colliders can add several entries in one
  // fall, and a part that leaves and comes back counts again. The total goes on rising from drop
  // to drop, and it is kept even when the label is gone.
  void OnTriggerEnter(engine::Collider&) override {
    ++entries;
    if (engine::Text* text = label.Get()) text->SetText("Entries: " + std::to_string(entries));
  }
};

// Lifts the figure back to the drop height.
class DropAgain : public engine::Component {
 public:
  engine::Ref<GameObject> figure;
  void Start() override {
    // Needs a Button on the same object. Without one no listener is added, though Drop can still
    // be called directly, as Build does.
    if (auto* button = GetComponent<engine::Button>()) button->onClick().AddListener(*this, [this] { Drop(); });
  }
  // Builds a new figure rather than moving the old one, so that each fall starts from a fresh pose
  // with no leftover motion.
  void Drop() {
    // Empty on the first call, in which case there is nothing to destroy.
    GameObject* old = figure.Get();
    Vec3 at{0, Layout::kDropHeight, 0};
    if (old) engine::Destroy(old);
    figure = &BuildRagdollFigure(engine::World::Current(), "Ragdoll");
    // The material goes on only if the figure has a skinned body; otherwise it keeps the look it
    // was built with.
    if (auto* body = figure->GetComponentInChildren<engine::SkinnedBody>())
      body->SetSharedMaterial(engine::MakeMaterial("Ragdoll", Color::FromHex("#FF5C8A")));
    figure->transform().SetPosition(at);
    // Ten degrees about Z, so the figure does not come down perfectly upright.
    figure->transform().SetRotation(engine::Quat::Euler(0, 0, 10));
  }
};

// Anchors and pivot are all at the lower left, so r.x and r.y are that corner's distance from the
// parent's. The counter at {240, 1780, 600, 100} spans 240 to 840 across, centred on a canvas 1080
// wide.
engine::RectTransform& Rect(engine::World& w, const char* name, engine::Transform& parent, engine::Rect r) {
  auto& rect = w.CreateGameObject(name, &parent).AddComponent<engine::RectTransform>();
  rect.SetAnchors({0, 0}, {0, 0});
  rect.SetPivot({0, 0});
  rect.SetSizeDelta({r.w, r.h});
  rect.SetAnchoredPosition({r.x, r.y});
  return rect;
}

engine::Text& Label(engine::World& w, engine::Transform& parent, const char* text, int size) {
  auto& rect = w.CreateGameObject("Label", &parent).AddComponent<engine::RectTransform>();
  // Anchors at opposite corners with a zero size delta make the label exactly as large as its
  // parent.
  rect.SetAnchors({0, 0}, {1, 1});
  rect.SetSizeDelta({0, 0});
  auto& label = rect.gameObject().AddComponent<engine::Text>();
  label.SetText(text);
  label.SetFontSize(size);
  label.SetAlignment(engine::TextAnchor::MiddleCenter);
  label.SetColor(Color::White());
  return label;
}

void Build(engine::World& w) {
  GameObject& cameraObject = w.CreateGameObject("Main Camera");
  cameraObject.SetTag("MainCamera");
  cameraObject.transform().SetPosition({0, Layout::kCameraHeight, -10});
  auto& camera = cameraObject.AddComponent<engine::Camera>();
  camera.SetOrthographic(true);
  // With the size taken as half the view's height, the camera at 1.8 sees from -0.7 to 4.3, which
  // takes in both the floor's top at 0 and the drop height of 3.
  camera.SetOrthographicSize(Layout::kCameraSize);
  camera.SetBackgroundColor(Color::FromHex("#8ACEF9"));

  GameObject& floor = w.CreateGameObject("Floor");
  // The box is 0.5 high, so a centre 0.25 below kFloorTop puts its upper face exactly at that
  // height.
  floor.transform().SetPosition({0, Layout::kFloorTop - 0.25f, 0});
  floor.transform().SetLocalScale({8, 0.5f, 4});
  floor.AddComponent<engine::MeshRenderer>(engine::PrimitiveType::Box,
                                           engine::MakeMaterial("Floor", Color::FromHex("#5DBB63")));
  floor.AddComponent<engine::BoxCollider>();

  GameObject& volume = w.CreateGameObject("Counter Volume");
  volume.transform().SetPosition({0, 1.0f, 0});
  auto& box = volume.AddComponent<engine::BoxCollider>();
  // One unit high around y = 1, so it reaches from 0.5 to 1.5: below the drop height and above the
  // floor, where a falling figure has to pass.
  box.SetSize({3, 1, 3});
  box.SetIsTrigger(true);
  auto& counter = volume.AddComponent<EntryCounter>();

  GameObject& canvasObject = w.CreateGameObject("Canvas");
  auto& canvas = canvasObject.AddComponent<engine::Canvas>();
  engine::RectTransform& counterRect = Rect(w, "Counter", canvas.transform(), {240, 1780, 600, 100});
  counter.label = &Label(w, counterRect.transform(), "Entries: 0", 56);

  engine::RectTransform& buttonRect =
      Rect(w, "Drop Button", canvas.transform(), {Layout::kButtonX, Layout::kButtonY, Layout::kButtonW, Layout::kButtonH});
  auto& image = buttonRect.gameObject().AddComponent<engine::Image>();
  image.SetColor(Color::FromHex("#FF7A2F"));
  buttonRect.gameObject().AddComponent<engine::Button>();
  auto& dropper = buttonRect.gameObject().AddComponent<DropAgain>();
  Label(w, buttonRect.transform(), "Drop", 64);
  // The first figure appears while the scene is built, without waiting for Start or a press.
  dropper.Drop();
}

}  // namespace

// Index 2 follows Startup at 0 and Main at 1. Build runs when the scene is loaded, not here.
void RegisterRagdollDemoScene(engine::World& world) { world.scenes().Register("ragdoll-demo", 2, Build); }

}  // namespace content
