#pragma once
#include "engine/core/transform.h"
#include "engine/math/vec.h"
#include "framework/Extensions/BSpline.h"
#include "framework/Extensions/CurvePoints.h"

namespace TandrelExtension {

// Bezier curves and a clamped B-spline whose control points are transforms.
// tValue is nominally 0..1 and never clamped: values outside extrapolate the curve.
// Points beyond the first two, three or four are ignored.
class BezierCurveExt {
 public:
  BezierCurveExt() = delete;

  // linear
  static void SetLinearBezier(engine::Transform& myTransform, float tValue, bool setLookAt, CurvePoints points);
  static engine::Vec3 GetLinearBezierPoint(float tValue, CurvePoints points);

  // quadratic
  static void SetQuadraticBezier(engine::Transform& myTransform, float tValue, bool setLookAt, CurvePoints points);
  static engine::Vec3 GetQuadraticBezierPoint(float tValue, CurvePoints points);
  static engine::Vec3 GetQuadraticDirection(float tValue, CurvePoints points);
  static void SetQuadraticBezierDirection(engine::Transform& myTransform, float tValue, CurvePoints points);

  // cubic
  static void SetCubicBezier(engine::Transform& myTransform, float tValue, bool setLookAt, CurvePoints points);
  static engine::Vec3 GetCubicBezierPoint(float tValue, CurvePoints points);
  static engine::Vec3 GetCubicDirection(float tValue, CurvePoints points);
  static void SetCubicBezierDirection(engine::Transform& myTransform, float tValue, CurvePoints points);

  // B-spline
  static BSpline CreateBSpline(CurvePoints points);
  // Refills bSpline in place when its arrays fit the number of points, else replaces it with a new
  // record; returns bSpline. A default record stands for "none".
  static BSpline& UpdateBSpline(BSpline& bSpline, CurvePoints points);
  static engine::Vec3 GetBSplinePoint(const BSpline& bSpline, float tValue);
};

}  // namespace TandrelExtension
