// Inputs that fuzzing found, made again in code: the ones that are mostly a whole project file
// with one damage, written from the fixtures' sample project rather than kept as files.
#ifndef MPP_FUZZ_GENERATED_INPUTS_H
#define MPP_FUZZ_GENERATED_INPUTS_H

#include <cstdint>
#include <string>
#include <vector>

namespace mpp::fuzz {

struct GeneratedInput {
    std::string name;  // what the input does to the reader
    std::vector<uint8_t> bytes;
};

std::vector<GeneratedInput> GeneratedInputs();

}  // namespace mpp::fuzz

#endif
