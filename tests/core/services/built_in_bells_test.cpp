#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "core/bells/built_in_bells.h"
#include "core/services/audio_service.h"
#include "platform/audio/decoded_sound.h"

// Kestrow's own bells: the one list names each once, each is among the program's resources and
// decodes, and the bells that came with the choice are heard at a low volume: they start at once
// and keep their energy where hearing is keenest.
namespace kestrow {
namespace {

platform::DecodedSound decodedBell(const BuiltInBell& bell) {
  QFile asset(QStringLiteral(":/assets/") + builtInBellAsset(bell.id));
  if (!asset.open(QIODevice::ReadOnly)) return {};
  return platform::decodeMpegAudio(asset.readAll());
}

// The share of the sound's energy between `low` and `high` Hz, through a windowed-sinc band-pass
// filter (its output taken at every 4th sample, which is enough to weigh energy).
double shareInBand(const platform::DecodedSound& sound, double low, double high) {
  constexpr int taps = 1201;
  constexpr double pi = 3.14159265358979323846;
  std::vector<double> filter(taps);
  for (int n = 0; n < taps; ++n) {
    const double m = n - (taps - 1) / 2.0;
    const auto sinc = [m](double f) { return m == 0 ? 2 * f : std::sin(2 * pi * f * m) / (pi * m); };
    const double window =
        0.42 - 0.5 * std::cos(2 * pi * n / (taps - 1)) + 0.08 * std::cos(4 * pi * n / (taps - 1));
    filter[n] = (sinc(high / sound.rate) - sinc(low / sound.rate)) * window;
  }
  double all = 0;
  double band = 0;
  const auto& x = sound.samples;  // every bell is mono
  for (std::size_t i = taps; i < x.size(); i += 4) {
    double y = 0;
    for (int n = 0; n < taps; ++n) y += filter[n] * x[i - n];
    band += y * y;
    all += static_cast<double>(x[i - (taps - 1) / 2]) * x[i - (taps - 1) / 2];
  }
  return band / all;
}

// Milliseconds from the first sound (1 % of the peak) to half the peak.
double onsetMs(const platform::DecodedSound& sound) {
  const auto& x = sound.samples;
  int peak = 0;
  for (const auto sample : x) peak = std::max(peak, std::abs(static_cast<int>(sample)));
  const auto reaching = [&x](double level) {
    return std::find_if(x.begin(), x.end(),
                        [level](std::int16_t s) { return std::abs(static_cast<int>(s)) >= level; });
  };
  return static_cast<double>(reaching(0.5 * peak) - reaching(0.01 * peak)) * 1000 / sound.rate;
}

TEST(BuiltInBells, EachIsListedOnceAmongTheResourcesAndDecodes) {
  const auto& bells = builtInBells();
  ASSERT_GE(bells.size(), 4u);
  EXPECT_EQ(bells.front().id, defaultBellId);
  EXPECT_EQ(builtInBellAsset(defaultBellId), AudioService::transitionSound);
  std::set<std::string> ids;
  std::set<QString> names;
  for (const auto& bell : bells) {
    SCOPED_TRACE(bell.id);
    EXPECT_TRUE(ids.insert(bell.id).second && names.insert(bell.name).second) << "named once";
    EXPECT_FALSE(bell.name.isEmpty());
    EXPECT_EQ(findBuiltInBell(bell.id), &bell);
    const platform::DecodedSound sound = decodedBell(bell);
    EXPECT_EQ(sound.channels, 1);
    EXPECT_GE(sound.samples.size(), sound.rate) << "at least a second of sound, to loop";
  }
  EXPECT_EQ(findBuiltInBell("no_such_bell"), nullptr);
}

TEST(BuiltInBells, TheNewBellsAreHeardAtALowVolume) {
  for (const auto& bell : builtInBells()) {
    if (bell.id == defaultBellId) continue;  // the bell from before the choice stays as it was
    SCOPED_TRACE(bell.id);
    const platform::DecodedSound sound = decodedBell(bell);
    ASSERT_FALSE(sound.samples.empty());
    EXPECT_GE(shareInBand(sound, 500, 3000), 0.7);
    EXPECT_LE(onsetMs(sound), 5.0);
  }
}

}  // namespace
}  // namespace kestrow
