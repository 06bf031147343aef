// The bodies of the fuzz targets, one function per target. Each fuzz_*.cpp holds one
// body; built with QM_FUZZ_ENTRY it also holds libFuzzer's entry point. The test suite
// links every body without the entry points and feeds them the seed and regression
// inputs (tests/fuzz_regressions_test.cpp), so a fixed crash stays fixed with any
// compiler.
//
// The targets never write outside one scratch directory, created once per process (and
// removed at its normal end): the program directory (QUILMAP_HOME) they point the code at
// is an empty directory inside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace qm::fuzz {

int FuzzScene(const uint8_t* data, size_t size);
int FuzzMeganum(const uint8_t* data, size_t size);
int FuzzTextVariables(const uint8_t* data, size_t size);
int FuzzIcon(const uint8_t* data, size_t size);
int FuzzConfig(const uint8_t* data, size_t size);
int FuzzCommandLine(const uint8_t* data, size_t size);

// The scratch directory of this process.
const std::filesystem::path& WorkDir();
// The empty program directory inside it (QUILMAP_HOME while a target runs).
std::filesystem::path HomeDir();
// A directory of a few small icons, for scenes that load icons by name.
std::filesystem::path IconDir();

// Points the program directory at HomeDir() and keeps the environment from sending
// output anywhere else, for the lifetime of the object; the previous values come back
// afterwards (the test suite shares the process with other tests).
class ScopedEnvironment {
public:
    ScopedEnvironment();
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    struct Saved {
        const char* name;
        bool set;
        std::string value;
    };
    Saved saved_[3];
};

// A broken invariant: prints what and where, then aborts (a finding for the fuzzer, a
// failed test for the suite).
[[noreturn]] void Fail(const char* what, const char* file, int line);

// Reads the input as a stream of small numbers, giving 0 once it is used up.
class Bytes {
public:
    Bytes(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Empty() const { return at_ >= size_; }
    size_t Left() const { return size_ - at_; }
    uint8_t U8() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t U16() {
        const unsigned low = U8();
        return static_cast<uint16_t>(low | static_cast<unsigned>(U8()) << 8);
    }
    uint32_t U32() {
        const uint32_t low = U16();
        return low | static_cast<uint32_t>(U16()) << 16;
    }
    // The next n bytes (fewer at the end).
    std::string Take(size_t n) {
        const size_t k = n < Left() ? n : Left();
        std::string s(reinterpret_cast<const char*>(data_ + at_), k);
        at_ += k;
        return s;
    }
    std::string Rest() { return Take(Left()); }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace qm::fuzz

#define QM_FUZZ_CHECK(condition) \
    do { \
        if (!(condition)) ::qm::fuzz::Fail(#condition, __FILE__, __LINE__); \
    } while (0)

// libFuzzer's entry point, for the target built as a fuzzer.
#ifdef QM_FUZZ_ENTRY
#define QM_FUZZ_TARGET(function) \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return function(data, size); }
#else
#define QM_FUZZ_TARGET(function)
#endif
