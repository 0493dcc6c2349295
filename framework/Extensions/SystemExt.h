#pragma once

namespace TandrelExtension {

struct SystemExt {
  // Whether any interface element lies under the pointer (mouse or first finger).
  static bool IsPointerOverUI();
};

}  // namespace TandrelExtension
