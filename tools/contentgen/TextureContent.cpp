/*
 * Paints the game's textures from arithmetic alone and writes them below a game directory.
 * GenerateTextures walks kTextureFiles, MakeTexture picks a painter by bare file name, and the
 * resulting Image is turned into ImageData, encoded by extension and written, with the run
 * stopping at the first failure. A painter usually fills its Image pixel by pixel through Each, or
 * layers shapes on it with Paint, whose coverage functions (Ellipse, Rect, Stroke, Heart,
 * Triangle) map texture coordinates to 0..1. Later layers cover earlier ones, so the order of
 * Paint calls is part of each picture. Randomness comes from Hash with fixed seeds, so the
 * pictures do not change from run to run, and the only file-wide data are constant colour tables.
 */
#include "TextureContent.h"

#include "ContentNames.h"
#include "Platform/Image/ImageData.h"
#include "XFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace contentgen
{

namespace
{

// A colour with components nominally 0..1. Values outside that range may occur between steps,
// because Mix does not clamp; Byte brings them back when the pixel is packed.
struct Rgb
{
    float r, g, b;
};

// Linear blend: t = 0 gives a and t = 1 gives b. A t outside 0..1 extrapolates past the end
// colour, which callers such as Ember rely on Byte to cut off.
Rgb Mix(const Rgb& a, const Rgb& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Clamps first, so overshooting blends saturate instead of spilling into the neighbouring channel
// when Argb shifts them. Rounds to nearest: 0.5 becomes 127.5 and then 128.
std::uint32_t Byte(float v)
{
    return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

// Packs a pixel as 0xAARRGGBB, the layout that Paint unpacks and Data copies out. Opaque red gives
// 0xFFFF0000.
std::uint32_t Argb(const Rgb& c, float a = 1.0f)
{
    return Byte(a) << 24 | Byte(c.r) << 16 | Byte(c.g) << 8 | Byte(c.b);
}

// Smoothstep: 0 up to e0, 1 from e1 on, with a flat slope at both ends. The two edges must differ,
// since their distance is the divisor. Smooth(0.2, 0.6, 0.4) has t = 0.5 and gives 0.5.
float Smooth(float e0, float e1, float x)
{
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3.0f - 2.0f * t);
}

// Integer hash noise: the same numbers everywhere, whatever the library's rand.
float Hash(int x, int y, int seed)
{
    // The arithmetic is unsigned so that overflow wraps in a defined way; the same products in int
    // would be undefined behaviour.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Only the low 24 bits are kept because a float holds each such integer exactly. The result
    // runs from 0 to 1, both included.
    return static_cast<float>(h & 0xFFFFFF) / 16777215.0f;
}

// Value noise that tiles with the given period (in cells).
float TiledNoise(float x, float y, int period, int seed)
{
    const int x0 = static_cast<int>(std::floor(x));
    const int y0 = static_cast<int>(std::floor(y));
    const float fx = x - static_cast<float>(x0);
    const float fy = y - static_cast<float>(y0);
    // Wraps lattice indices into 0..period-1. The second addition is needed because % keeps the
    // sign in C++: with period 4, index -1 gives -1, then 3.
    auto at = [&](int i, int j)
    { return Hash(((i % period) + period) % period, ((j % period) + period) % period, seed); };
    // Smoothed weights instead of the raw fractions make the slope zero at the lattice lines, so
    // the cells do not show as creases.
    const float sx = fx * fx * (3 - 2 * fx);
    const float sy = fy * fy * (3 - 2 * fy);
    const float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * sx;
    const float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * sx;
    return a + (b - a) * sy;
}

// Fractal noise over a tile of `size` pixels, 0..1.
float Fractal(int px, int py, int size, int baseCells, int octaves, int seed)
{
    float sum = 0.0f, amplitude = 0.5f, total = 0.0f;
    // The cell count doubles with each octave and is also the period handed to TiledNoise. A tile
    // therefore spans a whole number of cells in each octave and repeats without a seam: with size
    // 128 and 4 base cells, px = 128 falls on cell 4, which wraps to 0.
    int cells = baseCells;
    for (int o = 0; o < octaves; ++o)
    {
        const float scale = static_cast<float>(cells) / static_cast<float>(size);
        // Each octave gets its own seed; with a shared one the octaves would read the same lattice
        // values and their patterns would line up.
        sum +=
            TiledNoise(static_cast<float>(px) * scale, static_cast<float>(py) * scale, cells, seed + o * 31) *
            amplitude;
        total += amplitude;
        amplitude *= 0.5f;
        cells *= 2;
    }
    // Dividing by the summed weights keeps the result in 0..1 whatever the octave count. Three
    // octaves weigh 0.5 + 0.25 + 0.125 = 0.875. At least one octave is required, or this is 0 / 0.
    return sum / total;
}

// A row-major canvas of packed ARGB pixels with row 0 at v = 0. Each replaces pixels outright,
// while Paint blends over what is already there, so a background made with Each must come before
// the Paint calls on top of it.
class Image
{
public:
    Image(int w, int h, std::uint32_t fill = 0) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, fill) {}
    int W() const { return w_; }
    int H() const { return h_; }
    // Does no bounds check: x must be in 0..w-1 and y in 0..h-1. The reference allows changing a
    // pixel in place, as Footprint does with the alpha.
    std::uint32_t& At(int x, int y) { return px_[static_cast<std::size_t>(y) * w_ + x]; }
    // Passes both the pixel indices, for noise and repeating patterns, and the texture coordinates
    // of the pixel's centre. The half pixel makes the samples symmetric: a width of 64 gives u
    // from 0.0078 to 0.9922.
    void Each(const std::function<std::uint32_t(int, int, float, float)>& f)
    {
        for (int y = 0; y < h_; ++y)
        {
            for (int x = 0; x < w_; ++x)
                At(x, y) = f(x, y, (static_cast<float>(x) + 0.5f) / w_, (static_cast<float>(y) + 0.5f) / h_);
        }
    }
    // Paints `colour` over the pixels where coverage(u, v) > 0, blended by it.
    void Paint(const std::function<float(float, float)>& coverage, const Rgb& colour, float alpha = 1.0f)
    {
        for (int y = 0; y < h_; ++y)
        {
            for (int x = 0; x < w_; ++x)
            {
                const float u = (static_cast<float>(x) + 0.5f) / w_;
                const float v = (static_cast<float>(y) + 0.5f) / h_;
                // Coverage is clamped before alpha scales it, so alpha is the upper limit of what
                // one call can change in a pixel.
                const float c = std::clamp(coverage(u, v), 0.0f, 1.0f) * alpha;
                if (c <= 0.0f)
                    continue;
                std::uint32_t& p = At(x, y);
                const float a0 = static_cast<float>(p >> 24) / 255.0f;
                const Rgb old{static_cast<float>((p >> 16) & 255) / 255.0f,
                              static_cast<float>((p >> 8) & 255) / 255.0f,
                              static_cast<float>(p & 255) / 255.0f};
                // The new colour is mixed with the stored colour even where the stored alpha is 0,
                // so the colour hidden under clear pixels matters. Half-covering white over
                // 0x00000000 gives 0x80808080, but over 0x00FFFFFF it gives 0x80FFFFFF. Alpha only
                // grows: 0.5 covered by 0.5 becomes 0.75.
                p = Argb(Mix(old, colour, c), a0 + (1.0f - a0) * c);
            }
        }
    }
    // Produces a single full-size level, four bytes per pixel, with rows packed tightly.
    plat::ImageData Data(bool alpha) const
    {
        plat::ImageData d;
        d.info.width = static_cast<std::uint32_t>(w_);
        d.info.height = static_cast<std::uint32_t>(h_);
        d.info.format = alpha ? plat::Format::A8R8G8B8 : plat::Format::X8R8G8B8;
        d.levels.emplace_back(px_.size() * 4);
        for (std::size_t i = 0; i < px_.size(); ++i)
        {
            // Without an alpha channel the top byte is forced to 255, so the unused bits are the
            // same whatever the painter left there.
            const std::uint32_t p = alpha ? px_[i] : (px_[i] | 0xFF000000u);
            std::memcpy(d.levels[0].data() + i * 4, &p, 4);
        }
        return d;
    }

private:
    int w_, h_;
    std::vector<std::uint32_t> px_;
};

// Coverage of an ellipse with a soft one-pixel-ish edge, in texture units.
std::function<float(float, float)> Ellipse(float cu, float cv, float ru, float rv, float soft = 0.01f)
{
    return [=](float u, float v)
    {
        // Distance scaled by the radii, so the rim lies at d = 1 in all directions. Radii are in
        // texture units; on a sheet twice as wide as high, ru must be half of rv to look round, as
        // 0.08 by 0.16 on 128 x 64 pixels.
        const float du = (u - cu) / ru, dv = (v - cv) / rv;
        const float d = std::sqrt(du * du + dv * dv);
        // The fade lies inside the rim and its width is measured along the shorter radius. Radii
        // 0.05 by 0.015 with soft 0.01 start fading at d = 0.33. If soft exceeds the shorter
        // radius, even the centre is only partly covered: 0.006 by 0.008 with soft 0.01 reaches
        // about 0.65.
        return 1.0f - Smooth(1.0f - soft / std::min(ru, rv), 1.0f, d);
    };
}

// Hard-edged and inclusive on all four sides. It expects u0 <= u1 and v0 <= v1; swapped corners
// cover nothing.
std::function<float(float, float)> Rect(float u0, float v0, float u1, float v1)
{
    return [=](float u, float v) { return (u >= u0 && u <= u1 && v >= v0 && v <= v1) ? 1.0f : 0.0f; };
}

// A heart centred on (cu, cv) of half-size s.
std::function<float(float, float)> Heart(float cu, float cv, float s)
{
    return [=](float u, float v)
    {
        const float x = (u - cu) / s * 1.2f;
        // v grows downwards and the curve is written with y upwards, so without the minus sign the
        // heart would stand on its head. The 0.25 moves the shape down by about a fifth of s.
        const float y = -(v - cv) / s * 1.2f + 0.25f;
        const float a = x * x + y * y - 1.0f;
        // Inside test of the implicit heart curve (x^2 + y^2 - 1)^3 = x^2 y^3. It yields 0 or 1
        // only, so hearts have no soft rim.
        return a * a * a - x * x * y * y * y <= 0.0f ? 1.0f : 0.0f;
    };
}

// A line segment of half-width w.
std::function<float(float, float)> Stroke(float u0, float v0, float u1, float v1, float w)
{
    return [=](float u, float v)
    {
        const float du = u1 - u0, dv = v1 - v0;
        // Position of the nearest point along the segment, clamped to its ends, which gives the
        // stroke round caps. The two end points must differ, because the squared length is the
        // divisor.
        const float t = std::clamp(((u - u0) * du + (v - v0) * dv) / (du * du + dv * dv), 0.0f, 1.0f);
        const float eu = u - (u0 + du * t), ev = v - (v0 + dv * t);
        return std::sqrt(eu * eu + ev * ev) <= w ? 1.0f : 0.0f;
    };
}

// A normal map of a height field h(x, y) (0..1) with the given bump strength; alpha the height.
Image NormalMap(int size, float strength, const std::function<float(int, int)>& height)
{
    // Heights are computed once up front, as each one is read by its four neighbours and again for
    // the alpha; calling a fractal height five times per pixel would be wasteful.
    std::vector<float> h(static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y)
    {
        for (int x = 0; x < size; ++x)
            h[static_cast<std::size_t>(y) * size + x] = height(x, y);
    }
    // Wraps at the borders so the slopes on the left edge see the right edge, and a height field
    // that tiles gives a normal map that tiles. Adding size handles index -1 and is enough because
    // only direct neighbours are asked for.
    auto at = [&](int x, int y)
    { return h[static_cast<std::size_t>((y + size) % size) * size + (x + size) % size]; };
    Image img(size, size);
    img.Each(
        [&](int x, int y, float, float)
        {
            const float dx = (at(x + 1, y) - at(x - 1, y)) * strength;
            const float dy = (at(x, y + 1) - at(x, y - 1)) * strength;
            // The normal leans away from rising ground, hence the minus signs. A flat area gives
            // (0, 0, 1), stored below as the bytes 128, 128, 255; a larger strength tilts the
            // slopes further.
            const plat::Vec3 n = plat::Normalize(plat::Vec3{-dx, -dy, 1.0f});
            return Argb({n.x * 0.5f + 0.5f, n.y * 0.5f + 0.5f, n.z * 0.5f + 0.5f}, at(x, y));
        });
    return img;
}

// Light through the day (columns: midnight, dawn, noon, dusk, midnight) under clear to overcast
// skies (rows).
Image LightRamp(bool ambient)
{
    // Nine stops bound eight equal parts of the day, so noon is stop 4. The first and last colours
    // are equal, which lets the end of one day run into the start of the next without a jump. The
    // sky table keeps the same layout.
    const Rgb sun[] = {{0.16f, 0.2f, 0.38f},  {0.2f, 0.24f, 0.45f},  {1.0f, 0.62f, 0.42f},
                       {1.0f, 0.95f, 0.86f},  {1.0f, 0.98f, 0.94f},  {1.0f, 0.93f, 0.84f},
                       {0.98f, 0.52f, 0.44f}, {0.22f, 0.22f, 0.42f}, {0.16f, 0.2f, 0.38f}};
    const Rgb sky[] = {{0.08f, 0.1f, 0.22f},  {0.1f, 0.12f, 0.26f},  {0.55f, 0.45f, 0.5f},
                       {0.62f, 0.7f, 0.82f},  {0.7f, 0.78f, 0.9f},   {0.62f, 0.7f, 0.82f},
                       {0.55f, 0.38f, 0.45f}, {0.12f, 0.12f, 0.26f}, {0.08f, 0.1f, 0.22f}};
    const Rgb* stops = ambient ? sky : sun;
    Image img(64, 8);
    img.Each(
        [&](int, int, float u, float v)
        {
            const float at = u * 8.0f;
            // The cap keeps stops[i + 1] inside the nine entries. Column 20 has u = 0.3203 and at
            // = 2.5625, so it lies 0.5625 of the way from stop 2 to stop 3.
            const int i = std::min(static_cast<int>(at), 7);
            const Rgb clear = Mix(stops[i], stops[i + 1], at - static_cast<float>(i));
            // Overcast light is the average of the clear colour, dimmed. Direct light loses more
            // (0.65) than ambient light (0.85), so cloud flattens the contrast between them.
            const float grey = (clear.r + clear.g + clear.b) / 3.0f * (ambient ? 0.85f : 0.65f);
            return Argb(Mix(clear, {grey, grey, grey * 1.04f}, v));
        });
    return img;
}

Image NoiseNormalMap(int n)
{
    // The number changes both the coarseness (4 to 7 base cells) and the seed, so maps with
    // different numbers differ in more than scale: n = 6 uses 6 cells and seed 1102.
    return NormalMap(128, 6.0f,
                     [n](int x, int y) { return Fractal(x, y, 128, 4 + n % 4, 4, 1000 + n * 17); });
}

// Face layers: the face u runs around the head with the front at 0.5, v from the crown down.
const Rgb kSkins[] = {{0.98f, 0.84f, 0.72f},
                      {0.92f, 0.74f, 0.6f},
                      {0.8f, 0.6f, 0.45f},
                      {0.62f, 0.44f, 0.32f},
                      {0.45f, 0.31f, 0.22f}};
const Rgb kHair[] = {{0.1f, 0.08f, 0.07f},
                     {0.38f, 0.22f, 0.12f},
                     {0.85f, 0.7f, 0.38f},
                     {0.6f, 0.22f, 0.1f},
                     {0.85f, 0.85f, 0.88f}};
const Rgb kIris[] = {{0.35f, 0.2f, 0.1f}, {0.2f, 0.45f, 0.85f}, {0.2f, 0.6f, 0.3f}};

// Paints an opaque skin with features centred on u = 0.5. n must be 1 to 5, as it indexes kSkins
// directly; boys and girls with the same number share a skin tone.
Image FaceLayer(int n, bool girl)
{
    const Rgb skin = kSkins[n - 1];
    Image img(512, 512);
    img.Each([&](int, int, float, float) { return Argb(skin); });
    // Cheeks, a nose and lips in front.
    const Rgb cheek = Mix(skin, {0.95f, 0.45f, 0.45f}, girl ? 0.45f : 0.25f);
    // A softness equal to the shorter radius makes the fade start right at the centre, so the
    // cheeks have no visible outline.
    img.Paint(Ellipse(0.42f, 0.56f, 0.035f, 0.03f, 0.03f), cheek);
    img.Paint(Ellipse(0.58f, 0.56f, 0.035f, 0.03f, 0.03f), cheek);
    img.Paint(Ellipse(0.5f, 0.55f, 0.018f, 0.04f, 0.015f), Mix(skin, {0.5f, 0.3f, 0.25f}, 0.3f));
    img.Paint(Ellipse(0.5f, 0.64f, 0.05f, 0.015f, 0.01f),
              girl ? Rgb{0.8f, 0.3f, 0.35f} : Mix(skin, {0.5f, 0.2f, 0.2f}, 0.5f));
    // Brows.
    img.Paint(Stroke(0.41f, 0.43f, 0.47f, 0.42f, 0.006f), Mix(skin, {0.2f, 0.12f, 0.08f}, 0.7f));
    img.Paint(Stroke(0.53f, 0.42f, 0.59f, 0.43f, 0.006f), Mix(skin, {0.2f, 0.12f, 0.08f}, 0.7f));
    return img;
}

// Paints two eyes on an otherwise clear layer, placed to match the brows and cheeks of FaceLayer;
// moving one means moving the other. n must be 1 to 3, as it indexes kIris.
Image EyeLayer(int n)
{
    Image img(512, 512, 0);
    for (float cu : {0.445f, 0.555f})
    {
        // White, iris, pupil and glint go from largest to smallest, each over the one before. The
        // glint is shifted the same way in both eyes, as if from one light.
        img.Paint(Ellipse(cu, 0.48f, 0.026f, 0.02f), {1, 1, 1});
        img.Paint(Ellipse(cu, 0.48f, 0.013f, 0.016f), kIris[n - 1]);
        img.Paint(Ellipse(cu, 0.48f, 0.006f, 0.008f), {0.02f, 0.02f, 0.03f});
        img.Paint(Ellipse(cu + 0.004f, 0.475f, 0.003f, 0.003f), {1, 1, 1});
    }
    return img;
}

Image HairLayer(int n, bool girl)
{
    // Girls are shifted by one colour so that a boy and a girl with the same number differ; the
    // remainder wraps, so girl 5 takes the first entry. n must be at least 1, or the boys' index
    // is negative.
    const Rgb colour = kHair[(n - 1 + (girl ? 1 : 0)) % 5];
    Image img(512, 512, 0);
    // Crown and back of the head; a fringe whose shape follows the number; long hair for girls.
    const float fringe = 0.3f + 0.02f * static_cast<float>(n % 3);
    const float back = girl ? 0.85f : 0.55f;
    img.Paint(
        [=](float u, float v)
        {
            const float front = std::fabs(u - 0.5f); // 0 in front, 0.5 behind
            // A whole number of waves fits around the head, so the hairline meets itself where u =
            // 1 joins u = 0 at the back.
            const float wave = 0.015f * std::sin(u * 6.2831853f * static_cast<float>(6 + n));
            // The hair's lower edge: at fringe height within 0.12 of the front, at back height
            // beyond 0.3, and a smooth slope between. For n = 1 the fringe sits at 0.32.
            const float edge = fringe + (back - fringe) * Smooth(0.12f, 0.3f, front) + wave;
            return 1.0f - Smooth(edge - 0.01f, edge + 0.01f, v);
        },
        colour);
    if (n % 2 == 0)
        img.Paint(Stroke(0.5f, 0.05f, 0.5f, fringe, 0.004f), Mix(colour, {0, 0, 0}, 0.4f)); // a parting
    return img;
}

// The emote sheet: 8 x 8 cells of 64 pixels; the portrait cells stay for the portraits.
Image GossipIcons()
{
    Image img(512, 512, 0);
    // Turns a column, a row and a position inside that cell into sheet coordinates. The drawing
    // below uses s, the cell size, so lengths read as fractions of a cell.
    auto cell = [](int c, int r, float fu, float fv) { return std::pair{(c + fu) / 8.0f, (r + fv) / 8.0f}; };
    const float s = 1.0f / 8.0f;
    // Speech bubble, 2 x 2 cells at (6, 0).
    img.Paint(Ellipse(7.0f * s, 0.85f * s, 0.9f * s, 0.7f * s), {1, 1, 1});
    img.Paint(Stroke(6.6f * s, 1.3f * s, 6.3f * s, 1.9f * s, 0.08f * s), {1, 1, 1});
    // Feeling frame, 4 x 3 cells at (4, 4): a rounded panel with a thin edge.
    img.Paint(Ellipse(6.0f * s, 5.5f * s, 1.95f * s, 1.45f * s), {0.2f, 0.3f, 0.55f});
    // A slightly smaller ellipse over the first leaves a rim a tenth of a cell wide.
    img.Paint(Ellipse(6.0f * s, 5.5f * s, 1.85f * s, 1.35f * s), {0.95f, 0.95f, 1.0f});
    // Rose and fell arrows.
    auto arrow = [&](int c, int r, bool up, Rgb colour)
    {
        auto [u, v] = cell(c, r, 0.5f, 0.5f);
        // v grows downwards, so up is negative. The tip is at v + d * 0.35 cells and both barbs
        // run back from it; for the cell in row 3 pointing up, the tip is at v = (3.5 - 0.35) / 8
        // = 0.394.
        const float d = up ? -1.0f : 1.0f;
        img.Paint(Stroke(u, v - d * 0.3f * s, u, v + d * 0.3f * s, 0.09f * s), colour);
        img.Paint(Stroke(u, v + d * 0.35f * s, u - 0.25f * s, v + d * 0.05f * s, 0.08f * s), colour);
        img.Paint(Stroke(u, v + d * 0.35f * s, u + 0.25f * s, v + d * 0.05f * s, 0.08f * s), colour);
    };
    arrow(0, 3, true, {0.2f, 0.8f, 0.3f});
    arrow(1, 0, false, {0.85f, 0.2f, 0.2f});
    {
        auto [u, v] = cell(1, 3, 0.5f, 0.5f); // accepted: a tick
        img.Paint(Stroke(u - 0.3f * s, v, u - 0.05f * s, v + 0.25f * s, 0.08f * s), {0.2f, 0.8f, 0.3f});
        img.Paint(Stroke(u - 0.05f * s, v + 0.25f * s, u + 0.35f * s, v - 0.3f * s, 0.08f * s),
                  {0.2f, 0.8f, 0.3f});
    }
    {
        auto [u, v] = cell(1, 2, 0.5f, 0.5f); // rejected: a cross
        img.Paint(Stroke(u - 0.3f * s, v - 0.3f * s, u + 0.3f * s, v + 0.3f * s, 0.08f * s),
                  {0.85f, 0.2f, 0.2f});
        img.Paint(Stroke(u - 0.3f * s, v + 0.3f * s, u + 0.3f * s, v - 0.3f * s, 0.08f * s),
                  {0.85f, 0.2f, 0.2f});
    }
    // News ages 0 to 6: a page with as many lines as days gone by, fading with age.
    const int news[7][2] = {{5, 2}, {6, 2}, {7, 2}, {4, 3}, {5, 3}, {6, 3}, {7, 3}};
    for (int age = 0; age < 7; ++age)
    {
        auto [u, v] = cell(news[age][0], news[age][1], 0.5f, 0.5f);
        const float fade = 1.0f - 0.1f * static_cast<float>(age);
        img.Paint(Rect(u - 0.3f * s, v - 0.38f * s, u + 0.3f * s, v + 0.38f * s), {fade, fade, 0.92f * fade});
        // The bound is inclusive, so age 0 already has one line and age 6 has seven. The last one
        // sits 0.26 cells below the centre, still on the page, which ends at 0.38.
        for (int line = 0; line <= age; ++line)
        {
            const float lv = v - 0.28f * s + static_cast<float>(line) * 0.09f * s;
            img.Paint(Stroke(u - 0.2f * s, lv, u + 0.2f * s, lv, 0.02f * s), {0.2f, 0.2f, 0.25f});
        }
    }
    // Outcome kinds 0 to 11: a coloured disc with a glyph of its own.
    const int outcomes[12][2] = {{1, 1}, {0, 0}, {0, 1}, {2, 3}, {2, 2}, {3, 3},
                                 {3, 0}, {3, 2}, {0, 2}, {2, 1}, {3, 1}, {2, 0}};
    const Rgb colours[12] = {{0.6f, 0.6f, 0.6f},   {0.3f, 0.75f, 0.35f}, {0.85f, 0.25f, 0.2f},
                             {0.95f, 0.6f, 0.2f},  {0.5f, 0.4f, 0.8f},   {0.85f, 0.75f, 0.2f},
                             {0.95f, 0.4f, 0.65f}, {0.9f, 0.2f, 0.45f},  {0.3f, 0.6f, 0.9f},
                             {0.5f, 0.35f, 0.2f},  {0.85f, 0.3f, 0.85f}, {0.2f, 0.7f, 0.7f}};
    // These twelve cells and the two arrows, the tick and the cross fill the upper left 4 x 4
    // block exactly, so a new symbol there would overwrite one of them.
    for (int k = 0; k < 12; ++k)
    {
        auto [u, v] = cell(outcomes[k][0], outcomes[k][1], 0.5f, 0.5f);
        img.Paint(Ellipse(u, v, 0.42f * s, 0.42f * s), colours[k]);
        // Kinds without a heart or a slash get an oval that widens with k, from 0.1 cells at k = 0
        // to 0.265 at k = 11, so that they differ by shape as well as by colour.
        if (k == 6 || k == 7 || k == 10)
            img.Paint(Heart(u, v, 0.25f * s), {1, 1, 1});
        else if (k == 2 || k == 5)
            img.Paint(Stroke(u + 0.1f * s, v - 0.3f * s, u - 0.1f * s, v + 0.3f * s, 0.07f * s), {1, 1, 1});
        else
            img.Paint(Ellipse(u, v, (0.1f + 0.015f * static_cast<float>(k)) * s, 0.15f * s), {1, 1, 1});
    }
    return img;
}

Image Footprint()
{
    // Two soles, left and right, pressed into the snow; alpha where the print is.
    Image img = NormalMap(64, 4.0f,
                          [](int x, int y)
                          {
                              const float u = (x + 0.5f) / 64.0f, v = (y + 0.5f) / 64.0f;
                              const float l = Ellipse(0.33f, 0.45f, 0.12f, 0.3f, 0.08f)(u, v);
                              const float r = Ellipse(0.67f, 0.55f, 0.12f, 0.3f, 0.08f)(u, v);
                              // The ground is at height 1 and the soles sink to 0. The wide
                              // softness gives them sloping sides, and those slopes are what
                              // NormalMap turns into shading.
                              return 1.0f - std::max(l, r);
                          });
    for (int y = 0; y < 64; ++y)
    {
        for (int x = 0; x < 64; ++x)
        {
            std::uint32_t& p = img.At(x, y);
            // NormalMap left the height in the alpha, which is 1 on untouched snow. This pass
            // inverts it so that only the print shows, and strengthens it by half: a stored 155 is
            // a depth of 100 and becomes 150, and 85 or less becomes 255. The normal in the lower
            // 24 bits is kept.
            const float depth = 1.0f - static_cast<float>(p >> 24) / 255.0f;
            p = (p & 0x00FFFFFFu) | Byte(std::min(1.0f, depth * 1.5f)) << 24;
        }
    }
    return img;
}

Image Dirt()
{
    Image img(128, 128, 0);
    img.Each(
        [](int x, int y, float u, float v)
        {
            const float du = u - 0.5f, dv = v - 0.5f;
            const float n = Fractal(x, y, 128, 4, 4, 77);
            // Noise moves the rim between 0.30 and 0.42 from the centre, giving a ragged patch.
            // The limit stays below 0.5, so the picture's border is fully clear.
            const float edge = 0.42f - 0.12f * n;
            const float a = 1.0f - Smooth(edge - 0.1f, edge, std::sqrt(du * du + dv * dv));
            const Rgb soil = Mix({0.32f, 0.24f, 0.16f}, {0.5f, 0.42f, 0.32f}, n);
            // About 7 percent of the pixels become green specks; they share the patch's alpha, so
            // none appear outside it.
            return Argb(Hash(x, y, 5) > 0.93f ? Rgb{0.2f, 0.3f, 0.15f} : soil, a * 0.9f);
        });
    return img;
}

Image IglooLight()
{
    Image img(128, 128, 0);
    img.Each(
        [](int, int, float u, float v)
        {
            // The factor narrows the glow sideways: it fades out about 0.38 from the centre in u,
            // but only at the border in v. Beyond d = 1 the colour is extrapolated, which does not
            // show because the alpha there is 0.
            const float du = (u - 0.5f) * 1.3f, dv = v - 0.5f;
            const float d = std::sqrt(du * du + dv * dv) * 2.0f;
            return Argb(Mix({1.0f, 0.85f, 0.5f}, {1.0f, 0.55f, 0.2f}, d), (1.0f - Smooth(0.0f, 1.0f, d)));
        });
    return img;
}

Image ConsoleBackground()
{
    Image img(256, 256);
    img.Each(
        [](int x, int y, float, float v)
        {
            const float n = Fractal(x, y, 256, 8, 3, 9);
            return Argb(Mix({0.05f, 0.08f, 0.18f}, {0.1f, 0.16f, 0.3f}, v * 0.6f + n * 0.4f));
        });
    for (int i = 0; i < 24; ++i)
    {
        // Hash stands in for a random generator, so the 24 flakes sit in the same places on each
        // run. Flakes near the border are cut off there, not wrapped to the other side.
        const float cu = Hash(i, 1, 3), cv = Hash(i, 2, 3);
        for (int k = 0; k < 3; ++k)
        {
            const float a = 1.0471976f * static_cast<float>(k);
            img.Paint(Stroke(cu - 0.02f * std::cos(a), cv - 0.02f * std::sin(a), cu + 0.02f * std::cos(a),
                             cv + 0.02f * std::sin(a), 0.002f),
                      {0.5f, 0.6f, 0.8f}, 0.6f);
        }
    }
    return img;
}

Image Border()
{
    Image img(64, 64, 0);
    img.Each(
        [](int x, int y, float, float)
        {
            // Distance in pixels to the nearest side: 0 and 1 form the light outer line, 2 and 3
            // the darker inner one, and the rest is a panel at 80 percent opacity.
            const int edge = std::min(std::min(x, 63 - x), std::min(y, 63 - y));
            if (edge < 2)
                return Argb({0.85f, 0.92f, 1.0f});
            if (edge < 4)
                return Argb({0.4f, 0.55f, 0.8f});
            return Argb({0.08f, 0.12f, 0.25f}, 0.8f);
        });
    return img;
}

Image Button()
{
    // The colours are those of the Slider knobs in the same order: disabled, up, under the
    // pointer, pressed. They fill a 2 x 2 sheet row by row, so pressed is at the lower right.
    const Rgb states[4] = {
        {0.45f, 0.45f, 0.5f}, {0.2f, 0.4f, 0.75f}, {0.4f, 0.6f, 0.95f}, {0.12f, 0.25f, 0.5f}};
    Image img(128, 128, 0);
    for (int i = 0; i < 4; ++i)
    {
        const float u0 = i % 2 == 0 ? 0.05f : 0.55f, v0 = i < 2 ? 0.05f : 0.55f;
        img.Paint(Rect(u0, v0, u0 + 0.4f, v0 + 0.4f), {0.9f, 0.95f, 1.0f});
        img.Paint(Rect(u0 + 0.02f, v0 + 0.02f, u0 + 0.38f, v0 + 0.38f), states[i]);
        // A lighter strip along the top of the face, drawn last because the face would hide it.
        img.Paint(Rect(u0 + 0.02f, v0 + 0.02f, u0 + 0.38f, v0 + 0.12f), Mix(states[i], {1, 1, 1}, 0.25f));
    }
    return img;
}

// Both versions use the same outer heart, so the filled one covers the empty one exactly when
// drawn at the same place.
Image HeartImage(bool fill)
{
    Image img(64, 64, 0);
    if (fill)
    {
        img.Paint(Heart(0.5f, 0.5f, 0.45f), {0.9f, 0.15f, 0.25f});
        img.Paint(Ellipse(0.35f, 0.35f, 0.06f, 0.05f), {1.0f, 0.6f, 0.65f});
    }
    else
    {
        img.Paint(Heart(0.5f, 0.5f, 0.45f), {0.25f, 0.2f, 0.25f});
        img.Paint(Heart(0.5f, 0.5f, 0.38f), {0.45f, 0.4f, 0.45f});
    }
    return img;
}

// Coverage of a triangle (any winding).
std::function<float(float, float)> Triangle(float u0, float v0, float u1, float v1, float u2, float v2)
{
    return [=](float u, float v)
    {
        const auto side = [&](float au, float av, float bu, float bv)
        { return (bu - au) * (v - av) - (bv - av) * (u - au); };
        // Each value's sign tells on which side of one edge the point lies. Inside, all three
        // agree, positive for one winding and negative for the other; points on an edge count as
        // inside.
        const float a = side(u0, v0, u1, v1), b = side(u1, v1, u2, v2), c = side(u2, v2, u0, v0);
        return (a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0) ? 1.0f : 0.0f;
    };
}

// The rectangle of cell (column, row) of a sheet of columns x rows, inset by `inset` of a cell.
struct Cell
{
    float u0, v0, u1, v1;
    // Maps a fraction across the cell to a sheet coordinate. Cell column 1 of 4 runs from 0.25 to
    // 0.5, so U(0.5) is 0.375.
    float U(float f) const { return u0 + (u1 - u0) * f; }
    float V(float f) const { return v0 + (v1 - v0) * f; }
};

Cell SheetCell(int column, int row, int columns, int rows)
{
    const float w = 1.0f / static_cast<float>(columns), h = 1.0f / static_cast<float>(rows);
    // Returns the whole cell; painters leave their own margins by choosing fractions such as 0.1
    // and 0.9. column and row count from 0.
    return {w * static_cast<float>(column), h * static_cast<float>(row), w * static_cast<float>(column + 1),
            h * static_cast<float>(row + 1)};
}

// The pointers, four cells by two: arrow, hand, text beam across; up and pressed down. The hot
// spot of each is the cell's top-left corner.
Image Cursors()
{
    Image img(128, 64, 0);
    for (int row = 0; row < 2; ++row)
    {
        const Rgb fill = row == 0 ? Rgb{1.0f, 1.0f, 1.0f} : Rgb{0.75f, 0.85f, 1.0f};
        const Cell arrow = SheetCell(0, row, 4, 2);
        // The dark shape goes first and the smaller fill over it, leaving an outline. The tip lies
        // exactly on the hot spot.
        img.Paint(Triangle(arrow.U(0.0f), arrow.V(0.0f), arrow.U(0.0f), arrow.V(0.85f), arrow.U(0.6f),
                           arrow.V(0.6f)),
                  {0.05f, 0.05f, 0.1f});
        img.Paint(Triangle(arrow.U(0.06f), arrow.V(0.12f), arrow.U(0.06f), arrow.V(0.7f), arrow.U(0.45f),
                           arrow.V(0.55f)),
                  fill);
        const Cell hand = SheetCell(1, row, 4, 2);
        // Ellipse radii are in sheet units, not cell fractions: 0.06 is 0.24 of a cell's width and
        // 0.15 is 0.3 of its height. The finger is painted after the palm and joins it.
        img.Paint(Ellipse(hand.U(0.45f), hand.V(0.6f), 0.06f, 0.15f), {0.05f, 0.05f, 0.1f});
        img.Paint(Ellipse(hand.U(0.45f), hand.V(0.6f), 0.05f, 0.12f), fill);
        img.Paint(Rect(hand.U(0.08f), hand.V(0.02f), hand.U(0.26f), hand.V(0.55f)), {0.05f, 0.05f, 0.1f});
        img.Paint(Rect(hand.U(0.12f), hand.V(0.06f), hand.U(0.22f), hand.V(0.55f)), fill);
        const Cell beam = SheetCell(2, row, 4, 2);
        img.Paint(Rect(beam.U(0.0f), beam.V(0.0f), beam.U(0.36f), beam.V(0.08f)), fill);
        img.Paint(Rect(beam.U(0.14f), beam.V(0.0f), beam.U(0.22f), beam.V(0.8f)), fill);
        img.Paint(Rect(beam.U(0.0f), beam.V(0.72f), beam.U(0.36f), beam.V(0.8f)), fill);
    }
    return img;
}

// The heads-up meters' fills, one horizontal band each: body, mind, food, water, shelter,
// warmth, then two spare greys.
Image Meters()
{
    const Rgb bands[8] = {{0.3f, 0.85f, 0.35f}, {0.35f, 0.55f, 1.0f}, {0.95f, 0.6f, 0.2f},
                          {0.3f, 0.8f, 0.95f},  {0.7f, 0.45f, 0.9f},  {0.95f, 0.3f, 0.25f},
                          {0.6f, 0.6f, 0.65f},  {0.35f, 0.35f, 0.4f}};
    Image img(64, 64, 0);
    img.Each(
        [&](int, int y, float, float v)
        {
            // The picture must stay 64 rows high for this to index the eight bands; more rows
            // would run past the table.
            const Rgb c = bands[y / 8];
            const float band = v * 8.0f - std::floor(v * 8.0f);
            // A highlight at the top of each band: its eight rows are mixed with white by 0.29,
            // 0.16 and 0.04, then not at all.
            return Argb(Mix(c, {1, 1, 1}, band < 0.35f ? 0.35f - band : 0.0f));
        });
    return img;
}

// The radar's disc: dark glass with two rings and a mark for "up".
Image RadarDisc()
{
    Image img(128, 128, 0);
    img.Paint(Ellipse(0.5f, 0.5f, 0.49f, 0.49f), {0.75f, 0.85f, 1.0f});
    // The rim disc beneath is already opaque, so 0.85 does not make the glass transparent; it lets
    // 15 percent of the pale rim colour show in it.
    img.Paint(Ellipse(0.5f, 0.5f, 0.47f, 0.47f), {0.05f, 0.1f, 0.22f}, 0.85f);
    img.Paint(
        [](float u, float v)
        {
            const float d = std::hypot(u - 0.5f, v - 0.5f);
            return std::fabs(d - 0.32f) < 0.006f || std::fabs(d - 0.16f) < 0.006f ? 1.0f : 0.0f;
        },
        {0.3f, 0.5f, 0.75f});
    img.Paint(Triangle(0.5f, 0.02f, 0.46f, 0.09f, 0.54f, 0.09f), {0.9f, 0.95f, 1.0f});
    return img;
}

// The radar's blips, four cells by two: the two villagers, the player's own igloo, any other
// igloo, the fishing hut, the snow mine, the forest.
Image RadarIcons()
{
    Image img(128, 64, 0);
    // Slots run row by row, so slot 5 is column 1 of the second row. Slot 7 stays clear.
    const auto at = [](int i) { return SheetCell(i % 4, i / 4, 4, 2); };
    Cell c = at(0);
    img.Paint(Ellipse(c.U(0.5f), c.V(0.5f), 0.08f, 0.16f), {0.3f, 0.55f, 1.0f});
    c = at(1);
    img.Paint(Ellipse(c.U(0.5f), c.V(0.5f), 0.08f, 0.16f), {1.0f, 0.45f, 0.75f});
    // Domes: the upper half of an ellipse standing on the cell's lower part.
    const auto dome = [](const Cell& cell, float half)
    {
        const auto round = Ellipse(cell.U(0.5f), cell.V(0.8f), 0.12f * half, 0.36f * half);
        const float floor = cell.V(0.8f);
        // Captures by value are required, as this function is called after dome has returned and
        // its locals are gone. Cutting at the floor line turns the ellipse into a dome.
        return [=](float u, float v) { return v <= floor ? round(u, v) : 0.0f; };
    };
    img.Paint(dome(at(2), 0.95f), {1.0f, 1.0f, 1.0f});
    img.Paint(dome(at(3), 0.6f), {0.8f, 0.85f, 0.95f});
    c = at(4);
    img.Paint(Ellipse(c.U(0.45f), c.V(0.5f), 0.07f, 0.09f), {1.0f, 0.6f, 0.2f});
    img.Paint(Triangle(c.U(0.65f), c.V(0.5f), c.U(0.9f), c.V(0.25f), c.U(0.9f), c.V(0.75f)),
              {1.0f, 0.6f, 0.2f});
    c = at(5);
    for (int k = 0; k < 3; ++k)
    {
        const float a = 1.0471976f * static_cast<float>(k);
        // The ends are cell fractions, and a cell is 32 x 32 pixels, so the angles between the
        // arms stay true despite the wide sheet.
        img.Paint(Stroke(c.U(0.5f - 0.4f * std::cos(a)), c.V(0.5f - 0.4f * std::sin(a)),
                         c.U(0.5f + 0.4f * std::cos(a)), c.V(0.5f + 0.4f * std::sin(a)), 0.012f),
                  {0.9f, 0.97f, 1.0f});
    }
    c = at(6);
    img.Paint(Triangle(c.U(0.5f), c.V(0.05f), c.U(0.15f), c.V(0.8f), c.U(0.85f), c.V(0.8f)),
              {0.2f, 0.7f, 0.3f});
    img.Paint(Rect(c.U(0.43f), c.V(0.8f), c.U(0.57f), c.V(0.98f)), {0.5f, 0.35f, 0.2f});
    return img;
}

// Check boxes, four cells by two: disabled, then unticked up, under the pointer and pressed,
// then the same ticked.
Image CheckBoxes()
{
    const Rgb faces[3] = {{0.2f, 0.4f, 0.75f}, {0.4f, 0.6f, 0.95f}, {0.12f, 0.25f, 0.5f}};
    Image img(128, 64, 0);
    for (int i = 0; i < 7; ++i)
    {
        const Cell c = SheetCell(i % 4, i / 4, 4, 2);
        // Skips the disabled box and repeats the three faces: box 5 gives (5 - 1) % 3 = 1, the
        // colour under the pointer, the same as the unticked box 2.
        const Rgb face = i == 0 ? Rgb{0.45f, 0.45f, 0.5f} : faces[(i - 1) % 3];
        img.Paint(Rect(c.U(0.1f), c.V(0.1f), c.U(0.9f), c.V(0.9f)), {0.9f, 0.95f, 1.0f});
        img.Paint(Rect(c.U(0.17f), c.V(0.17f), c.U(0.83f), c.V(0.83f)), face);
        // Boxes 4 to 6 carry the tick, drawn as a short stroke down and a long one up from a
        // shared corner.
        if (i >= 4)
        {
            img.Paint(Stroke(c.U(0.27f), c.V(0.5f), c.U(0.45f), c.V(0.72f), 0.025f), {1, 1, 1});
            img.Paint(Stroke(c.U(0.45f), c.V(0.72f), c.U(0.75f), c.V(0.28f), 0.025f), {1, 1, 1});
        }
    }
    return img;
}

// A slider: its track across the upper half, its knob in four states (disabled, up, under the
// pointer, pressed) across the lower half.
Image Slider()
{
    Image img(128, 64, 0);
    img.Paint(Rect(0.02f, 0.18f, 0.98f, 0.32f), {0.9f, 0.95f, 1.0f});
    img.Paint(Rect(0.03f, 0.21f, 0.97f, 0.29f), {0.1f, 0.15f, 0.3f});
    const Rgb knobs[4] = {
        {0.45f, 0.45f, 0.5f}, {0.2f, 0.4f, 0.75f}, {0.4f, 0.6f, 0.95f}, {0.12f, 0.25f, 0.5f}};
    for (int i = 0; i < 4; ++i)
    {
        // Row 1 of a four by two sheet is the lower half, clear of the track, which ends at v =
        // 0.32.
        const Cell c = SheetCell(i, 1, 4, 2);
        img.Paint(Ellipse(c.U(0.5f), c.V(0.5f), 0.1f, 0.2f), {0.9f, 0.95f, 1.0f});
        img.Paint(Ellipse(c.U(0.5f), c.V(0.5f), 0.085f, 0.17f), knobs[i]);
    }
    return img;
}

// Suits, poorest to finest: rags, wool, a blue parka, a red parka with fur, white fur with gold.
Image Suit(int level)
{
    const Rgb base[] = {{0.45f, 0.36f, 0.26f},
                        {0.55f, 0.55f, 0.58f},
                        {0.2f, 0.35f, 0.7f},
                        {0.75f, 0.15f, 0.15f},
                        {0.93f, 0.93f, 0.95f}};
    const Rgb trim[] = {{0.35f, 0.28f, 0.2f},
                        {0.4f, 0.4f, 0.42f},
                        {0.85f, 0.85f, 0.85f},
                        {0.92f, 0.88f, 0.8f},
                        {0.9f, 0.75f, 0.3f}};
    Image img(256, 256);
    img.Each(
        [&](int x, int y, float, float v)
        {
            // The seed depends on the level, so the suits do not share one stain pattern. level
            // must be 1 to 5, as it indexes both colour tables.
            const float n = Fractal(x, y, 256, 16, 3, 40 + level);
            Rgb c = Mix(base[level - 1], {0, 0, 0}, 0.15f * n);
            // Integer division gives a block of 24 x 24 pixels one shared hash, so about a fifth
            // of the blocks become whole patches.
            if (level == 1 && Hash(x / 24, y / 24, 2) > 0.8f)
                c = Mix(c, {0.6f, 0.5f, 0.35f}, 0.6f); // patches
            if ((x % 32 == 0 || y % 64 == 0) && level <= 2)
                c = Mix(c, {0.2f, 0.15f, 0.1f}, 0.4f); // seams
            // Trim at the top and bottom, plus a belt from level 3 up. It replaces the colour
            // instead of blending, so it must follow the patches and seams.
            if (v < 0.08f || v > 0.92f || (level >= 3 && std::fabs(v - 0.5f) < 0.03f))
                c = Mix(trim[level - 1], {0, 0, 0}, 0.1f * n);
            return Argb(c);
        });
    return img;
}

// A seamless four-octave blend between two colours, used for snow, ice and rock. cells sets how
// coarse it is and seed which pattern appears.
Image Noise(int size, Rgb a, Rgb b, int cells, int seed)
{
    Image img(size, size);
    img.Each([&](int x, int y, float, float)
             { return Argb(Mix(a, b, Fractal(x, y, size, cells, 4, seed))); });
    return img;
}

Image Planks(Rgb light, Rgb dark, int seed)
{
    Image img(128, 128);
    img.Each(
        [&](int x, int y, float, float)
        {
            // The noise bends the phase of a sine across x by up to 12 radians, which turns
            // straight stripes into wandering grain.
            const float grain =
                0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.3f + Fractal(x, y, 128, 4, 3, seed) * 12.0f);
            Rgb c = Mix(light, dark, grain * 0.6f);
            // Two dark rows at the top of each 32 mark the gaps, which makes four boards.
            if (y % 32 < 2)
                c = Mix(c, {0.1f, 0.06f, 0.03f}, 0.7f);
            return Argb(c);
        });
    return img;
}

Image Bark()
{
    Image img(128, 128);
    img.Each(
        [](int x, int y, float, float)
        {
            // Cells 6 pixels wide and 40 high stretch the noise into upright ridges, repeating
            // every 18 pixels across and 120 down; the finer fractal breaks up that repetition.
            const float n =
                TiledNoise(static_cast<float>(x) / 6.0f, static_cast<float>(y) / 40.0f, 3, 12) * 0.6f +
                Fractal(x, y, 128, 8, 3, 13) * 0.4f;
            return Argb(Mix({0.22f, 0.14f, 0.08f}, {0.45f, 0.32f, 0.2f}, n));
        });
    return img;
}

Image Needles()
{
    Image img(128, 128);
    img.Each(
        [](int x, int y, float, float)
        {
            const float n = Fractal(x, y, 128, 16, 3, 21);
            const Rgb c = Mix({0.05f, 0.22f, 0.1f}, {0.15f, 0.38f, 0.2f}, n);
            return Argb(n > 0.68f ? Rgb{0.92f, 0.95f, 1.0f} : c); // snow caught in the needles
        });
    return img;
}

Image FishSkin()
{
    Image img(128, 64);
    img.Each(
        [](int x, int y, float, float v)
        {
            const float scale =
                0.5f + 0.5f * std::sin(static_cast<float>(x) * 0.8f) * std::sin(static_cast<float>(y) * 0.8f);
            const Rgb belly{0.85f, 0.87f, 0.9f}, back{0.25f, 0.35f, 0.5f};
            // The dark back fades into the pale belly between v = 0.2 and 0.6, and the product of
            // two sines adds a speckle of scales, at most 15 percent white.
            return Argb(Mix(Mix(back, belly, Smooth(0.2f, 0.6f, v)), {1, 1, 1}, scale * 0.15f));
        });
    return img;
}

Image Cloth()
{
    Image img(128, 128);
    img.Each(
        [](int x, int y, float, float)
        {
            // Checks of 4 x 4 pixels, every other one a tenth darker, suggest a weave. The red
            // bands come every third 16 rows: 0 to 15, 48 to 63 and 96 to 111.
            const bool warp = ((x / 4) + (y / 4)) % 2 == 0;
            const Rgb c = (y / 16) % 3 == 0 ? Rgb{0.75f, 0.3f, 0.2f} : Rgb{0.55f, 0.4f, 0.28f};
            return Argb(Mix(c, {0, 0, 0}, warp ? 0.1f : 0.0f));
        });
    return img;
}

Image Ember()
{
    Image img(64, 64);
    img.Each(
        [](int x, int y, float, float)
        {
            const float n = Fractal(x, y, 64, 4, 3, 61);
            // Squaring keeps most of the surface dark with a few hot spots: noise of 0.5 gives
            // 0.4. Above about 0.79 the factor passes 1 and the colour saturates.
            return Argb(Mix({0.5f, 0.05f, 0.0f}, {1.0f, 0.75f, 0.2f}, n * n * 1.6f));
        });
    return img;
}

// The particle sheet: 4 x 4 cells of 64 pixels, white shapes on clear white, so that the vertex
// colour tints them and their soft edges never darken what they blend over. The first column
// holds the four ground flakes, then the smoke puff, the falling flake, the villager's heart and
// the large menu flake over the lower right 2 x 2 cells; the other cells hold a soft dot.
Image ParticleSheet()
{
    Image img(256, 256, 0x00FFFFFFu);
    const float s = 0.25f;
    const Rgb white{1, 1, 1};
    auto centre = [&](int c, int r) { return std::pair{(c + 0.5f) * s, (r + 0.5f) * s}; };
    auto softDot = [&](int c, int r, float radius, float softness)
    {
        // softness is a share of the radius, so the fade starts at 1 - softness: with 0.6 a dot is
        // solid out to 40 percent of its radius.
        auto [u, v] = centre(c, r);
        img.Paint(Ellipse(u, v, radius * s, radius * s, softness * radius * s), white);
    };
    for (int r = 0; r < 4; ++r)
        softDot(0, r, 0.3f + 0.04f * static_cast<float>(r), 0.6f);
    for (auto [c, r] : {std::pair{2, 0}, {3, 0}, {2, 1}, {1, 2}, {1, 3}})
        softDot(c, r, 0.4f, 0.8f);
    {
        // Smoke: a lumpy cloud, thin at its rim.
        const float u = 1.5f * s, v = 0.5f * s;
        img.Paint(
            [&](float pu, float pv)
            {
                const float du = (pu - u) / (0.45f * s), dv = (pv - v) / (0.45f * s);
                const float d = std::sqrt(du * du + dv * dv);
                // Recovers the pixel index from the centre coordinate, since Paint passes only
                // texture coordinates: pixel 70 arrives as 70.5 / 256 and truncates back to 70.
                const int x = static_cast<int>(pu * 256.0f), y = static_cast<int>(pv * 256.0f);
                const float n = Fractal(x, y, 256, 16, 3, 71);
                return (1.0f - Smooth(0.3f, 1.0f, d)) * (0.55f + 0.45f * n);
            },
            white);
    }
    softDot(1, 1, 0.42f, 0.7f);
    {
        auto [u, v] = centre(3, 1);
        img.Paint(Heart(u, v, 0.38f * s), white);
    }
    {
        // The menu flake: six arms with two barbs each and a soft glow behind them.
        const float cu = 0.75f, cv = 0.75f, arm = 0.22f;
        img.Paint(Ellipse(cu, cv, 0.12f, 0.12f, 0.1f), white, 0.35f);
        for (int k = 0; k < 6; ++k)
        {
            const float a = static_cast<float>(k) * 1.0471976f;
            const float du = std::cos(a), dv = std::sin(a);
            img.Paint(Stroke(cu, cv, cu + du * arm, cv + dv * arm, 0.012f), white);
            for (float at : {0.45f, 0.7f})
                for (float side : {-1.0f, 1.0f})
                {
                    // Barbs leave the arm at 45 and 70 percent of its length, turned about 40
                    // degrees to either side, and are short enough to end before the tip.
                    const float b = a + side * 0.7f;
                    const float bu = cu + du * arm * at, bv = cv + dv * arm * at;
                    img.Paint(
                        Stroke(bu, bv, bu + std::cos(b) * arm * 0.3f, bv + std::sin(b) * arm * 0.3f, 0.008f),
                        white);
                }
        }
    }
    return img;
}

// The flame strip: four frames side by side, each a tongue of fire with a bright core, its tip
// bending a little further from frame to frame.
Image FlameStrip()
{
    Image img(256, 64, 0x00FFFFFFu);
    img.Each(
        [](int x, int y, float u, float v)
        {
            const int frame = x / 64;
            const float fu = (u - 0.25f * static_cast<float>(frame)) * 4.0f; // 0..1 across the frame
            const float up = 1.0f - v;                                       // 0 at the bottom
            // The phase moves a quarter turn per frame, so four frames complete one cycle and the
            // last leads back to the first. Scaling by up keeps the foot of the flame still while
            // the tip swings.
            const float sway = 0.08f * std::sin(static_cast<float>(frame) * 1.5707964f + up * 3.0f) * up;
            const float width = 0.34f * std::pow(std::max(0.0f, 1.0f - up), 0.8f) * Smooth(0.0f, 0.25f, up);
            // The width shrinks towards zero at the foot and the tip, so a floor keeps the
            // division from blowing up. A half-width below 0.34 and a sway below 0.08 keep each
            // flame clear of its neighbours' frames.
            const float d = std::fabs(fu - 0.5f - sway) / std::max(width, 0.001f);
            const float n = Fractal(x, y, 64, 8, 2, 83 + frame);
            const float body =
                (1.0f - Smooth(0.5f, 1.0f, d)) * Smooth(0.02f, 0.1f, up) * (1.0f - Smooth(0.85f, 1.0f, up));
            // Hottest on the centre line near the foot, cooling outwards and upwards; the two
            // blends below then go from red through orange to pale yellow.
            const float heat = std::clamp((1.0f - d) * (1.1f - up) + 0.2f * n, 0.0f, 1.0f);
            const Rgb colour = Mix(Mix({0.8f, 0.15f, 0.02f}, {1.0f, 0.55f, 0.1f}, Smooth(0.1f, 0.5f, heat)),
                                   {1.0f, 0.95f, 0.7f}, Smooth(0.55f, 0.95f, heat));
            // Colour is written even where the alpha is 0, so the flame's faded edge keeps a fire
            // colour and does not turn dark.
            return Argb(colour, std::clamp(body * (0.75f + 0.25f * n), 0.0f, 1.0f));
        });
    return img;
}

// The point sprite: a round white dot whose alpha falls off to its rim.
Image PointSpriteDot()
{
    Image img(32, 32);
    img.Each(
        [](int, int, float u, float v)
        {
            const float du = u - 0.5f, dv = v - 0.5f;
            const float d = std::sqrt(du * du + dv * dv) * 2.0f;
            // Solid out to 0.3 of the radius and clear from the rim outwards, so the square's
            // corners never show.
            return Argb({1, 1, 1}, 1.0f - Smooth(0.3f, 1.0f, d));
        });
    return img;
}

// Maps a bare file name, matched with exact case, to its painter. An empty image means that no
// painter knows the name, which GenerateTextures treats as an error.
Image MakeTexture(const std::string& file)
{
    int n = 0;
    auto numbered = [&](const char* prefix)
    {
        const std::size_t len = std::strlen(prefix);
        if (file.compare(0, len, prefix) != 0)
            return false;
        // atoi stops at the first character that is not a digit, so the extension does no harm:
        // "maleface3.tga" gives 3. A name without digits gives 0, which is outside the range that
        // the suit, face, eye and boys' hair painters accept.
        n = std::atoi(file.c_str() + len);
        return true;
    };
    if (numbered("Vondri_suit"))
        return Suit(n);
    if (file == "lightColor.dds" || file == "ambientLightColor.dds")
        return LightRamp(file[0] == 'a');
    if (numbered("noiseNormalMap"))
        return NoiseNormalMap(n);
    if (numbered("maleface"))
        return FaceLayer(n, false);
    if (numbered("girlface"))
        return FaceLayer(n, true);
    if (numbered("humaneye"))
        return EyeLayer(n);
    if (numbered("malehair"))
        return HairLayer(n, false);
    if (numbered("girlhair"))
        return HairLayer(n, true);
    if (file == "gossip_icons.tga")
        return GossipIcons();
    if (file == "FootPrintNormalMap.dds")
        return Footprint();
    if (file == "Tree_Dirt.tga")
        return Dirt();
    if (file == "IglooLight.dds")
        return IglooLight();
    if (file == "console_bg.bmp")
        return ConsoleBackground();
    if (file == "Border.tga")
        return Border();
    if (file == "Button.tga")
        return Button();
    if (file == "HeartBG.tga" || file == "HeartFill.tga")
        return HeartImage(file == "HeartFill.tga");
    if (file == "Cursor.tga")
        return Cursors();
    if (file == "Meter.tga")
        return Meters();
    if (file == "Radar.tga")
        return RadarDisc();
    if (file == "RadarIcons.tga")
        return RadarIcons();
    if (file == "Checkbox.tga")
        return CheckBoxes();
    if (file == "Slider.tga")
        return Slider();
    if (file == "Snow.dds")
        return Noise(128, {0.86f, 0.9f, 0.97f}, {1.0f, 1.0f, 1.0f}, 8, 3);
    if (file == "SnowNormal.dds")
        return NormalMap(128, 3.0f, [](int x, int y) { return Fractal(x, y, 128, 8, 4, 4); });
    if (file == "Ice.dds")
        return Noise(128, {0.6f, 0.8f, 0.9f}, {0.85f, 0.95f, 1.0f}, 4, 5);
    if (file == "Rock.jpg")
        return Noise(128, {0.3f, 0.3f, 0.32f}, {0.6f, 0.6f, 0.62f}, 8, 6);
    if (file == "Bark.tga")
        return Bark();
    if (file == "Needles.tga")
        return Needles();
    if (file == "Wood.jpg")
        return Planks({0.6f, 0.42f, 0.25f}, {0.35f, 0.22f, 0.12f}, 7);
    if (file == "Plank.png")
        return Planks({0.78f, 0.62f, 0.42f}, {0.55f, 0.4f, 0.25f}, 8);
    if (file == "Fish.tga")
        return FishSkin();
    if (file == "Cloth.tga")
        return Cloth();
    if (file == "Ember.tga")
        return Ember();
    if (file == "Particles.dds")
        return ParticleSheet();
    if (file == "Flame.dds")
        return FlameStrip();
    if (file == "PointSprite.dds")
        return PointSpriteDot();
    if (file == "Vondri_face.tga")
        return FaceLayer(1, false);
    return Image(0, 0);
}

} // namespace

bool GenerateTextures(const std::string& gameDir)
{
    for (const char* name : kTextureFiles)
    {
        const std::string path = Slashed(name);
        // If there is no slash, rfind returns npos and adding 1 wraps it to 0, so the whole name
        // is used.
        const std::string file = path.substr(path.rfind('/') + 1);
        const std::string ext = file.substr(file.rfind('.') + 1);
        const Image image = MakeTexture(file);
        if (image.W() == 0)
        {
            std::fprintf(stderr, "contentgen: no picture for %s\n", name);
            return false;
        }
        const std::map<std::string, plat::ImageFileFormat> formats = {{"dds", plat::ImageFileFormat::Dds},
                                                                      {"tga", plat::ImageFileFormat::Tga},
                                                                      {"jpg", plat::ImageFileFormat::Jpg},
                                                                      {"bmp", plat::ImageFileFormat::Bmp},
                                                                      {"png", plat::ImageFileFormat::Png}};
        // Throws std::out_of_range for an extension not listed above, so a new file type needs an
        // entry there first.
        const plat::ImageFileFormat format = formats.at(ext);
        // JPG and BMP are handed over without alpha; the painters behind those names fill their
        // pictures opaquely, so nothing is lost.
        const bool alpha = format != plat::ImageFileFormat::Jpg && format != plat::ImageFileFormat::Bmp;
        std::vector<std::uint8_t> bytes;
        if (!plat::EncodeImage(format, image.Data(alpha), &bytes))
        {
            std::fprintf(stderr, "contentgen: cannot encode %s\n", name);
            return false;
        }
        // A failure here ends the run at once, and files written earlier in the loop stay on disk.
        if (!WriteFile(gameDir, path, bytes.data(), bytes.size()))
            return false;
    }
    return true;
}

} // namespace contentgen
