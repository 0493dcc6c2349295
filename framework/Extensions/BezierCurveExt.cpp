/*
 * Evaluates Bezier curves of degree one to three and a cubic B-spline over control points read
 * from transforms. The helpers at the top hold the polynomials; the Set methods use them to move
 * or turn a transform, the Get methods to return a point or tangent. Too few points leave the
 * transform as it is or give a zero vector. A B-spline is a record that CreateBSpline makes and
 * UpdateBSpline refreshes; GetBSplinePoint sees only the positions copied at the last fill, so
 * moved transforms need an update first.
 */
#include "framework/Extensions/BezierCurveExt.h"

#include "framework/Extensions/Log.h"

namespace TandrelExtension {

using engine::Transform;
using engine::Vec3;

namespace {

Vec3 Linear(float t, Vec3 p0, Vec3 p1) { return (1 - t) * p0 + t * p1; }

// The weights sum to 1 for every t; at 0.5 they are 0.25, 0.5 and 0.25.
Vec3 Quadratic(float t, Vec3 p0, Vec3 p1, Vec3 p2) {
  float s = 1 - t;
  return s * s * p0 + 2 * s * t * p1 + t * t * p2;
}

// The curve's derivative, not normalised: its length grows with the spacing of the points, and it
// is zero at t = 0 when p0 and p1 coincide.
Vec3 QuadraticTangent(float t, Vec3 p0, Vec3 p1, Vec3 p2) {
  float s = 1 - t;
  return 2 * s * (p1 - p0) + 2 * t * (p2 - p1);
}

Vec3 Cubic(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
  float s = 1 - t;
  return s * s * s * p0 + 3 * s * s * t * p1 + 3 * s * t * t * p2 + t * t * t * p3;
}

Vec3 CubicTangent(float t, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3) {
  float s = 1 - t;
  return 3 * s * s * (p1 - p0) + 6 * s * t * (p2 - p1) + 3 * t * t * (p3 - p2);
}

// Faces along the tangent from where the transform stands.
void FaceAlong(Transform& transform, Vec3 tangent) { transform.LookAt(transform.position() + tangent); }

// Needs at least one point and arrays already sized to n + 4 and n + 2. Three points A, B, C give
// positions A A A B C C C and knots 0, 0.25, 0.5, 0.75, 1. With a single point the two triples
// overlap and all five entries are equal.
void Fill(BSpline& spline, const CurvePoints& points) {
  const size_t n = points.size();
  const Vec3 first = points.Position(0);
  const Vec3 last = points.Position(n - 1);
  spline.positions[0] = spline.positions[1] = spline.positions[2] = first;
  for (size_t i = 1; i + 1 < n; ++i) spline.positions[i + 2] = points.Position(i);
  spline.positions[n + 1] = spline.positions[n + 2] = spline.positions[n + 3] = last;

  // Summed one step after another (so interior knots carry float rounding); the last one is exactly 1.
  const float step = 1.0f / static_cast<float>(n + 1);
  float knot = 0;
  spline.times[0] = 0;
  for (size_t i = 1; i <= n; ++i) {
    knot += step;
    spline.times[i] = knot;
  }
  spline.times[n + 1] = 1;
}

}  // namespace

// ---- linear

void BezierCurveExt::SetLinearBezier(Transform& myTransform, float tValue, bool setLookAt, CurvePoints points) {
  if (points.size() < 2) {
    Tandrel::Log::ErrorMessage("Linear points array cannot be less than 2");
    return;
  }
  myTransform.SetPosition(Linear(tValue, points.Position(0), points.Position(1)));
  // Looks at the end point rather than along a tangent, so past tValue 1 the transform faces back
  // toward it. The move comes first because the look starts from the new position.
  if (setLookAt) myTransform.LookAt(points.Position(1));
}

Vec3 BezierCurveExt::GetLinearBezierPoint(float tValue, CurvePoints points) {
  if (points.size() < 2) {
    Tandrel::Log::ErrorMessage("Points array cannot be less than 2");
    return {};
  }
  return Linear(tValue, points.Position(0), points.Position(1));
}

// ---- quadratic

void BezierCurveExt::SetQuadraticBezier(Transform& myTransform, float tValue, bool setLookAt, CurvePoints points) {
  if (points.size() < 3) {
    Tandrel::Log::ErrorMessage("Quadratic points array cannot be less than 3");
    return;
  }
  Vec3 p0 = points.Position(0), p1 = points.Position(1), p2 = points.Position(2);
  myTransform.SetPosition(Quadratic(tValue, p0, p1, p2));
  if (setLookAt) FaceAlong(myTransform, QuadraticTangent(tValue, p0, p1, p2));
}

Vec3 BezierCurveExt::GetQuadraticBezierPoint(float tValue, CurvePoints points) {
  if (points.size() < 3) {
    Tandrel::Log::ErrorMessage("Points array cannot be less than 3");
    return {};
  }
  return Quadratic(tValue, points.Position(0), points.Position(1), points.Position(2));
}

// No message here: callers pass at least three points. Fewer give no direction rather than a crash.
Vec3 BezierCurveExt::GetQuadraticDirection(float tValue, CurvePoints points) {
  if (points.size() < 3) return {};
  return QuadraticTangent(tValue, points.Position(0), points.Position(1), points.Position(2));
}

// Turns the transform without moving it. The early return keeps the rotation, where a zero
// direction would make the transform look at its own position.
void BezierCurveExt::SetQuadraticBezierDirection(Transform& myTransform, float tValue, CurvePoints points) {
  if (points.size() < 3) return;
  FaceAlong(myTransform, GetQuadraticDirection(tValue, points));
}

// ---- cubic

void BezierCurveExt::SetCubicBezier(Transform& myTransform, float tValue, bool setLookAt, CurvePoints points) {
  if (points.size() < 4) {
    Tandrel::Log::ErrorMessage("Points array cannot be less than 4");
    return;
  }
  Vec3 p0 = points.Position(0), p1 = points.Position(1), p2 = points.Position(2), p3 = points.Position(3);
  myTransform.SetPosition(Cubic(tValue, p0, p1, p2, p3));
  if (setLookAt) FaceAlong(myTransform, CubicTangent(tValue, p0, p1, p2, p3));
}

Vec3 BezierCurveExt::GetCubicBezierPoint(float tValue, CurvePoints points) {
  if (points.size() < 4) {
    Tandrel::Log::ErrorMessage("Points array cannot be less than 4");
    return {};
  }
  return Cubic(tValue, points.Position(0), points.Position(1), points.Position(2), points.Position(3));
}

// No message here: callers pass at least four points. Fewer give no direction rather than a crash.
Vec3 BezierCurveExt::GetCubicDirection(float tValue, CurvePoints points) {
  if (points.size() < 4) return {};
  return CubicTangent(tValue, points.Position(0), points.Position(1), points.Position(2), points.Position(3));
}

void BezierCurveExt::SetCubicBezierDirection(Transform& myTransform, float tValue, CurvePoints points) {
  if (points.size() < 4) return;
  FaceAlong(myTransform, GetCubicDirection(tValue, points));
}

// ---- B-spline

BSpline BezierCurveExt::CreateBSpline(CurvePoints points) {
  BSpline spline;
  const size_t n = points.size();
  if (n == 0) return spline;
  spline.positions.resize(n + 4);
  spline.times.resize(n + 2);
  spline.count = static_cast<int>(n + 4);
  Fill(spline, points);
  return spline;
}

// Refilling in place spares the allocations when the spline is refreshed often with the same
// number of points. With no points the record becomes the default one.
BSpline& BezierCurveExt::UpdateBSpline(BSpline& bSpline, CurvePoints points) {
  const size_t n = points.size();
  const bool fits = n > 0 && bSpline.positions.size() == n + 4 && bSpline.times.size() == n + 2 &&
                    bSpline.count == static_cast<int>(n + 4);
  if (fits) {
    Fill(bSpline, points);
  } else {
    bSpline = CreateBSpline(points);
  }
  return bSpline;
}

Vec3 BezierCurveExt::GetBSplinePoint(const BSpline& bSpline, float tValue) {
  const int count = bSpline.count;
  // Two points make the smallest readable spline, with count 6; a one-point record has count 5 and
  // gives the zero vector.
  if (count < 6) return {};
  // A record whose count disagrees with its arrays would be read out of bounds.
  if (bSpline.positions.size() < static_cast<size_t>(count) || bSpline.times.size() < static_cast<size_t>(count - 2))
    return {};

  const auto& p = bSpline.positions;
  const auto& times = bSpline.times;
  // Index of the last knot, and also of the first copy of the last point: with three points count
  // is 7, and both times[4] = 1 and p[4] = C.
  const int lastKnot = count - 3;
  // Unlike the Bezier curves, the spline does not extrapolate: parameters outside the knots stay
  // at the end points.
  if (tValue <= times[0]) return p[0];
  if (tValue >= times[static_cast<size_t>(lastKnot)]) return p[static_cast<size_t>(lastKnot)];

  // Finds the first span whose right knot reaches tValue. For three points and tValue 0.6 that is
  // k = 3, with u = (0.6 - 0.5) / 0.25 = 0.4 and the control points A, B, C, C. The highest index
  // read, lastKnot + 2, is the last position.
  for (int k = 1; k <= lastKnot; ++k) {
    const auto ku = static_cast<size_t>(k);
    if (!(tValue <= times[ku])) continue;
    const float u = (tValue - times[ku - 1]) / (times[ku] - times[ku - 1]);
    const Vec3 q0 = p[ku - 1], q1 = p[ku], q2 = p[ku + 1], q3 = p[ku + 2];
    // The uniform cubic B-spline basis in nested form. At u = 0 it gives (q0 + 4 q1 + q2) / 6 and
    // at u = 1 (q1 + 4 q2 + q3) / 6, which is where the next span starts, so the spans join
    // without a gap.
    return (q0 + 4 * q1 + q2 + u * (3 * q2 - 3 * q0 + u * (3 * q0 - 6 * q1 + 3 * q2 + u * (3 * q1 - 3 * q2 + q3 - q0)))) / 6;
  }
  return {};  // only a NaN parameter gets here
}

}  // namespace TandrelExtension
