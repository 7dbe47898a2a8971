// The host's string table against the IDs the filter library actually uses: every section name,
// column name and value text in MppInit has a text, and column names are unique within each
// section, so that tables can be addressed by column name.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <map>

#include "host/services/strings.h"
#include "mpp/filter.h"

namespace {

uint32_t Id(const uint8_t (&bytes)[4]) {
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

class StringTable : public ::testing::Test {
protected:
    void SetUp() override {
        handle_ = dlopen(MPP_FILTER_PATH, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(handle_, nullptr) << dlerror();
        init_ = static_cast<const MppInitData*>(dlsym(handle_, "MppInit"));
        ASSERT_NE(init_, nullptr);
    }
    void TearDown() override {
        if (handle_ != nullptr) dlclose(handle_);
    }
    void* handle_ = nullptr;
    const MppInitData* init_ = nullptr;
};

// The column arrays hold the newest versions' columns; older versions use a leading part.
template <size_t N>
void ExpectNamedAndUnique(const char* section, const uint8_t (&columns)[N][4]) {
    std::map<std::string, size_t> first_column;
    for (size_t c = 0; c < N; ++c) {
        const uint32_t id = Id(columns[c]);
        const std::string name = mpp::host::HostStringUtf8(id);
        EXPECT_FALSE(name.empty()) << section << " column " << c << ": string " << id << " has no text";
        auto [it, inserted] = first_column.emplace(name, c);
        EXPECT_TRUE(inserted || name.empty())
            << section << " columns " << it->second << " and " << c << " are both \"" << name << "\"";
    }
}

TEST_F(StringTable, ColumnNamesAreNamedAndUniquePerSection) {
    ExpectNamedAndUnique("tasks", init_->task_columns);
    ExpectNamedAndUnique("resources", init_->resource_columns);
    ExpectNamedAndUnique("assignments", init_->assignment_columns);
}

TEST_F(StringTable, ValueTextsSectionNamesAndYesNo) {
    for (const auto& id : init_->value_texts)
        EXPECT_FALSE(mpp::host::HostStringUtf8(Id(id)).empty()) << "value text " << Id(id);
    // The tables start at fixed indexes: task types 0, priorities 3, constraint types 13,
    // accrual 21, work contours 29.
    EXPECT_EQ(mpp::host::HostStringUtf8(Id(init_->value_texts[0])), "Fixed Units");
    EXPECT_EQ(mpp::host::HostStringUtf8(Id(init_->value_texts[3])), "Lowest");
    EXPECT_EQ(mpp::host::HostStringUtf8(Id(init_->value_texts[13])), "As Soon As Possible");
    EXPECT_EQ(mpp::host::HostStringUtf8(Id(init_->value_texts[23])), "Prorated");
    EXPECT_EQ(mpp::host::HostStringUtf8(Id(init_->value_texts[29])), "Flat");
    const std::pair<uint32_t, const char*> fixed[] = {
        {79757, "Document Summary"}, {79758, "Tasks"}, {79759, "Resources"},
        {79760, "Assignments"},      {65837, "Yes"},   {65838, "No"},
    };
    for (const auto& [id, text] : fixed) EXPECT_EQ(mpp::host::HostStringUtf8(id), text);
}

}  // namespace
