#pragma once
// All text on screen is immediate-mode: every frame each owner submits its texts to a 2D layer or
// anchors them in the world, and the overlay draws and forgets them. Fonts are made once per face,
// size and style and kept until the device is lost.
#include "Foundation/Memory.h"
#include "Foundation/Singleton.h"
#include "Platform/Math/Matrix.h"
#include "Platform/Text/Font.h"
#include "Platform/Text/Sprite.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace zr
{

enum Font
{
    ARIAL,
    TIMES,
    SANS_SERIF,
    IMPACT,
    BOOKMAN_OLD_STYLE,
    COURIER,
    COURIER_NEW,
    GARAMOND,
    GEORGIA,
    LETTER_GOTHIC,
    TAHOMA,
    VERDANA,
    PALATINO_LINOTYPE,
    kFontCount
};

class Text
{
public:
    // The topmost layer of the 2D layers, or -1 without layers.
    static int DefaultLayer();

    Text();
    Text(int font, std::string text);
    Text(int font, float right, float bottom, std::string text, int size, std::uint32_t colour, float x,
         float y, std::uint8_t italic, std::uint8_t bold, std::uint32_t format, int layer);
    virtual ~Text() = default;
    Text(const Text&) = default;
    Text& operator=(const Text&) = default;

    // Onto the end of its layer's list for the next overlay.
    void Submit() const;
    void SubmitAt(float atX, float atY);

    int font = ARIAL;
    int size = 12; // in lines of a 480-line screen
    std::uint8_t italic = 0;
    std::uint8_t bold = 0;
    int layer;
    std::string text = "NONE";
    std::uint32_t colour = 0xFF000000u;
    float x = 0.0f, y = 0.0f; // top-left, fractions of the viewport
    std::uint32_t format = 0;
    float right = 1.0f, bottom = 1.0f; // the far corner, fractions of the viewport
};

class TextMgr : public QF::Singleton<TextMgr>, public QF::PoolObject
{
public:
    // One pixel of a world text in world units.
    static constexpr float kWorldTextScale = 0.002f;

    TextMgr();
    ~TextMgr() override;
    TextMgr(const TextMgr&) = delete;
    TextMgr& operator=(const TextMgr&) = delete;

    // The table index of a name such as "courier_new"; ARIAL for a name not in the table.
    static int GetFontIndex(std::string_view name);
    // "COURIER NEW" for COURIER_NEW; empty outside the table.
    static std::string GetFaceName(int font);

    // The cached font of the text's style, made on first use; null when it cannot be made (the
    // next request tries again).
    plat::Font* GetFont(const Text& text);
    plat::Font* FindFont(int font, int size, std::uint8_t italic, std::uint8_t bold) const;
    std::size_t GetFontCount() const { return fonts_.size(); }

    // The far corner of the text as its lines break in its rectangle, in screen fractions; false
    // when its font cannot be made.
    bool MeasureText(const Text& text, float* right, float* bottom);

    void Submit(const Text& text);
    void SubmitWorldText(const float position[3], const Text& text);
    void DrawText(const Text& text);
    void DrawLayer(int layer);
    void DrawAllLayers();
    void DrawWorldTexts();

    int GetLayerCount() const { return static_cast<int>(layers_.size()); }
    std::span<const Text> GetLayerTexts(int layer) const
    {
        return layers_[static_cast<std::size_t>(layer)].Items();
    }
    std::size_t GetWorldTextCount() const { return world_.Items().size(); }

    void OnLostDevice();
    void OnResetDevice();

private:
    using Key = std::tuple<int, int, std::uint8_t, std::uint8_t>;
    struct WorldText
    {
        plat::Vec3 position;
        Text text;
    };
    // A frame's list, emptied after each frame with its elements kept: a text copied over a kept
    // one reuses the string's storage, where a copy into a fresh element takes it from the heap.
    template <typename T> class FrameList
    {
    public:
        // The next element, to be assigned over: a kept one, or a new one the first time.
        T& Add()
        {
            if (count_ == items_.size())
                items_.emplace_back();
            return items_[count_++];
        }
        void Clear() { count_ = 0; }
        std::span<const T> Items() const { return {items_.data(), count_}; }

    private:
        std::vector<T> items_;
        std::size_t count_ = 0;
    };

    std::map<Key, std::unique_ptr<plat::Font>> fonts_;
    std::set<Key> failedStyles_;  // logged once each
    std::set<int> refusedLayers_; // logged once each
    std::unique_ptr<plat::Sprite> sprite_;
    std::vector<FrameList<Text>> layers_;
    FrameList<WorldText> world_;
    plat::Matrix flip_;
};

} // namespace zr
