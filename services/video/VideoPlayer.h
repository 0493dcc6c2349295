#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "services/video/VideoClip.h"

namespace engine {
class Image;
}

namespace services {

// Plays a clip from an address on its interface rectangle, as a mosaic of coloured cells, in
// real time (it keeps playing while game time is frozen). Clips are fetched once and kept.
class VideoPlayer : public engine::Component {
 public:
  // Delivers the body of an address, or false and the reason.
  using Done = std::function<void(bool ok, const std::string& bodyOrError)>;
  using Fetch = std::function<void(const std::string& url, Done done)>;

  // How addresses are fetched (the game's HTTP client), handed in by the scene.
  Fetch fetch;
  bool isLooping = true;
  // Shown while a clip loads and when none could be.
  engine::Color idleColor{0.12f, 0.16f, 0.29f, 1};
  // After a clip is ready to play, and when an address cannot be played.
  std::function<void(const std::string& url)> prepareCompleted;
  std::function<void(const std::string& url, const std::string& message)> errorReceived;

  const std::string& url() const { return url_; }
  // Switches to the clip at the address (fetching it unless it is already kept).
  void SetUrl(const std::string& url);
  bool isPrepared() const { return clip_ != nullptr; }
  bool isPlaying() const { return clip_ != nullptr && playing_; }
  int frame() const { return frame_; }
  int frameCount() const { return clip_ ? static_cast<int>(clip_->frames.size()) : 0; }
  const VideoClip* clip() const { return clip_.get(); }
  void Play() { playing_ = true; }
  void Pause() { playing_ = false; }

  void Update() override;

 private:
  void Loaded(const std::string& url, bool ok, const std::string& body);
  void Show(std::shared_ptr<const VideoClip> clip);
  void BuildCells(int width, int height);
  void ApplyFrame(int index);
  void ShowIdle();

  std::string url_;
  std::map<std::string, std::shared_ptr<const VideoClip>> kept_;
  std::shared_ptr<const VideoClip> clip_;
  std::vector<engine::Ref<engine::Image>> cells_;
  int cellsWidth_ = 0, cellsHeight_ = 0;
  double time_ = 0;
  int frame_ = -1;
  bool playing_ = true;
};

}  // namespace services
