// The readme is opened by whatever text editor the system has: it must carry its own
// encoding mark and Windows line ends, byte for byte, whatever a checkout did to it.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/Calculate.h"
#include "docs/WorkedExamples.h"

namespace orvanta::doc {
namespace {

const std::string& Readme()
{
    static const std::string bytes = [] {
        std::ifstream in(ORVANTA_README, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }();
    return bytes;
}

// Well-formed UTF-8 without overlong forms or surrogates; pos gives the first bad byte.
bool IsUtf8(std::string_view s, std::size_t& pos)
{
    for (pos = 0; pos < s.size();) {
        const auto b = static_cast<unsigned char>(s[pos]);
        std::size_t len = b < 0x80           ? 1
                          : (b >> 5) == 0x6  ? 2
                          : (b >> 4) == 0xE  ? 3
                          : (b >> 3) == 0x1E ? 4
                                             : 0;
        if (len == 0 || pos + len > s.size()) return false;
        char32_t cp = len == 1 ? b : b & (0x7F >> len);
        for (std::size_t k = 1; k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[pos + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (c & 0x3F);
        }
        static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        pos += len;
    }
    return true;
}

TEST(ReadmeTest, StartsWithTheByteOrderMarkAndIsUtf8)
{
    const std::string& text = Readme();
    ASSERT_GT(text.size(), 3u) << "cannot read " << ORVANTA_README;
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    std::size_t bad = 0;
    EXPECT_TRUE(IsUtf8(text, bad)) << "invalid UTF-8 at byte " << bad;
}

TEST(ReadmeTest, EveryLineEndsInCrLf)
{
    const std::string& text = Readme();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
    for (std::size_t k = 0; k < text.size(); ++k) {
        if (text[k] == '\r') {
            EXPECT_TRUE(k + 1 < text.size() && text[k + 1] == '\n') << "bare CR at byte " << k;
        } else if (text[k] == '\n') {
            EXPECT_TRUE(k > 0 && text[k - 1] == '\r') << "bare LF at byte " << k;
        }
    }
}

// The one message the core itself raises is explained under the words the user sees.
TEST(ReadmeTest, ExplainsTheNoValueMessage)
{
    EXPECT_NE(Readme().find(core::kNoValueMessage), std::string::npos);
}

TEST(ReadmeTest, ExplainsTheNotUniqueMessage)
{
    EXPECT_NE(Readme().find(core::kNotUniqueMessage), std::string::npos);
}

// The readme's rate examples are typed in; they must be what the rate window shows.
TEST(ReadmeTest, RateExamplesAreWhatTheCoreComputes)
{
    const ExampleResult doubling = RunRateExample(0);
    const ExampleResult investment = RunRateExample(1);
    ASSERT_EQ(doubling.outcome, core::CalcOutcome::Written);
    ASSERT_EQ(investment.outcome, core::CalcOutcome::Written);
    for (const std::string& shown :
         {"i = 2^(1/10) - 1 = " + doubling.texts.at(core::ResultField::RateI),
          "M = " + doubling.texts.at(core::ResultField::RateM),
          "i = " + investment.texts.at(core::ResultField::RateI),
          "S = " + investment.texts.at(core::ResultField::RateS)}) {
        EXPECT_NE(Readme().find(shown), std::string::npos) << shown;
    }
}

}  // namespace
}  // namespace orvanta::doc
