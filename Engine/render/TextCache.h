#pragma once
// Text labels rendered with SDL_ttf (UTF-8, Cyrillic) into textures that are
// made again only when what they show changes.
#include "Graphics.h"

#include <SDL.h>
#include <SDL_ttf.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace eng {

class Component;
class Text;

// The game's two faces, regular and bold, opened at each pixel size in use.
class FontLibrary {
  public:
    // Looks for DejaVuSans.ttf / DejaVuSans-Bold.ttf in these folders, in order.
    explicit FontLibrary(std::vector<std::string> folders);
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // Null when no font file was found.
    TTF_Font* Get(bool bold, int pixelSize);
    const std::string& Path(bool bold) const { return bold ? boldPath_ : regularPath_; }

  private:
    std::string regularPath_, boldPath_;
    std::map<std::pair<bool, int>, TTF_Font*> open_;
    bool warned_ = false;
};

struct TextStyle {
    int pixelSize = 36;
    bool bold = false;
    bool outline = false;
    int wrapWidth = 0; // pixels; 0 keeps each line whole
    TextAlign align = TextAlign::Center;
    bool operator==(const TextStyle&) const = default;
};

// One label's texture: white glyphs (tinted when drawn) and, when outlined,
// the outline behind them.
class TextLabel {
  public:
    TextLabel() = default;
    ~TextLabel() { Release(); }
    TextLabel(const TextLabel&) = delete;
    TextLabel& operator=(const TextLabel&) = delete;
    TextLabel(TextLabel&& o) noexcept { *this = std::move(o); }
    TextLabel& operator=(TextLabel&& o) noexcept;

    // Makes the texture again if the text or the style changed; true if it did.
    bool Update(SDL_Renderer* renderer, FontLibrary& fonts, const std::string& text, const TextStyle& style);
    void Release();

    SDL_Texture* Glyphs() const { return glyphs_; }
    SDL_Texture* Outline() const { return outline_; }
    int Width() const { return w_; }
    int Height() const { return h_; }
    int OutlinePixels() const { return outlinePx_; }
    // The width of the label's widest word on one line: wider than the wrap width, it was broken.
    int WidestWord() const { return widestWord_; }
    // Where the glyphs cover the texture (its blank margins left out): x, y, width, height.
    const SDL_Rect& Ink() const { return ink_; }
    int Remakes() const { return remakes_; }

  private:
    std::string text_;
    TextStyle style_;
    bool made_ = false;
    SDL_Texture* glyphs_ = nullptr;
    SDL_Texture* outline_ = nullptr;
    int w_ = 0, h_ = 0, outlinePx_ = 0;
    int widestWord_ = 0;
    SDL_Rect ink_{0, 0, 0, 0};
    int remakes_ = 0;
};

// A label per Text component, kept while the component lives and is drawn.
class TextCache {
  public:
    TextCache(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}

    // The label of one component (a text widget) showing `text`.
    TextLabel& For(const Component& owner, const std::string& text, const TextStyle& style);
    // Labels not drawn for a while, or whose component is gone, are freed.
    void EndFrame();
    void Clear() { entries_.clear(); }
    size_t Size() const { return entries_.size(); }
    SDL_Renderer* Sdl() const { return renderer_; }

  private:
    struct Entry {
        std::weak_ptr<const Component> owner;
        TextLabel label;
        uint64_t lastUsed = 0;
    };
    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    std::unordered_map<const Component*, Entry> entries_;
    uint64_t frame_ = 0;
};

} // namespace eng
