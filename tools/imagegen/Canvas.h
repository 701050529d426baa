#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// A colour with straight (not premultiplied) alpha, channels 0..1 in sRGB.
struct Rgba
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    static Rgba hex (juce::uint32 rgb, float alpha = 1.0f);
    Rgba withAlpha (float alpha) const { return { r, g, b, alpha }; }
    Rgba scaled (float k) const { return { r * k, g * k, b * k, a }; }
    Rgba mixedWith (Rgba other, float t) const;
};

// A floating-point RGBA pixel buffer that the artwork is composited into, one
// layer at a time, then written out as a JUCE image.
class Canvas
{
public:
    Canvas (int width, int height);

    int getWidth() const { return width; }
    int getHeight() const { return height; }

    // Composites a layer over the canvas: shader (x, y) is called with the pixel
    // centre and returns the layer's colour there, its alpha being the coverage.
    template <typename Shader>
    void layer (Shader&& shader)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                over (x, y, shader ((float) x + 0.5f, (float) y + 0.5f));
    }

    void over (int x, int y, Rgba c);

    // Multiplies the canvas alpha (and so the whole pixel) by mask (x, y).
    template <typename Mask>
    void applyMask (Mask&& mask)
    {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto m = mask ((float) x + 0.5f, (float) y + 0.5f);
                auto& p = pixels[(size_t) (y * width + x)];
                p.r *= m; p.g *= m; p.b *= m; p.a *= m;
            }
    }

    juce::Image toImage (bool withAlpha) const;

private:
    int width, height;
    std::vector<Rgba> pixels; // premultiplied
};
