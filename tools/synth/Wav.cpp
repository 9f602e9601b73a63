/*
 * Lays out a WAV file in memory, a 44-byte header and then the samples in their interleaved order,
 * through one cursor that only moves forward, so the order of the writes is the file layout.
 */
#include "synth/Wav.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace zs::synth {

namespace {

// Fills a buffer the caller has already sized and never grows it, so the writes together must not
// exceed that size.
class ByteWriter {
  public:
    explicit ByteWriter(std::vector<std::uint8_t>& out) : out_(out) {}

    void text(std::string_view fourCharacters) {
        for (char c : fourCharacters) out_[at_++] = static_cast<std::uint8_t>(c);
    }

    void littleEndian(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out_[at_++] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    }

  private:
    std::vector<std::uint8_t>& out_;
    std::size_t at_ = 0;
};

} // namespace

std::vector<std::uint8_t> encodeWav(const Audio& audio) {
    constexpr std::uint32_t kHeaderBytes = 44;
    constexpr std::uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<std::uint32_t>(audio.samples.size() * kBytesPerSample);
    const auto channels = static_cast<std::uint32_t>(audio.channels);
    const auto rate = static_cast<std::uint32_t>(audio.sampleRate);

    std::vector<std::uint8_t> out(kHeaderBytes + dataBytes);
    ByteWriter w(out);
    w.text("RIFF");
    // The RIFF size leaves out its own tag and size field: 100 mono samples make 200 data bytes
    // and 236 here.
    w.littleEndian(kHeaderBytes - 8 + dataBytes, 4);
    w.text("WAVE");
    w.text("fmt ");
    w.littleEndian(16, 4);
    w.littleEndian(1, 2); // PCM
    w.littleEndian(channels, 2);
    w.littleEndian(rate, 4);
    w.littleEndian(rate * channels * kBytesPerSample, 4);
    w.littleEndian(channels * kBytesPerSample, 2);
    w.littleEndian(8 * kBytesPerSample, 2);
    w.text("data");
    w.littleEndian(dataBytes, 4);
    for (float sample : audio.samples) {
        const double clamped = std::clamp(static_cast<double>(sample), -1.0, 1.0);
        // Scaling by 32767 keeps both ends within 16 bits: 1.0 becomes 32767 and -1.0 becomes
        // -32767.
        const auto value = static_cast<std::int16_t>(std::lround(clamped * 32767.0));
        w.littleEndian(static_cast<std::uint16_t>(value), 2);
    }
    return out;
}

} // namespace zs::synth
