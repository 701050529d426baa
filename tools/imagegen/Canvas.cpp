/*
 * Rgba keeps straight alpha, but Canvas stores premultiplied pixels, starting fully transparent.
 * over() converts each straight-alpha layer colour into the premultiplied store using source-over
 * blending. toImage() converts back: for ARGB it divides the colour by alpha, and for RGB it
 * writes the premultiplied channels, which is the same as compositing over black.
 */
#include "Canvas.h"

#include <algorithm>

// Each byte becomes a 0..1 channel. For example, 0xff8000 gives r 1, g about 0.502 and b 0.
Rgba Rgba::hex (juce::uint32 rgb, float alpha)
{
    return { (float) ((rgb >> 16) & 0xff) / 255.0f,
             (float) ((rgb >> 8) & 0xff) / 255.0f,
             (float) (rgb & 0xff) / 255.0f,
             alpha };
}

Rgba Rgba::mixedWith (Rgba other, float t) const
{
    return { r + (other.r - r) * t, g + (other.g - g) * t, b + (other.b - b) * t, a + (other.a - a) * t };
}

Canvas::Canvas (int w, int h)
    : width (w), height (h), pixels ((size_t) (w * h), Rgba { 0.0f, 0.0f, 0.0f, 0.0f })
{
}

// x and y must lie inside the canvas, because the index is not checked. Example: a premultiplied
// pixel (0.2, 0.2, 0.2, 1) under c = (1, 1, 1, 0.5) becomes 0.5 + 0.1 = 0.6 per channel, with a
// staying at 1.
void Canvas::over (int x, int y, Rgba c)
{
    const auto alpha = std::clamp (c.a, 0.0f, 1.0f);
    if (alpha <= 0.0f)
        return;

    auto& p = pixels[(size_t) (y * width + x)];
    const auto keep = 1.0f - alpha;
    p.r = c.r * alpha + p.r * keep;
    p.g = c.g * alpha + p.g * keep;
    p.b = c.b * alpha + p.b * keep;
    p.a = alpha + p.a * keep;
}

juce::Image Canvas::toImage (bool withAlpha) const
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    const auto toByte = [] (float v) { return (juce::uint8) std::clamp ((int) std::lround (v * 255.0f), 0, 255); };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            const auto& p = pixels[(size_t) (y * width + x)];
            if (withAlpha)
            {
                const auto a = std::clamp (p.a, 0.0f, 1.0f);
                // Zero coverage uses 0 instead of dividing by zero, so fully transparent pixels
                // come out black.
                const auto un = a > 0.0f ? 1.0f / a : 0.0f;
                data.setPixelColour (x, y, juce::Colour::fromRGBA (toByte (p.r * un), toByte (p.g * un), toByte (p.b * un), toByte (a)));
            }
            else
            {
                // Without alpha, the premultiplied values are written directly, so uncovered areas
                // turn black.
                data.setPixelColour (x, y, juce::Colour (toByte (p.r), toByte (p.g), toByte (p.b)));
            }
        }

    return image;
}
