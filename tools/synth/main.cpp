// zs_synth: renders the game's sound definitions to WAV files at build time.
//
//   zs_synth <definition.json>... --out <dir>   render each one to <dir>/<name>.wav
//   zs_synth <definition.json>... --check       only read and validate them
//   add --stats to print the length and levels of every rendered sound

#include "synth/Render.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace zs::synth;

namespace {

int usage() {
    std::cerr << "usage: zs_synth <definition.json>... (--out <dir> | --check) [--stats]\n";
    return 2;
}

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw DefinitionError(path.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Written beside the target and renamed over it, so an interrupted build never leaves half a sound.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    const fs::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close(); // the last flush can fail too
        if (!out) throw std::runtime_error(temporary.string() + ": cannot be written");
    }
    fs::rename(temporary, path);
}

// Loudness is the figure that places a sound in the mix: an effect's loudest moment, a loop's
// average. A sound whose peak ceiling stopped it short of its target says so.
void printStats(const std::string& name, const Definition& definition, const Audio& audio) {
    const Levels l = measure(audio);
    const bool effect = definition.kind == SoundKind::Effect;
    const double loudness = effect ? l.momentaryLufs : l.integratedLufs;
    std::printf(
        "%-20s %6.3f s %s  peak %6.2f dBFS  loudness %6.1f LUFS %s  dc %+.4f  edge %.4f%s\n", name.c_str(),
        static_cast<double>(audio.frames()) / audio.sampleRate, effect ? "mono  " : "stereo",
        gainToDecibels(l.peak), loudness, effect ? "(loudest)" : "(average)", l.dcOffset, l.edge,
        definition.loudness && loudness < *definition.loudness - 0.1 ? "  held down by its peak ceiling"
                                                                     : "");
}

} // namespace

int main(int argc, char** argv) {
    std::vector<fs::path> definitions;
    std::optional<fs::path> outDir;
    bool checkOnly = false;
    bool stats = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--out") {
            if (++i == argc) return usage();
            outDir = argv[i];
        } else if (arg == "--check") {
            checkOnly = true;
        } else if (arg == "--stats") {
            stats = true;
        } else if (arg.rfind("--", 0) == 0) {
            std::cerr << "zs_synth: unknown option " << arg << "\n";
            return usage();
        } else {
            definitions.emplace_back(arg);
        }
    }
    if (definitions.empty() || (!checkOnly && !outDir)) return usage();

    if (outDir) {
        std::error_code ec;
        fs::create_directories(*outDir, ec);
        if (ec) {
            std::cerr << "zs_synth: error: cannot create " << outDir->string() << ": " << ec.message()
                      << "\n";
            return 1;
        }
    }

    int failures = 0;
    for (const fs::path& path : definitions) {
        try {
            const Definition definition = parseDefinition(readFile(path), path.string());
            if (checkOnly) continue;
            Audio audio;
            try {
                audio = render(definition);
            } catch (const DefinitionError& e) {
                throw DefinitionError(path.string() + ": " + e.what());
            }
            writeFile(*outDir / (path.stem().string() + ".wav"), encodeWav(audio));
            if (stats) printStats(path.stem().string(), definition, audio);
        } catch (const std::exception& e) {
            std::cerr << "zs_synth: error: " << e.what() << "\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
