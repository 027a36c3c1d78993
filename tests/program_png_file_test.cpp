// program_png_file_test.cpp -- the PNG writer: the picture read back pixel for pixel, and a file
// that cannot be written named in its one-line reason.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

#include "boundary/screen.h"
#include "program/png_file.h"
#include "services/crt.h"
#include "support/fixture.h"
#include "support/temp_dir.h"

namespace {

// What the monitor shows at the start of the run, at its own size, in 0xRRGGBB.
screen::Image Picture() { return screen::Snapshot(crt::ScreenNow(0)); }

class PngFile : public ::testing::Test {
 protected:
  void SetUp() override { kortest::ResetWorld(); }
  void TearDown() override { kortest::ResetWorld(); }
  const kortest::TempDir dir_{"png"};
};

TEST_F(PngFile, WritesThePicture) {
  GotoXY(1, 1);
  TextBackground(2);
  Write(" ");
  const std::string path = dir_.Path("picture.png").string();
  std::string error;
  ASSERT_TRUE(WritePng(path, Picture(), error)) << error;

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str())) << image.message;
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) << image.message;
  EXPECT_EQ(image.width, 720u);
  EXPECT_EQ(image.height, 400u);
  EXPECT_EQ(rgb[0], 0x00);  // cell (1, 1): green background
  EXPECT_EQ(rgb[1], 0xAA);
  EXPECT_EQ(rgb[2], 0x00);
  EXPECT_EQ(rgb[9 * 3 + 0], 0x00);  // its neighbour: black
  EXPECT_EQ(rgb[9 * 3 + 1], 0x00);
}

TEST_F(PngFile, AnUnwritablePathSaysWhy) {
  const std::string path = dir_.Path("no-such-folder/picture.png").string();
  std::string error;
  EXPECT_FALSE(WritePng(path, Picture(), error));
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_NE(error.find("No such file"), std::string::npos) << error;
}

}  // namespace
