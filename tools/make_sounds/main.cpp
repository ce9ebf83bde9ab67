// make_sounds <sounds folder>: writes every clip the shipped content names. Effects, loops and music are
// synthesised here from a fixed seed; the voice lines are spoken by espeak-ng. Running it twice writes the
// same bytes, so the committed clips can always be made again and compared.
//
// Clips are mono at low rates (effects 22050 Hz, engines, music and voices 11025 Hz): 16-bit WAV, and Ogg
// Vorbis for the music, which is played as it is read. Small files that still sound right in the game. Without espeak-ng the voice lines are left as they are.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <sndfile.h>

#include "engine/audio/audio_clip.hpp"

extern char** environ;

namespace {

namespace fs = std::filesystem;
constexpr double kPi = 3.14159265358979323846;

// Our own generator, so that the noise does not depend on the standard library's.
class Noise {
 public:
  explicit Noise(std::uint32_t seed) : s_(seed ? seed : 1) {}
  float next() {  // -1..1
    s_ ^= s_ << 13;
    s_ ^= s_ >> 17;
    s_ ^= s_ << 5;
    return static_cast<float>(s_ & 0xffffff) / 8388607.5f - 1.0f;
  }

 private:
  std::uint32_t s_;
};

struct Clip {
  int rate = 22050;
  std::vector<float> samples;
};

Clip make(int rate, double seconds, const std::function<float(double t, Noise&)>& f, std::uint32_t seed) {
  Clip c;
  c.rate = rate;
  Noise n(seed);
  const int count = static_cast<int>(seconds * rate);
  c.samples.resize(count);
  for (int i = 0; i < count; ++i) c.samples[i] = f(static_cast<double>(i) / rate, n);
  return c;
}

// A one-pole low-pass over the clip, for darker blasts.
void lowPass(Clip& c, double cutoffHz) {
  const float a = static_cast<float>(1.0 - std::exp(-2.0 * kPi * cutoffHz / c.rate));
  float y = 0;
  for (float& s : c.samples) s = y += a * (s - y);
}

void normalise(Clip& c, float peak) {
  float m = 0;
  for (float s : c.samples) m = std::max(m, std::fabs(s));
  if (m > 0)
    for (float& s : c.samples) s *= peak / m;
}

float env(double t, double attack, double decay) {
  return static_cast<float>((t < attack ? t / attack : 1.0) * std::exp(-(t - std::min(t, attack)) / decay));
}

Clip gunshot(double length, double decay, double thumpHz, std::uint32_t seed) {
  Clip c = make(22050, length, [&](double t, Noise& n) {
    return env(t, 0.002, decay) * n.next() + 0.6f * env(t, 0.001, decay * 2) *
                                                static_cast<float>(std::sin(2 * kPi * thumpHz * t));
  }, seed);
  normalise(c, 0.9f);
  return c;
}

Clip blast(double length, double decay, double cutoff, std::uint32_t seed) {
  Clip c = make(22050, length, [&](double t, Noise& n) {
    return env(t, 0.004, decay) * n.next() + 0.5f * env(t, 0.002, decay) *
                                                static_cast<float>(std::sin(2 * kPi * (45 - 20 * t) * t));
  }, seed);
  lowPass(c, cutoff);
  normalise(c, 0.95f);
  return c;
}

Clip clicks(std::vector<double> at, double length, std::uint32_t seed) {
  Clip c = make(22050, length, [&](double t, Noise& n) {
    float v = 0;
    for (double a : at)
      if (t >= a) v += env(t - a, 0.0005, 0.008) * (n.next() * 0.5f + static_cast<float>(std::sin(2 * kPi * 2400 * t)));
    return v;
  }, seed);
  normalise(c, 0.7f);
  return c;
}

// A loop of whole cycles of its base frequency, so that it joins without a click.
Clip engine(double baseHz, int cycles, double rumble, std::uint32_t seed) {
  const double length = cycles / baseHz;
  Clip c = make(11025, length, [&](double t, Noise& n) {
    const double ph = baseHz * t;
    const double saw = 2 * (ph - std::floor(ph)) - 1;
    return static_cast<float>(0.6 * saw + 0.3 * std::sin(2 * kPi * 2 * ph) + rumble * n.next());
  }, seed);
  lowPass(c, baseHz * 8);
  normalise(c, 0.6f);
  return c;
}

// A throttle blip: an engine note swept up from `fromHz` to `toHz`, growling, and dying away.
Clip roar(double fromHz, double toHz, double length, std::uint32_t seed) {
  double phase = 0;
  Clip c = make(11025, length, [&](double t, Noise& n) {
    phase += (fromHz + (toHz - fromHz) * std::min(1.0, t / (0.4 * length))) / 11025;
    const double saw = 2 * (phase - std::floor(phase)) - 1;
    return env(t, 0.03, 0.25 * length) * static_cast<float>(0.7 * saw + 0.3 * n.next());
  }, seed);
  lowPass(c, toHz * 6);
  normalise(c, 0.8f);
  return c;
}

// A slow chord progression as a music bed; whole bars, so it loops.
Clip music(std::vector<std::vector<double>> chords, double barSeconds, float brightness) {
  Clip c = make(11025, barSeconds * chords.size(), [&](double t, Noise&) {
    const auto bar = static_cast<std::size_t>(t / barSeconds) % chords.size();
    const double inBar = t - barSeconds * std::floor(t / barSeconds);
    const float e = static_cast<float>(std::min(1.0, inBar / 0.2) * std::min(1.0, (barSeconds - inBar) / 0.2));
    float v = 0;
    for (double f : chords[bar])
      v += static_cast<float>(std::sin(2 * kPi * f * t) + brightness * std::sin(2 * kPi * 2 * f * t));
    return e * v;
  }, 1);
  normalise(c, 0.5f);
  return c;
}

bool writeClip(const fs::path& path, const Clip& c) {
  const std::vector<std::uint8_t> bytes = eng::wav::encodePcm16(c.samples, 1, c.rate);
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(temp, path, ec);
  return !ec;
}

// Ogg pages carry a stream serial number that libsndfile draws at random; the file gets a fixed one (and
// each page its checksum again) so that the same music makes the same bytes.
std::uint32_t oggCrc(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= std::uint32_t(p[i]) << 24;
    for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04c11db7u : crc << 1;
  }
  return crc;
}

bool fixOggSerial(std::vector<std::uint8_t>& b, std::uint32_t serial) {
  std::size_t pos = 0;
  while (pos + 27 <= b.size()) {
    if (std::string(b.begin() + pos, b.begin() + pos + 4) != "OggS") return false;
    const std::size_t segments = b[pos + 26];
    if (pos + 27 + segments > b.size()) return false;
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += b[pos + 27 + i];
    const std::size_t end = pos + 27 + segments + body;
    if (end > b.size()) return false;
    for (int i = 0; i < 4; ++i) b[pos + 14 + i] = static_cast<std::uint8_t>(serial >> (8 * i));
    for (int i = 0; i < 4; ++i) b[pos + 22 + i] = 0;
    const std::uint32_t crc = oggCrc(b.data() + pos, end - pos);
    for (int i = 0; i < 4; ++i) b[pos + 22 + i] = static_cast<std::uint8_t>(crc >> (8 * i));
    pos = end;
  }
  return pos == b.size();
}

bool writeOgg(const fs::path& path, const Clip& c) {
  const fs::path temp = path.string() + ".tmp";
  SF_INFO info{};
  info.samplerate = c.rate;
  info.channels = 1;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* f = sf_open(temp.c_str(), SFM_WRITE, &info);
  if (!f) return false;
  double quality = 0.2;  // a music bed under the battle; small files
  sf_command(f, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof quality);
  const sf_count_t n = static_cast<sf_count_t>(c.samples.size());
  const bool wrote = sf_writef_float(f, c.samples.data(), n) == n;
  sf_close(f);
  std::ifstream in(temp, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  std::error_code ec;
  if (!wrote || !fixOggSerial(bytes, 0x57573141u)) {
    fs::remove(temp, ec);
    return false;
  }
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  fs::rename(temp, path, ec);
  return !ec;
}

// espeak-ng's own WAV (mono 16-bit PCM): the samples of its data chunk.
bool readSpoken(const fs::path& path, Clip& c) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return false;
  auto u32 = [&](std::size_t i) { return b[i] | (b[i + 1] << 8) | (b[i + 2] << 16) | (std::uint32_t(b[i + 3]) << 24); };
  c.rate = static_cast<int>(u32(24));
  for (std::size_t i = 12; i + 8 <= b.size();) {
    const std::uint32_t size = u32(i + 4);
    if (std::string(b.begin() + i, b.begin() + i + 4) == "data") {
      const std::size_t end = std::min(b.size(), i + 8 + static_cast<std::size_t>(size));
      for (std::size_t k = i + 8; k + 1 < end; k += 2)
        c.samples.push_back(static_cast<std::int16_t>(b[k] | (b[k + 1] << 8)) / 32768.0f);
      return !c.samples.empty();
    }
    i += 8 + size + (size & 1);
  }
  return false;
}

// Speech keeps its words at half espeak-ng's rate; each pair of samples is averaged so nothing folds back.
void halveRate(Clip& c) {
  std::vector<float> half;
  half.reserve(c.samples.size() / 2);
  for (std::size_t i = 0; i + 1 < c.samples.size(); i += 2) half.push_back(0.5f * (c.samples[i] + c.samples[i + 1]));
  c.samples = std::move(half);
  c.rate /= 2;
}

// Runs espeak-ng with its arguments as they are (no shell), writing a WAV to `out`.
bool speak(const std::string& voice, const std::string& text, const fs::path& out) {
  std::vector<std::string> args = {"espeak-ng", "-v", voice, "-s", "165", "-w", out.string(), "--", text};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct Line {
  const char* name;
  const char* voice;
  const char* text;
};

// The call-outs of each side in its own language.
const Line kLines[] = {
    {"us_friendly_fire", "en-us", "Cease fire! Friendly fire!"},
    {"us_im_hit", "en-us", "I'm hit!"},
    {"us_reloading", "en-us", "Reloading!"},
    {"us_grenade_throw", "en-us", "Fire in the hole!"},
    {"us_grenade_incoming", "en-us", "Grenade!"},
    {"us_man_down", "en-us", "Man down!"},
    {"soviet_friendly_fire", "ru", "Не стрелять, свои!"},
    {"soviet_im_hit", "ru", "Я ранен!"},
    {"soviet_reloading", "ru", "Перезаряжаю!"},
    {"soviet_grenade_throw", "ru", "Граната пошла!"},
    {"soviet_grenade_incoming", "ru", "Граната!"},
    {"soviet_man_down", "ru", "Потери!"},
    {"ger_friendly_fire", "de", "Feuer einstellen! Eigene Leute!"},
    {"ger_im_hit", "de", "Ich bin getroffen!"},
    {"ger_reloading", "de", "Nachladen!"},
    {"ger_grenade_throw", "de", "Granate!"},
    {"ger_grenade_incoming", "de", "Handgranate, Deckung!"},
    {"ger_man_down", "de", "Mann am Boden!"},
    {"death_sound", "en-us+m3", "Aaargh!"},
    // The player's orders, as each army's officer calls them.
    {"us_order_retreat", "en-us", "Fall back!"},
    {"us_order_stop", "en-us", "Hold your position!"},
    {"us_order_take_cover", "en-us", "Take cover!"},
    {"us_order_attack", "en-us", "Attack!"},
    {"soviet_order_retreat", "ru", "Отходим!"},
    {"soviet_order_stop", "ru", "Стоять!"},
    {"soviet_order_take_cover", "ru", "В укрытие!"},
    {"soviet_order_attack", "ru", "В атаку!"},
    {"ger_order_retreat", "de", "Zurück!"},
    {"ger_order_stop", "de", "Halt! Stellung halten!"},
    {"ger_order_take_cover", "de", "In Deckung!"},
    {"ger_order_attack", "de", "Angriff!"},
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help") {
    std::cerr << "usage: make_sounds <sounds folder>\n";
    return 2;
  }
  const fs::path dir = argv[1];
  std::error_code ec;
  fs::create_directories(dir, ec);
  int failed = 0;
  auto put = [&](const std::string& name, const Clip& c) {
    if (!writeClip(dir / (name + ".wav"), c)) {
      std::cerr << "make_sounds: cannot write " << (dir / (name + ".wav")).string() << '\n';
      ++failed;
    }
  };

  put("rifle_shot", gunshot(0.45, 0.06, 90, 11));
  put("sniper_shot", gunshot(0.6, 0.09, 70, 12));
  put("mg_shot", gunshot(0.18, 0.03, 110, 13));
  put("pistol_shot", gunshot(0.25, 0.035, 140, 14));
  put("rifle_bolt", clicks({0.0, 0.12}, 0.22, 21));
  put("reload_click", clicks({0.0, 0.05, 0.3}, 0.4, 22));
  put("tank_cannon", blast(1.0, 0.18, 900, 31));
  put("artillery_shot", blast(1.2, 0.22, 700, 32));
  put("grenade_blast", blast(1.0, 0.2, 1500, 33));
  put("shell_blast", blast(1.4, 0.3, 1100, 34));
  put("rocket_launch", make(22050, 0.9, [](double t, Noise& n) {
        return env(t, 0.05, 0.3) * n.next() * static_cast<float>(0.5 + 0.5 * std::sin(2 * kPi * 7 * t));
      }, 35));
  put("tank_engine", engine(30, 30, 0.25, 41));
  put("plane_engine", engine(55, 55, 0.1, 42));
  // The car's engine layers, from idle to near the redline; the engine sound pitches them between.
  put("car_engine_idle", engine(35, 21, 0.2, 61));
  put("car_engine_low", engine(55, 33, 0.15, 62));
  put("car_engine_mid", engine(80, 48, 0.12, 63));
  put("car_engine_high", engine(120, 72, 0.1, 64));
  put("engine_roar_1", roar(45, 110, 0.7, 65));
  put("engine_roar_2", roar(40, 95, 0.8, 66));
  put("footstep", make(22050, 0.12, [](double t, Noise& n) { return env(t, 0.004, 0.025) * n.next(); }, 51));
  put("click", make(22050, 0.05, [](double t, Noise&) {
        return env(t, 0.001, 0.008) * static_cast<float>(std::sin(2 * kPi * 1800 * t));
      }, 52));
  put("whistle", make(22050, 0.8, [](double t, Noise& n) {
        const double f = 2800 + 150 * std::sin(2 * kPi * 30 * t);
        return static_cast<float>(std::min(1.0, t / 0.02) * std::min(1.0, (0.8 - t) / 0.05)) *
               (static_cast<float>(std::sin(2 * kPi * f * t)) + 0.05f * n.next());
      }, 53));
  // Two beats of a field drum, looped while the drummer plays.
  put("drum", make(22050, 0.6, [](double t, Noise& n) {
        const double beat = std::fmod(t, 0.3);
        return env(beat, 0.002, 0.06) * (0.8f * static_cast<float>(std::sin(2 * kPi * 110 * beat)) + 0.3f * n.next());
      }, 54));
  put("cannon_wheels", make(22050, 0.8, [](double t, Noise& n) {
        return 0.3f * n.next() * static_cast<float>(0.6 + 0.4 * std::sin(2 * kPi * 5 * t));
      }, 55));
  // The car: a dull knock for an impact and a tyre squeal for a skid.
  put("car_hit", make(22050, 0.3, [](double t, Noise& n) {
        return env(t, 0.002, 0.07) * (0.7f * static_cast<float>(std::sin(2 * kPi * 70 * t)) + 0.5f * n.next());
      }, 56));
  put("car_skid", make(22050, 0.7, [](double t, Noise& n) {
        const double f = 900 + 60 * std::sin(2 * kPi * 9 * t);
        return static_cast<float>(std::min(1.0, t / 0.03) * std::min(1.0, (0.7 - t) / 0.1)) *
               (0.4f * static_cast<float>(std::sin(2 * kPi * f * t)) + 0.15f * n.next());
      }, 57));
  auto putMusic = [&](const std::string& name, const Clip& c) {
    if (!writeOgg(dir / (name + ".ogg"), c)) {
      std::cerr << "make_sounds: cannot write " << (dir / (name + ".ogg")).string() << '\n';
      ++failed;
    }
  };
  // Menu: calm, major. Battle: low, minor. Each a few bars that loop.
  putMusic("music_menu", music({{196.0, 246.9, 293.7}, {174.6, 220.0, 261.6}, {164.8, 196.0, 246.9}, {196.0, 246.9, 293.7}},
                          1.5, 0.2f));
  putMusic("music_battle", music({{110.0, 130.8, 164.8}, {98.0, 123.5, 146.8}, {87.3, 110.0, 130.8}, {82.4, 103.8, 123.5}},
                            1.2, 0.5f));

  int spoken = 0;
  const fs::path temp = dir / ".spoken.tmp.wav";
  for (const Line& line : kLines) {
    Clip c;
    if (!speak(line.voice, line.text, temp) || !readSpoken(temp, c)) {
      if (spoken == 0) {
        std::cerr << "make_sounds: espeak-ng is not available; the voice lines are left as they are\n";
        break;
      }
      std::cerr << "make_sounds: espeak-ng could not speak " << line.name << '\n';
      ++failed;
      continue;
    }
    ++spoken;
    halveRate(c);
    normalise(c, 0.9f);
    put(line.name, c);
  }
  fs::remove(temp, ec);
  std::cout << "make_sounds: " << dir.string() << ": " << spoken << " voice lines" << (failed ? ", failures" : "")
            << '\n';
  return failed ? 1 : 0;
}
