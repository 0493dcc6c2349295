/*
 * Converts between 2D directions and angles, with the degree forms delegating to the radian ones.
 * Angles start at +x, so (0, 1) gives about 90 degrees.
 */
#include "framework/Extensions/MathExt.h"

#include <cmath>

namespace TandrelExtension {

float MathExt::VectorToRad(engine::Vec2 thisVec) { return std::atan2(thisVec.y, thisVec.x); }

float MathExt::VectorToDeg(engine::Vec2 thisVec) { return VectorToRad(thisVec) * RAD_TO_DEG; }

engine::Vec2 MathExt::RadToVector(float thisFloat) { return {std::cos(thisFloat), std::sin(thisFloat)}; }

engine::Vec2 MathExt::DegToVector(float thisFloat) { return RadToVector(thisFloat * DEG_TO_RAD); }

}  // namespace TandrelExtension
