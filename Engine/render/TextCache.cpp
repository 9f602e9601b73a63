/*
 * Renders label text into SDL textures and keeps them between frames, so a string is drawn again
 * only when it or its style differs. A request goes through the cache entry of the owning
 * component to its label, which borrows an open font and turns the rendered surface into a
 * texture. Labels of the same face and size share one font, so whatever a label sets on it must be
 * set again or undone for the next. EndFrame advances the frame counter by which unused entries
 * age.
 */
#include "TextCache.h"

#include "DrawList.h"

#include "Component.h"

#include "Log.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace eng {

namespace {

// Labels whose component has not been drawn for this many frames are freed.
constexpr uint64_t kUnusedFrames = 600;
constexpr int kMinPixels = 4, kMaxPixels = 400;

// Earlier folders win, and an empty string means that none of them has the file. The error code
// overload keeps an unreadable path from throwing.
std::string FindFont(const std::vector<std::string>& folders, const char* file) {
    std::error_code ec;
    for (const std::string& dir : folders) {
        if (dir.empty()) continue;
        auto path = std::filesystem::path(dir) / file;
        // Only a regular file: a FIFO in its place would stall the first label.
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return {};
}

// The part of a rendered label that its glyphs cover.
SDL_Rect InkBounds(SDL_Surface& s) {
    // A surface that cannot be locked cannot be scanned, so all of it counts as ink.
    if (SDL_MUSTLOCK(&s) && SDL_LockSurface(&s) != 0) return {0, 0, s.w, s.h};
    int left = s.w, right = -1, top = s.h, bottom = -1;
    for (int y = 0; y < s.h; ++y) {
        const Uint8* row = static_cast<const Uint8*>(s.pixels) + y * s.pitch;
        for (int x = 0; x < s.w; ++x) {
            Uint32 pixel = 0;
            std::memcpy(&pixel, row + x * s.format->BytesPerPixel, s.format->BytesPerPixel);
            if ((pixel & s.format->Amask) == 0) continue;
            left = std::min(left, x), right = std::max(right, x);
            top = std::min(top, y), bottom = std::max(bottom, y);
        }
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
    if (right < 0) return {0, 0, 0, 0};
    // The bounds are inclusive, hence the + 1: ink in columns 3 to 10 is 8 wide.
    return {left, top, right - left + 1, bottom - top + 1};
}

} // namespace

FontLibrary::FontLibrary(std::vector<std::string> folders) {
    if (!TTF_WasInit()) TTF_Init();
    regularPath_ = FindFont(folders, "DejaVuSans.ttf");
    boldPath_ = FindFont(folders, "DejaVuSans-Bold.ttf");
    if (boldPath_.empty()) boldPath_ = regularPath_;
}

FontLibrary::~FontLibrary() {
    for (auto& [key, font] : open_)
        if (font) TTF_CloseFont(font);
}

TTF_Font* FontLibrary::Get(bool bold, int pixelSize) {
    // Clamping before the key is built lets out-of-range sizes share a font: 500 and 400 both use
    // the one opened at 400.
    pixelSize = std::clamp(pixelSize, kMinPixels, kMaxPixels);
    auto key = std::make_pair(bold, pixelSize);
    auto it = open_.find(key);
    if (it != open_.end()) return it->second;
    const std::string& path = Path(bold);
    TTF_Font* font = path.empty() ? nullptr : TTF_OpenFont(path.c_str(), pixelSize);
    if (!font && !warned_) {
        warned_ = true;
        LogWarning(path.empty() ? "no font found (DejaVuSans.ttf): labels are not drawn"
                                : "cannot open the font " + path + ": " + TTF_GetError());
    }
    if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    // A failure is stored too, as null, so a missing font is not looked for on disk again at every
    // label.
    open_[key] = font;
    return font;
}

TextLabel& TextLabel::operator=(TextLabel&& o) noexcept {
    if (this == &o) return *this;
    Release();
    text_ = std::move(o.text_);
    style_ = o.style_;
    made_ = std::exchange(o.made_, false);
    glyphs_ = std::exchange(o.glyphs_, nullptr);
    outline_ = std::exchange(o.outline_, nullptr);
    w_ = o.w_, h_ = o.h_, outlinePx_ = o.outlinePx_, remakes_ = o.remakes_;
    return *this;
}

void TextLabel::Release() {
    if (glyphs_) SDL_DestroyTexture(glyphs_);
    if (outline_) SDL_DestroyTexture(outline_);
    glyphs_ = outline_ = nullptr;
    made_ = false;
    w_ = h_ = 0;
    widestWord_ = 0;
    ink_ = {0, 0, 0, 0};
}

bool TextLabel::Update(SDL_Renderer* renderer, FontLibrary& fonts, const std::string& text,
                       const TextStyle& style) {
    if (made_ && text == text_ && style == style_) return false;
    Release();
    // Set before the early returns below: an empty or failed label counts as made and is not tried
    // again until its text or style changes.
    made_ = true;
    text_ = text;
    style_ = style;
    ++remakes_;
    if (text.empty()) return true;
    TTF_Font* font = fonts.Get(style.bold, style.pixelSize);
    if (!font) return true;

    int align = style.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                : style.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                  : TTF_WRAPPED_ALIGN_CENTER;
    // The alignment stays on the shared font, so it is set before each render rather than once.
    TTF_SetFontWrappedAlign(font, align);
    const SDL_Color white{255, 255, 255, 255};
    auto render = [&](SDL_Rect* ink) -> SDL_Texture* {
        SDL_Surface* s =
            TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), white, std::max(0, style.wrapWidth));
        if (!s) return nullptr;
        if (ink) *ink = InkBounds(*s);
        SDL_Texture* t = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
        NoteTextureChange();
        if (t) SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
        return t;
    };
    glyphs_ = render(&ink_);
    if (!glyphs_) {
        LogWarning(std::string("cannot render a label: ") + TTF_GetError());
        return true;
    }
    SDL_QueryTexture(glyphs_, nullptr, nullptr, &w_, &h_);
    for (size_t start = 0; start < text.size();) {
        // Splits at spaces and line breaks: "to the lab" is measured as "to", "the" and "lab". Two
        // separators in a row give an empty piece, which is skipped. This runs before the outline
        // is set, since an outline would widen the measured words.
        size_t end = text.find_first_of(" \n", start);
        if (end == std::string::npos) end = text.size();
        int w = 0;
        if (end > start && TTF_SizeUTF8(font, text.substr(start, end - start).c_str(), &w, nullptr) == 0)
            widestWord_ = std::max(widestWord_, w);
        start = end + 1;
    }
    if (style.outline) {
        // Integer division: size 36 gives 2 pixels, and anything below 28 is raised to 1 so that
        // the outline does not vanish.
        outlinePx_ = std::max(1, style.pixelSize / 14);
        TTF_SetFontOutline(font, outlinePx_);
        outline_ = render(nullptr);
        // Back to none, or the next label using this font would get outlined glyphs.
        TTF_SetFontOutline(font, 0);
    } else {
        outlinePx_ = 0;
    }
    return true;
}

TextLabel& TextCache::For(const Component& owner, const std::string& text, const TextStyle& style) {
    Entry& e = entries_[&owner];
    // Gives null both for an entry just created and for one whose component has died, so a reused
    // address never shows the old label.
    auto alive = e.owner.lock();
    if (alive.get() != &owner) {
        // A new component (perhaps at the address of one that is gone).
        e = Entry{};
        e.owner = owner.weak_from_this();
    }
    e.lastUsed = frame_;
    e.label.Update(renderer_, fonts_, text, style);
    return e.label;
}

void TextCache::EndFrame() {
    ++frame_;
    // The counter has already moved on: a label last used in frame 0 survives while it reads 600
    // and is freed at 601.
    std::erase_if(entries_, [&](const auto& kv) {
        return kv.second.owner.expired() || frame_ - kv.second.lastUsed > kUnusedFrames;
    });
}

} // namespace eng
