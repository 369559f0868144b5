/*
 * Checks how a height picture becomes a table of values from 0 to 1, and how a world position is
 * looked up in it as a ground height from -10 to 20. The lookup tests use tables built in memory
 * and need no picture library. The file tests write small pictures to a temporary folder, read
 * them with HeightGrid::read and often pass the result on to groundHeight. Between them they pin
 * down row order, pixel depths, clamping at the edges and the empty table that stands for an
 * unreadable picture.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <IL/il.h>

#include "terrain/HeightGrid.h"
#include "tests/support/PictureBytes.h"
#include "tests/support/TempDir.h"

namespace {

using Table = HeightGrid::Table;

// A table whose every cell holds a different value, so a lookup shows which cell it read.
Table numberedTable(std::size_t rows, std::size_t columns)
{
    // Values run from 0 up to just under 1 in reading order: in a table of 8 rows and 6 columns,
    // row 3 column 5 holds 23 / 48.
    Table table(rows, std::vector<float>(columns, 0.0f));
    for (std::size_t r = 0; r < rows; ++r) {
        for (std::size_t c = 0; c < columns; ++c) {
            table[r][c] = static_cast<float>(r * columns + c) / static_cast<float>(rows * columns);
        }
    }
    return table;
}

float heightOf(const Table& table, std::size_t row, std::size_t column)
{
    // Repeats the expected scaling, so 0 maps to -10 and 1 to 20. A change of height range in
    // groundHeight must be made here too.
    return table[row][column] * 30.0f - 10.0f;
}

// An uncompressed BMP (see picture_bytes::plainBmp) from its rows as the file stores them: rows[0] is the bottom row.
std::string bmpFile(int width, int bitsPerPixel, const std::vector<std::vector<std::uint8_t>>& rows)
{
    // The rows are handed over in reverse, so tests can list them bottom first, in the order the
    // table is expected to have.
    return picture_bytes::plainBmp(width, bitsPerPixel, {rows.rbegin(), rows.rend()});
}

class HeightGridFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // DevIL must be initialised before its other calls, and by default it refuses to save over
        // an existing file.
        ilInit();
        ilEnable(IL_FILE_OVERWRITE);
    }

    // Saves raw pixels through DevIL and checks the saved file reloads with the intended depth.
    std::string savePicture(const std::string& name, int width, int height, ILubyte channels, ILenum format,
                            ILenum type, const void* pixels, int expectedBitsPerPixel)
    {
        // The depth check guards the tests themselves: if the saver chose another pixel format, a
        // test would pass or fail on a case it does not mean to cover. The checks are EXPECT
        // because ASSERT cannot be used in a function that returns a value, so the path comes back
        // even after a failure.
        const std::string path = dir.path() + "/" + name;
        ILuint image = 0;
        ilGenImages(1, &image);
        ilBindImage(image);
        EXPECT_EQ(ilTexImage(width, height, 1, channels, format, type, const_cast<void*>(pixels)), IL_TRUE);
        EXPECT_EQ(ilSave(IL_PNG, path.c_str()), IL_TRUE);
        ilDeleteImages(1, &image);

        ilGenImages(1, &image);
        ilBindImage(image);
        EXPECT_EQ(ilLoadImage(path.c_str()), IL_TRUE);
        EXPECT_EQ(ilGetInteger(IL_IMAGE_BITS_PER_PIXEL), expectedBitsPerPixel) << name;
        ilDeleteImages(1, &image);
        return path;
    }

    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        const std::string path = dir.path() + "/" + name;
        // The temporary stream is closed at the end of this statement, so the bytes are on file
        // before the path is returned. Binary mode keeps them unchanged on every platform.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    TempDir dir;
};

TEST(HeightLookup, ZSelectsTheRowAndXTheColumn)
{
    const Table table = numberedTable(256, 256);
    // The 2.0 is cells per world unit, and fractions are cut off: z 20.9 gives 41.8, row 41, and x
    // 10.3 gives 20.6, column 20. Swapped axes would read another cell.
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 10.3f, 20.9f), heightOf(table, 41, 20));
}

struct LookupCase {
    const char* name;
    float x;
    float z;
    std::size_t row;
    std::size_t column;
};

class HeightLookupOnBattlefield : public ::testing::TestWithParam<LookupCase> {};

TEST_P(HeightLookupOnBattlefield, ClampsToTheFirstAndLastCell)
{
    const LookupCase& c = GetParam();
    const Table table = numberedTable(256, 256);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, c.x, c.z), heightOf(table, c.row, c.column));
}

// At two cells per unit, 256 cells cover 128 units, so x 128 gives 256 and is clamped to 255. Huge
// and infinite values must be clamped before the conversion to an integer, which is undefined for
// floats out of range. NaN fails every ordered comparison, so it needs a path that ends at cell 0.
INSTANTIATE_TEST_SUITE_P(Table, HeightLookupOnBattlefield,
                         ::testing::Values(LookupCase{"Origin", 0.0f, 0.0f, 0, 0},
                                           LookupCase{"HalfCellSteps", 0.49f, 0.5f, 1, 0},
                                           LookupCase{"NegativeX", -3.0f, 5.2f, 10, 0},
                                           LookupCase{"NegativeZ", 7.0f, -0.1f, 0, 14},
                                           LookupCase{"LastCell", 127.9f, 127.6f, 255, 255},
                                           LookupCase{"EdgeOfTheField", 128.0f, 64.0f, 128, 255},
                                           LookupCase{"BeyondBothEdges", 500.0f, 300.0f, 255, 255},
                                           LookupCase{"HugeValues", 1e30f, -1e30f, 0, 255},
                                           LookupCase{"Infinities", std::numeric_limits<float>::infinity(),
                                                      -std::numeric_limits<float>::infinity(), 0, 255},
                                           LookupCase{"NotANumber", std::numeric_limits<float>::quiet_NaN(),
                                                      std::numeric_limits<float>::quiet_NaN(), 0, 0}),
                         [](const ::testing::TestParamInfo<LookupCase>& info) { return std::string(info.param.name); });

TEST(HeightLookup, LargerTableIsStillClampedToTheBattlefield)
{
    const Table table = numberedTable(300, 300);
    // The table does have cells 280 and 290, yet the lookup stops at 255: the limit is the smaller
    // of the table's size and 256.
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 140.0f, 145.0f), heightOf(table, 255, 255));
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 100.0f, 10.0f), heightOf(table, 20, 200));
}

TEST(HeightLookup, SmallTableClampsToItsOwnSize)
{
    // Unequal sides show up a mix-up of the two limits: the last row is 7, the last column 5.
    const Table table = numberedTable(8, 6);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 100.0f, 1.6f), heightOf(table, 3, 5));
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 1.0f, 100.0f), heightOf(table, 7, 2));
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 1e30f, std::numeric_limits<float>::infinity()),
                    heightOf(table, 7, 5));
}

TEST(HeightLookup, EmptyTableIsTheLowestGround)
{
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(Table(), 2.0f, 10.0f, 10.0f), -10.0f);
    // Three rows without columns: checking the row count alone would not be enough before reading
    // a cell.
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(Table(3), 2.0f, 10.0f, 10.0f), -10.0f);
}

TEST_F(HeightGridFiles, GreyLevelsSpanMinusTenToTwenty)
{
    // Both rows are alike, so this test does not depend on which one comes first.
    const std::vector<std::vector<std::uint8_t>> rows(2, std::vector<std::uint8_t>{0, 128, 255, 0});
    const Table table = HeightGrid::read(writeFile("grey.bmp", bmpFile(4, 8, rows)));
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[0].size(), 4u);
    EXPECT_FLOAT_EQ(table[1][1], 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 0.1f, 0.1f), -10.0f);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 0.6f, 0.1f), 128.0f / 255.0f * 30.0f - 10.0f);
    EXPECT_NEAR(HeightGrid::groundHeight(table, 2.0f, 0.6f, 0.1f), 5.06f, 0.01f);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 1.1f, 0.1f), 20.0f);
}

TEST_F(HeightGridFiles, RowsStartWithTheBottomOfThePicture)
{
    // Three one-byte pixels are padded to four bytes in the file, so a reader that ignored padding
    // would shift the later rows.
    const std::vector<std::vector<std::uint8_t>> rows = {{10, 11, 12}, {20, 21, 22}, {30, 31, 32}};
    const Table table = HeightGrid::read(writeFile("rows.bmp", bmpFile(3, 8, rows)));
    ASSERT_EQ(table.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(table[r].size(), 3u);
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_FLOAT_EQ(table[r][c], rows[r][c] / 255.0f) << "row " << r << " column " << c;
        }
    }
}

TEST_F(HeightGridFiles, TwentyFourBitPictureReadsOnlyTheFirstByteOfEachPixel)
{
    // Five pixels of three bytes leave padding at each row's end.
    std::vector<std::vector<std::uint8_t>> rows;
    for (std::uint8_t r = 0; r < 3; ++r) {
        std::vector<std::uint8_t> row;
        for (std::uint8_t c = 0; c < 5; ++c) {
            // The first bytes are all different and none equals 200 or 90, so a wrong channel,
            // pixel or row shows in the value. Each row has 15 bytes and is padded to 16.
            row.push_back(static_cast<std::uint8_t>(40 * r + 7 * c));
            row.push_back(200);
            row.push_back(90);
        }
        rows.push_back(row);
    }
    const Table table = HeightGrid::read(writeFile("colour.bmp", bmpFile(5, 24, rows)));
    ASSERT_EQ(table.size(), 3u);
    for (std::size_t r = 0; r < 3; ++r) {
        ASSERT_EQ(table[r].size(), 5u);
        for (std::size_t c = 0; c < 5; ++c) {
            EXPECT_FLOAT_EQ(table[r][c], (40 * r + 7 * c) / 255.0f) << "row " << r << " column " << c;
        }
    }
}

TEST_F(HeightGridFiles, ThirtyTwoBitPictureReadsEachPixelOnce)
{
    const int width = 6;
    const int height = 4;
    std::vector<ILubyte> pixels;
    for (int r = 0; r < height; ++r) {
        for (int c = 0; c < width; ++c) {
            // Grey changes from column to column while alpha stays 255, so stepping by one byte
            // instead of four would repeat a grey or pick up alpha. The rows are alike, which
            // leaves vertical order out of this test.
            const ILubyte grey = static_cast<ILubyte>(c * 40);
            pixels.insert(pixels.end(), {grey, grey, grey, 255});
        }
    }
    const std::string path = savePicture("rgba.png", width, height, 4, IL_RGBA, IL_UNSIGNED_BYTE, pixels.data(), 32);
    const Table table = HeightGrid::read(path);
    ASSERT_EQ(table.size(), 4u);
    for (const std::vector<float>& row : table) {
        ASSERT_EQ(row.size(), 6u);
        for (std::size_t c = 0; c < row.size(); ++c) {
            EXPECT_FLOAT_EQ(row[c], (c * 40) / 255.0f) << "column " << c;
        }
    }
}

TEST_F(HeightGridFiles, SixteenBitGreyPictureIsNarrowedToBytes)
{
    // Both bytes of each sample are equal, so 0x8080 becomes 128 whether it is narrowed by its
    // high byte or by dividing by 257, and byte order cannot matter.
    const std::vector<std::uint16_t> pixels = {0x0000, 0x8080, 0xFFFF, 0x8080, 0x0000, 0xFFFF};
    const std::string path = savePicture("grey16.png", 3, 2, 1, IL_LUMINANCE, IL_UNSIGNED_SHORT, pixels.data(), 16);
    const Table table = HeightGrid::read(path);
    ASSERT_EQ(table.size(), 2u);
    ASSERT_EQ(table[0].size(), 3u);
    std::vector<float> values;
    for (const std::vector<float>& row : table) {
        values.insert(values.end(), row.begin(), row.end());
    }
    // Sorting leaves the order of rows out of the comparison; the test is about the values alone.
    std::sort(values.begin(), values.end());
    const std::vector<float> expected = {0.0f, 0.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_FLOAT_EQ(values[i], expected[i]) << "value " << i;
    }
}

TEST_F(HeightGridFiles, SmallPictureNeverReadsBeyondItsEdge)
{
    std::vector<std::vector<std::uint8_t>> rows(8, std::vector<std::uint8_t>(8, 0));
    // The two marked pixels are the last column's top and bottom: 255 gives height 20, and 51
    // gives 0.2 * 30 - 10 = -4.
    rows[7][7] = 255;
    rows[0][7] = 51;
    const Table table = HeightGrid::read(writeFile("small.bmp", bmpFile(8, 8, rows)));
    ASSERT_EQ(table.size(), 8u);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 120.0f, 120.0f), 20.0f);
    EXPECT_FLOAT_EQ(HeightGrid::groundHeight(table, 2.0f, 64.0f, -5.0f), 51.0f / 255.0f * 30.0f - 10.0f);
}

TEST_F(HeightGridFiles, UnreadablePictureGivesAnEmptyTableQuietly)
{
    const std::string garbage = writeFile("broken.bmp", "this is not a picture");
    // Capture starts after the broken file is written, so it covers just the two reads, one of a
    // missing file and one of bytes that are no picture.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(HeightGrid::read(dir.path() + "/missing.bmp").empty());
    EXPECT_TRUE(HeightGrid::read(garbage).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(HeightGridFiles, BackslashPathsAreOpenedWithTheNativeSeparator)
{
    const std::vector<std::vector<std::uint8_t>> rows(2, std::vector<std::uint8_t>{255, 0});
    writeFile("Heightmap.bmp", bmpFile(2, 8, rows));
    // The file was written with a forward slash. Where a backslash is an ordinary character in
    // file names, this path opens only if read converts it first.
    const Table table = HeightGrid::read(dir.path() + "\\Heightmap.bmp");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_FLOAT_EQ(table[0][0], 1.0f);
}

}  // namespace
