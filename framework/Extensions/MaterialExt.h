/*
 * Reads and writes a material's emission colour; getter and setter must use the same property name
 * to address one value.
 */
#pragma once
#include "engine/math/vec.h"
#include "engine/render/material.h"

namespace TandrelExtension {

struct MaterialExt {
  static engine::Color EmissionColor(const engine::Material& material) {
    return material.GetColor("_EmissionColor");
  }
  static void SetEmissionColor(engine::Material& material, engine::Color color) {
    material.SetColor("_EmissionColor", color);
  }
};

}  // namespace TandrelExtension
