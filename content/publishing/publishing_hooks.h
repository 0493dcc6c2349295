#pragma once

namespace content {

// Points the seams of the framework and the game (level analytics, the screen's remote values and
// custom events) at the publishing layer's remote values and analytics sender.
void InstallPublishingHooks();

}  // namespace content
