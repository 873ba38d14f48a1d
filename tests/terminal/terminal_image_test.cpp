// The terminal's own image files: PNG regions decoded back to their pixels for every palette
// size (1, 2, 4 and 8 bits an index, and RGB beyond 256 colours) at widths that end mid-byte,
// base64 with its padding, and sixel's palette limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/TerminalImage.h"
#include "support/Png.h"

namespace {

TEST(TerminalImage, PngRegionsDecodeToTheirPixels) {
  for (int colours : {1, 2, 3, 4, 5, 16, 17, 256, 257, 1000}) {
    for (int width : {1, 7, 9}) {
      const int height = 5, x0 = 2;  // a region of a wider frame with padded rows
      // One spare pixel and one odd byte follow the region, so at width 1 a row takes (1 + 2 + 1)
      // * 3 + 1 = 13 bytes. An encoder that strayed outside the region would pick up the 0xEE
      // filler.
      const std::size_t stride = static_cast<std::size_t>(width + x0 + 1) * 3 + 1;
      std::vector<std::uint8_t> frame(stride * height, 0xEE);
      std::vector<std::uint32_t> expected;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          // The multiplier is odd, so different indices stay different colours within 24 bits;
          // index 2 gives 0x02060E.
          const std::uint32_t rgb =
              static_cast<std::uint32_t>((y * width + x) % colours) * 0x010307u;
          expected.push_back(rgb & 0xFFFFFF);
          std::uint8_t* p = frame.data() + y * stride + static_cast<std::size_t>(x0 + x) * 3;
          p[0] = static_cast<std::uint8_t>(rgb >> 16);
          p[1] = static_cast<std::uint8_t>(rgb >> 8);
          p[2] = static_cast<std::uint8_t>(rgb);
        }
      // The pointer skips the two left pixels while the stride stays that of the whole frame.
      const std::string png = pentoro::EncodePng(frame.data() + x0 * 3, width, height, stride);
      const testing_support::Picture decoded = testing_support::DecodePng(png);
      EXPECT_EQ(decoded.width, width) << colours << " colours, " << width << " wide";
      EXPECT_EQ(decoded.height, height) << colours << " colours, " << width << " wide";
      EXPECT_EQ(decoded.rgb, expected) << colours << " colours, " << width << " wide";
    }
  }
}

TEST(TerminalImage, Base64IsPadded) {
  const struct {
    const char* bytes;
    // The last case has bytes above 0x7F, which a signed char would spoil: its bits split into 63,
    // 63, 59 and 61, hence "//79".
    const char* base64;
  } cases[] = {{"", ""},        {"f", "Zg=="},        {"fo", "Zm8="},
               {"foo", "Zm9v"}, {"foob", "Zm9vYg=="}, {"\xff\xfe\xfd", "//79"}};
  for (const auto& c : cases) {
    // Text already in the string must survive, as the encoder appends.
    std::string out = "x";
    pentoro::AppendBase64(out, c.bytes);
    EXPECT_EQ(out, std::string("x") + c.base64) << c.bytes;
  }
}

TEST(TerminalImage, KittyImagesComeInChunksOfAtMost4096) {
  const std::string png(10000, 'p');  // 13336 base64 characters: four chunks
  std::string out;
  pentoro::AppendKittyPng(out, png, 7, 3, 1);
  EXPECT_EQ(out.rfind("\x1b_Ga=T,f=100,i=7,c=3,r=1,C=1,q=2,m=1;", 0), 0u) << out.substr(0, 60);
  std::size_t chunks = 0, payload = 0;
  for (std::size_t at = out.find("\x1b_G"); at != std::string::npos;
       at = out.find("\x1b_G", at + 1), ++chunks) {
    // Base64 has no semicolon, so the first one after the introducer ends the control keys.
    const std::size_t data = out.find(';', at) + 1, end = out.find("\x1b\\", at);
    EXPECT_LE(end - data, 4096u);
    payload += end - data;
    // Only the chunk whose terminator ends the output may say m=0. The payloads are three of 4096
    // and one of 1048.
    EXPECT_EQ(out.compare(data - 4, 4, end + 2 == out.size() ? "m=0;" : "m=1;"), 0);
  }
  EXPECT_EQ(chunks, 4u);
  EXPECT_EQ(payload, 13336u);
}

TEST(TerminalImage, SixelTakesAtMost256Colours) {
  for (int colours : {256, 257}) {
    std::vector<std::uint8_t> rgb;
    // The high byte goes into green, so colour 256 is (0, 1, 0) and doesn't repeat colour 0.
    for (int i = 0; i < colours; ++i)
      rgb.insert(rgb.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i >> 8), 0});
    std::string out;
    EXPECT_EQ(pentoro::AppendSixel(out, rgb.data(), colours, 1, rgb.size()), colours <= 256);
    // A refused picture must leave nothing behind in the output.
    EXPECT_EQ(out.empty(), colours > 256);
  }
}

}  // namespace
