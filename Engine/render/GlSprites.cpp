/*
 * Draws sprites with its own OpenGL ES 3 shaders inside the context of SDL's renderer, several
 * texture pages to a draw where that pays. Create gives an object only if the entry points, the
 * version and the shaders all work out. For a batch, Begin maps the vertex buffer for writing, and
 * End unmaps it and issues one draw for each entry of runs_. Find remembers the GL name and
 * channel layout behind an SDL texture until Forget drops it. The context is shared with SDL, so
 * End saves the state it changes and puts it back.
 */
#include "GlSprites.h"

#include "Log.h"

#include <GLES3/gl3.h>
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <type_traits>

namespace eng {

// The entry points this path calls, from the driver SDL loaded: the game
// never links a GL library of its own.
struct GlSprites::Api {
    PFNGLGETSTRINGPROC GetString;
    PFNGLGETINTEGERVPROC GetIntegerv;
    PFNGLISENABLEDPROC IsEnabled;
    PFNGLENABLEPROC Enable;
    PFNGLDISABLEPROC Disable;
    PFNGLBLENDFUNCSEPARATEPROC BlendFuncSeparate;
    PFNGLBLENDEQUATIONSEPARATEPROC BlendEquationSeparate;
    PFNGLVIEWPORTPROC Viewport;
    PFNGLCREATESHADERPROC CreateShader;
    PFNGLSHADERSOURCEPROC ShaderSource;
    PFNGLCOMPILESHADERPROC CompileShader;
    PFNGLGETSHADERIVPROC GetShaderiv;
    PFNGLGETSHADERINFOLOGPROC GetShaderInfoLog;
    PFNGLDELETESHADERPROC DeleteShader;
    PFNGLCREATEPROGRAMPROC CreateProgram;
    PFNGLATTACHSHADERPROC AttachShader;
    PFNGLLINKPROGRAMPROC LinkProgram;
    PFNGLGETPROGRAMIVPROC GetProgramiv;
    PFNGLGETPROGRAMINFOLOGPROC GetProgramInfoLog;
    PFNGLDELETEPROGRAMPROC DeleteProgram;
    PFNGLUSEPROGRAMPROC UseProgram;
    PFNGLGETUNIFORMLOCATIONPROC GetUniformLocation;
    PFNGLUNIFORM1IVPROC Uniform1iv;
    PFNGLUNIFORM1IPROC Uniform1i;
    PFNGLUNIFORM1UIPROC Uniform1ui;
    PFNGLUNIFORM3FPROC Uniform3f;
    PFNGLUNIFORM4FPROC Uniform4f;
    PFNGLGENVERTEXARRAYSPROC GenVertexArrays;
    PFNGLBINDVERTEXARRAYPROC BindVertexArray;
    PFNGLDELETEVERTEXARRAYSPROC DeleteVertexArrays;
    PFNGLGENBUFFERSPROC GenBuffers;
    PFNGLBINDBUFFERPROC BindBuffer;
    PFNGLBUFFERDATAPROC BufferData;
    PFNGLDELETEBUFFERSPROC DeleteBuffers;
    PFNGLMAPBUFFERRANGEPROC MapBufferRange;
    PFNGLUNMAPBUFFERPROC UnmapBuffer;
    PFNGLENABLEVERTEXATTRIBARRAYPROC EnableVertexAttribArray;
    PFNGLVERTEXATTRIBPOINTERPROC VertexAttribPointer;
    PFNGLVERTEXATTRIBIPOINTERPROC VertexAttribIPointer;
    PFNGLACTIVETEXTUREPROC ActiveTexture;
    PFNGLBINDTEXTUREPROC BindTexture;
    PFNGLDRAWELEMENTSPROC DrawElements;

    // Goes on through the whole list after a miss, but ok stays false from then on, so one missing
    // function makes Init give up before any GL call is made.
    bool Load() {
        bool ok = true;
        auto get = [&ok](auto& fn, const char* name) {
            // fn is a reference to the member, so decltype gives a reference type; the cast needs
            // the plain pointer type under it.
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(SDL_GL_GetProcAddress(name));
            ok = ok && fn;
        };
        get(GetString, "glGetString");
        get(GetIntegerv, "glGetIntegerv");
        get(IsEnabled, "glIsEnabled");
        get(Enable, "glEnable");
        get(Disable, "glDisable");
        get(BlendFuncSeparate, "glBlendFuncSeparate");
        get(BlendEquationSeparate, "glBlendEquationSeparate");
        get(Viewport, "glViewport");
        get(CreateShader, "glCreateShader");
        get(ShaderSource, "glShaderSource");
        get(CompileShader, "glCompileShader");
        get(GetShaderiv, "glGetShaderiv");
        get(GetShaderInfoLog, "glGetShaderInfoLog");
        get(DeleteShader, "glDeleteShader");
        get(CreateProgram, "glCreateProgram");
        get(AttachShader, "glAttachShader");
        get(LinkProgram, "glLinkProgram");
        get(GetProgramiv, "glGetProgramiv");
        get(GetProgramInfoLog, "glGetProgramInfoLog");
        get(DeleteProgram, "glDeleteProgram");
        get(UseProgram, "glUseProgram");
        get(GetUniformLocation, "glGetUniformLocation");
        get(Uniform1iv, "glUniform1iv");
        get(Uniform1i, "glUniform1i");
        get(Uniform1ui, "glUniform1ui");
        get(Uniform3f, "glUniform3f");
        get(Uniform4f, "glUniform4f");
        get(GenVertexArrays, "glGenVertexArrays");
        get(BindVertexArray, "glBindVertexArray");
        get(DeleteVertexArrays, "glDeleteVertexArrays");
        get(GenBuffers, "glGenBuffers");
        get(BindBuffer, "glBindBuffer");
        get(BufferData, "glBufferData");
        get(DeleteBuffers, "glDeleteBuffers");
        get(MapBufferRange, "glMapBufferRange");
        get(UnmapBuffer, "glUnmapBuffer");
        get(EnableVertexAttribArray, "glEnableVertexAttribArray");
        get(VertexAttribPointer, "glVertexAttribPointer");
        get(VertexAttribIPointer, "glVertexAttribIPointer");
        get(ActiveTexture, "glActiveTexture");
        get(BindTexture, "glBindTexture");
        get(DrawElements, "glDrawElements");
        return ok;
    }
};

namespace {

// The corners by vertex number (top-left, top-right, bottom-left, bottom-right),
// placed around the pivot, turned and mapped to the screen as the software
// path does on the processor.
const char* kVertexShader = R"(#version 300 es
layout(location = 0) in vec4 aPlace;
layout(location = 1) in vec2 aPivot;
layout(location = 2) in vec4 aUv;
layout(location = 3) in vec4 aColor;
layout(location = 4) in float aRotation;
layout(location = 5) in uint aUnit;
uniform vec3 uMapping;
uniform vec4 uScreen;
out highp vec2 vUv;
out mediump vec4 vColor;
flat out uint vUnit;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
    float k = uMapping.x;
    float lx = (corner.x - aPivot.x) * aPlace.z * k;
    float ly = (aPivot.y - corner.y) * aPlace.w * k;
    float c = cos(aRotation), s = sin(aRotation);
    vec2 p = vec2(uMapping.y + aPlace.x * k, uMapping.z - aPlace.y * k);
    vec2 screen = vec2(p.x + lx * c - ly * s, p.y - (lx * s + ly * c));
    gl_Position = vec4(screen.x * uScreen.x + uScreen.z, screen.y * uScreen.y + uScreen.w, 0.0, 1.0);
    vUv = vec2(mix(aUv.x, aUv.z, corner.x), mix(aUv.y, aUv.w, corner.y));
    vColor = aColor;
    vUnit = aUnit;
}
)";

// Sampler arrays take only constant indices in this language version, hence
// the switch; the explicit level keeps sampling defined where neighbouring
// pixels take different branches (the pages have no smaller levels). With
// ONE_PAGE the draw samples unit 0 alone, without the switch.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uPages[8];
uniform uint uSwapped, uNoAlpha;
uniform bool uSwapOut;
in highp vec2 vUv;
in mediump vec4 vColor;
flat in uint vUnit;
out vec4 outColor;
void main() {
    vec4 t;
#ifdef ONE_PAGE
    t = textureLod(uPages[0], vUv, 0.0);
#else
    switch (vUnit) {
    case 0u: t = textureLod(uPages[0], vUv, 0.0); break;
    case 1u: t = textureLod(uPages[1], vUv, 0.0); break;
    case 2u: t = textureLod(uPages[2], vUv, 0.0); break;
    case 3u: t = textureLod(uPages[3], vUv, 0.0); break;
    case 4u: t = textureLod(uPages[4], vUv, 0.0); break;
    case 5u: t = textureLod(uPages[5], vUv, 0.0); break;
    case 6u: t = textureLod(uPages[6], vUv, 0.0); break;
    default: t = textureLod(uPages[7], vUv, 0.0); break;
    }
#endif
    if ((uSwapped >> vUnit & 1u) != 0u) t = t.bgra;
    if ((uNoAlpha >> vUnit & 1u) != 0u) t.a = 1.0;
    outColor = t * vColor;
    if (uSwapOut) outColor = outColor.bgra;
}
)";

// Drivers that run the shaders on the processor.
bool ShadesInSoftware(const char* renderer) {
    if (!renderer) return false;
    // Searched as substrings because a driver's renderer string often carries more than the name,
    // such as versions or the processor. The match is case-sensitive.
    for (const char* name : {"llvmpipe", "softpipe", "SwiftShader", "Software Rasterizer"})
        if (std::strstr(renderer, name)) return true;
    return false;
}

// The GL calls here share a context with SDL, which holds only if SDL itself draws with OpenGL ES;
// its driver name tells. A null renderer or a failed query counts as no.
bool IsEsRenderer(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return renderer && SDL_GetRendererInfo(renderer, &info) == 0 && std::strcmp(info.name, "opengles2") == 0;
}

} // namespace

// Makes no GL calls: those can fail, and Init can report that while a constructor cannot.
GlSprites::GlSprites(SDL_Renderer* renderer) : renderer_(renderer), gl_(std::make_unique<Api>()) {}

std::unique_ptr<GlSprites> GlSprites::Create(SDL_Renderer* renderer) {
    // Looking up entry points and making GL objects both act on the current context, so there must
    // be one before Init starts.
    if (!IsEsRenderer(renderer) || !SDL_GL_GetCurrentContext()) return nullptr;
    std::unique_ptr<GlSprites> sprites(new GlSprites(renderer));
    // Init may stop halfway, for instance with one program linked and the other not; the
    // destructor then deletes what was made.
    if (!sprites->Init()) return nullptr;
    return sprites;
}

bool GlSprites::Init() {
    if (!gl_->Load()) {
        LogInfo("sprites through SDL's renderer: the OpenGL ES 3 entry points are missing");
        return false;
    }
    const char* version = reinterpret_cast<const char*>(gl_->GetString(GL_VERSION));
    int major = 0, minor = 0;
    // Finding the entry points does not prove the context supports them, so the version decides.
    // "OpenGL ES 3.2" reads as 3 and 2 and passes; "OpenGL ES 2.0" fails on the major number, and
    // a desktop string such as "4.6.0" does not match at all.
    if (!version || std::sscanf(version, "OpenGL ES %d.%d", &major, &minor) != 2 || major < 3) {
        LogInfo(std::string("sprites through SDL's renderer: the context is ") +
                (version ? version : "unknown"));
        return false;
    }
    // Builds one shader from two strings, so the same fragment source can be compiled with and
    // without ONE_PAGE. The #version line has to come first, which is why it sits in the prefix
    // there. Returns 0 on failure, a name GL never gives to a shader.
    auto compile = [this](GLenum kind, const char* prefix, const char* source) -> GLuint {
        GLuint s = gl_->CreateShader(kind);
        const char* parts[] = {prefix, source};
        gl_->ShaderSource(s, 2, parts, nullptr);
        gl_->CompileShader(s);
        GLint ok = 0;
        gl_->GetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            gl_->GetShaderInfoLog(s, sizeof log, nullptr, log);
            LogWarning(std::string("sprite shader: ") + log);
            gl_->DeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = compile(GL_VERTEX_SHADER, "", kVertexShader);
    GLuint several = compile(GL_FRAGMENT_SHADER, "#version 300 es\n", kFragmentShader);
    GLuint one = compile(GL_FRAGMENT_SHADER, "#version 300 es\n#define ONE_PAGE\n", kFragmentShader);
    // Slot 0 gets the program for several pages and slot 1 the one for a single page; End chooses
    // by these positions. The chain stops at the first failure, so Link never sees a shader named
    // 0.
    const bool linked =
        vs && several && one && Link(programs_[0], vs, several, kUnits) && Link(programs_[1], vs, one, 1);
    // A shader attached to a program is only marked for deletion and lives as long as the program
    // needs it. Doing this before the test of linked covers the failure path too.
    for (GLuint shader : {vs, several, one})
        if (shader) gl_->DeleteShader(shader);
    if (!linked) return false;
    const char* renderer = reinterpret_cast<const char*>(gl_->GetString(GL_RENDERER));
    // When the processor does the shading, the switch between pages costs time at each pixel. A
    // limit of one page is meant for runs that End can draw with the ONE_PAGE program.
    if (ShadesInSoftware(renderer)) LimitPagesPerDraw(1);

    // The array buffer binding belongs to the context, not to the vertex array object, so binding
    // vao_ does not protect SDL's value and it has to be restored by hand.
    GLint previousBuffer = 0;
    gl_->GetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    gl_->GenVertexArrays(1, &vao_);
    gl_->GenBuffers(1, &buffer_);
    gl_->GenBuffers(1, &indices_);
    gl_->BindVertexArray(vao_);
    gl_->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    // This binding, unlike that of the array buffer, is stored in vao_: binding vao_ later brings
    // the index buffer with it.
    gl_->BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    // The six shader inputs, locations 0 to 5, are switched on once and remembered by vao_. Where
    // they read from is set by End for each run.
    for (GLuint a = 0; a < 6; ++a) gl_->EnableVertexAttribArray(a);
    // Unbound before anything else happens, so that later attribute or index buffer calls do not
    // alter vao_.
    gl_->BindVertexArray(0);
    gl_->BindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    LogInfo(std::string("sprites drawn with OpenGL ES: ") + version);
    return true;
}

// Links one program and prepares what does not change between frames. After a failed link
// program.id stays set, and the destructor deletes it. The value of units is how many entries of
// uPages get a texture unit: all of them for the switching program, one for ONE_PAGE.
bool GlSprites::Link(Program& program, unsigned vertexShader, unsigned fragmentShader, int units) {
    program.id = gl_->CreateProgram();
    gl_->AttachShader(program.id, vertexShader);
    gl_->AttachShader(program.id, fragmentShader);
    gl_->LinkProgram(program.id);
    GLint linked = 0;
    gl_->GetProgramiv(program.id, GL_LINK_STATUS, &linked);
    if (!linked) {
        char log[1024] = {};
        gl_->GetProgramInfoLog(program.id, sizeof log, nullptr, log);
        LogWarning(std::string("sprite shaders: ") + log);
        return false;
    }
    // Locations are known only after linking and may differ between the two programs, so each
    // Program keeps its own. A uniform the linker dropped gives -1, which the glUniform calls
    // ignore.
    program.uMapping = gl_->GetUniformLocation(program.id, "uMapping");
    program.uScreen = gl_->GetUniformLocation(program.id, "uScreen");
    program.uSwapped = gl_->GetUniformLocation(program.id, "uSwapped");
    program.uNoAlpha = gl_->GetUniformLocation(program.id, "uNoAlpha");
    program.uSwapOut = gl_->GetUniformLocation(program.id, "uSwapOut");
    GLint previousProgram = 0;
    gl_->GetIntegerv(GL_CURRENT_PROGRAM, &previousProgram);
    // glUniform calls act on the program in use, so this one is put in use for a moment. The
    // assignment of uPages[i] to unit i is stored in the program and need not be repeated when
    // drawing.
    gl_->UseProgram(program.id);
    const GLint unitOf[kUnits] = {0, 1, 2, 3, 4, 5, 6, 7};
    gl_->Uniform1iv(gl_->GetUniformLocation(program.id, "uPages"), units, unitOf);
    gl_->UseProgram(GLuint(previousProgram));
    return true;
}

GlSprites::~GlSprites() {
    // Without a current context the delete calls would have nothing to act on, so the names are
    // left alone. Names still 0 below belong to objects that were never made.
    if (!SDL_GL_GetCurrentContext()) return;
    if (buffer_) gl_->DeleteBuffers(1, &buffer_);
    if (indices_) gl_->DeleteBuffers(1, &indices_);
    if (vao_) gl_->DeleteVertexArrays(1, &vao_);
    for (const Program& p : programs_)
        if (p.id) gl_->DeleteProgram(p.id);
}

// Looks the texture up by address and asks SDL about it only the first time. Use the returned
// reference before the next Find or Forget, since either may add, move or remove entries.
const GlSprites::Page& GlSprites::Find(SDL_Texture* texture) {
    for (const Page& p : pages_)
        if (p.texture == texture) return p;
    GLint name = 0;
    // SDL does not hand out the GL name directly, so the texture is bound and the name read back
    // from the binding. If SDL cannot bind it, the name stays 0.
    if (SDL_GL_BindTexture(texture, nullptr, nullptr) == 0) {
        gl_->GetIntegerv(GL_TEXTURE_BINDING_2D, &name);
        SDL_GL_UnbindTexture(texture);
    }
    Uint32 format = 0;
    SDL_QueryTexture(texture, &format, nullptr, nullptr, nullptr);
    // SDL uploads these formats' bytes as if they were RGBA, which leaves red and blue exchanged;
    // the shader swaps them back. The formats in the next line have no alpha channel, so the
    // shader sets alpha to 1 instead of trusting the fourth byte.
    const bool swapped = format == SDL_PIXELFORMAT_ARGB8888 || format == SDL_PIXELFORMAT_RGB888;
    const bool noAlpha = format == SDL_PIXELFORMAT_RGB888 || format == SDL_PIXELFORMAT_BGR888;
    pages_.push_back({texture, unsigned(name), swapped, noAlpha});
    return pages_.back();
}

// Must be called before a texture's address can be used again; otherwise Find would answer for the
// new texture with the old one's GL name. An unknown texture is ignored.
void GlSprites::Forget(SDL_Texture* texture) {
    for (size_t i = 0; i < pages_.size(); ++i)
        if (pages_[i].texture == texture) {
            // The last entry fills the gap, as the order of pages_ does not matter to Find. If the
            // texture is itself the last entry, it is copied onto itself and then removed.
            pages_[i] = pages_.back();
            pages_.pop_back();
            return;
        }
}

// Returns room for 4 * count Instance records, one for each corner of a sprite, or null if mapping
// fails. The count must be above zero, because GL refuses to map an empty range. End has to
// follow, since the buffer cannot be drawn from while it is mapped.
GlSprites::Instance* GlSprites::Begin(size_t count) {
    GLint previousBuffer = 0;
    gl_->GetIntegerv(GL_ARRAY_BUFFER_BINDING, &previousBuffer);
    gl_->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    if (count > capacity_) {
        // At least doubling keeps reallocation rare. With room for 100 sprites, a request for 150
        // grows it to 200, that is 800 vertices and 1200 indices; a request for 500 grows it to
        // 500.
        capacity_ = std::max(count, 2 * capacity_);
        gl_->BufferData(GL_ARRAY_BUFFER, GLsizeiptr(4 * capacity_ * sizeof(Instance)), nullptr,
                        GL_STREAM_DRAW);
        // Two triangles a sprite, the same for every frame; each run's
        // vertices start at its own offset, so the indices start at 0.
        std::vector<GLuint> indices(6 * capacity_);
        for (GLuint q = 0; q < capacity_; ++q) {
            GLuint* i = &indices[6 * q];
            // Sprite 1 gets 4 5 6 6 5 7: top-left, top-right, bottom-left, then bottom-left,
            // top-right, bottom-right. The vertex shader reads the corner from the low two bits of
            // the index, so each sprite must start at a multiple of four. This order differs from
            // the 0 1 2 2 3 0 of DrawList's quads.
            i[0] = 4 * q, i[1] = 4 * q + 1, i[2] = 4 * q + 2, i[3] = 4 * q + 2, i[4] = 4 * q + 1,
            i[5] = 4 * q + 3;
        }
        GLint previousVao = 0;
        gl_->GetIntegerv(GL_VERTEX_ARRAY_BINDING, &previousVao);
        // The index buffer is reached through vao_, so vao_ must be bound for the upload;
        // otherwise the data would go to whatever index buffer SDL's state names.
        gl_->BindVertexArray(vao_);
        gl_->BufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
                        GL_STATIC_DRAW);
        gl_->BindVertexArray(GLuint(previousVao));
    }
    // The last frame's vertices are of no more use: the driver may hand out fresh memory.
    mapped_ = static_cast<Instance*>(gl_->MapBufferRange(GL_ARRAY_BUFFER, 0,
                                                         GLsizeiptr(4 * count * sizeof(Instance)),
                                                         GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT));
    // The mapping belongs to the buffer, not to the binding, so the pointer stays good after SDL's
    // buffer is bound again.
    gl_->BindBuffer(GL_ARRAY_BUFFER, GLuint(previousBuffer));
    return mapped_;
}

// Finishes what Begin started: saves state, unmaps, draws the runs in order and restores state.
// The order of runs_ is the order of painting, so later runs cover earlier ones. The list is read
// here but not emptied.
void GlSprites::End(const WorldView& view) {
    // What SDL's renderer set and will count on: put back after the draws.
    GLint program = 0, buffer = 0, vao = 0, active = 0, viewport[4] = {};
    GLint blendSrc = 0, blendDst = 0, blendSrcA = 0, blendDstA = 0, eqRgb = 0, eqA = 0;
    GLint textures[kUnits] = {};
    gl_->GetIntegerv(GL_CURRENT_PROGRAM, &program);
    gl_->GetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
    gl_->GetIntegerv(GL_VERTEX_ARRAY_BINDING, &vao);
    gl_->GetIntegerv(GL_ACTIVE_TEXTURE, &active);
    gl_->GetIntegerv(GL_VIEWPORT, viewport);
    gl_->GetIntegerv(GL_BLEND_SRC_RGB, &blendSrc);
    gl_->GetIntegerv(GL_BLEND_DST_RGB, &blendDst);
    gl_->GetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcA);
    gl_->GetIntegerv(GL_BLEND_DST_ALPHA, &blendDstA);
    gl_->GetIntegerv(GL_BLEND_EQUATION_RGB, &eqRgb);
    gl_->GetIntegerv(GL_BLEND_EQUATION_ALPHA, &eqA);
    const bool blend = gl_->IsEnabled(GL_BLEND), scissor = gl_->IsEnabled(GL_SCISSOR_TEST);
    int units = 0;
    // Only texture units that some run uses are saved and later restored. Runs with 1 and 3 units
    // make this 3, so units 0 to 2 are covered.
    for (const Run& r : runs_) units = std::max(units, r.units);
    for (int u = 0; u < units; ++u) {
        // Reading a unit's binding means making that unit active, which is why the active unit was
        // saved before this loop.
        gl_->ActiveTexture(GLenum(GL_TEXTURE0 + u));
        gl_->GetIntegerv(GL_TEXTURE_BINDING_2D, &textures[u]);
    }

    gl_->BindBuffer(GL_ARRAY_BUFFER, buffer_);
    // GL_FALSE means the buffer's contents were lost or it was not mapped. The batch is then
    // skipped, but the restoring below still runs.
    const bool unmapped = gl_->UnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
    mapped_ = nullptr;
    if (unmapped) {
        int w = 0, h = 0;
        // With a render target set, SDL reports the target's size here, not the window's, so the
        // viewport fits either.
        SDL_GetRendererOutputSize(renderer_, &w, &h);
        gl_->Viewport(0, 0, w, h);
        // A clip rectangle left by SDL would otherwise cut the sprites off.
        if (scissor) gl_->Disable(GL_SCISSOR_TEST);
        gl_->Enable(GL_BLEND);
        // Colour is weighted by the sprite's alpha, but alpha itself is added at full weight, so
        // coverage builds up properly in a target. Alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 =
        // 0.75.
        gl_->BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        gl_->BlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
        const ScreenMapping m(view);
        // SDL keeps a render target's rows top-down and some formats' red and blue swapped.
        SDL_Texture* target = SDL_GetRenderTarget(renderer_);
        // Stays 0, SDL's unknown format, when drawing to the screen, so swapOut is then false.
        Uint32 targetFormat = 0;
        if (target) SDL_QueryTexture(target, &targetFormat, nullptr, nullptr, nullptr);
        const bool swapOut =
            targetFormat == SDL_PIXELFORMAT_ARGB8888 || targetFormat == SDL_PIXELFORMAT_RGB888;
        // Pixels of the output, as SDL maps its own drawing.
        const float sx = 2 / float(std::max(1, w)), sy = 2 / float(std::max(1, h));
        // Null at first, so the first run always sets its program up. Neighbouring runs with the
        // same program skip the setup, as its uniforms keep their values.
        const Program* current = nullptr;
        gl_->BindVertexArray(vao_);
        for (const Run& r : runs_) {
            const Program& p = programs_[r.units == 1 ? 1 : 0];
            if (&p != current) {
                current = &p;
                gl_->UseProgram(p.id);
                gl_->Uniform3f(p.uMapping, m.k, m.ox, m.oy);
                gl_->Uniform1i(p.uSwapOut, swapOut);
                // Scale and offset from pixels to GL's -1 to 1. At 800 wide, x 0, 400 and 800
                // become -1, 0 and 1. On a screen 600 high, y 0 becomes 1 and y 600 becomes -1;
                // for a target the signs turn round, so y 0 lands on GL's first row.
                gl_->Uniform4f(p.uScreen, sx, target ? sy : -sy, -1, target ? -1 : 1);
            }
            for (int u = 0; u < r.units; ++u) {
                gl_->ActiveTexture(GLenum(GL_TEXTURE0 + u));
                gl_->BindTexture(GL_TEXTURE_2D, r.names[u]);
            }
            // Bit u speaks for texture unit u: a value of 5 swaps red and blue on units 0 and 2.
            // The masks depend on the run's pages, so they are set even when the program stays the
            // same.
            gl_->Uniform1ui(p.uSwapped, r.swapped);
            gl_->Uniform1ui(p.uNoAlpha, r.noAlpha);
            // The "pointer" is a byte offset into buffer_. r.first counts sprites, so a run
            // starting at sprite 10 begins 40 records in. Moving the attributes this way lets each
            // run use the index buffer from its start.
            const auto at = [&r](size_t offset) {
                return reinterpret_cast<const void*>(4 * r.first * sizeof(Instance) + offset);
            };
            const GLsizei stride = sizeof(Instance);
            // Each of these calls also records the array buffer bound at the moment, so buffer_
            // must still be bound here. The first argument has to match the layout location in the
            // vertex shader.
            gl_->VertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, x)));
            gl_->VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, pivotX)));
            gl_->VertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, u0)));
            // GL_TRUE turns the bytes into fractions: 255 reaches the shader as 1.0.
            gl_->VertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, at(offsetof(Instance, color)));
            gl_->VertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(Instance, rotation)));
            gl_->VertexAttribIPointer(5, 1, GL_UNSIGNED_INT, stride, at(offsetof(Instance, unit)));
            // Six indices a sprite, from offset 0 of the index buffer held by vao_. Because that
            // buffer covers capacity_ sprites, r.count must not exceed it.
            gl_->DrawElements(GL_TRIANGLES, GLsizei(6 * r.count), GL_UNSIGNED_INT, nullptr);
        }
    }

    gl_->BindVertexArray(GLuint(vao));
    gl_->BindBuffer(GL_ARRAY_BUFFER, GLuint(buffer));
    // Restoring the bindings changes the active unit again, so SDL's active unit can be put back
    // only after this loop.
    for (int u = units - 1; u >= 0; --u) {
        gl_->ActiveTexture(GLenum(GL_TEXTURE0 + u));
        gl_->BindTexture(GL_TEXTURE_2D, GLuint(textures[u]));
    }
    gl_->ActiveTexture(GLenum(active));
    gl_->UseProgram(GLuint(program));
    gl_->Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    // The scissor test and blending are touched only where SDL's setting differs from the one used
    // for the draws.
    if (scissor) gl_->Enable(GL_SCISSOR_TEST);
    if (!blend) gl_->Disable(GL_BLEND);
    gl_->BlendFuncSeparate(GLenum(blendSrc), GLenum(blendDst), GLenum(blendSrcA), GLenum(blendDstA));
    gl_->BlendEquationSeparate(GLenum(eqRgb), GLenum(eqA));
}

} // namespace eng
