// The fixtures are checked against libgsf's own readers, which share no code with them.
#include <gsf/gsf.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "host/api/driver.h"
#include "tests/fixtures/bytes.h"
#include "tests/fixtures/compound.h"
#include "tests/fixtures/project_sample.h"
#include "tests/fixtures/property_sets.h"
#include "tests/host/host_test_support.h"

namespace {

using namespace mpp::fixtures;
using mpp::testing::ObjectPtr;
using mpp::testing::OpenNamed;

// Compares the whole buffer at once, so a wrong width shifts all that follows it. The values count
// upwards: u8(0x01) and u16(0x0302) must come out as 01 02 03, low byte first.
TEST(FixtureBytes, LaysFieldsOutLittleEndian) {
    const std::vector<uint8_t> bytes = Bytes()
                                           .u8(0x01)
                                           .u16(0x0302)
                                           .u32(0x07060504)
                                           .i32(-2)
                                           .u64(0x0F0E0D0C0B0A0908)
                                           .f64(1.0)
                                           .utf16(u"A\u4E2D")
                                           .ascii("hi", false)
                                           .align(4);
    // The first four rows take 11 + 8 + 8 + 6 bytes and "hi" two more, 35 in all, so align(4) adds
    // one zero to reach 36.
    const std::vector<uint8_t> expected = {
        0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0xFE, 0xFF, 0xFF, 0xFF,  // u8 u16 u32 i32
        0x08, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F,                    // u64
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0, 0x3F,                    // 1.0
        0x41, 0x00, 0x2D, 0x4E, 0x00, 0x00,                                // "A中" NUL
        'h',  'i',  0x00,                                                  // pad to 44
    };
    EXPECT_EQ(bytes, expected);
}

TEST(FixtureBytes, GuidsUseTheStoredByteOrder) {
    // The first three groups of a GUID's text are numbers stored low byte first, so F29F85E0
    // becomes E0 85 9F F2; the last eight bytes keep their written order.
    EXPECT_EQ(Bytes().guid(kSummaryInformationFmtid).data(),
              (std::vector<uint8_t>{0xE0, 0x85, 0x9F, 0xF2, 0xF9, 0x4F, 0x68, 0x10, 0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27,
                                    0xB3, 0xD9}));
    // A text with just the first two groups must throw instead of giving a short id.
    EXPECT_THROW(Bytes().guid("F29F85E0-4FF9"), std::invalid_argument);
}

TEST(FixtureBytes, OffsetsAreChecked) {
    Bytes b;
    // at(n) passes when the buffer is n bytes long: 4 after the u32, 8 once pad_to(8) has added
    // four zeros. put_u32_at then overwrites bytes 4 to 7 without changing the length.
    b.u32(1).at(4).pad_to(8).at(8).put_u32_at(4, 0xAABBCCDD);
    EXPECT_EQ(b.data(), (std::vector<uint8_t>{1, 0, 0, 0, 0xDD, 0xCC, 0xBB, 0xAA}));
    // With 8 bytes written, at(4) no longer matches, pad_to(4) would have to shrink the buffer,
    // and a u32 at 6 would cover bytes 6 to 9, two past the end.
    EXPECT_THROW(b.at(4), std::logic_error);
    EXPECT_THROW(b.pad_to(4), std::logic_error);
    EXPECT_THROW(b.put_u32_at(6, 0), std::out_of_range);
}

// Property sets as libgsf's metadata reader understands them.
class FixturePropertySet : public ::testing::Test {
protected:
    // The caller owns the returned object and must g_object_unref it. A parse error is recorded as
    // a test failure, yet the object still comes back, so the lookups that follow have something
    // to work on.
    static GsfDocMetaData* ReadWithGsf(const Node& stream) {
        // FALSE leaves the bytes owned by the node. The input reads them in place, so it must be
        // released before the node, a temporary in the tests below, goes away.
        GsfInput* input = gsf_input_memory_new(stream.bytes.data(), static_cast<gsf_off_t>(stream.bytes.size()), FALSE);
        GsfDocMetaData* meta = gsf_doc_meta_data_new();
        GError* error = gsf_doc_meta_data_read_from_msole(meta, input);
        g_object_unref(input);
        EXPECT_EQ(error, nullptr) << (error != nullptr ? error->message : "");
        if (error != nullptr) g_error_free(error);
        return meta;
    }
    static std::string Text(GsfDocMetaData* meta, const char* name) {
        GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
        if (prop == nullptr || !G_VALUE_HOLDS_STRING(gsf_doc_prop_get_val(prop))) return "<none>";
        return g_value_get_string(gsf_doc_prop_get_val(prop));
    }
    // -1 does the same for integers; the security value under test is 1.
    static int Int(GsfDocMetaData* meta, const char* name) {
        GsfDocProp* prop = gsf_doc_meta_data_lookup(meta, name);
        if (prop == nullptr || !G_VALUE_HOLDS_INT(gsf_doc_prop_get_val(prop))) return -1;
        return g_value_get_int(gsf_doc_prop_get_val(prop));
    }
};

TEST_F(FixturePropertySet, SummaryInformationReadsBack) {
    // Security first in the index, the texts of odd lengths after it to exercise padding.
    GsfDocMetaData* meta = ReadWithGsf(SummaryInformationStream({
        SecurityProperty(kSecurityPasswordProtected),
        LpstrProperty(kPidTitle, "Plan"),
        LpstrProperty(kPidAuthor, "Ada L."),
        I2Property(kPidCodePage, 1252),
    }));
    EXPECT_EQ(Text(meta, GSF_META_NAME_TITLE), "Plan");
    EXPECT_EQ(Text(meta, GSF_META_NAME_CREATOR), "Ada L.");
    EXPECT_EQ(Int(meta, GSF_META_NAME_SECURITY), 1);
    g_object_unref(meta);
}

TEST_F(FixturePropertySet, DocumentSummaryInformationReadsBack) {
    GsfDocMetaData* meta = ReadWithGsf(DocumentSummaryInformationStream({
        LpstrProperty(kPidCompany, "Acme"),
        LpstrProperty(kPidManager, "Grace"),
    }));
    EXPECT_EQ(Text(meta, GSF_META_NAME_COMPANY), "Acme");
    EXPECT_EQ(Text(meta, GSF_META_NAME_MANAGER), "Grace");
    g_object_unref(meta);
}

TEST(FixtureSample, HasTheEntriesOfAProject2010File) {
    // Declared before root and so destroyed after it: the file is closed before its directory is
    // removed.
    mpp::testing::TempDir dir;
    const std::string path = (dir / "sample.mpp").string();
    ASSERT_TRUE(WriteCompoundFile(ProjectSample(), path));
    mpp::host::OpenError error{};
    std::string message;
    ObjectPtr root(mpp::host::OpenCompoundFile(path, &error, &message));
    ASSERT_NE(root, nullptr) << message;

    std::vector<uint8_t> comp_obj;
    // The literal is split because C is a hex digit: in one piece, the escape would take it in as
    // part of the number.
    ASSERT_TRUE(mpp::host::ReadChildStream(root.get(),
                                           "\x01"
                                           "CompObj",
                                           &comp_obj));
    const std::string user_type = "Microsoft.Project 14.0";
    // 28 header bytes and a 4-byte length come before the text, whose 22 characters and NUL make
    // 23, so the stream has at least 55 bytes. The length's low byte alone can hold 23.
    ASSERT_GE(comp_obj.size(), 32 + user_type.size() + 1);
    EXPECT_EQ(comp_obj[28], user_type.size() + 1) << "length prefix after the 28-byte header";
    const auto text = comp_obj.begin() + 32;
    EXPECT_EQ(std::string(text, text + static_cast<long>(user_type.size())), user_type);

    // The driver tells Project 2010 from 2013 by that name, as on real files.
    mpp::host::Identification id = mpp::host::IdentifyFileId(root.get());
    EXPECT_EQ(id.file_id, MPP_FILEID_PROJECT2010);
    EXPECT_EQ(id.how, "saving application");

    ObjectPtr project = OpenNamed(root.get(), MPP_OPEN_STORAGE, "   114");
    ASSERT_NE(project, nullptr);
    for (const char* table : {"TBkndTask", "TBkndRsc", "TBkndAssn", "TBkndCal", "TBkndCons", "TBkndOutlCode"}) {
        SCOPED_TRACE(table);
        ObjectPtr storage = OpenNamed(project.get(), MPP_OPEN_STORAGE, table);
        ASSERT_NE(storage, nullptr);
        for (const char* stream : {"FixedMeta", "FixedData", "VarMeta", "Var2Data"}) {
            EXPECT_NE(OpenNamed(storage.get(), MPP_OPEN_STREAM, stream), nullptr) << stream;
        }
    }
    EXPECT_NE(OpenNamed(project.get(), MPP_OPEN_STREAM, "Props"), nullptr);
    ObjectPtr views = OpenNamed(root.get(), MPP_OPEN_STORAGE, "   214");
    ASSERT_NE(views, nullptr);
    EXPECT_NE(OpenNamed(views.get(), MPP_OPEN_STORAGE, "CV_iew"), nullptr);
    for (const char* stream : {"\x05SummaryInformation",
                               "\x05"
                               "DocumentSummaryInformation"}) {
        // stream + 1 skips the control character, which keeps the failure message printable.
        EXPECT_NE(OpenNamed(root.get(), MPP_OPEN_STREAM, stream), nullptr) << stream + 1;
    }
}

}  // namespace
