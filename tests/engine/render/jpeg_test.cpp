// JPEG in and out: a round trip keeps the size, the orientation and the colours within the codec's loss;
// damaged, foreign and oversized pictures fail with a reason and take nothing down.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/jpeg.hpp"
#include "engine/render/texture.hpp"

namespace {

using eng::Color;
using eng::Texture;

// Four flat quadrants, so that a flipped or mirrored picture shows.
Texture quadrants(int w, int h) {
  Texture t(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, top = y >= h / 2;
      t.setPixel(x, y, top ? (right ? Color(0.9f, 0.1f, 0.1f, 1) : Color(0.1f, 0.8f, 0.2f, 1))
                           : (right ? Color(0.1f, 0.2f, 0.9f, 1) : Color(0.95f, 0.95f, 0.3f, 1)));
    }
  return t;
}

float distance(const Color& a, const Color& b) {
  return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

TEST(Jpeg, RoundTripKeepsSizeOrientationAndColours) {
  const Texture in = quadrants(400, 200);
  std::string error;
  auto bytes = eng::jpeg::encode(in, 90, &error);
  ASSERT_TRUE(bytes) << error;
  EXPECT_EQ((*bytes)[0], 0xFF);
  EXPECT_EQ((*bytes)[1], 0xD8);
  auto out = eng::jpeg::decode(*bytes, &error);
  ASSERT_TRUE(out) << error;
  ASSERT_EQ(out->width(), 400);
  ASSERT_EQ(out->height(), 200);
  // Away from the quadrant edges, where the codec's blocks blur.
  for (int y : {20, 180})
    for (int x : {40, 360}) {
      EXPECT_LT(distance(in.getPixel(x, y), out->getPixel(x, y)), 0.05f) << x << "," << y;
      EXPECT_EQ(out->getPixel(x, y).a, 1.0f);
    }
  // The general entry tells it from a PNG by its bytes.
  auto viaImage = eng::decodeImage(bytes->data(), bytes->size(), eng::ImageLimits{}, &error);
  ASSERT_TRUE(viaImage) << error;
  EXPECT_EQ(viaImage->width(), 400);
}

TEST(Jpeg, QualityIsClampedAndChangesTheSize) {
  const Texture in = quadrants(64, 64);
  auto low = eng::jpeg::encode(in, -20);
  auto high = eng::jpeg::encode(in, 250);
  ASSERT_TRUE(low);
  ASSERT_TRUE(high);
  EXPECT_LT(low->size(), high->size());
  EXPECT_TRUE(eng::jpeg::decode(*low));
}

TEST(Jpeg, EmptyTextureEncodesNothing) {
  std::string error;
  EXPECT_FALSE(eng::jpeg::encode(Texture(), 75, &error));
  EXPECT_EQ(error, "JPEG: empty texture");
}

TEST(Jpeg, DamagedAndForeignPicturesFailCleanly) {
  auto good = eng::jpeg::encode(quadrants(32, 32), 80);
  ASSERT_TRUE(good);
  std::vector<std::vector<std::uint8_t>> cases;
  cases.push_back({});                                                    // nothing
  cases.push_back({0xFF, 0xD8, 0xFF});                                    // a bare start marker
  cases.push_back(std::vector<std::uint8_t>(good->begin(), good->begin() + 40));  // cut inside the header
  auto noise = *good;
  for (std::size_t i = 20; i < noise.size(); i += 7) noise[i] ^= 0x5A;   // damaged tables and data
  cases.push_back(noise);
  cases.push_back({'G', 'I', 'F', '8', '9', 'a', 0, 0});                  // another format
  for (std::size_t i = 0; i < cases.size(); ++i) {
    std::string error;
    auto t = eng::jpeg::decode(cases[i], &error);
    // A damaged body may still decode in part; what matters is an answer instead of an exit.
    if (!t) {
      EXPECT_EQ(error.rfind("JPEG: ", 0), 0u) << i << ": " << error;
    }
    std::string imageError;
    auto viaImage = eng::decodeImage(cases[i].data(), cases[i].size(), eng::ImageLimits{}, &imageError);
    if (!viaImage) {
      EXPECT_FALSE(imageError.empty()) << i;
    }
  }
  std::string error;
  EXPECT_FALSE(eng::jpeg::decode(cases[1], &error));
  EXPECT_FALSE(eng::jpeg::decode(cases[2], &error));
  EXPECT_FALSE(eng::decodeImage(cases[4].data(), cases[4].size(), eng::ImageLimits{}, &error));
  EXPECT_EQ(error, "image: neither JPEG nor PNG");
}

TEST(Jpeg, OversizedPicturesAreRefusedBeforeDecoding) {
  auto wide = eng::jpeg::encode(Texture(300, 10, Color(0.5f, 0.5f, 0.5f, 1)), 50);
  ASSERT_TRUE(wide);
  std::string error;
  EXPECT_FALSE(eng::jpeg::decode(*wide, &error, 256));
  EXPECT_EQ(error, "JPEG: picture of 300x10 is larger than 256x256");
  EXPECT_TRUE(eng::jpeg::decode(*wide, &error, 300));

  eng::ImageLimits limits;
  limits.maxDimension = 256;
  EXPECT_FALSE(eng::decodeImage(wide->data(), wide->size(), limits, &error));
  auto png = eng::png::encode(Texture(10, 300, Color(0.5f, 0.5f, 0.5f, 1)));
  ASSERT_TRUE(png);
  EXPECT_FALSE(eng::decodeImage(png->data(), png->size(), limits, &error));
  limits.maxDimension = 2048;
  EXPECT_TRUE(eng::decodeImage(png->data(), png->size(), limits, &error)) << error;
  limits.maxBytes = png->size() - 1;
  EXPECT_FALSE(eng::decodeImage(png->data(), png->size(), limits, &error));
  EXPECT_EQ(error, "image: larger than " + std::to_string(png->size() - 1) + " bytes");
}

}  // namespace
