#pragma once

// A broken rule ends the run with the rule's text; libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(rule) ((rule) ? void(0) : pelk::fuzz::Fail(#rule, __FILE__, __LINE__))

namespace pelk::fuzz {

[[noreturn]] inline void Fail(const char* rule, const char* file, int line)
{
    std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
    std::abort();
}

} // namespace pelk::fuzz
