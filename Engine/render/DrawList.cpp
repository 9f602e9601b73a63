/*
 * Records drawing calls without performing them, so that two frames can be compared before either
 * is drawn. A call with something to draw appends one DrawCommand, and its vertices, indices or
 * sprites go to shared arrays in which the command remembers a start and a count. Equality
 * compares the commands and then those arrays. The texture counter stands apart from the lists,
 * because a command holds a texture's address and cannot show that its pixels changed.
 */
#include "DrawList.h"

#include <cstring>

namespace eng {

namespace {

uint64_t gTextureChanges = 0;

// An empty vector's data() may be null, and memcmp must not be given null even for zero bytes,
// hence the first test.
bool SameBits(const void* a, const void* b, size_t bytes) {
    return bytes == 0 || std::memcmp(a, b, bytes) == 0;
}

} // namespace

uint64_t TextureChanges() {
    return gTextureChanges;
}

void NoteTextureChange() {
    ++gTextureChanges;
}

bool DrawCommand::operator==(const DrawCommand& o) const {
    return kind == o.kind && blend == o.blend && texture == o.texture && color.r == o.color.r &&
           color.g == o.color.g && color.b == o.color.b && color.a == o.color.a &&
           SameBits(&dst, &o.dst, sizeof dst) && first == o.first && count == o.count &&
           firstIndex == o.firstIndex && indexCount == o.indexCount && view == o.view;
}

// clear() keeps the vectors' capacity, so the next frame refills memory already allocated.
void DrawList::Reset() {
    commands_.clear();
    vertices_.clear();
    indices_.clear();
    sprites_.clear();
}

void DrawList::Clear(SDL_Color color) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Clear;
    c.color = color;
    commands_.push_back(c);
}

void DrawList::Target(SDL_Texture* texture) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Target;
    c.texture = texture;
    commands_.push_back(c);
}

void DrawList::Geometry(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices,
                        int vertexCount, const int* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Geometry;
    c.texture = texture;
    c.blend = blend;
    // Both starts are read before the data is appended. With 4 vertices and 6 indices already
    // held, a triangle gets first 4 and firstIndex 6; its indices stay 0 1 2, because Vertices()
    // already points at its first vertex.
    c.first = uint32_t(vertices_.size()), c.count = uint32_t(vertexCount);
    c.firstIndex = uint32_t(indices_.size()), c.indexCount = uint32_t(indexCount);
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    indices_.insert(indices_.end(), indices, indices + indexCount);
    commands_.push_back(c);
}

void DrawList::Quads(SDL_Texture* texture, SDL_BlendMode blend, const SDL_Vertex* vertices, int quads) {
    if (quads <= 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Quads;
    c.texture = texture;
    c.blend = blend;
    // The count is in quads here, not vertices: 2 quads append 8 vertices.
    c.first = uint32_t(vertices_.size()), c.count = uint32_t(quads);
    vertices_.insert(vertices_.end(), vertices, vertices + 4 * size_t(quads));
    commands_.push_back(c);
}

void DrawList::Copy(SDL_Texture* texture, SDL_BlendMode blend, SDL_Color modulation, const SDL_FRect& dst) {
    DrawCommand c;
    c.kind = DrawCommand::Kind::Copy;
    c.texture = texture;
    c.blend = blend;
    c.color = modulation;
    c.dst = dst;
    commands_.push_back(c);
}

void DrawList::Sprites(const SpriteDraw* sprites, size_t count, const WorldView& view) {
    if (count == 0) return;
    DrawCommand c;
    c.kind = DrawCommand::Kind::Sprites;
    c.first = uint32_t(sprites_.size()), c.count = uint32_t(count);
    c.view = view;
    sprites_.insert(sprites_.end(), sprites, sprites + count);
    commands_.push_back(c);
}

bool DrawList::operator==(const DrawList& o) const {
    // SDL_Vertex is floats and bytes with no padding between them: its bits are the vertex.
    static_assert(sizeof(SDL_Vertex) == 2 * sizeof(SDL_FPoint) + sizeof(SDL_Color));
    // The sizes must match before SameBits runs, since it reads the left list's byte count from
    // both arrays.
    return commands_ == o.commands_ && vertices_.size() == o.vertices_.size() &&
           SameBits(vertices_.data(), o.vertices_.data(), vertices_.size() * sizeof(SDL_Vertex)) &&
           indices_ == o.indices_ && sprites_ == o.sprites_;
}

} // namespace eng
