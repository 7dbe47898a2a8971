/*
 * Pins down what a program sees of the host's string table, its lead-byte test and its reader
 * buffer option. The string and lead-byte tests are tables of inputs and expected answers and keep
 * no state between them. The option tests differ: the value a program sets and the environment
 * variable both belong to the whole process. Their fixture therefore clears both before a test and
 * puts the variable back afterwards, and queries go through one helper that turns a refusal into
 * nullopt.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "host/services/strings.h"
#include "mpp/host.h"

namespace {

TEST(HostStrings, CopiesAndTruncatesHostStrings) {
    struct Case {
        uint32_t id;
        uint32_t capacity;
        std::u16string expected;
    } cases[] = {
        {79757, 64, u"Document Summary"},
        {79758, 6, u"Tasks"},  // exactly fits with its NUL
        {79759, 5, u"Reso"},   // one short: truncated, still terminated
        {79760, 64, u"Assignments"},
        {65837, 64, u"Yes"},
        {65838, 1, u""},
        {1, 64, u""},  // unknown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "id " << c.id << " capacity " << c.capacity);
        // One unit more than the largest capacity in the table, 64, so that buffer[c.capacity]
        // below is still inside the array.
        uint16_t buffer[65];
        // A pattern other than zero, so that a terminator that was not written and a unit written
        // past the capacity both show.
        std::fill(std::begin(buffer), std::end(buffer), 0xAAAA);
        // The result counts the units copied without the terminator: "Tasks" in 6 units gives 5,
        // while the next string in 5 units is cut to "Reso" and gives 4.
        const int32_t length = UTGetWordString(c.id, buffer, c.capacity, 0);
        EXPECT_EQ(length, static_cast<int32_t>(c.expected.size()));
        EXPECT_EQ(std::u16string(buffer, buffer + c.expected.size()), c.expected);
        EXPECT_EQ(buffer[c.expected.size()], 0);
        EXPECT_EQ(buffer[c.capacity], 0xAAAA) << "wrote past the capacity";
    }
}

TEST(HostStrings, ZeroCapacityWritesNothing) {
    // With no capacity there is not even room for the terminator, unlike capacity 1, which gets an
    // empty terminated string.
    uint16_t unit = 0xAAAA;
    EXPECT_EQ(UTGetWordString(79758, &unit, 0, 0), 0);
    EXPECT_EQ(unit, 0xAAAA);
}

TEST(HostStrings, CppViews) {
    EXPECT_EQ(mpp::host::HostString(79758), std::u16string_view(u"Tasks"));
    EXPECT_EQ(mpp::host::HostString(79791), std::nullopt);
    EXPECT_EQ(mpp::host::HostStringUtf8(79757), "Document Summary");
    EXPECT_EQ(mpp::host::HostStringUtf8(2), "");
}

TEST(HostStrings, WideLength) {
    // Length is counted in 16-bit units up to the zero, so 0x4E2D counts once. text + 3 points at
    // the terminator itself, and a null pointer counts as an empty string.
    const uint16_t text[] = {'a', 0x4E2D, 'c', 0};
    EXPECT_EQ(_UTwstrlen(text), 3u);
    EXPECT_EQ(_UTwstrlen(text + 3), 0u);
    EXPECT_EQ(_UTwstrlen(nullptr), 0u);
}

TEST(HostLeadByte, RangeBoundariesPerCharacterSet) {
    constexpr uint32_t kShiftJis = 0x13A40000, kGbk = 0x13A80000, kKorean = 0x13B50000, kBig5 = 0x13B60000;
    // Each edge of a lead range is checked with the byte on either side of it: for kShiftJis
    // 0x80/0x81, 0x9F/0xA0, 0xDF/0xE0 and 0xFC/0xFD. kKorean has two gaps inside its range, 0xAD
    // to 0xAF and 0xC9.
    struct Case {
        uint32_t charset;
        uint32_t byte;
        bool lead;
    } cases[] = {
        {kShiftJis, 0x80, false},
        {kShiftJis, 0x81, true},
        {kShiftJis, 0x9F, true},
        {kShiftJis, 0xA0, false},
        {kShiftJis, 0xDF, false},
        {kShiftJis, 0xE0, true},
        {kShiftJis, 0xFC, true},
        {kShiftJis, 0xFD, false},
        {kGbk, 0x80, false},
        {kGbk, 0x81, true},
        {kGbk, 0xFE, true},
        {kGbk, 0xFF, false},
        {kKorean, 0xA0, false},
        {kKorean, 0xA1, true},
        {kKorean, 0xAC, true},
        {kKorean, 0xAD, false},
        {kKorean, 0xAF, false},
        {kKorean, 0xB0, true},
        {kKorean, 0xC8, true},
        {kKorean, 0xC9, false},
        {kKorean, 0xCA, true},
        {kKorean, 0xFD, true},
        {kKorean, 0xFE, false},
        {kBig5, 0xA0, false},
        {kBig5, 0xA1, true},
        {kBig5, 0xC6, true},
        {kBig5, 0xC7, false},
        {kBig5, 0xC8, false},
        {kBig5, 0xC9, true},
        {kBig5, 0xF9, true},
        {kBig5, 0xFA, false},
        // Single-byte and Unicode character sets have no lead bytes; nor does a value past 0xFF.
        {MPP_CHARSET_UTF16, 0x81, false},
        {0, 0x81, false},
        {kGbk, 0x181, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(UTIsLeadByte(c.charset, c.byte) != 0, c.lead)
            << std::hex << "charset 0x" << c.charset << " byte 0x" << c.byte;
    }
}

// Option 112 comes from SetReaderBufferKb or, failing that, the environment.
class HostOption : public ::testing::Test {
protected:
    void SetUp() override {
        // Copied into a string at once, because the pointer from getenv may no longer hold after
        // the unsetenv that follows.
        if (const char* value = std::getenv(kEnv)) saved_ = value;
        unsetenv(kEnv);
        mpp::host::SetReaderBufferKb(std::nullopt);
    }
    void TearDown() override {
        mpp::host::SetReaderBufferKb(std::nullopt);
        // An empty optional means the variable was not set at all, which differs from set to an
        // empty text; the latter is put back as empty.
        if (saved_) {
            setenv(kEnv, saved_->c_str(), 1);
        } else {
            unsetenv(kEnv);
        }
    }
    // The option's value, or nullopt when the host reports it unset.
    static std::optional<uint32_t> Query() {
        uint32_t value = 0xDEADBEEF;
        // Goes in as the room available and comes back as the size of the value, 4 bytes.
        uint32_t size = sizeof value;
        if (UTGetGlobalOption(MPP_OPTION_READER_BUFFER_KB, &value, &size) != 0) return std::nullopt;
        EXPECT_EQ(size, 4u);
        return value;
    }

    static constexpr const char* kEnv = "MPP_READER_BUFFER_KB";
    std::optional<std::string> saved_;
};

TEST_F(HostOption, UnsetByDefault) { EXPECT_EQ(Query(), std::nullopt); }

TEST_F(HostOption, SetValueIsReported) {
    mpp::host::SetReaderBufferKb(64);
    EXPECT_EQ(Query(), 64u);
    mpp::host::SetReaderBufferKb(std::nullopt);
    EXPECT_EQ(Query(), std::nullopt);
}

TEST_F(HostOption, OnlyOption112IsKnown) {
    // Option 112 has a value here, so the two refusals below are due to the numbers and not to an
    // unset option.
    mpp::host::SetReaderBufferKb(64);
    uint32_t value = 0;
    uint32_t size = sizeof value;
    EXPECT_NE(UTGetGlobalOption(111, &value, &size), 0);
    EXPECT_NE(UTGetGlobalOption(113, &value, &size), 0);
}

TEST_F(HostOption, RefusesABufferTooSmall) {
    mpp::host::SetReaderBufferKb(64);
    // The array really has four bytes while size claims two, so a write that ignored the claim
    // would show in buffer[0] without leaving the array.
    uint8_t buffer[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    uint32_t size = 2;
    EXPECT_NE(UTGetGlobalOption(MPP_OPTION_READER_BUFFER_KB, buffer, &size), 0);
    EXPECT_EQ(size, 4u) << "tells the size needed";
    EXPECT_EQ(buffer[0], 0xAA);
}

TEST_F(HostOption, EnvironmentSuppliesTheDefault) {
    struct Case {
        const char* text;
        std::optional<uint32_t> kb;
    } cases[] = {
        {"128", 128},
        {"1", 1},
        {"65535", 65535},
        {"0", std::nullopt},
        {"65536", std::nullopt},
        {"12x", std::nullopt},
        {"-4", std::nullopt},
        {"", std::nullopt},
        {" 8", std::nullopt},
    };
    // Accepted are whole decimal texts from 1 to 65535. Others leave the option unset instead of
    // being clamped or cut, including " 8" and "-4", which strtoul alone would take.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("MPP_READER_BUFFER_KB=\"") + c.text + "\"");
        setenv(kEnv, c.text, 1);
        EXPECT_EQ(Query(), c.kb);
    }
}

TEST_F(HostOption, ProgramValueWinsOverTheEnvironment) {
    setenv(kEnv, "128", 1);
    mpp::host::SetReaderBufferKb(16);
    EXPECT_EQ(Query(), 16u);
    // Withdrawing the program's value uncovers the environment's 128 again; it does not switch the
    // option off.
    mpp::host::SetReaderBufferKb(std::nullopt);
    EXPECT_EQ(Query(), 128u);
}

}  // namespace
