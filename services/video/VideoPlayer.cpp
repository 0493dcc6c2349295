/*
 * Plays a clip as a grid of UI images, one per pixel. Setting an address shows a kept clip at once
 * or starts a fetch, whose reply goes through Loaded to be parsed, kept and shown. Showing builds
 * the cells before the first frame is painted; after that Update turns elapsed time into a frame
 * index.
 */
#include "services/video/VideoPlayer.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/platform/log.h"
#include "engine/time/time.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"

namespace services {

void VideoPlayer::SetUrl(const std::string& url) {
  // An address whose clip has not loaded, for instance after a failure, passes this test and is
  // tried again.
  if (url == url_ && (clip_ || url.empty())) return;
  url_ = url;
  clip_.reset();
  // No real frame has index -1, so ApplyFrame(0) paints the new clip instead of returning early.
  frame_ = -1;
  time_ = 0;
  if (auto it = kept_.find(url); it != kept_.end()) {
    Show(it->second);
    return;
  }
  ShowIdle();
  if (!fetch) {
    Loaded(url, false, "no way to fetch videos");
    return;
  }
  // The reply may come after this player is destroyed, so the callback holds a reference it can
  // test rather than a bare pointer.
  engine::Ref<VideoPlayer> self = this;
  fetch(url, [self, url](bool ok, const std::string& body) {
    if (VideoPlayer* player = self.Get()) player->Loaded(url, ok, body);
  });
}

void VideoPlayer::Loaded(const std::string& url, bool ok, const std::string& body) {
  // For a failed fetch the body carries the reason; for a successful one Parse overwrites this
  // text if it rejects the clip.
  std::string error = body;
  std::shared_ptr<const VideoClip> clip;
  if (ok) {
    if (std::optional<VideoClip> parsed = VideoClip::Parse(body, error)) clip = std::make_shared<VideoClip>(std::move(*parsed));
  }
  if (!clip) {
    engine::LogWarning("The video " + url + " cannot be played: " + error);
    if (errorReceived) errorReceived(url, error);
    return;
  }
  // Kept before the address check, so a late reply still saves a fetch when its address is set
  // again.
  kept_[url] = clip;
  // Meanwhile another address may have been asked for.
  if (url != url_) return;
  Show(clip);
}

void VideoPlayer::Show(std::shared_ptr<const VideoClip> clip) {
  clip_ = std::move(clip);
  BuildCells(clip_->width, clip_->height);
  ApplyFrame(0);
  if (prepareCompleted) prepareCompleted(url_);
}

void VideoPlayer::BuildCells(int width, int height) {
  // Clips of equal size reuse the existing cells and are only recoloured.
  if (width == cellsWidth_ && height == cellsHeight_ && !cells_.empty()) return;
  for (const auto& cell : cells_)
    if (engine::Image* image = cell.Get()) engine::Destroy(&image->gameObject());
  cells_.clear();
  cellsWidth_ = width;
  cellsHeight_ = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      engine::RectTransform& rect = engine::CreateUiObject("Pixel", &transform());
      // Rows count from the top while the anchors grow upwards, hence the flip: in a 4 by 2 clip,
      // x = 1, y = 0 spans 0.25 to 0.5 across and 0.5 to 1 up. Cells are added in the same row
      // order as the frame's indices, which ApplyFrame relies on.
      rect.SetAnchors({static_cast<float>(x) / width, 1 - static_cast<float>(y + 1) / height},
                      {static_cast<float>(x + 1) / width, 1 - static_cast<float>(y) / height});
      rect.SetSizeDelta({0, 0});
      rect.SetAnchoredPosition({0, 0});
      auto& image = rect.gameObject().AddComponent<engine::Image>();
      image.SetRaycastTarget(false);
      image.SetColor(idleColor);
      cells_.emplace_back(&image);
    }
}

void VideoPlayer::ShowIdle() {
  for (const auto& cell : cells_)
    if (engine::Image* image = cell.Get()) image->SetColor(idleColor);
}

void VideoPlayer::ApplyFrame(int index) {
  if (!clip_ || index == frame_) return;
  frame_ = index;
  const std::vector<uint8_t>& pixels = clip_->frames[static_cast<size_t>(index)];
  for (size_t i = 0; i < cells_.size() && i < pixels.size(); ++i)
    if (engine::Image* image = cells_[i].Get()) image->SetColor(clip_->palette[pixels[i]]);
}

void VideoPlayer::Update() {
  if (!clip_ || !playing_) return;
  time_ += engine::Time::unscaledDeltaTime();
  const int count = static_cast<int>(clip_->frames.size());
  // Ten frames at 5 fps last 2 s, so 2.3 s wraps to 0.3 s and shows frame 1. The remainder also
  // handles a step longer than the whole clip.
  if (isLooping && time_ >= clip_->Duration()) time_ = std::fmod(time_, static_cast<double>(clip_->Duration()));
  int index = static_cast<int>(time_ * clip_->fps);
  // Without looping, 2.3 s in that clip would give index 11; the clamp holds the last frame, 9.
  if (index >= count) index = count - 1;
  ApplyFrame(index);
}

}  // namespace services
