#include "filter/properties/code_pages.h"

#include <cstddef>

namespace mpp {

namespace {

// A rule gives the character set of the code pages first..last: the set itself, or, scaled, the
// code page (less scale_from) times 65,536 plus the set.
constexpr uint16_t kFixed = 0xFFFF;

struct CodePageRule {
    uint16_t first;
    uint16_t last;
    uint16_t scale_from;  // kFixed: charset as it stands
    uint32_t charset;
};

// Code pages of the document summary and summary information sections. Any code page not
// listed is scaled from 0 plus 0x10000100 (1252 gives 0x14E40100).
constexpr CodePageRule kSectionRules[] = {
    {932, 932, 0, 0x10000000},          {936, 936, 0, 0x10000000},          {949, 949, 0, 0x10000000},
    {950, 950, 0, 0x10000000},          {500, 500, 0, 0x40000100},          {870, 870, 0, 0x40000100},
    {1026, 1026, 0, 0x40000100},        {1200, 1200, kFixed, 0x14B00002},   {1299, 1299, kFixed, 0x00030100},
    {10000, 10000, kFixed, 0x80000100}, {10001, 10001, kFixed, 0x800B0000}, {10002, 10002, kFixed, 0x00020100},
    {10003, 10003, kFixed, 0x00020100}, {10009, 10009, kFixed, 0x00020100}, {10011, 10011, kFixed, 0x00020100},
    {10017, 10017, kFixed, 0x00020100}, {10004, 10004, kFixed, 0x800A0100}, {10005, 10005, kFixed, 0x80090100},
    {10006, 10006, kFixed, 0x80060100}, {10007, 10007, kFixed, 0x80050100}, {10008, 10008, kFixed, 0x0F050000},
    {10010, 10010, kFixed, 0x80020100}, {10029, 10029, kFixed, 0x80070100}, {10079, 10079, kFixed, 0x80040100},
    {10081, 10081, kFixed, 0x80030100}, {10082, 10082, kFixed, 0x80010100}, {20000, 20000, kFixed, 0x0F030000},
    {20001, 20001, kFixed, 0x13B60000}, {20002, 20002, kFixed, 0x13A80000}, {20003, 20005, kFixed, 0x00050000},
    {20127, 20127, kFixed, 0x11B50100}, {20273, 20273, 20000, 0x40000100},  {20277, 20278, 20000, 0x40000100},
    {20280, 20280, 20000, 0x40000100},  {20284, 20284, 20000, 0x40000100},  {20297, 20297, 20000, 0x40000100},
    {20871, 20871, 20000, 0x40000100},  {65000, 65000, kFixed, 0x000B000C}, {65001, 65001, kFixed, kCharsetUtf16},
};

// Code pages of user-defined sections; any other is scaled from 0 plus 0x10000100.
constexpr CodePageRule kUserSectionRules[] = {
    {932, 932, 0, 0x10000000},         {936, 936, 0, 0x10000000},           {949, 949, 0, 0x10000000},
    {950, 950, 0, 0x10000000},         {1200, 1200, kFixed, kCharsetUtf16}, {65001, 65001, kFixed, kCharsetUtf16},
    {10000, 10011, 10000, 0x80000100},
};

constexpr uint32_t kOtherCodePages = 0x10000100;

template <size_t N>
uint32_t Lookup(const CodePageRule (&rules)[N], uint16_t code_page) {
    for (const CodePageRule& rule : rules) {
        if (code_page < rule.first || code_page > rule.last) continue;
        if (rule.scale_from == kFixed) return rule.charset;
        return static_cast<uint32_t>(code_page - rule.scale_from) * 65536u + rule.charset;
    }
    return static_cast<uint32_t>(code_page) * 65536u + kOtherCodePages;
}

struct ByteRange {
    uint8_t first;
    uint8_t last;
};

struct LeadBytes {
    uint32_t charset;
    ByteRange ranges[3];  // unused ranges are {0, 0}, which no lead byte falls in
};

constexpr LeadBytes kLeadBytes[] = {
    {kCharsetShiftJis, {{0x81, 0x9F}, {0xE0, 0xFC}, {0, 0}}},
    {kCharsetGbk, {{0x81, 0xFE}, {0, 0}, {0, 0}}},
    {kCharsetKorean, {{0xA1, 0xAC}, {0xB0, 0xC8}, {0xCA, 0xFD}}},
    {kCharsetBig5, {{0xA1, 0xC6}, {0xC9, 0xF9}, {0, 0}}},
};

}  // namespace

uint32_t SectionCharset(uint16_t code_page) { return Lookup(kSectionRules, code_page); }

uint32_t UserSectionCharset(uint16_t code_page) { return Lookup(kUserSectionRules, code_page); }

bool IsLeadByte(uint32_t charset, uint32_t byte) {
    for (const LeadBytes& set : kLeadBytes) {
        if (set.charset != charset) continue;
        for (const ByteRange& range : set.ranges)
            if (byte != 0 && byte >= range.first && byte <= range.last) return true;
        return false;
    }
    return false;
}

}  // namespace mpp
