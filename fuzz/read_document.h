// The one entry point both fuzz targets and the regression replay share: a compound document
// read from memory through the shipped filter and host into a visitor that keeps nothing.
#ifndef MPP_FUZZ_READ_DOCUMENT_H
#define MPP_FUZZ_READ_DOCUMENT_H

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#endif
