#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

// Signed distances (negative inside), coverage and noise for the artwork.
namespace shapes
{
inline float clamp01 (float v) { return std::clamp (v, 0.0f, 1.0f); }

inline float smooth (float edge0, float edge1, float x)
{
    const auto t = clamp01 ((x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

// Anti-aliased coverage of the inside of a shape from its distance in pixels.
inline float cover (float distancePx) { return clamp01 (0.5f - distancePx); }

// Coverage of a band of the given width centred on the shape's edge.
inline float stroke (float distancePx, float widthPx) { return cover (std::abs (distancePx) - 0.5f * widthPx); }

// Rounded rectangle given by its edges and corner radius.
inline float roundRect (float x, float y, float left, float top, float right, float bottom, float radius)
{
    const auto cx = 0.5f * (left + right), cy = 0.5f * (top + bottom);
    const auto hx = 0.5f * (right - left) - radius, hy = 0.5f * (bottom - top) - radius;
    const auto qx = std::abs (x - cx) - hx, qy = std::abs (y - cy) - hy;
    const auto ox = std::max (qx, 0.0f), oy = std::max (qy, 0.0f);
    return std::sqrt (ox * ox + oy * oy) + std::min (std::max (qx, qy), 0.0f) - radius;
}

inline float circle (float x, float y, float cx, float cy, float radius)
{
    return std::hypot (x - cx, y - cy) - radius;
}

// Distance to the segment a-b.
inline float segment (float x, float y, float ax, float ay, float bx, float by)
{
    const auto px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
    const auto t = std::clamp ((px * dx + py * dy) / (dx * dx + dy * dy), 0.0f, 1.0f);
    return std::hypot (px - dx * t, py - dy * t);
}

// Soft falloff outside a shape: 1 at the edge (and inside), 0 beyond spread.
inline float halo (float distance, float spread)
{
    const auto t = std::max (distance, 0.0f) / spread;
    return std::exp (-3.0f * t * t);
}

inline float hash (int x, int y, int seed)
{
    auto h = (std::uint32_t) x * 374761393u + (std::uint32_t) y * 668265263u + (std::uint32_t) seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return (float) (h & 0xffffffu) / (float) 0x1000000;
}

// Smooth value noise in 0..1.
inline float noise (float x, float y, int seed)
{
    const auto x0 = std::floor (x), y0 = std::floor (y);
    const auto fx = x - x0, fy = y - y0;
    const auto ix = (int) x0, iy = (int) y0;
    const auto sx = fx * fx * (3.0f - 2.0f * fx), sy = fy * fy * (3.0f - 2.0f * fy);
    const auto a = hash (ix, iy, seed), b = hash (ix + 1, iy, seed);
    const auto c = hash (ix, iy + 1, seed), d = hash (ix + 1, iy + 1, seed);
    return (a + (b - a) * sx) + ((c + (d - c) * sx) - (a + (b - a) * sx)) * sy;
}

// Brushed grain along the x axis, centred on 0 (roughly -0.5..0.5): long fine
// streaks with a little slower cloudiness. scale is the pixel size of one unit.
inline float brushed (float x, float y, int seed, float scale = 1.0f)
{
    x /= scale;
    y /= scale;
    const auto streaks = 0.5f * noise (x * 0.004f, y * 1.1f, seed) + 0.3f * noise (x * 0.012f, y * 0.45f, seed + 1);
    const auto cloud = 0.2f * noise (x * 0.006f, y * 0.02f, seed + 2);
    return streaks + cloud - 0.5f + 0.08f * (hash ((int) x, (int) y, seed + 3) - 0.5f);
}

// Brushed grain in concentric circles around (cx, cy), centred on 0.
inline float spun (float x, float y, float cx, float cy, int seed, float scale = 1.0f)
{
    const auto r = std::hypot (x - cx, y - cy) / scale;
    const auto arc = (std::atan2 (y - cy, x - cx) + 3.14159265f) * r;
    const auto rings = 0.55f * noise (r * 1.3f, arc * 0.004f, seed) + 0.3f * noise (r * 0.35f, arc * 0.01f, seed + 1);
    return rings + 0.15f * noise (r * 0.05f, arc * 0.002f, seed + 2) - 0.5f + 0.06f * (hash ((int) x, (int) y, seed + 3) - 0.5f);
}
}
